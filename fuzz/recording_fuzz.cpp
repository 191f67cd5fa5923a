// Any bytes into the recording reader, as `--replay FILE` hands it a file. What it takes must
// lie within the caps and come back the same through the writer and the reader again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::Recording r;
    std::string error;
    if (!engine::parse_recording(bytes, "fuzz", r, error)) {
        // A refusal names the place, and leaves nothing half-read behind.
        if (error.find(" at byte ") == std::string::npos || !r.frames.empty()) __builtin_trap();
        return 0;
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
        again.stopped_by != r.stopped_by)
        __builtin_trap();
    for (std::size_t i = 0; i < r.frames.size(); ++i)
        if (again.frames[i].events != r.frames[i].events || again.frames[i].poses != r.frames[i].poses) __builtin_trap();
    return 0;
}
