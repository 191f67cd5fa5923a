// Every reader answers at once on a FIFO, a socket or an endless device, and a recording is
// read within caps that its refusal names.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/json_file.h"
#include "engine/core/recording.h"
#include "support/fifo.h"
#include "support/process.h"

using namespace engine;
using skyrun_test::Fifo;
using skyrun_test::returns_within;
using skyrun_test::TempDir;

namespace {

// A socket bound at a path, as a stray program might leave one where a file is expected.
struct BoundSocket {
    int fd = -1;
    // The file name the bind leaves behind. The destructor needs it because closing the descriptor
    // does not remove that name.
    std::string path;
    explicit BoundSocket(std::string at) : path(std::move(at)) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The address is zero-filled and at most one byte less than sun_path holds is copied, so
        // the text keeps its closing zero. The path must fit that length, or the socket would
        // appear under a shortened name.
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Closing a Unix socket leaves its name on disk, so the name is unlinked as well.
    ~BoundSocket() {
        ::close(fd);
        ::unlink(path.c_str());
    }
};

// Builds a run that encodes and reads back, for the tests to push past one cap at a time. With the
// default 30 frames, the frames at index 9, 19 and 29 carry pose checks; with 0 frames the loop
// does nothing.
Recording small_run(std::size_t frames = 30) {
    Recording r;
    r.game_version = "t";
    r.start_scene = "Start";
    r.settings = "{}";
    r.frames.resize(frames, RecordedFrame{1.0 / 60, {}, {}});
    // Checked every 10 frames and at the end, as every recording the game writes is.
    for (std::size_t i = 0; i < frames; ++i)
        if ((i + 1) % kPoseCheckFrames == 0 || i + 1 == frames) r.frames[i].poses = static_cast<std::uint32_t>(i);
    r.stopped_by = "seconds";
    return r;
}

TEST(ReaderCaps, FifosSocketsAndDevicesAnswerWithinASecondNamingTheirKind) {
    // Declared first so that it is destroyed last, after the FIFOs and the socket that live inside
    // it.
    TempDir dir("reader-kinds");
    Fifo lonely(dir.path + "/lonely.json");
    Fifo silent(dir.path + "/silent.json");
    Fifo sends(dir.path + "/sends.json");
    BoundSocket sock(dir.path + "/sock.json");
    // A writer that holds the FIFO open and never writes, and one that sends a file and goes.
    const int quiet_writer = ::open(silent.path.c_str(), O_RDWR | O_NONBLOCK);
    // A descriptor opened O_RDWR counts as a writer while it stays open, so a reader of this FIFO
    // never meets its end. The assertion stands before the thread starts because a failed one
    // returns from the test, and a std::thread destroyed unjoined ends the program.
    ASSERT_GE(quiet_writer, 0);
    std::thread sender([&] {
        // This open blocks until someone opens the FIFO for reading, which happens when its case
        // is reached; hence a thread of its own. Closing afterwards gives the reader its end of
        // file.
        const int w = ::open(sends.path.c_str(), O_WRONLY);
        if (w >= 0) {
            (void)!::write(w, "[1]", 3);
            ::close(w);
        }
    });
    struct Case {
        const char* name;
        std::string path;
        const char* fault;  // "" when it reads
    } cases[] = {
        {"a FIFO nobody writes to", lonely.path, ": a FIFO (named pipe) that gave nothing"},
        {"a FIFO held open in silence", silent.path, ": a FIFO (named pipe) that did not end within 500 ms"},
        {"a FIFO a writer sends a file through", sends.path, ""},
        {"a socket", sock.path, ": a socket, not a file"},
        {"a device that gives nothing", "/dev/null", ": a character device that gave nothing"},
        {"an endless device", "/dev/zero", ": larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        std::string text, error;
        bool ok = false;
        // The cap of 1 << 16 is the 65536 bytes that the endless device's message names. The 500
        // ms allowed to a silent FIFO fits inside the 1000 ms given here.
        EXPECT_TRUE(returns_within(1000, [&] { ok = read_capped_file(c.path, 1 << 16, text, error); },
                                   {lonely.path, silent.path, sends.path}))
            << c.name << ": the reader waited on it";
        if (!*c.fault) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(text, "[1]") << c.name;
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.path + c.fault) << c.name;
            // Bytes read before the refusal, as from the endless device, must not be handed back.
            EXPECT_TRUE(text.empty()) << c.name;
        }
    }
    // Joined only after the cases, since the sender cannot get past its open until its FIFO has
    // been read.
    sender.join();
    ::close(quiet_writer);
}

// Relies on encode_recording putting runs past the caps into bytes without complaint, so that
// parse_recording is the one to refuse them.
TEST(ReaderCaps, ARecordingPastACapIsRefusedNamingIt) {
    using K = InputEventKind;
    struct Case {
        const char* name;
        // A function rather than the bytes themselves, so each large recording is built only when
        // its case runs.
        std::function<std::string()> bytes;
        std::string fault;
    } cases[] = {
        {"too many frames", [] { return encode_recording(small_run(kMaxRecordingFrames + 1)); },
         "more than 216000 frames, the most a recording holds at byte "},
        {"too many events in a frame",
         [] {
             Recording r = small_run();
             // One event too many in a single frame, 1024 + 1 = 1025, while the frame count and
             // the total stay far below their caps.
             r.frames[3].events.assign(kMaxFrameEvents + 1, InputEvent{K::KeyDown, "W", {}, {}, {}});
             return encode_recording(r);
         },
         "more than 1024 input events in a frame, the most a recording holds at byte "},
        {"too many events in all",
         [] {
             // 500000 / 1024 is 488 in whole numbers, so this makes 489 frames. At 1024 events
             // each that is 500736: every frame is exactly at its own cap and only the total is
             // past.
             Recording r = small_run(kMaxRecordingEvents / kMaxFrameEvents + 1);
             for (auto& f : r.frames) f.events.assign(kMaxFrameEvents, InputEvent{K::Release, "B", {}, {}, {}});
             return encode_recording(r);
         },
         "more than 500000 input events, the most a recording holds at byte "},
        {"too many stored values",
         [] {
             Recording r = small_run();
             // The keys run from 1000000 to 1500000, which is 500001 different ones. All have
             // seven digits, so number order is also text order and each belongs at the end, where
             // the hint points.
             for (std::size_t i = 0; i <= kMaxRecordingStoreValues; ++i) r.store.emplace_hint(r.store.end(), std::to_string(1000000 + i), 1);
             return encode_recording(r);
         },
         "more than 500000 stored values, the most a recording holds at byte "},
        {"a chunk too large",
         [] {
             // Keeps the ten bytes that come before the first chunk, which is why the refusal
             // names byte 10. A chunk then starts with a one-letter tag and a four-byte length.
             std::string b = encode_recording(small_run()).substr(0, 10);
             const std::uint32_t len = kMaxRecordingChunkBytes + 1;
             b += 'H';
             // The length goes lowest byte first: 16777217 is written as 1, 0, 0, 1.
             for (int i = 0; i < 4; ++i) b += static_cast<char>(len >> (8 * i));
             return b;  // refused on its length alone: what it claims is never read
         },
         "a chunk of 16777217 bytes, more than 16777216, the most a chunk holds at byte 10"},
        {"a file too large",
         [] {
             // A header as large as a chunk may be, then a chunk as large: past the file's cap.
             Recording r = small_run(0);
             r.stopped_by.clear();
             r.settings.assign(kMaxRecordingChunkBytes - 20, ' ');
             std::string b = encode_recording(r);
             b.resize(b.size() - 11);  // without its end chunk
             // Exactly the chunk cap, so this length is allowed by itself. The settings text takes
             // 16777196 bytes and this chunk claims 16777216, which leaves 20 below the file's
             // cap; the ten leading bytes, two five-byte chunk starts and the other header texts
             // need more than that.
             const std::uint32_t len = kMaxRecordingChunkBytes;
             b += 'F';
             for (int i = 0; i < 4; ++i) b += static_cast<char>(len >> (8 * i));
             return b;
         },
         "more than 33554432 bytes, the most a recording holds at byte "},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.bytes();
        // Starts with 30 frames on purpose: finding it empty afterwards shows that a refusal
        // clears what the caller passed in.
        Recording out = small_run();
        std::string err;
        EXPECT_FALSE(parse_recording(bytes, "r", out, err)) << c.name;
        // Only the start is compared, because most messages end in a byte offset that depends on
        // the encoding.
        EXPECT_EQ(err.rfind("r: " + c.fault, 0), 0u) << c.name << ": " << err;
        EXPECT_TRUE(out.frames.empty()) << c.name;
    }
    // At every cap exactly, a recording still reads.
    Recording at_caps = small_run(kMaxRecordingFrames);
    // Two caps are met at once: 216000 frames, an hour at 1/60 s each, and 1024 events in the
    // first frame.
    at_caps.frames[0].events.assign(kMaxFrameEvents, InputEvent{K::KeyDown, "W", {}, {}, {}});
    Recording back;
    std::string err;
    EXPECT_TRUE(parse_recording(encode_recording(at_caps), "r", back, err)) << err;
    EXPECT_EQ(back.frames.size(), kMaxRecordingFrames);
}

TEST(ReaderCaps, ARecordingFileIsStreamedAndNeverWaitedOn) {
    TempDir dir("recording-files");
    // 64 MiB on disk (sparse): refused on its size before a byte is read.
    const std::string big = dir.path + "/big.skyrun-run";
    std::string err;
    ASSERT_TRUE(write_recording(big, small_run(), err)) << err;
    // Growing a valid recording keeps its opening bytes intact, so the size is the only reason
    // left to refuse it.
    ASSERT_EQ(::truncate(big.c_str(), 64 << 20), 0);
    Fifo lonely(dir.path + "/lonely.skyrun-run");
    Fifo silent(dir.path + "/silent.skyrun-run");
    Fifo sends(dir.path + "/sends.skyrun-run");
    const int quiet_writer = ::open(silent.path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(quiet_writer, 0);
    const std::string good = encode_recording(small_run(1300));
    // A blocking write returns once the FIFO has taken all its bytes, so it may have to wait while
    // the reader drains it. Done on the test's own thread, that could hang.
    std::thread sender([&] {
        const int w = ::open(sends.path.c_str(), O_WRONLY);
        if (w >= 0) {
            (void)!::write(w, good.data(), good.size());
            ::close(w);
        }
    });
    // Unlike read_capped_file's errors, these end in a byte offset. The endless device is turned
    // away at byte 0 because its zeros do not open like a recording, long before the size cap
    // matters.
    struct Case {
        const char* name;
        std::string path;
        const char* fault;  // "" when it reads
    } cases[] = {
        {"64 MiB", big, ": more than 33554432 bytes, the most a recording holds at byte 33554432"},
        {"an endless device", "/dev/zero", ": not a skyrun recording at byte 0"},
        {"a FIFO nobody writes to", lonely.path, ": a FIFO (named pipe) that gave nothing at byte 0"},
        {"a FIFO held open in silence", silent.path, ": a FIFO (named pipe) that did not end within 500 ms at byte 0"},
        {"a whole recording through a FIFO", sends.path, ""},
    };
    for (const auto& c : cases) {
        Recording out;
        std::string error;
        bool ok = false;
        EXPECT_TRUE(returns_within(1000, [&] { ok = read_recording(c.path, out, error); },
                                   {lonely.path, silent.path, sends.path}))
            << c.name << ": the reader waited on it";
        if (!*c.fault) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(out.frames.size(), 1300u) << c.name;
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.path + c.fault) << c.name;
        }
    }
    sender.join();
    ::close(quiet_writer);
}

TEST(ReaderCaps, ARecordingIsNeverWrittenIntoAFifoNorPastTheCaps) {
    TempDir dir("recording-writes");
    Fifo unread(dir.path + "/unread.new");
    Fifo read_end(dir.path + "/read.new");
    // Someone holds the read end open: the open for writing would go through, the file still not.
    const int reader = ::open(read_end.path.c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for reading succeeds with no writer present. It has to be in place
    // before the cases run, so that an open for writing would find a reader.
    ASSERT_GE(reader, 0);
    struct Case {
        const char* name;
        std::string path;
        Recording run;
        std::string fault;
    } cases[] = {
        {"a FIFO with no reader", unread.path, small_run(), unread.path + ": a FIFO (named pipe), not a file"},
        {"a FIFO with a reader", read_end.path, small_run(), read_end.path + ": a FIFO (named pipe), not a file"},
        {"past the frame cap", dir.path + "/long.new", small_run(kMaxRecordingFrames + 1),
         dir.path + "/long.new: not written, the run would not read back (more than 216000 frames"},
    };
    for (const auto& c : cases) {
        std::string err;
        // Starts true, so the check below passes only if write_recording really returned false.
        bool ok = true;
        EXPECT_TRUE(returns_within(1000, [&] { ok = write_recording(c.path, c.run, err); }, {unread.path, read_end.path}))
            << c.name << ": the writer waited on it";
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(err.rfind(c.fault, 0), 0u) << c.name << ": " << err;
    }
    char buf[16];
    // An empty FIFO reads as 0 when nobody has it open for writing and as -1 when someone does;
    // either way no byte arrived.
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing went into the FIFO";
    ::close(reader);
    // The run is checked before anything is left on disk, so a refusal leaves no partial file
    // under the name.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/long.new"));
}

TEST(ReaderCaps, TheRecorderLetsALongRunGoAndStaysSmall) {
    struct Case {
        const char* name;
        std::function<void(RunRecorder&)> play;
        std::string dropped;
    } cases[] = {
        {"within its frames",
         [](RunRecorder& r) {
             for (int i = 0; i < 100; ++i) r.begin_frame(1.0 / 60);
         },
         ""},
        {"past its frames",
         [](RunRecorder& r) {
             // Frame 101 goes past the limit of 100. The thousands of calls after it, to all three
             // methods, must leave the dropped run empty instead of filling it again.
             for (int i = 0; i < 5000; ++i) {
                 r.begin_frame(1.0 / 60);
                 r.note({InputEventKind::KeyDown, "W", {}, {}, {}});
                 r.set_poses(7);
             }
         },
         "the run went past 100 frames"},
        {"too many events in a frame",
         [](RunRecorder& r) {
             r.begin_frame(1.0 / 60);
             for (std::size_t i = 0; i <= kMaxFrameEvents; ++i) r.note({InputEventKind::KeyDown, "W", {}, {}, {}});
         },
         "more than 1024 input events in a frame, the most a recording holds"},
    };
    for (const auto& c : cases) {
        Recording rec;
        // The recorder writes into rec, which is declared first and so outlives it. The limit of
        // 100 frames keeps the cases short.
        RunRecorder recorder(rec, 100);
        c.play(recorder);
        EXPECT_EQ(rec.dropped, c.dropped) << c.name;
        EXPECT_EQ(recorder.dropped(), !c.dropped.empty()) << c.name;
        if (c.dropped.empty()) {
            EXPECT_EQ(rec.frames.size(), 100u) << c.name;
            // Plain doubling would go from 64 to 128 places; with 100 frames held, the capacity
            // must be exactly 100.
            EXPECT_LE(rec.frames.capacity(), 100u) << c.name << ": the last growth stops at the cap";
        } else {
            EXPECT_TRUE(rec.frames.empty()) << c.name;
            // Clearing a vector keeps its storage, so a capacity of 0 shows that the memory was
            // given up too.
            EXPECT_EQ(rec.frames.capacity(), 0u) << c.name << ": the frames' memory is let go";
        }
    }
}

}  // namespace
