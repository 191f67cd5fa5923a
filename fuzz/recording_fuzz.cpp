// Any bytes into the recording reader, as `--replay FILE` hands it a file: once as they are,
// and once with every chunk's checksum made to match, so mutations reach what the chunks
// hold instead of stopping at the checksum. What the reader takes must lie within the caps
// and come back the same through the writer and the reader again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/byte_writer.h"
#include "engine/core/recording.h"

namespace {

// Rewrites each whole chunk's checksum to match its tag, length and payload.
std::string with_checksums(std::string b) {
    std::size_t pos = 10;
    while (pos + 5 <= b.size()) {
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= std::uint32_t(static_cast<unsigned char>(b[pos + 1 + i])) << (8 * i);
        if (len > b.size() || pos + 9 + len > b.size()) break;
        const std::uint32_t crc = engine::crc32(b.data() + pos, 5 + len);
        for (int i = 0; i < 4; ++i) b[pos + 5 + len + i] = static_cast<char>(crc >> (8 * i));
        pos += 9 + len;
    }
    return b;
}

void read_one(const std::string& bytes) {
    engine::Recording r;
    std::string error;
    if (!engine::parse_recording(bytes, "fuzz", r, error)) {
        // A refusal names the place, and leaves nothing half-read behind.
        if (error.find(" at byte ") == std::string::npos || !r.frames.empty()) __builtin_trap();
        return;
    }
    std::size_t events = 0;
    for (const auto& f : r.frames) {
        if (f.events.size() > engine::kMaxFrameEvents || !(f.dt > 0)) __builtin_trap();
        events += f.events.size();
    }
    if (r.frames.size() > engine::kMaxRecordingFrames || events > engine::kMaxRecordingEvents) __builtin_trap();
    engine::Recording again;
    if (!engine::parse_recording(engine::encode_recording(r), "again", again, error)) __builtin_trap();
    if (again.frames.size() != r.frames.size() || again.store != r.store || again.settings != r.settings ||
        again.stopped_by != r.stopped_by || again.course_hash != r.course_hash || again.course_file != r.course_file)
        __builtin_trap();
    for (std::size_t i = 0; i < r.frames.size(); ++i)
        if (again.frames[i].events != r.frames[i].events || again.frames[i].poses != r.frames[i].poses) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read_one(bytes);
    read_one(with_checksums(bytes));
    return 0;
}
