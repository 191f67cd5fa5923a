/*
 * Turns a run's frames and input into a checksummed byte stream and back, and collects those
 * frames while the game plays. Encoding writes a header chunk, frame chunks and an end chunk;
 * reading pulls chunks from memory or a file through one loop that checks size, checksum and order
 * before it stores anything from a chunk. A bad byte throws a Fault with its file offset, which
 * the public functions turn into an error text and an empty Recording. Writing first parses its
 * own output, so both directions keep the same caps. The recorder stops for good once a cap is
 * passed.
 */
#include "engine/core/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/byte_writer.h"
#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/core/utf8.h"

namespace engine {

// Inverting on entry and again on exit lets calls be chained: passing the result for one piece as
// `crc` for the next gives the checksum of both joined. Start with 0.
std::uint32_t crc32(const char* data, std::size_t n, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Works from the low bit up, so each table entry is the effect of shifting one whole
            // byte out of the register.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'R', 'U', 'N', 'R', 'P'};
constexpr std::size_t kFramesPerChunk = 600;

// --- writing ----------------------------------------------------------------------------

using Out = ByteWriter;

// The checksum covers tag and length as well as payload, so a damaged length is caught too. It is
// computed in two chained steps here, and the reader must get the same value from one pass over
// the joined bytes.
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

// Field order is the format: get_event reads the same sequence. The byte before `arg` tells a
// missing argument from an argument of 0.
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
    // Offset from the start of the file, not within the chunk; it ends up in the "at byte N"
    // message.
    std::size_t at;
    std::string what;
};

// A cursor over s[pos, end). `base` turns positions in the chunk buffer into file offsets: with
// base 1000 and pos 5, a fault is reported at byte 1005. It holds a reference, so the string must
// outlive it and keep its contents meanwhile.
struct In {
    const std::string& s;
    std::size_t pos;
    std::size_t end;
    std::size_t base = 0;  // where s[0] sits in the file
    std::size_t at() const { return base + pos; }
    void need(std::size_t n) const {
        // `pos` never passes `end`, so the unsigned subtraction cannot wrap; comparing `pos + n`
        // with `end` instead could overflow for a huge n.
        if (end - pos < n) throw Fault{at(), "truncated"};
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
        const std::size_t from = at();
        std::uint64_t v = 0;
        // Seven bits a byte, lowest first, with the high bit meaning more follow: 0xAC 0x02 gives
        // 0x2C + (2 << 7) = 300. The shift stops at 63, so a tenth byte that still asks for more
        // is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Fault{from, "a number that does not end"};
    }
    std::int64_t svar() {
        const std::uint64_t v = var();
        // Undoes the zigzag form, which keeps small negative numbers short: 0, 1, 2, 3 become 0,
        // -1, 1, -2. For 3, v >> 1 is 1, and 1 ^ -1 is -2.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // `item_bytes` is a lower bound on an item's encoded size. With 10 bytes left and 4 an item, a
    // count of 3 is refused at once, before a loop or an allocation trusts it. Dividing avoids the
    // overflow that multiplying n could cause.
    std::size_t count(std::size_t item_bytes) {
        const std::size_t from = at();
        const std::uint64_t n = var();
        if (n > (end - pos) / item_bytes) throw Fault{from, "a count larger than what follows"};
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
        // Taken before the read, because f32() moves `pos` and the fault should point at the
        // number's first byte.
        const std::size_t at = this->at();
        const float f = f32();
        if (!std::isfinite(f)) throw Fault{at, "an input value that is not a finite number"};
        return f;
    }
    double f64() { return std::bit_cast<double>(u64()); }
    void done() const {
        // A chunk must be used up exactly; leftover bytes mean its contents and its length
        // disagree.
        if (pos != end) throw Fault{at(), "stray bytes in a chunk"};
    }
};

InputEvent get_event(In& in) {
    InputEvent e;
    const std::size_t at = in.at();
    const std::uint8_t k = in.u8();
    // Kinds start at 1, so 0 is refused as well. A kind added to the enum must move `Last`, or
    // recordings holding it will not read back.
    if (k < 1 || k > static_cast<std::uint8_t>(InputEventKind::Last)) throw Fault{at, "unknown input event " + std::to_string(k)};
    e.kind = static_cast<InputEventKind>(k);
    e.a = in.str();
    e.b = in.str();
    const std::size_t flag_at = in.at();
    const std::uint8_t has_arg = in.u8();
    if (has_arg > 1) throw Fault{flag_at, "a flag that is neither 0 nor 1"};
    if (has_arg) {
        const std::size_t arg_at = in.at();
        const std::int64_t v = in.svar();
        // The varint carries 64 bits, so the range is checked before the cast could silently
        // change the value.
        if (v < INT32_MIN || v > INT32_MAX) throw Fault{arg_at, "an argument out of range"};
        e.arg = static_cast<int>(v);
    }
    const std::size_t n = in.count(4);
    for (std::size_t i = 0; i < n; ++i) e.numbers.push_back(in.finite_f32());
    return e;
}

}  // namespace

// The layout here and in read_chunks must change together, and a change that old readers would
// misread needs a new kFormatVersion.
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
    // Last, so a header without them reads as a run of the levels.
    if (!r.course_hash.empty() || !r.course_file.empty() || !r.course_shelf.empty()) {
        // The reader takes these by position, so hash and file are written even when empty if only
        // the shelf is set; otherwise the shelf would be read as the hash.
        h.str(r.course_hash);
        h.str(r.course_file);
        if (!r.course_shelf.empty()) h.str(r.course_shelf);
    }
    chunk(file, 'H', h.s);

    // Carried across chunks, not reset for each one: the first frame of a later chunk may rely on
    // the time step of the chunk before. The reader keeps its own copy the same way, also starting
    // from 0.
    double last_dt = 0;
    // 1500 frames make chunks starting at 0, 600 and 1200, the last holding 300. A run without
    // frames writes no 'F' chunk.
    for (std::size_t first = 0; first < r.frames.size(); first += kFramesPerChunk) {
        const std::size_t n = std::min(kFramesPerChunk, r.frames.size() - first);
        Out f;
        f.var(first);
        f.var(n);
        for (std::size_t i = first; i < first + n; ++i) {
            const RecordedFrame& fr = r.frames[i];
            // Compares bits, not values, so the replay gets back the very same double. In a run at
            // a fixed step just the first frame spends eight bytes on it.
            const bool new_dt = std::bit_cast<std::uint64_t>(fr.dt) != std::bit_cast<std::uint64_t>(last_dt);
            // A frame with a new time step and a pose checksum but no input has flags 1 | 4 = 5.
            // The parts follow in the order step, events, poses.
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

namespace {

// Where the reader takes its bytes from, in order: the file or a copy in memory.
class Source {
public:
    virtual ~Source() = default;
    // Up to n bytes into out, fewer only at the end; a read that fails throws at `pos`.
    virtual std::size_t take(char* out, std::size_t n) = 0;
    // What a source that gave no byte at all was.
    virtual std::string nothing() const { return "not a skyrun recording"; }
    // Bytes taken so far, which is also the file offset of the next one; each take() must advance
    // it, as faults are placed by it.
    std::size_t pos = 0;
};

class MemorySource : public Source {
public:
    explicit MemorySource(const std::string& b) : bytes_(b) {}
    std::size_t take(char* out, std::size_t n) override {
        const std::size_t got = std::min(n, bytes_.size() - pos);
        std::memcpy(out, bytes_.data() + pos, got);
        pos += got;
        return got;
    }

private:
    // A reference, not a copy: the bytes must outlive the source.
    const std::string& bytes_;
};

class FileSource : public Source {
public:
    FileSource(FileReader& f, const std::string& path) : file_(f), path_(path) {}
    std::size_t take(char* out, std::size_t n) override {
        std::string error;
        const long got = file_.read_full(out, n, error);
        // Drops a leading "PATH: " from the reader's message, since refused() puts the label in
        // front again and the path would appear twice.
        if (got < 0) throw Fault{pos, error.substr(error.rfind(path_ + ": ", 0) == 0 ? path_.size() + 2 : 0)};
        pos += static_cast<std::size_t>(got);
        return static_cast<std::size_t>(got);
    }
    // A FIFO nobody writes to ends at once: say what it was.
    std::string nothing() const override {
        return file_.regular() ? Source::nothing() : std::string(file_.kind()) + " that gave nothing";
    }

private:
    FileReader& file_;
    const std::string& path_;
};

std::string most(std::size_t cap, const char* what) {
    return "more than " + std::to_string(cap) + " " + what + ", the most a recording holds";
}

// One chunk at a time, so memory holds no more of the file than its largest chunk.
void read_chunks(Source& src, Recording& out) {
    char lead[sizeof kMagic + 2];
    const std::size_t got = src.take(lead, sizeof lead);
    if (got == 0) throw Fault{0, src.nothing()};
    // Fewer than eight bytes cannot hold the magic, so they are called foreign, not truncated.
    // With the magic intact but one or both version bytes absent, the next check reports
    // truncation.
    if (got < sizeof kMagic || std::memcmp(lead, kMagic, sizeof kMagic) != 0) throw Fault{0, "not a skyrun recording"};
    if (got < sizeof lead) throw Fault{got, "truncated"};
    const std::uint16_t ver = static_cast<std::uint16_t>(static_cast<unsigned char>(lead[8]) |
                                                         (static_cast<unsigned char>(lead[9]) << 8));
    if (ver != Recording::kFormatVersion)
        throw Fault{sizeof kMagic, "recording format " + std::to_string(ver) + ", this game reads format " +
                                       std::to_string(Recording::kFormatVersion)};
    // These outlive a single chunk: the order of chunks, the running time step, the event total
    // and the last frame's pose check are all judged across the whole file.
    bool have_header = false, have_end = false;
    double last_dt = 0;
    std::size_t last_frame_at = 0;
    bool last_poses = false;
    std::size_t events = 0;
    std::string buf;
    for (;;) {
        const std::size_t at = src.pos;
        char head[5];
        const std::size_t h = src.take(head, sizeof head);
        // No byte at a chunk boundary is the one way out of the loop without a fault; whether an
        // 'E' chunk came before is tested after it.
        if (h == 0) break;
        if (have_end) throw Fault{at, "bytes after the end of the recording"};
        if (h < sizeof head) throw Fault{at + h, "truncated"};
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= std::uint32_t(static_cast<unsigned char>(head[1 + i])) << (8 * i);
        const char tag = head[0];
        // Tested before the buffer is sized, as the checksum cannot vouch for the length yet: a
        // damaged length must not ask for gigabytes.
        if (len > kMaxRecordingChunkBytes)
            throw Fault{at, "a chunk of " + std::to_string(len) + " bytes, more than " +
                                std::to_string(kMaxRecordingChunkBytes) + ", the most a chunk holds"};
        // A pipe has no size to check beforehand, so the whole-file cap is also kept here, chunk
        // by chunk, before the payload is read.
        if (at + sizeof head + len + 4 > kMaxRecordingBytes)
            throw Fault{at, most(kMaxRecordingBytes, "bytes")};
        // Head, payload and checksum lie side by side, so one crc32 call covers the tag, length
        // and payload. The buffer is reused from chunk to chunk.
        buf.resize(sizeof head + len + 4);
        std::memcpy(buf.data(), head, sizeof head);
        const std::size_t rest = src.take(buf.data() + sizeof head, len + 4);
        if (rest < len + 4) throw Fault{src.pos, "truncated"};
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= std::uint32_t(static_cast<unsigned char>(buf[sizeof head + len + i])) << (8 * i);
        if (crc32(buf.data(), sizeof head + len) != stored) throw Fault{at, "corrupted (the chunk's checksum does not match)"};
        // The cursor starts after the five head bytes and ends before the checksum, so no field
        // can read into either.
        In in{buf, sizeof head, sizeof head + len, at};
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
            const std::size_t n_at = in.at();
            // A stored value takes at least two bytes: one for the key's length, one for the
            // number.
            const std::size_t n = in.count(2);
            if (n > kMaxRecordingStoreValues) throw Fault{n_at, most(kMaxRecordingStoreValues, "stored values")};
            for (std::size_t i = 0; i < n; ++i) {
                std::string k = in.text();
                const std::size_t v_at = in.at();
                const std::int64_t v = in.svar();
                if (v < INT32_MIN || v > INT32_MAX) throw Fault{v_at, "a stored value out of range"};
                out.store[std::move(k)] = static_cast<int>(v);
            }
            // Kept byte for byte through str(), while the names around it go through text() and
            // its UTF-8 handling.
            out.settings = in.str();
            if (in.pos < in.end) {
                out.course_hash = in.text();
                out.course_file = in.text();
                if (in.pos < in.end) out.course_shelf = in.str();
            }
        } else if (tag == 'F') {
            const std::size_t first_at = in.at();
            const std::uint64_t first = in.var();
            // Each chunk states the index of its first frame, so a chunk lost, repeated or swapped
            // is noticed even though its own checksum matches.
            if (first != out.frames.size())
                throw Fault{first_at, "frames out of order (expected frame " + std::to_string(out.frames.size()) + ")"};
            const std::size_t n_at = in.at();
            // A frame is at least its flags byte, so the count cannot exceed the bytes left.
            const std::size_t n = in.count(1);
            if (out.frames.size() + n > kMaxRecordingFrames) throw Fault{n_at, most(kMaxRecordingFrames, "frames")};
            for (std::size_t i = 0; i < n; ++i) {
                RecordedFrame fr;
                const std::size_t flags_at = in.at();
                const std::uint8_t flags = in.u8();
                if (flags & ~7u) throw Fault{flags_at, "unknown frame flags"};
                if (flags & 1) last_dt = in.f64();
                fr.dt = last_dt;
                // Written as a negated test so that NaN, which fails both comparisons, is refused
                // too. It also catches a first frame without a time step, where last_dt is still
                // 0.
                if (!(fr.dt > 0 && fr.dt < 3600)) throw Fault{flags_at, "a frame's time step out of range"};
                if (flags & 2) {
                    const std::size_t ne_at = in.at();
                    // The smallest event takes five bytes (kind, two empty strings, the argument
                    // flag, an empty number list), so dividing by four never refuses a valid
                    // count.
                    const std::size_t ne = in.count(4);
                    if (ne > kMaxFrameEvents) throw Fault{ne_at, most(kMaxFrameEvents, "input events in a frame")};
                    events += ne;
                    if (events > kMaxRecordingEvents) throw Fault{ne_at, most(kMaxRecordingEvents, "input events")};
                    for (std::size_t k = 0; k < ne; ++k) fr.events.push_back(get_event(in));
                }
                // Checks count frames from 1: with a check every 10 frames, the frame at index 9
                // is the first that must carry one.
                if (flags & 4) fr.poses = in.u32();
                // A run is checked every kPoseCheckFrames frames and at its end; without
                // the checks a replay could not tell a run that went astray.
                if (!fr.poses && (out.frames.size() + 1) % kPoseCheckFrames == 0)
                    throw Fault{flags_at, "frame " + std::to_string(out.frames.size() + 1) + " has no pose check"};
                // Which frame is the last is known only at the 'E' chunk, so each frame leaves its
                // place and pose state behind for the check made there.
                last_frame_at = flags_at;
                last_poses = fr.poses.has_value();
                out.frames.push_back(std::move(fr));
            }
        } else if (tag == 'E') {
            have_end = true;
            const std::size_t n_at = in.at();
            if (in.var() != out.frames.size()) throw Fault{n_at, "the frame count does not match the frames"};
            out.stopped_by = in.text();
            if (!out.frames.empty() && !last_poses)
                throw Fault{last_frame_at, "the last frame has no pose check"};
        } else {
            throw Fault{at, std::string("unknown chunk '") + tag + "'"};
        }
        in.done();
    }
    // Catches a file cut exactly between two chunks, where every chunk present is whole.
    if (!have_end) throw Fault{src.pos, "truncated (the recording does not end)"};
}

// Clears `out`, which may be half filled when a fault strikes, so a failed read never leaves part
// of a run behind.
bool refused(const Fault& f, const std::string& label, Recording& out, std::string& error) {
    error = label + ": " + f.what + " at byte " + std::to_string(f.at);
    out = Recording{};
    return false;
}

}  // namespace

bool parse_recording(const std::string& bytes, const std::string& label, Recording& out, std::string& error) {
    out = Recording{};
    try {
        MemorySource src(bytes);
        read_chunks(src, out);
    } catch (const Fault& f) {
        return refused(f, label, out, error);
    }
    return true;
}

// An open failure returns the reader's error as it is; faults found later get the path and byte
// offset from refused().
bool read_recording(const std::string& path, Recording& out, std::string& error) {
    out = Recording{};
    FileReader file;
    if (!file.open(path, error)) return false;
    try {
        // A plain file too large is refused before a byte of it is read.
        if (file.regular() && file.size() > kMaxRecordingBytes)
            throw Fault{kMaxRecordingBytes, most(kMaxRecordingBytes, "bytes")};
        FileSource src(file, path);
        read_chunks(src, out);
    } catch (const Fault& f) {
        return refused(f, path, out, error);
    }
    return true;
}

bool write_recording(const std::string& path, const Recording& r, std::string& error) {
    const std::string bytes = encode_recording(r);
    {
        // What this game could not read back is not written: the caps hold both ways.
        Recording back;
        std::string fault;
        if (!parse_recording(bytes, path, back, fault)) {
            // The parse was given the path as its label, so its message starts with "PATH: "; that
            // much is cut off to avoid naming the path twice.
            error = path + ": not written, the run would not read back (" + fault.substr(path.size() + 2) + ")";
            return false;
        }
    }
    // A FIFO planted at the path would hold the open until someone reads it.
    struct stat st {};
    // A path that does not exist makes stat fail and passes on to the open, which creates the
    // file.
    if (::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        error = path + ": " + file_kind_name(st.st_mode) + ", not a file";
        return false;
    }
    // O_NONBLOCK makes opening a FIFO with no reader fail at once instead of waiting. It is taken
    // off again after the type check, before the writing starts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    // Looks at the file actually opened, since the path may have come to name something else after
    // the stat above.
    if (::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        ::close(fd);
        error = path + ": " + file_kind_name(st.st_mode) + ", not a file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // write() may accept part of the bytes, so each round goes on from `done`; a call interrupted
    // by a signal is simply repeated.
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier error is kept as the cause.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        error = path + ": cannot be written (" + std::strerror(err) + ")";
        return false;
    }
    return true;
}

// --- the recorder ----------------------------------------------------------------------------

RecordedFrame* RunRecorder::current() {
    // Input noted before any begin_frame gets a frame of its own with step 0, which needs set_dt
    // before the run can read back. The second dropped() test is needed because begin_frame may
    // itself hit the cap and empty the list. The pointer is good until the next frame is added.
    if (dropped()) return nullptr;
    if (rec_.frames.empty()) begin_frame(0);
    return dropped() ? nullptr : &rec_.frames.back();
}

void RunRecorder::begin_frame(double dt) {
    if (dropped()) return;
    std::vector<RecordedFrame>& frames = rec_.frames;
    // Tested before adding, so exactly max_frames_ frames fit and the next one drops the run.
    if (frames.size() >= max_frames_) {
        drop("the run went past " + std::to_string(max_frames_) + " frames");
        return;
    }
    // Grown by hand so the last growth lands on the cap, never doubling past it: a long run
    // then holds no more than a countdown's run does, plus the cap's frames.
    if (frames.size() == frames.capacity()) {
        std::size_t next = std::max<std::size_t>(256, frames.capacity() * 2);
        // With a cap of 36000 the capacity doubles from 256 to 16384; the next step, 32768, is
        // past three quarters of the cap (27000), so it goes straight to 36000. A cap below 256 is
        // reserved whole at the first frame.
        if (next > max_frames_ / 4 * 3) next = max_frames_;
        frames.reserve(next);
    }
    frames.push_back(RecordedFrame{dt, {}, {}});
}

void RunRecorder::cancel_frame() {
    // The frame goes together with the input noted in it.
    if (!dropped() && !rec_.frames.empty()) rec_.frames.pop_back();
}

void RunRecorder::note(InputEvent e) {
    RecordedFrame* f = current();
    if (!f) return;
    // The same limit as the reader's: 1024 events fit in a frame and the 1025th drops the run, so
    // what is kept can be read back.
    if (f->events.size() >= kMaxFrameEvents) return drop(most(kMaxFrameEvents, "input events in a frame"));
    if (++events_ > kMaxRecordingEvents) return drop(most(kMaxRecordingEvents, "input events"));
    f->events.push_back(std::move(e));
}

void RunRecorder::drop(const std::string& why) {
    // A non-empty reason is itself the dropped state that the other methods test, so `why` must
    // not be empty.
    rec_.dropped = why;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<RecordedFrame>().swap(rec_.frames);
}

namespace {
// Not owned, and null while nothing records: callers test it before noting input, and whoever sets
// it must reset it before the recorder is destroyed.
InputRecorder* g_recorder = nullptr;
}

InputRecorder* input_recorder() { return g_recorder; }
void set_input_recorder(InputRecorder* r) { g_recorder = r; }

// Bytes are folded in one after another, so the same scenes in another order give another value.
// The multiplication wraps at 64 bits, which is well defined for unsigned numbers.
std::string build_order_hash(Engine& e) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;  // keeps "ab","c" apart from "a","bc"
    };
    for (const SceneSource& src : e.build_order()) {
        mix(src.name);
        // A scene built in code from its file (a course's gameplay scene) still counts its file.
        if (src.file.empty()) continue;
        // Capped and never waiting, as the scene itself is read; a file that cannot be read
        // is refused when its scene loads, so its fault stands in for its contents here.
        std::string text, error;
        mix(read_capped_file(src.file, kSceneFileCap, text, error) ? text : error);
    }
    // Sixteen hex digits and the terminating zero; the leading zeros keep the text the same length
    // for small values.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace engine
