// make_sounds: writes the game's sounds as WAV files (16-bit mono, 44.1 kHz) into a folder.
// Everything is synthesised here from fixed seeds, so every build makes the same files.
//
//   make_sounds OUTDIR    button_click.wav  engine.wav (loop)  theme.wav (music loop)
//                         explosion.wav  splash.wav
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

void highpass(Wave& w, double cutoff) {
    Wave low = w;
    lowpass(low, cutoff);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::pair<const char*, Wave> sounds[] = {
        {"button_click", button_click()}, {"engine", engine_loop()}, {"theme", theme()},
        {"explosion", explosion()},       {"splash", splash()},
    };
    for (auto& [name, wave] : sounds) {
        const auto path = dir / (std::string(name) + ".wav");
        if (!write_wav(path, wave)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
