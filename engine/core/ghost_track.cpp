/*
 * Samples a run into a GhostTrack, packs it into bytes, reads it back and answers what pose it
 * held at a given time. encode_ghost_track and decode_ghost_track handle the same fields in the
 * same order, so the two must change together. While decoding, the In reader throws Bad on
 * malformed input, and decode_ghost_track catches it and hands back its text as the error.
 * Playback finds the two samples around a time and blends them unless the vehicle changed in
 * between.
 */
#include "engine/core/ghost_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/byte_writer.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'G', 'H', 'O', 'S', 'T'};
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kMaxFile = 64u << 20;

// Xors in each byte, then multiplies, wrapping modulo 2^64. The file checksum and
// level_content_key both come from here, so changing a constant makes stored tracks fail and
// alters level keys.
std::uint64_t fnv(const char* data, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

using Out = ByteWriter;

struct Bad {
    std::string why;
};

// Reads little-endian fields from a string it does not own. pos never passes end, which keeps the
// subtraction in text() from wrapping.
struct In {
    const std::string& s;
    std::size_t pos;
    std::size_t end;
    std::uint8_t u8() {
        if (pos >= end) throw Bad{"it ends too soon"};
        return static_cast<std::uint8_t>(s[pos++]);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return v;
    }
    // Seven bits a byte, lowest first, the top bit set while more follow: 0xAC 0x02 gives 44 + (2
    // << 7) = 300.
    std::uint64_t var() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Bad{"a number is too long"};
    }
    // The lowest bit carries the sign, so 0, 1, 2, 3 read as 0, -1, 1, -2.
    std::int64_t svar() {
        const std::uint64_t v = var();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::size_t count(std::size_t cap, const char* what) {
        const std::uint64_t n = var();
        // Compared at 64 bits before narrowing, and before a caller sizes a list by it.
        if (n > cap) throw Bad{std::string("too many ") + what};
        return static_cast<std::size_t>(n);
    }
    std::string text() {
        const std::size_t n = count(kGhostMaxText, "letters in a name");
        if (end - pos < n) throw Bad{"it ends too soon"};
        std::string t = s.substr(pos, n);
        pos += n;
        return t;
    }
    std::int16_t i16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const std::uint16_t lo = u8();
        return static_cast<std::int16_t>(lo | static_cast<std::uint16_t>(u8()) << 8);
    }
};

std::int64_t ms(double t) { return std::llround(t * 1000.0); }

std::int32_t mm(float v) {
    // Keeps the rounded value within 32 bits: positions past 2,000,000 units either way are stored
    // at that limit.
    const double m = std::clamp(static_cast<double>(v) * 1000.0, -2.0e9, 2.0e9);
    return static_cast<std::int32_t>(std::lround(m));
}

std::int16_t part(float v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

void marks(Out& o, const std::vector<GhostMark>& list) {
    o.var(list.size());
    for (const GhostMark& m : list) {
        o.svar(ms(m.t));
        o.str(m.name);
    }
}

std::vector<GhostMark> marks(In& in) {
    std::vector<GhostMark> list(in.count(kGhostMaxMarks, "marks"));
    for (GhostMark& m : list) {
        m.t = static_cast<double>(in.svar()) / 1000.0;
        m.name = in.text();
    }
    return list;
}

}  // namespace

void GhostTrack::add_pose(double t, const vec3& position, const quat& rotation) {
    // Measured from the last kept pose, so the gap is at least 0.05 s; the 1e-6 lets through a
    // time that rounding left just short of it. A time that runs backwards is dropped too, which
    // keeps poses sorted.
    if (!poses.empty() && t < poses.back().t + 1.0 / kGhostRate - 1e-6) return;
    if (poses.size() >= kGhostMaxPoses) return;
    poses.push_back({t, position, glm::normalize(rotation)});
}

// The poses have to go when the clock starts again: add_pose would otherwise refuse new ones until
// the clock passed the old last time.
void GhostTrack::restart() {
    hand_overs.clear();
    splits.clear();
    poses.clear();
    final_time = 0;
}

std::string encode_ghost_track(const GhostTrack& t) {
    Out o;
    o.s.append(kMagic, sizeof kMagic);
    o.u32(kFormat);
    o.str(t.game_version);
    o.var(static_cast<std::uint64_t>(std::max(0, t.level)));
    o.str(t.level_key);
    o.svar(ms(t.final_time));
    marks(o, t.hand_overs);
    marks(o, t.splits);
    o.var(t.poses.size());
    std::int64_t last_t = 0;
    for (const GhostPose& p : t.poses) {
        // Times as steps from the last (one byte at 20 a second); the rest fixed.
        const std::int64_t now = ms(p.t);
        // Steps are taken between rounded times, so rounding errors do not add up: 0.0504 s and
        // 0.1008 s round to 50 and 101, stored as 50 and 51.
        o.svar(now - last_t);
        last_t = now;
        for (int i = 0; i < 3; ++i) o.u32(static_cast<std::uint32_t>(mm(p.position[i])));
        quat q = glm::normalize(p.rotation);
        o.i16(part(q.w));
        o.i16(part(q.x));
        o.i16(part(q.y));
        o.i16(part(q.z));
    }
    o.u64(fnv(o.s.data(), o.s.size()));
    return o.s;
}

bool decode_ghost_track(const std::string& bytes, GhostTrack& out, std::string& error) {
    if (bytes.size() < sizeof kMagic + 4 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0
                    ? "it ends too soon"
                    : "not a ghost track";
        return false;
    }
    const std::size_t body = bytes.size() - 8;
    std::uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
    // The reader ends where the checksum starts, so no field can be read out of the checksum's
    // bytes.
    In in{bytes, sizeof kMagic, body};
    try {
        const std::uint32_t format = in.u32();
        // Tested before the checksum, so a file of another format is reported as that and not as
        // damaged.
        if (format != kFormat) throw Bad{"track format " + std::to_string(format) + ", this game reads format " +
                                         std::to_string(kFormat)};
        // A cut or damaged file fails here, before anything of it is believed.
        if (fnv(bytes.data(), body) != sum) throw Bad{"it is cut short or damaged (its checksum differs)"};
        GhostTrack t;
        t.game_version = in.text();
        const std::uint64_t level = in.var();
        if (level > 1000) throw Bad{"a level out of range"};
        t.level = static_cast<int>(level);
        t.level_key = in.text();
        t.final_time = static_cast<double>(in.svar()) / 1000.0;
        t.hand_overs = marks(in);
        t.splits = marks(in);
        t.poses.resize(in.count(kGhostMaxPoses, "poses"));
        std::int64_t at = 0;
        for (GhostPose& p : t.poses) {
            const std::int64_t step = in.svar();
            // Refusing negative steps keeps the times sorted for the binary search in
            // ghost_pose_at. A step of zero passes; one above an hour does not.
            if (step < 0 || step > 3'600'000) throw Bad{"poses out of time order"};
            at += step;
            p.t = static_cast<double>(at) / 1000.0;
            for (int i = 0; i < 3; ++i) p.position[i] = static_cast<float>(static_cast<std::int32_t>(in.u32())) / 1000.0f;
            float q[4];
            for (float& c : q) c = static_cast<float>(in.i16()) / 32767.0f;
            quat r(q[0], q[1], q[2], q[3]);
            const float len = glm::length(r);
            if (!(len > 0.5f)) throw Bad{"a rotation that is not one"};
            p.rotation = r / len;
        }
        if (in.pos != body) throw Bad{"bytes left over after its poses"};
        // Assigned only once everything has passed, so a refused file leaves the caller's track as
        // it was.
        out = std::move(t);
        return true;
    } catch (const Bad& b) {
        error = b.why;
        return false;
    }
}

bool read_ghost_track(const std::string& path, GhostTrack& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::string bytes;
    char buf[65536];
    // The last, partly filled read fails but still has a gcount, so its bytes are appended before
    // the next pass ends the loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        bytes.append(buf, static_cast<std::size_t>(f.gcount()));
        if (bytes.size() > kMaxFile) {
            error = path + ": too large for a ghost track";
            return false;
        }
    }
    std::string why;
    if (!decode_ghost_track(bytes, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

GhostPose ghost_pose_at(const GhostTrack& track, double t) {
    const auto& p = track.poses;
    if (p.empty()) return {t, vec3(0.0f), quat(1, 0, 0, 0)};
    if (t <= p.front().t) return p.front();
    if (t >= p.back().t) return p.back();
    // The first pose later than t. Times at or beyond either end returned above, so this pose and
    // the one before it both exist.
    const auto after = std::upper_bound(p.begin(), p.end(), t, [](double v, const GhostPose& g) { return v < g.t; });
    const GhostPose& b = *after;
    const GhostPose& a = *(after - 1);
    // Across a hand-over the two poses are of two vehicles: no blend between them.
    const std::string va = ghost_vehicle_at(track, a.t), vb = ghost_vehicle_at(track, b.t);
    // With samples at 1.00 and 1.05 and a hand-over at 1.03, a time of 1.02 gives the first pose
    // and 1.04 the second.
    if (va != vb) return ghost_vehicle_at(track, t) == vb ? b : a;
    const float k = b.t > a.t ? static_cast<float>((t - a.t) / (b.t - a.t)) : 0.0f;
    return {t, glm::mix(a.position, b.position, k), glm::slerp(a.rotation, b.rotation, k)};
}

std::string ghost_vehicle_at(const GhostTrack& track, double t) {
    std::string v;
    for (const GhostMark& m : track.hand_overs) {
        // Stops at the first mark later than t, so the marks must be in time order. While no name
        // is held yet a later mark is still taken, so a time before the first hand-over gets its
        // vehicle.
        if (m.t > t + 1e-9 && !v.empty()) break;
        v = m.name;
    }
    return v;
}

std::string level_content_key(const std::string& scene_bytes) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv(scene_bytes.data(), scene_bytes.size())));
    return buf;
}

}  // namespace engine
