// The few OpenAL Soft extension names the audio system asks for, for the web build, whose
// OpenAL (emscripten's, over Web Audio) ships no extension header. The browser's OpenAL
// reports none of these extensions, so the audio system takes its plain path there: no
// loopback device, and the audio clock from sample offsets. Only the web build puts this
// folder on the include path; nothing else may include it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

// ALC_SOFT_loopback
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar* deviceName);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
// ALC_SOFT_HRTF, ALC_SOFT_output_limiter
#define ALC_HRTF_SOFT 0x1992
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
// ALC_SOFT_device_clock
#define ALC_DEVICE_CLOCK_SOFT 0x1600
typedef int64_t ALCint64SOFT;
typedef void (*LPALCGETINTEGER64VSOFT)(ALCdevice* device, ALCenum pname, ALsizei size, ALCint64SOFT* values);
