// soundgen: synthesises every sound clip of the game into a folder, as mono 16-bit WAV
// (effects) and stereo Ogg Vorbis (music loops). Run at build time:
//   soundgen OUTPUT_DIR
// Interface sounds are soft and short; nothing is harsh; the music loops have no seam
// (every note and echo wraps around the loop's end). Deterministic: the same build
// always writes the same samples.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "synth.h"

using namespace soundgen;
namespace fs = std::filesystem;

namespace {

// ---- instruments --------------------------------------------------------------------

// A soft bell: a sine with a quieter octave partial that dies away first.
void Bell(Buffer& b, double at, double freq, double decay, float amp, float pan = 0, bool wrap = false) {
    // Six decay times are rendered, so a decay of 0.09 gives 0.54 s of samples. The upper partials
    // get only 0.4 and 0.2 of that decay, which leaves the plain sine alone in the tail.
    int start = Frames(at), n = Frames(decay * 6.0);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        double v = std::sin(TAU * freq * t) * Pluck(t, 0.004, decay) +
                   0.25 * std::sin(TAU * freq * 2.0 * t) * Pluck(t, 0.003, decay * 0.4) +
                   0.08 * std::sin(TAU * freq * 3.01 * t) * Pluck(t, 0.002, decay * 0.2);
        if (wrap) b.AddWrapped(start + i, static_cast<float>(v * amp), pan);
        else b.Add(start + i, static_cast<float>(v * amp), pan);
    }
}

// An electric-piano tone: two-operator FM whose brightness fades with the note.
void EPiano(Buffer& b, double at, double freq, double length, float amp, float pan) {
    // The 1.2 s after length holds the release, which falls by a factor of e every 0.15 s: eight
    // such steps, to about 0.0003, so stopping there leaves no audible step.
    int start = Frames(at), n = Frames(length + 1.2);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        // The modulation index starts at 1.5 and sinks towards 0.2. Modulator and carrier share
        // freq, so the overtones stay whole multiples of the note.
        double index = 0.2 + 1.3 * std::exp(-t / 0.25);
        double v = std::sin(TAU * freq * t + index * std::sin(TAU * freq * t));
        double env = Pluck(t, 0.006, 0.9) * (t < length ? 1.0 : std::exp(-(t - length) / 0.15));
        b.AddWrapped(start + i, static_cast<float>(v * env * amp), pan);
    }
}

// A sine with a fifth as much of its octave. After length the release drops by e every 0.05 s, and
// the extra 0.3 s takes it down to about 0.0025. AddWrapped lets a note near the end of a loop
// ring on at its start.
void Bass(Buffer& b, double at, double freq, double length, float amp) {
    int start = Frames(at), n = Frames(length + 0.3);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        double v = std::sin(TAU * freq * t) + 0.2 * std::sin(TAU * 2 * freq * t);
        double env = Pluck(t, 0.008, 0.6) * (t < length ? 1.0 : std::exp(-(t - length) / 0.05));
        b.AddWrapped(start + i, static_cast<float>(v * env * amp));
    }
}

// A slow, warm chord bed of detuned triangles.
void Pad(Buffer& b, double at, const std::vector<double>& freqs, double length, float amp) {
    // Left and right have a filter each, because a LowPass carries state from sample to sample and
    // sharing one would mix the sides.
    int start = Frames(at), n = Frames(length);
    LowPass lpL, lpR;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        double l = 0, r = 0;
        for (double f : freqs) {
            // A triangle over a phase counted in cycles: 1 at 0, -1 at 0.5 and back to 1 at 1. The
            // sides run 0.2% below and above the pitch, so they drift against each other and the
            // chord sounds wide.
            auto tri = [](double ph) { ph -= std::floor(ph); return 4.0 * std::fabs(ph - 0.5) - 1.0; };
            l += tri(f * 0.998 * t);
            r += tri(f * 1.002 * t);
        }
        // Dividing by the number of notes keeps the peak level independent of the chord's size;
        // freqs must not be empty.
        float env = Swell(t, length, 0.8, 0.8) * amp / static_cast<float>(freqs.size());
        b.AddWrapped(start + i, lpL.Process(static_cast<float>(l), 900) * env, -0.6f);
        b.AddWrapped(start + i, lpR.Process(static_cast<float>(r), 900) * env, 0.6f);
    }
}

// Here start is in frames, not seconds as in Bass or EPiano, so the caller can place hits on an
// exact grid. The pitch falls from 155 towards 45 Hz; the phase is summed sample by sample because
// sin(TAU * f * t) with a changing f would give the wrong pitch.
void Kick(Buffer& b, int start, float amp) {
    double phase = 0;
    for (int i = 0; i < Frames(0.35); ++i) {
        double t = static_cast<double>(i) / RATE;
        double f = 45.0 + 110.0 * std::exp(-t / 0.03);
        phase += TAU * f / RATE;
        b.AddWrapped(start + i, static_cast<float>(std::sin(phase) * Pluck(t, 0.001, 0.12) * amp));
    }
}

// High-passed noise under a very short envelope, with start in frames. The noise follows from the
// seed, so a caller that wants hits to differ passes a new seed for each.
void Hat(Buffer& b, int start, float amp, uint32_t seed, float pan) {
    Noise nz(seed);
    HighPass hp;
    for (int i = 0; i < Frames(0.08); ++i) {
        double t = static_cast<double>(i) / RATE;
        b.AddWrapped(start + i, hp.Process(nz.Next(), 7000) * Pluck(t, 0.001, 0.018) * amp, pan);
    }
}

// The bursts begin at 0, 11 and 22 ms, and the last decays over 70 ms instead of 6 to form the
// tail. The later two are evaluated at negative times at first, so Pluck has to be silent before
// zero.
void Clap(Buffer& b, int start, float amp, uint32_t seed) {
    Noise nz(seed);
    BandPass bp;
    for (int i = 0; i < Frames(0.25); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Three quick bursts, then a short tail: the sound of several hands.
        double env = Pluck(t, 0.001, 0.006) + Pluck(t - 0.011, 0.001, 0.006) + Pluck(t - 0.022, 0.001, 0.07);
        b.AddWrapped(start + i, bp.Process(nz.Next(), 1400, 1.8) * static_cast<float>(env) * amp);
    }
}

// A feedback echo applied around the loop, so the echoes of the end land at the start.
void LoopEcho(Buffer& b, double delaySeconds, float feedback, float mix) {
    // The dry signal in b stays untouched until wet is complete; adding echoes earlier would send
    // them round through the 0.5 input as well as through feedback.
    int n = b.frames(), d = Frames(delaySeconds);
    std::vector<float> wet(b.s.size(), 0.0f);
    // Three turns round the loop let the feedback settle into its periodic state.
    for (int turn = 0; turn < 3; ++turn)
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < b.channels; ++c) {
                // The double modulo keeps the index in range when i is less than d: with n = 100
                // and d = 30, frame 10 reads (-20 + 100) % 100 = 80. On the first turn wet is
                // still zero there; the next turn finds the loop's tail in it.
                int from = ((i - d) % n + n) % n;
                int other = b.channels == 2 ? 1 - c : c;  // ping-pong between the sides
                wet[static_cast<size_t>(i) * b.channels + c] =
                    b.s[static_cast<size_t>(from) * b.channels + other] * 0.5f +
                    wet[static_cast<size_t>(from) * b.channels + other] * feedback;
            }
    // With mix and feedback both 0.35, the first echo returns at 0.5 * 0.35 = 0.175 of the dry
    // level and the second at about 0.061.
    for (size_t i = 0; i < b.s.size(); ++i) b.s[i] += wet[i] * mix;
}

// ---- interface ----------------------------------------------------------------------

Buffer Success() {
    // The second bell spans 0.07 + 6 * 0.14 = 0.91 s, longer than this buffer, so Add has to
    // accept frames beyond the end.
    Buffer b(0.6);
    Bell(b, 0.0, Midi(84), 0.09, 0.5f);   // C6
    Bell(b, 0.07, Midi(91), 0.14, 0.5f);  // G6
    b.Normalize(0.45f);
    b.FadeEdges();
    return b;
}

Buffer Failure() {
    Buffer b(0.45);
    LowPass lp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double f = t < 0.12 ? Midi(64) : Midi(60);  // E4 then C4, a soft "uh-oh"
        // The clock restarts at 0.12 s, so the second note begins its own cycle and envelope from
        // zero. The one filter runs on across both notes and rounds the change between them.
        double tt = t < 0.12 ? t : t - 0.12;
        // The asin of a sine is a triangle wave; 2 / pi scales it to the range -1 to 1.
        double tri = 2.0 / std::numbers::pi * std::asin(std::sin(TAU * f * tt));
        double env = t < 0.12 ? Pluck(tt, 0.008, 0.06) : Pluck(tt, 0.008, 0.1);
        b.s[static_cast<size_t>(i)] = lp.Process(static_cast<float>(tri * env), 1200);
    }
    b.Normalize(0.35f);
    b.FadeEdges();
    return b;
}

// Two puffs of band-passed noise, the second 50 ms after the first and longer, while the band's
// centre climbs from 1800 to 4800 Hz.
Buffer PaperFlip() {
    Buffer b(0.22);
    Noise nz(11);
    BandPass bp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double env = Pluck(t, 0.01, 0.03) * 0.6 + Pluck(t - 0.05, 0.015, 0.05);
        double centre = 1800 + 3000 * t / 0.22;
        b.s[static_cast<size_t>(i)] = bp.Process(nz.Next(), centre, 1.2) * static_cast<float>(env);
    }
    b.Normalize(0.4f);
    b.FadeEdges();
    return b;
}

// A rising C major triad, one bell every 80 ms, with the last ringing longest.
Buffer Save() {
    Buffer b(0.7);
    Bell(b, 0.0, Midi(72), 0.12, 0.4f);   // C5
    Bell(b, 0.08, Midi(76), 0.12, 0.4f);  // E5
    Bell(b, 0.16, Midi(79), 0.2, 0.45f);  // G5
    b.Normalize(0.45f);
    b.FadeEdges();
    return b;
}

// The seed settles the whole stroke: length is the first draw from nz, centre the second, and the
// noise follows. Adding or moving a draw changes all four brush clips.
Buffer Brush(uint32_t seed) {
    Noise nz(seed);
    double length = nz.Range(0.18f, 0.3f);
    Buffer b(length);
    BandPass bp;
    LowPass lp;
    double centre = nz.Range(1500, 2600);
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The 23 Hz wobble moves the level between 0.6 and 1.0. Swell's times are shares of
        // length, so short and long strokes keep the same outline.
        double env = Swell(t, length, length * 0.3, length * 0.6) * (0.8 + 0.2 * std::sin(TAU * 23 * t));
        float v = bp.Process(nz.Next(), centre + 500 * t / length, 0.9);
        b.s[static_cast<size_t>(i)] = lp.Process(v, 5000) * static_cast<float>(env);
    }
    b.Normalize(0.35f);
    b.FadeEdges();
    return b;
}

// A blip gliding from 660 towards 520 Hz. The octave is taken from 2 * phase, so it stays locked
// to the glide. The explicit fade times of 2 and 5 ms use up little of the 70 ms clip.
Buffer Talk() {
    Buffer b(0.07);
    double phase = 0;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        phase += TAU * (520 + 140 * std::exp(-t / 0.02)) / RATE;
        double v = std::sin(phase) + 0.15 * std::sin(2 * phase);
        b.s[static_cast<size_t>(i)] = static_cast<float>(v * Pluck(t, 0.004, 0.02));
    }
    b.Normalize(0.4f);
    b.FadeEdges(0.002, 0.005);
    return b;
}

Buffer StartDrawing() {
    Buffer b(0.4);
    double phase = 0;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Climbs from 420 to 920 Hz in 0.15 s; min then holds it there.
        phase += TAU * (420 + 500 * std::min(1.0, t / 0.15)) / RATE;
        b.s[static_cast<size_t>(i)] = static_cast<float>(std::sin(phase) * Pluck(t, 0.01, 0.09) * 0.6);
    }
    // Added after the loop, which assigns its samples and would wipe out a bell written earlier.
    Bell(b, 0.12, Midi(88), 0.1, 0.3f);  // a small sparkle at the top: E6
    b.Normalize(0.4f);
    b.FadeEdges();
    return b;
}

Buffer GameOver() {
    Buffer b(2.4);
    const double notes[] = {69, 65, 62, 57};  // A4 F4 D4 A3: slow and falling
    // Notes start 0.32 s apart, with a quiet bell an octave (12 semitones) above. Only the fourth
    // is held for a full second, so the phrase comes to rest on it.
    for (int k = 0; k < 4; ++k) {
        double at = k * 0.32;
        EPiano(b, at, Midi(notes[k]), k == 3 ? 1.0 : 0.3, 0.3f, 0.0f);
        Bell(b, at, Midi(notes[k] + 12), 0.15, 0.08f);
    }
    b.Normalize(0.5f);
    b.FadeEdges(0.002, 0.3);
    return b;
}

// ---- the player ---------------------------------------------------------------------

Buffer Footstep(uint32_t seed) {
    // The pitch of the thump and the noise cutoff are drawn before the noise itself, so a seed
    // fixes the whole step. HorseRunning builds its hooves from this method too, and changes here
    // reach that loop.
    Noise nz(seed);
    Buffer b(0.16);
    LowPass lp;
    double thump = nz.Range(80, 110), cutoff = nz.Range(450, 750);
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double v = 0.6 * std::sin(TAU * thump * t) * Pluck(t, 0.002, 0.025) +
                   lp.Process(nz.Next(), cutoff) * Pluck(t, 0.002, 0.035) * 1.5;
        b.s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    b.Normalize(0.5f);
    b.FadeEdges();
    return b;
}

// A tone sweeping up from 200 to 500 Hz over the clip, with a short puff of low-passed noise at
// its start.
Buffer Jump() {
    Buffer b(0.22);
    Noise nz(21);
    LowPass lp;
    double phase = 0;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        phase += TAU * (200 + 300 * t / 0.22) / RATE;
        double v = 0.5 * std::sin(phase) * Pluck(t, 0.01, 0.06) + lp.Process(nz.Next(), 900) * Pluck(t, 0.004, 0.04);
        b.s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    b.Normalize(0.45f);
    b.FadeEdges();
    return b;
}

// The thud stays at 70 Hz, so its sine can be taken straight from t without the running phase that
// Jump needs.
Buffer Land() {
    Buffer b(0.25);
    Noise nz(31);
    LowPass lp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double v = 0.8 * std::sin(TAU * 70 * t) * Pluck(t, 0.002, 0.05) + lp.Process(nz.Next(), 500) * Pluck(t, 0.002, 0.05) * 1.8;
        b.s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    b.Normalize(0.55f);
    b.FadeEdges();
    return b;
}

// The band sinks from 1100 to 600 Hz. The 0.6 s length appears in the buffer, the sweep and Swell;
// change the three together.
Buffer Slide() {
    Buffer b(0.6);
    Noise nz(41);
    BandPass bp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        b.s[static_cast<size_t>(i)] = bp.Process(nz.Next(), 1100 - 500 * t / 0.6, 0.8) * Swell(t, 0.6, 0.03, 0.4);
    }
    b.Normalize(0.4f);
    b.FadeEdges();
    return b;
}

// ---- the world ----------------------------------------------------------------------

// Loopable: every partial completes whole cycles in the loop, the noise is filtered
// around the loop, and the slow beat is one full cycle.
Buffer ElevatorHum() {
    // The length makes the tones close: in 2 s, 55, 110 and 165 Hz complete 110, 220 and 330
    // cycles, and the 0.5 Hz beat one. A new length has to keep these whole. There is no
    // FadeEdges, as fading would put a dip at the seam.
    Buffer b(2.0);
    Noise nz(51);
    std::vector<float> noise(static_cast<size_t>(b.frames()));
    for (float& v : noise) v = nz.Next();
    LowPass lp;
    // The first turn only warms the filter up on the stored noise; the second keeps the result, so
    // frame 0 is filtered with the state left by the last frame. Fresh noise on the second turn
    // would break that join.
    for (int turn = 0; turn < 2; ++turn)
        for (int i = 0; i < b.frames(); ++i) {
            float f = lp.Process(noise[static_cast<size_t>(i)], 200);
            if (turn == 1) b.s[static_cast<size_t>(i)] = f * 2.0f;
        }
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double beat = 0.85 + 0.15 * std::sin(TAU * 0.5 * t);
        double v = 0.6 * std::sin(TAU * 55 * t) + 0.3 * std::sin(TAU * 110 * t) + 0.12 * std::sin(TAU * 165 * t);
        b.s[static_cast<size_t>(i)] += static_cast<float>(v * beat);
    }
    b.Normalize(0.5f);
    return b;
}

// A resonant click of `length` seconds at `centre` Hz.
void Click(Buffer& b, double at, double centre, float amp, uint32_t seed) {
    // Clicks are mixed in with Add, so several can share a buffer, as in Lever and GunEquip.
    Noise nz(seed);
    BandPass bp;
    int start = Frames(at);
    for (int i = 0; i < Frames(0.06); ++i) {
        double t = static_cast<double>(i) / RATE;
        b.Add(start + i, bp.Process(nz.Next(), centre, 6.0) * Pluck(t, 0.0005, 0.008) * amp);
    }
}

Buffer Lever() {
    Buffer b(0.4);
    Click(b, 0.0, 1300, 1.0f, 61);
    Click(b, 0.13, 2100, 0.8f, 62);
    // A 120 Hz thud under the second click; its 0.13 s offset has to match the click's.
    for (int i = 0; i < Frames(0.2); ++i) {
        double t = static_cast<double>(i) / RATE;
        b.Add(Frames(0.13) + i, static_cast<float>(0.3 * std::sin(TAU * 120 * t) * Pluck(t, 0.002, 0.04)));
    }
    b.Normalize(0.5f);
    b.FadeEdges();
    return b;
}

Buffer RoomRise() {
    Buffer b(3.0);
    Noise nz(71);
    LowPass lp, lp2;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Two low-passes in a row cut more steeply above 160 Hz than one would; the factor 3 makes
        // up for level lost in them.
        double v = lp2.Process(lp.Process(nz.Next(), 160), 160) * 3.0 + 0.4 * std::sin(TAU * 42 * t);
        // The envelope covers the full 3 s. No FadeEdges follows, so the clip's ends rest on Swell
        // alone.
        b.s[static_cast<size_t>(i)] = static_cast<float>(v * Swell(t, 3.0, 0.6, 1.0));
    }
    b.Normalize(0.5f);
    return b;
}

Buffer GunShoot() {
    Buffer b(0.25);
    Noise nz(81);
    BandPass bp;
    double phase = 0;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The pitch falls from 590 towards 110 Hz, with most of the drop in the first tenth of a
        // second.
        phase += TAU * (480 * std::exp(-t / 0.05) + 110) / RATE;
        double v = 0.7 * std::sin(phase) * Pluck(t, 0.002, 0.05) + bp.Process(nz.Next(), 900, 1.0) * Pluck(t, 0.001, 0.03);
        b.s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    // Soften runs before Normalize, so the final level is set on the shaped samples.
    b.Soften(1.5f);
    b.Normalize(0.55f);
    b.FadeEdges();
    return b;
}

// Both directions use the same two noise seeds; equipping steps up from 1600 to 2200 Hz and
// putting away steps down from 2000 to 1400 Hz.
Buffer GunEquip(bool equip) {
    Buffer b(0.3);
    Click(b, 0.0, equip ? 1600 : 2000, 0.8f, 91);
    Click(b, 0.09, equip ? 2200 : 1400, 1.0f, 92);
    b.Normalize(0.45f);
    b.FadeEdges();
    return b;
}

// The centre moves in a straight line and may go either way: from 500 to 2000 Hz over 0.35 s it
// passes 1250 Hz at 0.175 s. The length divides t, so it must be above zero.
Buffer Whoosh(double length, double from, double to, uint32_t seed) {
    Buffer b(length);
    Noise nz(seed);
    BandPass bp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double centre = from + (to - from) * t / length;
        b.s[static_cast<size_t>(i)] = bp.Process(nz.Next(), centre, 1.5) * Swell(t, length, length * 0.4, length * 0.5);
    }
    b.Normalize(0.45f);
    b.FadeEdges();
    return b;
}

Buffer Splat(uint32_t seed, double length) {
    Buffer b(length);
    Noise nz(seed);
    BandPass bp;
    LowPass lp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double drip = 0;
        // Four drips with growing gaps, at 0.0325, 0.08, 0.1425 and 0.22 s. A length below 0.22 s
        // would lose the last one.
        for (int k = 1; k <= 4; ++k) drip += Pluck(t - 0.025 * k * (1 + 0.3 * k), 0.001, 0.006) * 0.4;
        double env = Pluck(t, 0.002, 0.04) + drip;
        float v = bp.Process(nz.Next(), 700 + 400 * std::exp(-t / 0.05), 1.3);
        b.s[static_cast<size_t>(i)] = lp.Process(v, 3000) * static_cast<float>(env);
    }
    b.Normalize(0.5f);
    b.FadeEdges();
    return b;
}

Buffer GrenadeExplode() {
    Buffer b(1.0);
    Noise nz(101);
    LowPass lp, lp2;
    double phase = 0;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        phase += TAU * (40 + 80 * std::exp(-t / 0.08)) / RATE;
        double boom = std::sin(phase) * Pluck(t, 0.003, 0.25);
        // The first cutoff closes from 480 towards 80 Hz while the boom drops from 120 towards 40
        // Hz, so the blast darkens as it fades.
        double rumble = lp2.Process(lp.Process(nz.Next(), 400 * std::exp(-t / 0.3) + 80), 600) * Pluck(t, 0.002, 0.2) * 3.0;
        b.s[static_cast<size_t>(i)] = static_cast<float>(boom * 0.8 + rumble);
    }
    // The splat is laid in 10 ms after the blast and before Soften and Normalize, so both treat
    // the mix as one sound.
    Buffer splat = Splat(102, 0.3);
    for (int i = 0; i < splat.frames(); ++i) b.Add(i + Frames(0.01), splat.s[static_cast<size_t>(i)] * 0.6f);
    b.Soften(1.3f);
    b.Normalize(0.6f);
    b.FadeEdges(0.002, 0.1);
    return b;
}

// A neigh: a buzzy voice through two formants, its pitch rising, trembling, then falling.
Buffer Neigh(uint32_t seed) {
    Noise nz(seed);
    double length = nz.Range(0.9f, 1.2f);
    Buffer b(length);
    BandPass f1, f2;
    LowPass lp;
    double phase = 0, top = nz.Range(780, 950);
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE, u = t / length;
        // The pitch climbs from 380 Hz to top in the first quarter, then falls to 420. With top =
        // 900, u = 0.625 is halfway down: 900 - 480 * 0.5 = 660 Hz. Both branches meet at top when
        // u = 0.25, so the pitch does not jump.
        double contour = u < 0.25 ? 380 + (top - 380) * (u / 0.25) : top - (top - 420) * ((u - 0.25) / 0.75);
        // The tremble grows to its full 6% either way over the same first quarter.
        double vibrato = 1.0 + 0.06 * std::sin(TAU * 22 * t) * std::min(1.0, u * 4);
        phase += TAU * contour * vibrato / RATE;
        // A sawtooth between -1 and 1, one tooth per TAU of phase: a quarter cycle gives 0.5 and
        // three quarters give -0.5.
        double saw = 2.0 * (phase / TAU - std::floor(phase / TAU + 0.5));
        float src = lp.Process(static_cast<float>(saw), 2500) + nz.Next() * 0.05f;
        float v = f1.Process(src, 750, 4.0) + 0.6f * f2.Process(src, 1300, 5.0);
        b.s[static_cast<size_t>(i)] = v * Swell(t, length, 0.05, 0.35);
    }
    b.Soften(1.2f);
    b.Normalize(0.4f);
    b.FadeEdges();
    return b;
}

// Loopable gallop: three hoof beats per stride, two strides per loop.
Buffer HorseRunning() {
    Buffer b(1.2);
    // The second stride repeats the first 0.6 s later, half the loop, so the gait stays even
    // across the seam: the hooves end at 0.38 and 0.98 s, both 0.22 s before the next stride.
    const double beats[] = {0.0, 0.1, 0.22, 0.6, 0.7, 0.82};
    uint32_t seed = 111;
    for (double at : beats) {
        // Seeds 111 to 116 make the six hooves differ slightly; Footstep has already levelled and
        // faded them.
        Buffer hoof = Footstep(seed++);
        for (int i = 0; i < hoof.frames(); ++i) b.AddWrapped(Frames(at) + i, hoof.s[static_cast<size_t>(i)]);
    }
    b.Normalize(0.5f);
    return b;
}

Buffer Shimmer() {
    Buffer b(1.8);
    Noise nz(121);
    for (int k = 0; k < 18; ++k) {
        // Starts fall in the first 1.2 s of the 1.8 s clip, which leaves the late bells room to
        // ring.
        double at = nz.Range(0.0f, 1.2f);
        Bell(b, at, nz.Range(2000, 4800), nz.Range(0.08f, 0.2f), nz.Range(0.1f, 0.25f));
    }
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Uses += to keep the bells already in the buffer; this faint steady E6 ties them
        // together.
        b.s[static_cast<size_t>(i)] += static_cast<float>(0.08 * std::sin(TAU * Midi(88) * t) * Swell(t, 1.8, 0.4, 1.0));
    }
    b.Normalize(0.4f);
    b.FadeEdges(0.01, 0.2);
    return b;
}

Buffer Shatter() {
    Buffer b(1.2);
    Noise nz(131);
    HighPass hp;
    for (int i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / RATE;
        b.s[static_cast<size_t>(i)] = hp.Process(nz.Next(), 3500) * Pluck(t, 0.001, 0.08) * 0.5f;
    }
    // The shards come after the noise loop, which assigns its samples and would erase them. They
    // start within the first half second.
    for (int k = 0; k < 24; ++k) Bell(b, nz.Range(0.0f, 0.5f), nz.Range(2500, 6000), nz.Range(0.05f, 0.15f), nz.Range(0.1f, 0.3f));
    b.Normalize(0.5f);
    b.FadeEdges(0.001, 0.2);
    return b;
}

// ---- music --------------------------------------------------------------------------

// Calm museum music: 80 beats a minute, eight bars of four, so 24 seconds exactly.
Buffer BackgroundMusic() {
    // 60 / 80 = 0.75 s per beat, and 32 beats make 24 s. The notes below are written with
    // AddWrapped, so tails that pass the end land at the start.
    const double beat = 0.75;
    Buffer b(32 * beat, 2);
    struct Chord { double root; std::vector<double> notes; };
    const Chord chords[] = {
        {41, {65, 69, 72, 76}},  // Fmaj7
        {40, {64, 67, 71, 74}},  // Em7
        {38, {62, 65, 69, 72}},  // Dm7
        {36, {60, 64, 67, 71}},  // Cmaj7
        {41, {65, 69, 72, 76}},  // Fmaj7
        {40, {64, 67, 71, 74}},  // Em7
        {38, {62, 65, 69, 72}},  // Dm7
        {43, {62, 67, 71, 76}},  // G6/9: leads back to the top
    };
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar];
        double at = bar * 4 * beat;
        std::vector<double> freqs;
        for (double n : c.notes) freqs.push_back(Midi(n - 12));
        // The pad plays the chord an octave down. It lasts 3.6 s in a 3 s bar, so it overlaps the
        // next chord by 0.6 s, and the last bar's pad runs into the first.
        Pad(b, at, freqs, 4 * beat + 0.6, 0.18f);
        for (double hit : {0.0, 1.5, 2.0}) {
            // Notes follow each other by 12 ms, like a light strum, and spread from -0.3 to 0.3 in
            // pan. The hit on 1.5 is short because the next comes half a beat, 0.375 s, later.
            for (size_t k = 0; k < c.notes.size(); ++k)
                EPiano(b, at + hit * beat + 0.012 * k, Midi(c.notes[k]), hit == 1.5 ? 0.3 : 0.9, 0.06f,
                       -0.3f + 0.2f * static_cast<float>(k));
        }
        Bass(b, at, Midi(c.root), 1.4, 0.22f);
        // Odd bars move up 7 semitones to the fifth: bar 1 plays 40, then 47.
        Bass(b, at + 2 * beat, Midi(c.root + (bar % 2 ? 7 : 0)), 1.2, 0.18f);
    }
    // A sparse pentatonic melody, the same shape twice with a different ending.
    struct Note { double beatAt, note, length; };
    const Note melody[] = {
        {0, 76, 1}, {1.5, 79, 0.5}, {2, 81, 1.5}, {5, 79, 1}, {6, 76, 1}, {8, 74, 1.5}, {10, 72, 1},
        {12, 74, 1}, {13, 76, 2.5}, {16, 76, 1}, {17.5, 79, 0.5}, {18, 81, 1.5}, {21, 84, 1},
        {22, 81, 1}, {24, 79, 1.5}, {26, 76, 1}, {28, 74, 1}, {29, 79, 2.5},
    };
    for (const Note& n : melody)
        for (double at : {n.beatAt * beat}) {
            // The extra 1.5 s lets a note ring past its written length. The last starts at 21.75 s
            // and runs 3.375 s, ending 1.125 s into the next pass.
            int start = Frames(at), len = Frames(n.length * beat + 1.5);
            for (int i = 0; i < len; ++i) {
                double t = static_cast<double>(i) / RATE;
                double v = std::sin(TAU * Midi(n.note) * t) * Pluck(t, 0.01, 0.6) +
                           0.15 * std::sin(TAU * Midi(n.note) * 2 * t) * Pluck(t, 0.005, 0.2);
                b.AddWrapped(start + i, static_cast<float>(v * 0.09), 0.15f);
            }
        }
    // The echo needs the finished loop: a part added later would have no echoes, neither after it
    // nor across the seam.
    LoopEcho(b, beat * 0.75, 0.35f, 0.35f);
    b.Normalize(0.6f);
    return b;
}

// The exit room's club track: 124 beats a minute, eight bars of four. Beats fall on whole
// frames rounded from the exact tempo, so the loop is an exact number of frames.
Buffer ExitRoomTrack() {
    const int beats = 32;
    const int loopFrames = static_cast<int>(std::lround(beats * 60.0 / 124.0 * RATE));
    Buffer b;
    b.channels = 2;
    b.s.assign(static_cast<size_t>(loopFrames) * 2, 0.0f);
    // Positions are rounded from the loop's start, not by adding up rounded beats, so the error
    // stays within half a frame and beat 32 falls exactly on loopFrames.
    auto at = [&](double beatPos) { return static_cast<int>(std::lround(beatPos * loopFrames / beats)); };
    const double beatSeconds = 60.0 / 124.0;
    const double roots[] = {45, 41, 48, 43};  // A F C G
    const std::vector<std::vector<double>> stabs = {{69, 72, 76}, {69, 72, 77}, {67, 72, 76}, {67, 71, 74}};
    uint32_t seed = 200;
    for (int k = 0; k < beats; ++k) {
        int bar = k / 4;
        Kick(b, at(k), 0.55f);
        // The running seed gives each hat and clap its own noise; a new seeded hit placed in
        // between shifts the sounds after it.
        Hat(b, at(k + 0.5), 0.12f, seed++, 0.3f);
        if (k % 4 == 1 || k % 4 == 3) Clap(b, at(k), 0.22f, seed++);
        // Off-beat bass, the root of the bar's chord.
        double root = roots[bar % 4];
        // Starting on the half beat and lasting 0.45 of one, the note ends at 0.95, just before
        // the next kick.
        int start = at(k + 0.5), len = Frames(beatSeconds * 0.45);
        LowPass lp;
        for (int i = 0; i < len; ++i) {
            double t = static_cast<double>(i) / RATE;
            double saw = 2.0 * (Midi(root) * t - std::floor(Midi(root) * t + 0.5));
            // The cutoff falls from 1400 towards 500 Hz, so the note opens bright and closes
            // quickly.
            float v = lp.Process(static_cast<float>(saw), 500 + 900 * std::exp(-t / 0.04));
            b.AddWrapped(start + i, v * Swell(t, beatSeconds * 0.45, 0.005, 0.05) * 0.3f);
        }
        // A chord stab on the "and" of the fourth beat of each bar.
        if (k % 4 == 3)
            for (size_t n = 0; n < stabs[bar % 4].size(); ++n)
                EPiano(b, at(k + 0.5) / static_cast<double>(RATE), Midi(stabs[bar % 4][n]), 0.18, 0.06f,
                       -0.4f + 0.4f * static_cast<float>(n));
    }
    // A quiet sixteenth-note arpeggio for the second half, gently panned.
    for (int k = 16 * 4; k < 32 * 4; ++k) {
        const auto& chord = stabs[(k / 16) % 4];
        // Three chord notes, then the same three an octave up, over and over. The first step, k =
        // 64, takes index 1 with the octave added, since 64 / 3 = 21 is odd: 72 + 12 = 84.
        double note = chord[static_cast<size_t>(k % 3)] + ((k / 3) % 2 ? 12 : 0);
        int start = at(k / 4.0), len = Frames(0.2);
        for (int i = 0; i < len; ++i) {
            double t = static_cast<double>(i) / RATE;
            b.AddWrapped(start + i, static_cast<float>(std::sin(TAU * Midi(note) * t) * Pluck(t, 0.002, 0.05) * 0.05),
                         (k % 2) ? 0.5f : -0.5f);
        }
    }
    LoopEcho(b, beatSeconds * 0.75, 0.3f, 0.2f);
    b.Soften(1.1f);
    b.Normalize(0.7f);
    return b;
}

// ---- output -------------------------------------------------------------------------

bool Write(const fs::path& file, const Buffer& b, bool ogg) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = b.channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        // With no handle to ask, sf_strerror(nullptr) reports why the open failed.
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The quality has to be set before the first write, because libsndfile fixes the Vorbis
    // encoder settings then.
    if (ogg) {
        double quality = 0.5;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    sf_count_t frames = b.frames();
    // The writef form counts frames, not samples, so a stereo buffer passes half its sample count.
    bool ok = sf_writef_float(f, b.s.data(), frames) == frames;
    sf_close(f);
    if (!ok) std::fprintf(stderr, "soundgen: short write to %s\n", file.c_str());
    return ok;
}

// One row of the table in main. The recipe is stored rather than its samples, so main synthesises
// a clip only when it is about to write it.
struct Clip {
    const char* name;
    std::function<Buffer()> make;
    bool ogg = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR\n");
        return 2;
    }
    fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    const std::vector<Clip> clips = {
        {"ui_success", Success},
        {"ui_failure", Failure},
        {"ui_paper_flip", PaperFlip},
        {"ui_save", Save},
        {"ui_brush_1", [] { return Brush(1); }},
        {"ui_brush_2", [] { return Brush(2); }},
        {"ui_brush_3", [] { return Brush(3); }},
        {"ui_brush_4", [] { return Brush(4); }},
        {"ui_talk", Talk},
        {"ui_start_drawing", StartDrawing},
        {"ui_game_over", GameOver},
        {"footstep_1", [] { return Footstep(1); }},
        {"footstep_2", [] { return Footstep(2); }},
        {"footstep_3", [] { return Footstep(3); }},
        {"footstep_4", [] { return Footstep(4); }},
        {"jump", Jump},
        {"land", Land},
        {"slide", Slide},
        {"elevator_hum", ElevatorHum},
        {"lever", Lever},
        {"room_rise", RoomRise},
        {"gun_shoot", GunShoot},
        {"gun_equip", [] { return GunEquip(true); }},
        {"gun_unequip", [] { return GunEquip(false); }},
        {"grenade_throw", [] { return Whoosh(0.35, 500, 2000, 141); }},
        {"grenade_explode", GrenadeExplode},
        {"splat", [] { return Splat(151, 0.3); }},
        {"neigh_1", [] { return Neigh(1); }},
        {"neigh_2", [] { return Neigh(2); }},
        {"horse_running", HorseRunning},
        {"shimmer", Shimmer},
        {"diamond_shatter", Shatter},
        {"bgm_loop", BackgroundMusic, true},
        {"exit_room_124bpm", ExitRoomTrack, true},
    };
    int failures = 0;
    for (const Clip& c : clips) {
        fs::path file = out / (std::string(c.name) + (c.ogg ? ".ogg" : ".wav"));
        // A clip that fails is counted and the rest are still written, so one run reports all the
        // bad files; the exit code is then 1, against 2 for wrong usage.
        if (!Write(file, c.make(), c.ogg)) ++failures;
    }
    return failures ? 1 : 0;
}
