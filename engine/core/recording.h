// A recorded run: where it started and, frame by frame, the time step and the input that
// changed in it, so the run can be played again exactly.
//
// File: "SKYRUNRP", a 16-bit format version, then chunks of
//   tag (1 byte), payload length (u32), payload, CRC-32 of tag, length and payload.
// 'H' the header (first, once), 'F' a run of frames (any number), 'E' the end (last, once:
// the frame count and what stopped the run). Integers are little endian or LEB128 varints.
// A frame is one flags byte (1: a new time step follows, else the last one again; 2: input
// events follow; 4: a checksum of the bodies' poses follows), so a frame with no input
// takes one byte.
//
// A recording is read a chunk at a time and holds at most the caps below; each cap is named
// when a file goes past it, and a run that would go past one is not written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

enum class InputEventKind : std::uint8_t {
    KeyDown = 1,     // a = the key's settings name
    KeyUp,           // a = the key's settings name
    ReleaseAllKeys,  // the window lost focus
    Click,           // a = object path
    Call,            // a = type, b = operation, arg
    Axis,            // a = axis, numbers = {value}
    Hold,            // a = button
    Release,         // a = button
    Key,             // a = key code name, tapped
    Place,           // a = object path, numbers = position (+ rotation as Euler degrees)
    Scroll,          // a = object path, numbers = {value}
    HandOver,        // a = what took the controls from the autopilot
    Pads,            // every game controller's state (see pads_event in player_devices.h)
    ViewSize,        // numbers = the window's width and height
    PointerDown,     // arg = pointer (the mouse, a finger), numbers = where, in window pixels
    PointerMove,     // arg = pointer, numbers = where
    PointerUp,       // arg = pointer, numbers = where
    CancelPointers,  // the window lost focus: every pointer lets go, with no clicks
    FocusLost,       // arg = 1 when the game paused for it
    FocusRegained,
    NetArrived,      // arg = the download's number, a = its address, b = its outcome (arrivals.h)
    Last = NetArrived,
};

inline constexpr std::size_t kMaxRecordingBytes = 32u << 20;       // the whole file
inline constexpr std::size_t kMaxRecordingChunkBytes = 16u << 20;  // one chunk
inline constexpr std::size_t kMaxRecordingFrames = 216000;         // an hour at 60 frames a second
inline constexpr std::size_t kMaxFrameEvents = 1024;               // input events in one frame
inline constexpr std::size_t kMaxRecordingEvents = 500000;         // input events in all
inline constexpr std::size_t kMaxRecordingStoreValues = 500000;    // the device store's values
// What a run keeps in memory for its best run without --record: ten minutes at 60 frames a
// second, three countdowns with the menus. A longer run is no longer a candidate.
inline constexpr std::size_t kMaxBestRunFrames = 36000;

struct InputEvent {
    InputEventKind kind = InputEventKind::KeyDown;
    std::string a, b;
    std::optional<int> arg;
    std::vector<float> numbers;
    bool operator==(const InputEvent&) const = default;
};

struct RecordedFrame {
    double dt = 0;
    std::vector<InputEvent> events;
    std::optional<std::uint32_t> poses;  // a checksum of the bodies' poses after the frame
};

struct Recording {
    static constexpr std::uint16_t kFormatVersion = 2;  // 2: poses summed over the world's bodies
    std::string game_version;
    std::string build_order_hash;
    std::string start_scene;
    bool autopilot = false;
    bool offline = false;              // downloads failed at once (--offline)
    std::string promo_feed;            // the run's promo feed address ("" for the scenes' own)
    std::map<std::string, int> store;  // the device store's values when the first frame ran
    std::string settings;              // what else shapes play (JSON text)
    std::string course_hash;           // the course played (its content's hash), "" for the levels
    std::string course_file;           // where that course was read from
    // The Courses page's rows each time the run listed them, one row a line ("N\tHASH\tFILE",
    // N the listing, "!" for a file that could not be read): a replay lists these, so the
    // same row plays the same course.
    std::string course_shelf;
    std::vector<RecordedFrame> frames;
    std::string stopped_by;
    std::string dropped;  // why the recorder let the frames go (a run past its caps), else ""
};

// False with "FILE: ... at byte N" when it is not a complete, intact recording of this format
// within the caps. The file is read one chunk at a time, never waiting on a FIFO.
bool read_recording(const std::string& path, Recording& out, std::string& error);
bool parse_recording(const std::string& bytes, const std::string& label, Recording& out, std::string& error);
std::string encode_recording(const Recording& r);
// Refuses ("PATH: ...") a run past the caps and a FIFO or socket at the path; never blocks.
bool write_recording(const std::string& path, const Recording& r, std::string& error);

// Where the input of a run is noted while a recording is made (none otherwise). Every source
// of input (the player's devices, the script, the window) reports here what it changed.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    virtual void note(InputEvent e) = 0;
};
InputRecorder* input_recorder();
void set_input_recorder(InputRecorder* r);

// Records into a Recording: begin_frame() before each frame's input arrives. Past
// `max_frames` frames or the event caps it lets every frame go and says why in `dropped`;
// from then on it notes nothing, so the memory a run takes stays bounded.
class RunRecorder : public InputRecorder {
public:
    explicit RunRecorder(Recording& r, std::size_t max_frames = kMaxRecordingFrames)
        : rec_(r), max_frames_(std::min(max_frames, kMaxRecordingFrames)) {}
    void begin_frame(double dt);
    void cancel_frame();  // the frame begun did not run
    void set_dt(double dt) {
        if (RecordedFrame* f = current()) f->dt = dt;
    }
    void note(InputEvent e) override;
    void set_poses(std::uint32_t sum) {
        if (RecordedFrame* f = current()) f->poses = sum;
    }
    bool dropped() const { return !rec_.dropped.empty(); }

private:
    RecordedFrame* current();
    void drop(const std::string& why);
    Recording& rec_;
    std::size_t max_frames_;
    std::size_t events_ = 0;
};

// How often the poses are checked: every this many frames, and at the last one.
constexpr int kPoseCheckFrames = 10;

// A stable fingerprint of the build order: each scene's name and file contents, in order
// (never the folder's spelling).
std::string build_order_hash(Engine& e);

}  // namespace engine
