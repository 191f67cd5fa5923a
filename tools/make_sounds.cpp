// make_sounds: writes the game's sounds as WAV files (16-bit mono, 44.1 kHz) into a folder.
// Everything is synthesised here from fixed seeds, so every build makes the same files.
//
//   make_sounds OUTDIR    every clip below, as NAME.wav
//   make_sounds --list    the clip names, one a line (what scenes may name)
//
//   button_click   engine (loop)   theme (music loop)   explosion   splash
//   music_menu (front-end music loop, 19.2 s)
//   car_engine, truck_engine (loops; the game raises their pitch with speed)
//   tyre_skid, diver_swim, bubbles (loops)
//   ring_chime  checkpoint_chime  pickup  handover  level_complete  game_over (one-shots)
//
// Loops are built round a circular buffer (notes and filters wrap), so their seam is silent;
// one-shots start and end at zero.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Wave = std::vector<float>;

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    float next() {  // -1 .. 1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

Wave make(double seconds) { return Wave(static_cast<size_t>(seconds * kRate), 0.0f); }

void normalise(Wave& w, float peak) {
    float m = 0;
    for (float v : w) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : w) v *= peak / m;
}

// One-pole low-pass; `wrap` runs it round the buffer once first so a loop has no seam.
void lowpass(Wave& w, double cutoff, bool wrap = false) {
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
    float y = 0;
    if (wrap)
        for (float v : w) y += a * (v - y);
    for (float& v : w) {
        y += a * (v - y);
        v = y;
    }
}

void highpass(Wave& w, double cutoff, bool wrap = false) {
    Wave low = w;
    lowpass(low, cutoff, wrap);
    for (size_t i = 0; i < w.size(); ++i) w[i] -= low[i];
}

bool write_wav(const std::filesystem::path& path, const Wave& w) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(w.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : w) {
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        out.write(reinterpret_cast<const char*>(&s), 2);
    }
    return static_cast<bool>(out);
}

Wave button_click() {
    Wave w = make(0.07);
    Rng rng(7);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double tone = std::sin(2 * kPi * 1500 * t) * std::exp(-t / 0.012) + 0.5 * std::sin(2 * kPi * 2900 * t) * std::exp(-t / 0.006);
        const double tick = t < 0.003 ? rng.next() * (1 - t / 0.003) : 0;
        w[i] = static_cast<float>(tone * 0.8 + tick * 0.5);
    }
    normalise(w, 0.7f);
    return w;
}

// A propeller engine's drone: whole cycles of everything in one second, so it loops cleanly.
Wave engine_loop() {
    Wave w = make(1.0);
    Wave noise = make(1.0);
    Rng rng(11);
    for (float& v : noise) v = rng.next();
    lowpass(noise, 400, true);
    const double f0 = 55;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        const double harmonics[][2] = {{1, 1.0}, {2, 0.6}, {3, 0.45}, {4, 0.3}, {6, 0.18}, {8, 0.1}};
        for (auto& h : harmonics) v += h[1] * std::sin(2 * kPi * f0 * h[0] * t + h[0] * 0.7);
        const double beat = 0.75 + 0.25 * std::sin(2 * kPi * 11 * t);
        w[i] = static_cast<float>(v * beat * 0.5 + noise[i] * 1.5);
    }
    normalise(w, 0.6f);
    return w;
}

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void add_wrapped(Wave& w, size_t at, const Wave& sound, float gain) {
    for (size_t i = 0; i < sound.size(); ++i) w[(at + i) % w.size()] += sound[i] * gain;
}

Wave tone(double hz, double seconds, int kind, double attack, double release) {
    Wave s = make(seconds + release);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double ph = std::fmod(hz * t, 1.0);
        double v = 0;
        if (kind == 0) v = std::sin(2 * kPi * ph) + 0.25 * std::sin(4 * kPi * ph);        // soft lead
        else if (kind == 1) v = 1 - 4 * std::abs(ph - 0.5);                                  // triangle bass
        else v = (ph < 0.3 ? 1 : -1) * 0.6 + std::sin(2 * kPi * ph) * 0.4;                   // pulse arpeggio
        double env = std::min(1.0, t / attack);
        if (t > seconds) env *= std::exp(-(t - seconds) / (release / 3));
        else env *= 1.0 - 0.3 * (t / seconds);
        s[i] = static_cast<float>(v * env);
    }
    return s;
}

// The menu and level music: four bars at 120 beats a minute, I-V-vi-IV in C.
Wave theme() {
    const double beat = 0.5;
    Wave w = make(16 * beat);
    const int chords[4][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    for (int bar = 0; bar < 4; ++bar) {
        const double bar_start = bar * 4 * beat;
        for (int e = 0; e < 8; ++e) {
            const auto at = static_cast<size_t>((bar_start + e * beat / 2) * kRate);
            add_wrapped(w, at, tone(note_hz(chords[bar][0] - 24), beat / 2 * 0.9, 1, 0.005, 0.05), 0.5f);
        }
        for (int s = 0; s < 16; ++s) {
            const auto at = static_cast<size_t>((bar_start + s * beat / 4) * kRate);
            const int n = chords[bar][s % 3] + 12;
            add_wrapped(w, at, tone(note_hz(n), beat / 4 * 0.7, 2, 0.003, 0.04), 0.12f);
        }
    }
    // The tune, in beats: (start, length, note).
    const double melody[][3] = {{0, 1, 76},   {1, 1, 79},  {2, 2, 81},  {4, 1.5, 79}, {5.5, 0.5, 76}, {6, 2, 74},
                                {8, 1, 72},   {9, 1, 76},  {10, 2, 79}, {12, 1, 77},  {13, 1, 76},    {14, 2, 74}};
    for (auto& m : melody) {
        const auto at = static_cast<size_t>(m[0] * beat * kRate);
        add_wrapped(w, at, tone(note_hz(static_cast<int>(m[2])), m[1] * beat * 0.95, 0, 0.02, 0.15), 0.3f);
    }
    // Kick on one and three, a hat on every off-beat.
    Rng rng(3);
    for (int b = 0; b < 16; ++b) {
        if (b % 2 == 0) {
            Wave kick = make(0.15);
            double ph = 0;
            for (size_t i = 0; i < kick.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                ph += (50 + 90 * std::exp(-t / 0.03)) / kRate;
                kick[i] = static_cast<float>(std::sin(2 * kPi * ph) * std::exp(-t / 0.05));
            }
            add_wrapped(w, static_cast<size_t>(b * beat * kRate), kick, 0.55f);
        }
        Wave hat = make(0.03);
        for (size_t i = 0; i < hat.size(); ++i) hat[i] = rng.next() * static_cast<float>(std::exp(-static_cast<double>(i) / kRate / 0.008));
        highpass(hat, 6000);
        add_wrapped(w, static_cast<size_t>((b + 0.5) * beat * kRate), hat, 0.25f);
    }
    normalise(w, 0.7f);
    return w;
}

Wave explosion() {
    Wave w = make(1.8);
    Rng rng(42);
    float y = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Noise through a low-pass that closes as the blast dies away.
        const double cutoff = 200 + 2200 * std::exp(-t / 0.25);
        const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
        y += a * (rng.next() - y);
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.45);
        const double thump = std::sin(2 * kPi * (60 - 25 * t) * t) * std::exp(-t / 0.25);
        double crackle = 0;
        if (t < 0.7 && rng.next() > 0.995) crackle = rng.next() * 0.8;
        w[i] = static_cast<float>(y * 3.0 * env + thump * 0.7 + crackle * std::exp(-t / 0.3));
    }
    normalise(w, 0.85f);
    return w;
}

Wave splash() {
    Wave w = make(1.0);
    Rng rng(99);
    Wave noise = make(1.0);
    for (float& v : noise) v = rng.next();
    lowpass(noise, 3200);
    highpass(noise, 700);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.02) * std::exp(-t / 0.22);
        w[i] = static_cast<float>(noise[i] * env * 2.5);
    }
    // Bubbles: short rising chirps after the hit.
    for (int b = 0; b < 9; ++b) {
        const double start = 0.12 + 0.5 * (rng.next() * 0.5 + 0.5);
        const double f = 500 + 500 * (rng.next() * 0.5 + 0.5);
        double ph = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.04 * kRate); ++i) {
            const double t = static_cast<double>(i) / kRate;
            ph += f * (1 + 8 * t) / kRate;
            const size_t at = static_cast<size_t>(start * kRate) + i;
            if (at < w.size()) w[at] += static_cast<float>(std::sin(2 * kPi * ph) * std::sin(kPi * t / 0.04) * 0.25);
        }
    }
    normalise(w, 0.75f);
    return w;
}

// --- helpers for the newer clips ------------------------------------------------------------

double secs_of(size_t i) { return static_cast<double>(i) / kRate; }

// 0 -> 1 over `attack`, 1 until `hold`, then a raised-cosine fall that reaches 0 exactly
// `release` later (a plain exponential would leave a step at the end of the note).
double envelope(double t, double attack, double hold, double release) {
    double e = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    if (t > hold) e *= t >= hold + release ? 0.0 : 0.5 * (1 + std::cos(kPi * (t - hold) / release));
    return e;
}

// Adds `sound` at `seconds`; what runs past the end is dropped (one-shots are long enough).
void add_at(Wave& w, double seconds, const Wave& sound, float gain) {
    const auto at = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < sound.size() && at + i < w.size(); ++i) w[at + i] += sound[i] * gain;
}

void add_wrapped_at(Wave& w, double seconds, const Wave& sound, float gain) {
    add_wrapped(w, static_cast<size_t>(seconds * kRate) % w.size(), sound, gain);
}

// A loop's offset taken out as a whole, so the seam stays where it was.
void remove_dc(Wave& w) {
    double sum = 0;
    for (float v : w) sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(w.size()));
    for (float& v : w) v -= mean;
}

// A one-shot's last moments go to silence, whatever is still ringing.
void fade_out_tail(Wave& w, double seconds) {
    const auto n = std::min(w.size(), static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        w[w.size() - 1 - i] *= static_cast<float>(0.5 * (1 - std::cos(kPi * x)));
    }
}

Wave noise(double seconds, uint32_t seed) {
    Wave w = make(seconds);
    Rng rng(seed);
    for (float& v : w) v = rng.next();
    return w;
}

// Noise between two corner frequencies; `wrap` for noise that loops.
Wave band_noise(double seconds, double lo, double hi, uint32_t seed, bool wrap) {
    Wave w = noise(seconds, seed);
    lowpass(w, hi, wrap);
    lowpass(w, hi, wrap);
    highpass(w, lo, wrap);
    return w;
}

// A band-limited sawtooth at phase `ph` (cycles): the harmonics stop below 9 kHz, so the
// brassy voices stay smooth.
double soft_saw(double ph, double hz, int most) {
    double v = 0;
    for (int k = 1; k <= most && k * hz < 9000; ++k) v += std::sin(2 * kPi * k * ph) / k;
    return v * 0.6;
}

// --- the menu music -------------------------------------------------------------------------

// Electric piano: a sine with a bright, quickly fading second partial.
Wave epiano(double hz, double seconds) {
    const double release = 0.25;
    Wave s = make(seconds + release);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double v = std::sin(2 * kPi * hz * t) + 0.35 * std::exp(-t / 0.25) * std::sin(4 * kPi * hz * t) +
                         0.08 * std::exp(-t / 0.04) * std::sin(8 * kPi * hz * t);
        s[i] = static_cast<float>(v * std::exp(-t / 1.4) * envelope(t, 0.006, seconds, release));
    }
    return s;
}

// A warm pad: three slightly detuned soft saws, slow in and out, filtered.
Wave pad(double hz, double seconds) {
    const double release = 0.7;
    Wave s = make(seconds + release);
    const double detune[] = {0.9985, 1.0, 1.0015};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        double v = 0;
        for (double d : detune) v += soft_saw(std::fmod(hz * d * t + d, 1.0), hz, 6);
        s[i] = static_cast<float>(v / 3 * envelope(t, 0.45, seconds, release));
    }
    lowpass(s, 1400);
    lowpass(s, 2200);
    return s;
}

Wave bass(double hz, double seconds) {
    const double release = 0.08;
    Wave s = make(seconds + release);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double v =
            std::sin(2 * kPi * hz * t) + 0.25 * std::sin(4 * kPi * hz * t) + 0.08 * std::sin(6 * kPi * hz * t);
        s[i] = static_cast<float>(v * (1 - 0.35 * std::min(1.0, t / 0.6)) * envelope(t, 0.01, seconds, release));
    }
    return s;
}

// The tune's voice: a mellow bell with a late, gentle vibrato on held notes.
Wave bell_lead(double hz, double seconds) {
    const double release = 0.3;
    Wave s = make(seconds + release);
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double vib = t > 0.25 ? 0.004 * std::min(1.0, (t - 0.25) / 0.3) * std::sin(2 * kPi * 5 * t) : 0.0;
        ph += hz * (1 + vib) / kRate;
        const double v = std::sin(2 * kPi * ph) + 0.3 * std::exp(-t / 0.35) * std::sin(4 * kPi * ph) +
                         0.1 * std::exp(-t / 0.12) * std::sin(6 * kPi * ph);
        s[i] = static_cast<float>(v * (0.75 + 0.25 * std::exp(-t / 0.3)) * envelope(t, 0.012, seconds, release));
    }
    return s;
}

Wave pluck(double hz) {
    Wave s = make(0.35);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double ph = std::fmod(hz * t, 1.0);
        const double tri = 1 - 4 * std::abs(ph - 0.5);
        s[i] = static_cast<float>((0.6 * std::sin(2 * kPi * ph) + 0.4 * tri) * std::exp(-t / 0.09) *
                                  envelope(t, 0.003, 0.25, 0.1));
    }
    return s;
}

Wave soft_kick() {
    Wave s = make(0.32);
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        ph += (48 + 70 * std::exp(-t / 0.035)) / kRate;
        s[i] = static_cast<float>(std::sin(2 * kPi * ph) * std::exp(-t / 0.11) * envelope(t, 0.002, 0.26, 0.06));
    }
    return s;
}

// A brushed snare: soft noise and a little body, on two and four.
Wave brush(uint32_t seed) {
    Wave s = band_noise(0.22, 900, 4500, seed, false);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double body = 0.5 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.03);
        s[i] = static_cast<float>((s[i] * 2.2 * std::exp(-t / 0.06) + body) * envelope(t, 0.004, 0.16, 0.06));
    }
    return s;
}

Wave shaker(uint32_t seed) {
    Wave s = band_noise(0.07, 5000, 11000, seed, false);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        s[i] = static_cast<float>(s[i] * 3.0 * envelope(t, 0.008, 0.02, 0.05));
    }
    return s;
}

// The front-end music: eight bars at 100 beats a minute in F major, Fmaj7 Dm7 Bbmaj7 C,
// F/A Dm7 Gm7 C. The tune ends on E, leading back to the first bar's F.
Wave music_menu() {
    const double beat = 0.6;
    Wave w = make(32 * beat);
    // Per bar: bass root, pad voicing (three or four notes), and the arpeggio's notes.
    struct Bar {
        int root;
        int chord[4];
    };
    const Bar bars[8] = {{41, {57, 60, 64, 65}}, {38, {57, 60, 62, 65}}, {34, {57, 58, 62, 65}},
                         {36, {55, 60, 64, 67}}, {33, {57, 60, 65, 69}}, {38, {57, 60, 62, 65}},
                         {31, {58, 62, 65, 67}}, {36, {55, 58, 60, 64}}};
    for (int b = 0; b < 8; ++b) {
        const double start = b * 4 * beat;
        const Bar& bar = bars[b];
        // Bass: root, fifth on the and of two, root, octave on the and of four.
        const double bass_line[][3] = {{0, 1.4, 0}, {1.5, 0.45, 7}, {2, 1.4, 0}, {3.5, 0.45, 12}};
        for (auto& n : bass_line)
            add_wrapped_at(w, start + n[0] * beat, bass(note_hz(bar.root + static_cast<int>(n[2])), n[1] * beat),
                           0.32f);
        for (int note : bar.chord) add_wrapped_at(w, start, pad(note_hz(note), 4 * beat - 0.35), 0.055f);
        // Piano comping on one and the and of two.
        for (double at : {0.0, 1.5}) {
            for (int k = 0; k < 3; ++k)
                add_wrapped_at(w, start + at * beat + 0.012 * k,
                               epiano(note_hz(bar.chord[k + 1]), (at == 0 ? 1.3 : 2.3) * beat), 0.09f);
        }
        // Arpeggio in eighths, an octave up, very soft.
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e)
            add_wrapped_at(w, start + e * beat / 2, pluck(note_hz(bar.chord[order[e]] + 12)), e % 2 ? 0.035f : 0.05f);
    }
    // The tune, in beats: (start, length, note).
    const double melody[][3] = {
        {0, 0.5, 72},  {0.5, 0.5, 77},  {1, 1.5, 81},    {2.5, 0.5, 79},  {3, 1, 77},   // Fmaj7
        {4, 1, 81},    {5, 0.5, 77},    {5.5, 0.5, 74},  {6, 1, 76},      {7, 1, 77},   // Dm7
        {8, 0.5, 74},  {8.5, 0.5, 77},  {9, 1.5, 81},    {10.5, 0.5, 82}, {11, 1, 81},  // Bbmaj7
        {12, 2, 79},   {14, 1, 76},     {15, 1, 72},                                    // C
        {16, 0.5, 72}, {16.5, 0.5, 77}, {17, 1.5, 81},   {18.5, 0.5, 84}, {19, 1, 86},  // F/A
        {20, 1, 84},   {21, 0.5, 81},   {21.5, 0.5, 77}, {22, 1, 81},     {23, 1, 79},  // Dm7
        {24, 0.5, 77}, {24.5, 0.5, 79}, {25, 1.5, 82},   {26.5, 0.5, 81}, {27, 1, 79},  // Gm7
        {28, 1.5, 79}, {29.5, 0.5, 77}, {30, 2, 76},                                    // C
    };
    for (auto& m : melody)
        add_wrapped_at(w, m[0] * beat, bell_lead(note_hz(static_cast<int>(m[2])), m[1] * beat * 0.92), 0.17f);
    // Drums: a soft kick on one and three (and the and of three every other bar), brushes on
    // two and four, a shaker on the eighths.
    const Wave kick = soft_kick();
    for (int b = 0; b < 8; ++b) {
        const double start = b * 4 * beat;
        add_wrapped_at(w, start, kick, 0.4f);
        add_wrapped_at(w, start + 2 * beat, kick, 0.34f);
        if (b % 2) add_wrapped_at(w, start + 2.5 * beat, kick, 0.22f);
        add_wrapped_at(w, start + beat, brush(100 + b), 0.11f);
        add_wrapped_at(w, start + 3 * beat, brush(200 + b), 0.11f);
        for (int e = 0; e < 8; ++e)
            add_wrapped_at(w, start + e * beat / 2, shaker(300 + 8 * b + e), e % 2 ? 0.05f : 0.03f);
    }
    normalise(w, 0.7f);
    return w;
}

// --- vehicles -------------------------------------------------------------------------------

// An engine loop of one second: `firings` a second, each a short resonant knock at
// `resonance` Hz, over a drone of the firing rate's harmonics and a rumble of noise. Every
// periodic part has whole cycles in the second and the noise wraps, so it loops cleanly;
// `rough` is how uneven the firings are.
Wave engine_drone(int firings, double resonance, double rough, double rumble_hz, uint32_t seed) {
    Wave w = make(1.0);
    Rng rng(seed);
    for (int k = 0; k < firings; ++k) {
        const double amp = 1.0 - rough * (0.5 + 0.5 * rng.next());
        const double at = (k + 0.08 * rough * rng.next()) / firings;
        Wave knock = make(0.03);
        for (size_t i = 0; i < knock.size(); ++i) {
            const double t = secs_of(i);
            knock[i] = static_cast<float>((std::sin(2 * kPi * resonance * t) * std::exp(-t / 0.005) +
                                           0.6 * std::sin(2 * kPi * resonance * 0.5 * t) * std::exp(-t / 0.009)) *
                                          envelope(t, 0.0007, 0.02, 0.01));
        }
        add_wrapped_at(w, at < 0 ? at + 1 : at, knock, static_cast<float>(amp));
    }
    Wave rumble = noise(1.0, seed + 1);
    lowpass(rumble, rumble_hz, true);
    lowpass(rumble, rumble_hz, true);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = secs_of(i);
        double drone = 0;
        const double h[][2] = {{1, 0.5}, {2, 0.35}, {3, 0.2}, {4, 0.12}};
        for (auto& p : h) drone += p[1] * std::sin(2 * kPi * firings * p[0] * t + p[0]);
        const double pulse = 0.65 + 0.35 * std::sin(2 * kPi * firings * t);
        const double sway = 1 + 0.08 * std::sin(2 * kPi * 3 * t) + 0.05 * rough * std::sin(2 * kPi * 7 * t);
        w[i] = static_cast<float>((w[i] + drone * 0.5 + rumble[i] * 6.0 * pulse) * sway);
    }
    lowpass(w, 2600, true);
    remove_dc(w);
    normalise(w, 0.6f);
    return w;
}

// A four-cylinder at idle; the code raises the pitch with speed.
Wave car_engine() { return engine_drone(40, 170, 0.15, 500, 23); }

// A big diesel: fewer, heavier and rougher firings, with clatter on top.
Wave truck_engine() {
    Wave w = engine_drone(26, 95, 0.45, 300, 31);
    Wave clatter = band_noise(1.0, 1500, 3500, 37, true);
    for (size_t i = 0; i < w.size(); ++i) {
        // Each firing's clatter swells in over a couple of milliseconds: no ticks.
        const double since = std::fmod(secs_of(i) * 26, 1.0) / 26;
        w[i] += static_cast<float>(clatter[i] * 0.5 * std::min(1.0, since / 0.002) * std::exp(-since / 0.0046));
    }
    lowpass(w, 3200, true);
    remove_dc(w);
    normalise(w, 0.6f);
    return w;
}

// Tyres sliding: a wavering squeal over rough hiss. Two seconds; the squeal's pitch and
// the wobble have whole cycles in them, so the loop has no seam.
Wave tyre_skid() {
    const double len = 2.0;
    Wave w = make(len);
    Wave hiss = band_noise(len, 700, 2800, 41, true);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = secs_of(i);
        // Phase of a tone at f + d*sin(2 pi r t): f t + d/(2 pi r) (1 - cos(2 pi r t)).
        auto wobble = [t](double f, double d, double r) {
            return 2 * kPi * f * t + d / r * (1 - std::cos(2 * kPi * r * t));
        };
        const double a = wobble(1050, 45, 3);
        const double b = wobble(1410, 30, 2);
        const double squeal = std::sin(a) + 0.2 * std::sin(2 * a) + 0.45 * std::sin(b);
        const double swell = 0.75 + 0.25 * std::sin(2 * kPi * 1.5 * t);
        w[i] = static_cast<float>(squeal * swell * 0.5 + hiss[i] * 2.0 * (0.8 + 0.2 * std::sin(2 * kPi * 5 * t)));
    }
    // Two poles: the hiss stays a hiss, not a hard edge.
    lowpass(w, 3800, true);
    lowpass(w, 4500, true);
    normalise(w, 0.5f);
    return w;
}

// --- water ----------------------------------------------------------------------------------

// One small bubble: a blip whose pitch rises as it dies away.
Wave bubble(double hz, double tau) {
    Wave s = make(tau * 5);
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        ph += hz * (1 + 0.9 * t / (tau * 5)) / kRate;
        s[i] = static_cast<float>(std::sin(2 * kPi * ph) * std::exp(-t / tau) * envelope(t, 0.002, tau * 4, tau));
    }
    return s;
}

// A diver's strokes, one a second: the water swishes past and calms between strokes.
Wave diver_swim() {
    const double len = 2.0;
    Wave w = make(len);
    Wave raw = noise(len, 53);
    // The filter opens with each stroke; run it round the loop once first so it has no seam.
    auto stroke = [](double t) {
        const double s = std::sin(kPi * std::fmod(t, 1.0));
        return s * s * s;
    };
    float y1 = 0, y2 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < w.size(); ++i) {
            const double t = secs_of(i);
            const double cutoff = 250 + 1100 * stroke(std::fmod(t + 0.9, len));
            const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
            y1 += a * (raw[i] - y1);
            y2 += a * (y1 - y2);
            if (pass == 1) w[i] = y2;
        }
    }
    highpass(w, 120, true);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = secs_of(i);
        const double s = stroke(std::fmod(t + 0.9, len));
        const double surge = 0.25 * std::sin(2 * kPi * 70 * t) * s;
        w[i] = static_cast<float>(w[i] * 4.0 * (0.25 + 0.75 * s) + surge);
    }
    Rng rng(59);
    for (int b = 0; b < 6; ++b) {
        const double at = 0.15 + (b % 2) + 0.3 * (0.5 + 0.5 * rng.next());
        add_wrapped_at(w, at, bubble(500 + 400 * (0.5 + 0.5 * rng.next()), 0.012), 0.12f);
    }
    lowpass(w, 4000, true);
    normalise(w, 0.5f);
    return w;
}

// Bubbles rising: three seconds of scattered blips over a low gurgle.
Wave bubbles() {
    const double len = 3.0;
    Wave w = band_noise(len, 60, 260, 61, true);
    for (float& v : w) v *= 1.2f;
    Rng rng(67);
    for (int b = 0; b < 30; ++b) {
        const double at = len * (0.5 + 0.5 * rng.next());
        const double hz = 350 + 800 * (0.5 + 0.5 * rng.next());
        const double tau = 0.008 + 0.018 * (0.5 + 0.5 * rng.next());
        add_wrapped_at(w, at, bubble(hz, tau), static_cast<float>(0.25 + 0.2 * (0.5 + 0.5 * rng.next())));
    }
    normalise(w, 0.55f);
    return w;
}

// --- one-shots ------------------------------------------------------------------------------

// A clear struck tone: partials at 1, 2, 3 and a little above 4 times `hz`, the upper ones
// dying first.
Wave chime_note(double hz, double decay, double seconds) {
    Wave s = make(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double v = std::sin(2 * kPi * hz * t) + 0.35 * std::exp(-t / (decay * 0.5)) * std::sin(4 * kPi * hz * t) +
                         0.12 * std::exp(-t / (decay * 0.25)) * std::sin(6 * kPi * hz * t) +
                         0.06 * std::exp(-t / (decay * 0.15)) * std::sin(2 * kPi * 4.2 * hz * t);
        s[i] = static_cast<float>(v * std::exp(-t / decay) * envelope(t, 0.003, seconds - 0.05, 0.05));
    }
    return s;
}

// Marimba-like: the fourth partial rings only for the strike.
Wave mallet(double hz, double decay, double seconds) {
    Wave s = make(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double v = std::sin(2 * kPi * hz * t) + 0.3 * std::exp(-t / 0.03) * std::sin(8 * kPi * hz * t);
        s[i] = static_cast<float>(v * std::exp(-t / decay) * envelope(t, 0.002, seconds - 0.05, 0.05));
    }
    return s;
}

// A ring flown through: two bright notes a fifth apart.
Wave ring_chime() {
    Wave w = make(0.9);
    add_at(w, 0.0, chime_note(note_hz(88), 0.22, 0.8), 0.7f);
    add_at(w, 0.07, chime_note(note_hz(95), 0.28, 0.8), 0.8f);
    fade_out_tail(w, 0.1);
    normalise(w, 0.6f);
    return w;
}

// A checkpoint: a quick rising C major arpeggio that rings on its top note.
Wave checkpoint_chime() {
    Wave w = make(1.3);
    const int notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
        add_at(w, 0.08 * k, mallet(note_hz(notes[k]), k == 3 ? 0.45 : 0.16, 1.0), k == 3 ? 0.9f : 0.6f);
    add_at(w, 0.24, chime_note(note_hz(96), 0.35, 1.0), 0.25f);
    fade_out_tail(w, 0.15);
    normalise(w, 0.65f);
    return w;
}

// A passenger climbs in: a soft hop and a friendly two-note rise.
Wave pickup() {
    Wave w = make(0.6);
    Wave hop = make(0.12);
    double ph = 0;
    for (size_t i = 0; i < hop.size(); ++i) {
        const double t = secs_of(i);
        ph += (320 - 1000 * t) / kRate;
        hop[i] = static_cast<float>(std::sin(2 * kPi * ph) * envelope(t, 0.004, 0.06, 0.06));
    }
    add_at(w, 0.0, hop, 0.35f);
    for (int k = 0; k < 2; ++k) {
        const double hz = note_hz(k == 0 ? 81 : 86);
        Wave n = make(0.45);
        for (size_t i = 0; i < n.size(); ++i) {
            const double t = secs_of(i);
            const double ph2 = std::fmod(hz * t, 1.0);
            const double tri = 1 - 4 * std::abs(ph2 - 0.5);
            n[i] = static_cast<float>((0.6 * std::sin(2 * kPi * ph2) + 0.4 * tri) * std::exp(-t / 0.13) *
                                      envelope(t, 0.004, 0.35, 0.1));
        }
        add_at(w, 0.05 + 0.1 * k, n, 0.6f);
    }
    lowpass(w, 5000);
    fade_out_tail(w, 0.08);
    normalise(w, 0.6f);
    return w;
}

// Control passes to another vehicle: a rising whoosh that lands on two soft notes.
Wave handover() {
    Wave w = make(0.75);
    Wave raw = noise(0.55, 71);
    float y1 = 0, y2 = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const double t = secs_of(i);
        const double cutoff = 400 * std::pow(8.0, std::min(1.0, t / 0.35));
        const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
        y1 += a * (raw[i] - y1);
        y2 += a * (y1 - y2);
        raw[i] = y2 * static_cast<float>(envelope(t, 0.25, 0.3, 0.25));
    }
    highpass(raw, 300);
    lowpass(raw, 5000);
    add_at(w, 0.0, raw, 2.6f);
    add_at(w, 0.2, chime_note(note_hz(74), 0.2, 0.5), 0.35f);
    add_at(w, 0.3, chime_note(note_hz(81), 0.22, 0.45), 0.4f);
    fade_out_tail(w, 0.08);
    normalise(w, 0.55f);
    return w;
}

// A held brassy chord note: soft saws through a closing filter.
Wave brass(double hz, double seconds, double release) {
    Wave s = make(seconds + release);
    float y = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = secs_of(i);
        const double ph = std::fmod(hz * t * (1 + 0.002 * std::sin(2 * kPi * 5.5 * t)), 1.0);
        const double cutoff = 900 + 1800 * std::exp(-t / 0.25);
        const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
        y += a * (static_cast<float>(soft_saw(ph, hz, 10)) - y);
        s[i] = static_cast<float>(y * envelope(t, 0.02, seconds, release));
    }
    return s;
}

// Level complete: a quick C major run up into a held chord, with sparkles on top.
Wave level_complete() {
    Wave w = make(2.6);
    const int run[] = {60, 64, 67};
    for (int k = 0; k < 3; ++k) add_at(w, 0.12 * k, brass(note_hz(run[k]), 0.1, 0.12), 0.45f);
    for (int n : {60, 64, 67, 72}) add_at(w, 0.38, brass(note_hz(n), 1.1, 0.9), 0.3f);
    add_at(w, 0.38, bass(note_hz(36), 1.2), 0.45f);
    add_at(w, 0.38, soft_kick(), 0.6f);
    const int sparkle[] = {84, 88, 91, 96, 91, 96};
    for (int k = 0; k < 6; ++k) add_at(w, 0.42 + 0.09 * k, chime_note(note_hz(sparkle[k]), 0.25, 0.7), 0.12f);
    fade_out_tail(w, 0.2);
    normalise(w, 0.75f);
    return w;
}

// Game over: three falling steps and a long, drooping last note.
Wave game_over() {
    Wave w = make(2.3);
    const int steps[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k) add_at(w, 0.4 * k, brass(note_hz(steps[k]), 0.3, 0.08), 0.5f);
    {
        const double hz = note_hz(64), hold = 0.75, release = 0.35;
        Wave last = make(hold + release);
        float y = 0;
        double ph = 0;
        for (size_t i = 0; i < last.size(); ++i) {
            const double t = secs_of(i);
            const double vib =
                0.012 * std::min(1.0, t / 0.5) * std::sin(2 * kPi * 5 * t) - 0.03 * std::max(0.0, t - 0.6);
            ph += hz * (1 + vib) / kRate;
            const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * 1300 / kRate));
            y += a * (static_cast<float>(soft_saw(std::fmod(ph, 1.0), hz, 10)) - y);
            last[i] = static_cast<float>(y * envelope(t, 0.02, hold, release));
        }
        add_at(w, 1.2, last, 0.55f);
    }
    add_at(w, 1.2, bass(note_hz(40), 0.9), 0.4f);
    fade_out_tail(w, 0.15);
    normalise(w, 0.55f);
    return w;
}

struct Sound {
    const char* name;
    Wave (*make)();
};

// Every clip this tool writes; scenes may name these and no others.
constexpr Sound kSounds[] = {
    {"button_click", button_click},
    {"engine", engine_loop},
    {"theme", theme},
    {"explosion", explosion},
    {"splash", splash},
    {"music_menu", music_menu},
    {"car_engine", car_engine},
    {"truck_engine", truck_engine},
    {"tyre_skid", tyre_skid},
    {"ring_chime", ring_chime},
    {"checkpoint_chime", checkpoint_chime},
    {"pickup", pickup},
    {"handover", handover},
    {"diver_swim", diver_swim},
    {"bubbles", bubbles},
    {"level_complete", level_complete},
    {"game_over", game_over},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTDIR | --list\n");
        return 2;
    }
    if (std::string(argv[1]) == "--list") {
        for (const Sound& s : kSounds) std::printf("%s\n", s.name);
        return 0;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Sound& s : kSounds) {
        const auto path = dir / (std::string(s.name) + ".wav");
        if (!write_wav(path, s.make())) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
