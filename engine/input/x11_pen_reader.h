// Pen pressure on X11, read from XInput2 because SDL2 has no pen API. The reader opens
// its own connection to the X server (SDL's stays untouched), finds the tablet devices
// (slave pointers with an "Abs Pressure" valuator and no touch class), and listens to
// their raw motion and button events on the root window, so it sees the pen wherever
// SDL's window is and whatever SDL selected. Raw events carry no screen position: a
// tablet pen also drives the system pointer, so the pen's position is the mouse's.
//
// Covered: pressure (normalised to 0..1 by the valuator's range), the tip, the two barrel
// buttons, tablets plugged in or out while running. In range: XInput2 reports no
// proximity, so the pen counts as in range while it presses or while its events keep
// arriving (within PEN_HOVER_TIMEOUT). Not covered: tilt, rotation, the eraser end
// (it reads as a pen). Without an X display, or without XInput 2, Open() returns false
// and nothing else happens. Depends on Xlib and libXi only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A pressure axis as the X server describes it.
struct PressureAxis {
    int deviceId = -1;
    int valuator = -1;
    double min = 0;
    double max = 0;
    std::string name;
};

// Raw value to 0..1 (clamped); 0 when the range is empty.
float NormalisePressure(double raw, double min, double max);
// True for the valuator labels that X drivers use for pen pressure.
bool IsPressureLabel(std::string_view label);

class X11PenReader {
public:
    // A pen is still "in range" this long after its last event, in seconds.
    static constexpr double PEN_HOVER_TIMEOUT = 0.3;

    struct Sample {
        float pressure = 0;
        bool inRange = false;
        bool barrel1 = false;
        bool barrel2 = false;
    };

    X11PenReader() = default;
    ~X11PenReader();
    X11PenReader(const X11PenReader&) = delete;
    X11PenReader& operator=(const X11PenReader&) = delete;

    // Connects to the display named by $DISPLAY; false (logged once as information)
    // when there is none or it lacks XInput 2.
    bool Open();
    bool IsOpen() const { return display != nullptr; }
    // Reads every pending event. `now` in seconds, for the hover timeout. Returns true
    // when something about the pen changed (state() or hasPen()).
    bool Poll(double now);
    // A tablet with a pressure axis is connected.
    bool HasPen() const { return !axes.empty(); }
    const Sample& state() const { return sample; }
    // The name of the first tablet, for the device list.
    std::string PenName() const;

private:
    void ScanDevices();
    void Close();

    void* display = nullptr;  // Display*, kept opaque so Xlib's macros stay out of headers
    int xiOpcode = -1;
    std::vector<PressureAxis> axes;
    Sample sample;
    double lastEvent = -1;
};

}  // namespace engine
