// The audio clock as the rest of the engine and the game see it: seconds of audio the
// output device has played (it advances in whole buffers). The audio layer installs the
// provider when it starts; without one the clock reads 0. Main thread only.
// Depends on the standard library only.
#pragma once

#include <functional>

namespace engine {

class AudioClock {
public:
    using Provider = std::function<double()>;
    // Installs (or, with an empty provider, removes) the source of DspTime.
    static void SetProvider(Provider provider);
    static bool HasProvider();
    // Seconds of audio played so far; 0 without a provider.
    static double DspTime();
};

}  // namespace engine
