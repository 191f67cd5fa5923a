#include "engine/core/recording.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/utf8.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'R', 'U', 'N', 'R', 'P'};
constexpr std::size_t kFramesPerChunk = 600;
constexpr std::uint32_t kMaxChunk = 64u << 20;

std::uint32_t crc32(const char* data, std::size_t n, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// --- writing ----------------------------------------------------------------------------

struct Out {
    std::string s;
    void u8(std::uint8_t v) { s.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void var(std::uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    void svar(std::int64_t v) { var((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void str(const std::string& v) {
        var(v.size());
        s += v;
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
};

void chunk(Out& file, char tag, const std::string& payload) {
    Out head;
    head.u8(static_cast<std::uint8_t>(tag));
    head.u32(static_cast<std::uint32_t>(payload.size()));
    std::uint32_t crc = crc32(head.s.data(), head.s.size());
    crc = crc32(payload.data(), payload.size(), crc);
    file.s += head.s;
    file.s += payload;
    file.u32(crc);
}

void put_event(Out& o, const InputEvent& e) {
    o.u8(static_cast<std::uint8_t>(e.kind));
    o.str(e.a);
    o.str(e.b);
    o.u8(e.arg ? 1 : 0);
    if (e.arg) o.svar(*e.arg);
    o.var(e.numbers.size());
    for (float f : e.numbers) o.f32(f);
}

// --- reading ----------------------------------------------------------------------------

struct Fault {
    std::size_t at;
    std::string what;
};

struct In {
    const std::string& s;
    std::size_t pos;
    std::size_t end;
    void need(std::size_t n) const {
        if (end - pos < n) throw Fault{pos, "truncated"};
    }
    std::uint8_t u8() {
        need(1);
        return static_cast<std::uint8_t>(s[pos++]);
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(s[pos++])) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(static_cast<unsigned char>(s[pos++])) << (8 * i);
        return v;
    }
    std::uint64_t var() {
        const std::size_t at = pos;
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Fault{at, "a number that does not end"};
    }
    std::int64_t svar() {
        const std::uint64_t v = var();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::size_t count(std::size_t item_bytes) {
        const std::size_t at = pos;
        const std::uint64_t n = var();
        if (n > (end - pos) / item_bytes) throw Fault{at, "a count larger than what follows"};
        return static_cast<std::size_t>(n);
    }
    std::string str() {
        const std::size_t n = count(1);
        std::string v = s.substr(pos, n);
        pos += n;
        return v;
    }
    // Text that reaches the report or the log: a file's bytes are anyone's.
    std::string text() { return valid_utf8(str()); }
    float f32() { return std::bit_cast<float>(u32()); }
    // An input's number: no source of input gives NaN or an infinity.
    float finite_f32() {
        const std::size_t at = pos;
        const float f = f32();
        if (!std::isfinite(f)) throw Fault{at, "an input value that is not a finite number"};
        return f;
    }
    double f64() { return std::bit_cast<double>(u64()); }
    void done() const {
        if (pos != end) throw Fault{pos, "stray bytes in a chunk"};
    }
};

InputEvent get_event(In& in) {
    InputEvent e;
    const std::size_t at = in.pos;
    const std::uint8_t k = in.u8();
    if (k < 1 || k > static_cast<std::uint8_t>(InputEventKind::Last)) throw Fault{at, "unknown input event " + std::to_string(k)};
    e.kind = static_cast<InputEventKind>(k);
    e.a = in.str();
    e.b = in.str();
    const std::size_t flag_at = in.pos;
    const std::uint8_t has_arg = in.u8();
    if (has_arg > 1) throw Fault{flag_at, "a flag that is neither 0 nor 1"};
    if (has_arg) {
        const std::size_t arg_at = in.pos;
        const std::int64_t v = in.svar();
        if (v < INT32_MIN || v > INT32_MAX) throw Fault{arg_at, "an argument out of range"};
        e.arg = static_cast<int>(v);
    }
    const std::size_t n = in.count(4);
    for (std::size_t i = 0; i < n; ++i) e.numbers.push_back(in.finite_f32());
    return e;
}

}  // namespace

std::string encode_recording(const Recording& r) {
    Out file;
    file.s.append(kMagic, sizeof kMagic);
    file.u8(Recording::kFormatVersion & 0xFF);
    file.u8(Recording::kFormatVersion >> 8);

    Out h;
    h.str(r.game_version);
    h.str(r.build_order_hash);
    h.str(r.start_scene);
    h.u8(r.autopilot ? 1 : 0);
    h.u8(r.offline ? 1 : 0);
    h.str(r.promo_feed);
    h.var(r.store.size());
    for (const auto& [k, v] : r.store) {
        h.str(k);
        h.svar(v);
    }
    h.str(r.settings);
    chunk(file, 'H', h.s);

    double last_dt = 0;
    for (std::size_t first = 0; first < r.frames.size(); first += kFramesPerChunk) {
        const std::size_t n = std::min(kFramesPerChunk, r.frames.size() - first);
        Out f;
        f.var(first);
        f.var(n);
        for (std::size_t i = first; i < first + n; ++i) {
            const RecordedFrame& fr = r.frames[i];
            const bool new_dt = std::bit_cast<std::uint64_t>(fr.dt) != std::bit_cast<std::uint64_t>(last_dt);
            f.u8(static_cast<std::uint8_t>((new_dt ? 1 : 0) | (fr.events.empty() ? 0 : 2) | (fr.poses ? 4 : 0)));
            if (new_dt) f.f64(fr.dt);
            last_dt = fr.dt;
            if (!fr.events.empty()) {
                f.var(fr.events.size());
                for (const auto& e : fr.events) put_event(f, e);
            }
            if (fr.poses) f.u32(*fr.poses);
        }
        chunk(file, 'F', f.s);
    }

    Out e;
    e.var(r.frames.size());
    e.str(r.stopped_by);
    chunk(file, 'E', e.s);
    return file.s;
}

bool parse_recording(const std::string& bytes, const std::string& label, Recording& out, std::string& error) {
    out = Recording{};
    try {
        In file{bytes, 0, bytes.size()};
        if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
            throw Fault{0, "not a skyrun recording"};
        file.pos = sizeof kMagic;
        const std::size_t ver_at = file.pos;
        const std::uint16_t ver = static_cast<std::uint16_t>(file.u8() | (file.u8() << 8));
        if (ver != Recording::kFormatVersion)
            throw Fault{ver_at, "recording format " + std::to_string(ver) + ", this game reads format " +
                                    std::to_string(Recording::kFormatVersion)};
        bool have_header = false, have_end = false;
        double last_dt = 0;
        std::size_t last_frame_at = 0;
        bool last_poses = false;
        while (file.pos < bytes.size()) {
            const std::size_t at = file.pos;
            if (have_end) throw Fault{at, "bytes after the end of the recording"};
            const char tag = static_cast<char>(file.u8());
            const std::uint32_t len = file.u32();
            if (len > kMaxChunk) throw Fault{at, "a chunk too large to be one"};
            file.need(len);
            const std::size_t body = file.pos;
            file.pos += len;
            const std::uint32_t stored = file.u32();
            if (crc32(bytes.data() + at, 5 + len) != stored) throw Fault{at, "corrupted (the chunk's checksum does not match)"};
            In in{bytes, body, body + len};
            if (!have_header && tag != 'H') throw Fault{at, "the header is missing"};
            if (tag == 'H') {
                if (have_header) throw Fault{at, "a second header"};
                have_header = true;
                out.game_version = in.text();
                out.build_order_hash = in.text();
                out.start_scene = in.text();
                out.autopilot = in.u8() != 0;
                out.offline = in.u8() != 0;
                out.promo_feed = in.text();
                const std::size_t n = in.count(2);
                for (std::size_t i = 0; i < n; ++i) {
                    std::string k = in.text();
                    const std::size_t v_at = in.pos;
                    const std::int64_t v = in.svar();
                    if (v < INT32_MIN || v > INT32_MAX) throw Fault{v_at, "a stored value out of range"};
                    out.store[std::move(k)] = static_cast<int>(v);
                }
                out.settings = in.str();
            } else if (tag == 'F') {
                const std::size_t first_at = in.pos;
                const std::uint64_t first = in.var();
                if (first != out.frames.size())
                    throw Fault{first_at, "frames out of order (expected frame " + std::to_string(out.frames.size()) + ")"};
                const std::size_t n = in.count(1);
                for (std::size_t i = 0; i < n; ++i) {
                    RecordedFrame fr;
                    const std::size_t flags_at = in.pos;
                    const std::uint8_t flags = in.u8();
                    if (flags & ~7u) throw Fault{flags_at, "unknown frame flags"};
                    if (flags & 1) last_dt = in.f64();
                    fr.dt = last_dt;
                    if (!(fr.dt > 0 && fr.dt < 3600)) throw Fault{flags_at, "a frame's time step out of range"};
                    if (flags & 2) {
                        const std::size_t ne = in.count(4);
                        for (std::size_t k = 0; k < ne; ++k) fr.events.push_back(get_event(in));
                    }
                    if (flags & 4) fr.poses = in.u32();
                    // A run is checked every kPoseCheckFrames frames and at its end; without
                    // the checks a replay could not tell a run that went astray.
                    if (!fr.poses && (out.frames.size() + 1) % kPoseCheckFrames == 0)
                        throw Fault{flags_at, "frame " + std::to_string(out.frames.size() + 1) + " has no pose check"};
                    last_frame_at = flags_at;
                    last_poses = fr.poses.has_value();
                    out.frames.push_back(std::move(fr));
                }
            } else if (tag == 'E') {
                have_end = true;
                const std::size_t n_at = in.pos;
                if (in.var() != out.frames.size()) throw Fault{n_at, "the frame count does not match the frames"};
                out.stopped_by = in.text();
                if (!out.frames.empty() && !last_poses)
                    throw Fault{last_frame_at, "the last frame has no pose check"};
            } else {
                throw Fault{at, std::string("unknown chunk '") + tag + "'"};
            }
            in.done();
        }
        if (!have_end) throw Fault{bytes.size(), "truncated (the recording does not end)"};
    } catch (const Fault& f) {
        error = label + ": " + f.what + " at byte " + std::to_string(f.at);
        out = Recording{};
        return false;
    }
    return true;
}

bool read_recording(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_recording(ss.str(), path, out, error);
}

bool write_recording(const std::string& path, const Recording& r, std::string& error) {
    const std::string bytes = encode_recording(r);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

namespace {
InputRecorder* g_recorder = nullptr;
}

InputRecorder* input_recorder() { return g_recorder; }
void set_input_recorder(InputRecorder* r) { g_recorder = r; }

std::string build_order_hash(Engine& e) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;  // keeps "ab","c" apart from "a","bc"
    };
    for (const SceneSource& src : e.build_order()) {
        mix(src.name);
        if (src.build || src.file.empty()) continue;
        std::ifstream in(src.file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        mix(ss.str());
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace engine
