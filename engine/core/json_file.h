// The one way the game reads a JSON file: scenes and their includes, the build order,
// settings.json and input scripts.
//
//   std::string text, error;
//   if (!read_capped_file(path, kSceneFileCap, text, error)) ...   // "PATH: larger than N bytes"
//   JsonError fault;
//   if (!parse_json(text, doc, fault)) ... fault.message(path)       // "PATH: line 3, column 12: ..."
//
// A file is read with plain read(2) up to its cap, so /dev/zero ends with a message instead of
// filling memory, and is opened without waiting, so a FIFO cannot hang the game: a pipe or
// device is read for at most kPipeWaitMs, a socket or block device is refused by its kind. Parsing never throws: every fault (bad syntax, a number no double
// holds such as 1e400, nesting deeper than kJsonMaxDepth) comes back with where it sits.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Caps per kind of file. Our largest shipped scene is well under 1 MiB; these leave room
// for hand-made levels while keeping a stray multi-gigabyte file from being read at all.
inline constexpr std::size_t kSceneFileCap = 8u << 20;     // a scene or an included file
inline constexpr std::size_t kScriptFileCap = 4u << 20;    // an input script
inline constexpr std::size_t kSettingsFileCap = 1u << 20;  // settings.json
inline constexpr std::size_t kBuildOrderFileCap = 1u << 20;

// The longest a pipe or device is waited on, in all, before it is refused.
inline constexpr int kPipeWaitMs = 500;

// Deeper than this a file is refused before anything walks it: the loaders recurse per level.
inline constexpr int kJsonMaxDepth = 256;

// Reads the whole file into `out`. False with `error` naming the file when it cannot be
// opened or read ("PATH: cannot be read (reason)") or holds more than `cap` bytes
// ("PATH: larger than N bytes"); `out` is then empty.
// A FIFO or device names its kind: "PATH: a FIFO (named pipe) that gave nothing",
// "PATH: a socket, not a file", "PATH: a FIFO (named pipe) that did not end within 500 ms".
bool read_capped_file(const std::string& path, std::size_t cap, std::string& out, std::string& error);

// The reader under read_capped_file, for files read piece by piece (recordings). open() never
// blocks; read() waits on a pipe or device only until kPipeWaitMs after the open.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False with "PATH: cannot be read (reason)" or "PATH: a socket, not a file".
    bool open(const std::string& path, std::string& error);
    // Up to n bytes into buf: the count read, 0 at the end, -1 with `error` set.
    long read(char* buf, std::size_t n, std::string& error);
    // Fills exactly n bytes unless the file ends first: the count read, or -1 with `error`.
    long read_full(char* buf, std::size_t n, std::string& error);
    bool regular() const { return regular_; }
    unsigned long long size() const { return size_; }  // a regular file's size
    const char* kind() const { return kind_; }           // "a FIFO (named pipe)", "a character device", "a file"

private:
    int fd_ = -1;
    bool regular_ = false;
    unsigned long long size_ = 0;
    const char* kind_ = "a file";
    std::string path_;
    long long deadline_ms_ = 0;  // monotonic; pipes and devices only
};

// How a path's file type reads in a message: "a FIFO (named pipe)", "a socket", ...
const char* file_kind_name(unsigned mode);

struct JsonError {
    std::size_t line = 0;    // 1-based; 0 when the place is unknown
    std::size_t column = 0;  // 1-based
    std::string at;          // JSON pointer of the value being read, "/audio/master" ("" at the top)
    std::string what;        // "malformed JSON (...)", "a number too large (1e400)", ...

    // "line L, column C: what" (or just `what` when the place is unknown).
    std::string place_and_what() const;
    // "FILE: line L, column C: what".
    std::string message(const std::string& file) const;
};

// Parses `text` into `out`. False with `error` filled when the text is not JSON, holds a
// number out of a double's range or nests deeper than kJsonMaxDepth. Never throws.
bool parse_json(const std::string& text, nlohmann::json& out, JsonError& error);

// Both at once, for callers that only need one message: "FILE: ..." for either fault.
bool read_json_file(const std::string& path, std::size_t cap, nlohmann::json& out, std::string& error);

}  // namespace engine
