// Playing a course: the gameplay scene with the course in place of the twelve levels.
//
//   course_level(course, scenes_dir, root, error)       the course as a level: its world (the
//        level's scenery without its mission), the vehicle, rings, checkpoints, finish, goal
//        order and the route the autopilot plans from them
//   check_course_ground(course, world, label, error)   refuses a ring, checkpoint, start or
//        finish under the terrain (or inside something solid) of its world
//   course_scene_text(course, scenes_dir, text, error)  the whole gameplay scene for it
//   find_course(name, data_dir, scenes_dir)            a path as given, else a file of that
//        name in DATA/courses/ or in the game's own courses/ folder
//
// Faults name the course file and the line ("FILE: line 12: rings[3]: ring 4 is under the
// terrain ...").
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/course_file.h"

namespace skyrun {

// The level whose vehicle (and its camera and on-screen controls) a course of that kind takes.
int vehicle_level(const std::string& vehicle);

bool course_level(const Course& c, const std::string& label, const std::string& scenes_dir, nlohmann::json& root,
                  std::string& error);
bool check_course_ground(const Course& c, const nlohmann::json& world, const std::string& label, std::string& error);
bool course_scene_text(const Course& c, const std::string& label, const std::string& scenes_dir, std::string& text,
                       std::string& error);
std::string find_course(const std::string& name, const std::string& data_dir, const std::string& scenes_dir);
std::string courses_dir(const std::string& data_dir);

}  // namespace skyrun
