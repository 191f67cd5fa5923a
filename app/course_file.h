// Course files: a player's own course through one of the levels' worlds, one JSON text file
// ending in ".skyrun-course".
//
//   {"format": 1,
//    "title": "Valley rings",
//    "world": 1,                      the level whose world it is (1-12), without its mission
//    "vehicle": "aeroplane",          aeroplane, helicopter, car or diver
//    "start": {"position": [0, 1.2, 40], "rotation": [0, 0, 0]},
//    "rings": [{"kind": "ring", "position": [0, 40, 1100], "rotation": [0, 0, 0], "size": 16},
//              {"kind": "checkpoint", ...}],   in the order they are met
//    "finish": {"position": [0, 0, 2800], "rotation": [0, 0, 0], "size": [50, 12, 400]},
//    "countdown": 200,                seconds (optional, 200 when left out)
//    "hash": "7b1e03c9a4d25f60"}      of everything else (course_hash)
//
// The finish is what the vehicle ends in: a landing zone for the aeroplane, a pad for the
// helicopter, a destination zone for the car, a goal zone for the diver.
//
//   parse_course(text, label, course, error)   false with "LABEL: line N: field: what is wrong"
//   read_course_file(path, course, error)      the same for a file (capped, never waiting)
//   course_text(course)                         the file's text, with its hash
//   course_hash(doc)                            the hash of a course's content (without "hash")
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace skyrun {

inline constexpr int kCourseFormat = 1;
inline constexpr std::size_t kCourseFileCap = 8u << 20;
inline constexpr std::size_t kMaxCourseRings = 500;
inline constexpr std::size_t kMaxCourseTitle = 120;  // bytes of UTF-8
inline constexpr int kCourseWorlds = 12;
inline constexpr int kDefaultCountdown = 200;
inline constexpr int kMaxCountdown = 3600;
// Every coordinate lies within this many metres of the world's centre.
inline constexpr float kMaxCourseReach = 20000;

struct CourseRing {
    bool checkpoint = false;  // a gate standing on the ground, else a ring in the air
    engine::vec3 position{0.0f};
    engine::vec3 rotation{0.0f};  // Euler degrees, as the scenes have them
    float size = 16;              // the opening, in metres
    int line = 0;                 // where it stands in the file
};

struct Course {
    std::string title;
    int world = 1;
    std::string vehicle;  // "aeroplane", "helicopter", "car", "diver"
    engine::vec3 start_position{0.0f};
    engine::vec3 start_rotation{0.0f};
    std::vector<CourseRing> rings;
    engine::vec3 finish_position{0.0f};
    engine::vec3 finish_rotation{0.0f};
    engine::vec3 finish_size{20, 10, 20};
    int countdown = kDefaultCountdown;
    std::string hash;  // as read (or as written by course_text)
    // Lines of the file, for messages about what the world says of them.
    int start_line = 0, finish_line = 0;
};

// What the finish is called for a vehicle: "landing zone", "pad", "destination zone", "goal zone".
const char* finish_name(const std::string& vehicle);
// "ring 4" or "checkpoint 4": the entry's word and its place in the list, from 1.
std::string ring_name(const Course& c, std::size_t index);

bool parse_course(const std::string& text, const std::string& label, Course& out, std::string& error);
bool read_course_file(const std::string& path, Course& out, std::string& error);
std::string course_hash(const nlohmann::json& doc);
std::string course_text(Course& c);

}  // namespace skyrun
