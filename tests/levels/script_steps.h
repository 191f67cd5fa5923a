// Steps of a headless script, written as the level tests write them: a level's objects by
// path, placing a body (goal logic only, never completability), axes and the throttle lever.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace level_steps {

using nlohmann::json;

// "Levels/Level07/<path>".
inline std::string L(int n, const std::string& path) {
    char root[16];
    std::snprintf(root, sizeof root, "Level%02d", n);
    return std::string("Levels/") + root + "/" + path;
}

inline json Place(double at, const std::string& path, const engine::vec3& p) {
    return {{"at", at}, {"place", path}, {"position", {p.x, p.y, p.z}}};
}
inline json Place(double at, const std::string& path, const engine::vec3& p, float yaw) {
    json s = Place(at, path, p);
    s["rotation"] = {0, yaw, 0};
    return s;
}
inline json Axis(double at, const std::string& axis, float value) {
    return {{"at", at}, {"axis", axis}, {"value", value}};
}
inline json Scroll(double at, const std::string& path, float value) {
    return {{"at", at}, {"scroll", path}, {"value", value}};
}

// Places `path` on each point in turn, `gap` seconds apart from `at`; returns the time after.
inline double PlaceAlong(std::vector<json>& steps, double at, const std::string& path,
                         const std::vector<engine::vec3>& points, double gap = 0.3) {
    for (const auto& p : points) {
        steps.push_back(Place(at, path, p));
        at += gap;
    }
    return at;
}

}  // namespace level_steps
