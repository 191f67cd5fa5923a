/*
 * Lays route points out as a polyline on the ground plane and answers questions about it by
 * distance along it. The constructor chains the nodes and gives each a running distance s;
 * segment_of turns a distance back into a stretch, and locate, at and direction build on that.
 * Nothing changes after construction, so progress along the line stays with the caller, who passes
 * the last distance to locate as the place to search from.
 */
#include "autopilot/RoutePath.h"

#include <algorithm>
#include <cmath>

using engine::vec3;

namespace {

vec3 flat(const vec3& v) { return {v.x, 0, v.z}; }

// How far ahead of the stretch it was last on a vehicle may be found: enough for a fast
// car between two looks, never a far stretch of the line that happens to pass close by.
constexpr float kSearchAhead = 80;

}  // namespace

RoutePath::RoutePath(const std::vector<RoutePoint>& points, const vec3& start) {
    if (points.empty() || glm::length(flat(points.front().at - start)) > 0.5f) {
        Node n;
        n.at = start;
        n.start = true;
        nodes_.push_back(n);
    }
    for (const RoutePoint& p : points) {
        Node n;
        n.at = p.at;
        n.speed = p.speed;
        n.land = p.land;
        if (!nodes_.empty()) {
            const float step = glm::length(flat(p.at - nodes_.back().at));
            // Merging coincident neighbours avoids zero-length stretches, on which the normalize
            // calls below would give NaN.
            if (step < 1e-3f) {
                // The same place twice: one point, the stricter of the two.
                Node& last = nodes_.back();
                last.land = last.land || p.land;
                // A speed of 0 counts as none given: 0 and 8 merge to 8, and so do 12 and 8.
                if (p.speed > 0) last.speed = last.speed > 0 ? std::min(last.speed, p.speed) : p.speed;
                last.start = false;
                continue;
            }
            n.s = nodes_.back().s + step;
        }
        nodes_.push_back(n);
    }
}

// Distances outside the line fall to the first or last stretch, and an inner node belongs to the
// stretch after it: with nodes at 0, 10 and 25, s = 10 and s = 40 both give 1.
size_t RoutePath::segment_of(float s) const {
    if (nodes_.size() < 2) return 0;
    size_t i = 0;
    while (i + 2 < nodes_.size() && nodes_[i + 1].s <= s) ++i;
    return i;
}

float RoutePath::locate(const vec3& p, float from) const {
    if (nodes_.size() < 2) return 0;
    const vec3 q = flat(p);
    float best_d = 1e30f, best_s = from;
    for (size_t i = segment_of(from); i + 1 < nodes_.size(); ++i) {
        const Node& a = nodes_[i];
        const Node& b = nodes_[i + 1];
        if (a.s > from + kSearchAhead) break;
        const vec3 ab = flat(b.at - a.at);
        const float len = b.s - a.s;
        const float t = engine::clampf(glm::dot(q - flat(a.at), ab) / (len * len), 0, 1);
        const float d = glm::length(q - (flat(a.at) + ab * t));
        // The margin keeps the earlier stretch on a tie, as at a shared corner.
        if (d < best_d - 1e-4f) {
            best_d = d;
            best_s = a.s + t * len;
        }
    }
    return best_s;
}

vec3 RoutePath::at(float s) const {
    if (nodes_.empty()) return vec3(0.0f);
    if (nodes_.size() == 1) return nodes_.front().at;
    const size_t i = segment_of(s);
    const Node& a = nodes_[i];
    const Node& b = nodes_[i + 1];
    if (s >= b.s && i + 2 == nodes_.size()) {
        // Past the end: straight on along the last stretch.
        return b.at + direction(s) * (s - b.s);
    }
    // A distance before the start is held at the first node.
    const float t = std::max(0.0f, (s - a.s) / (b.s - a.s));
    return a.at + (b.at - a.at) * t;
}

vec3 RoutePath::direction(float s) const {
    if (nodes_.size() < 2) return {0, 0, 1};
    const size_t i = segment_of(s);
    return glm::normalize(flat(nodes_[i + 1].at - nodes_[i].at));
}

float RoutePath::turn(size_t k) const {
    if (k == 0 || k + 1 >= nodes_.size()) return 0;
    const vec3 in = glm::normalize(flat(nodes_[k].at - nodes_[k - 1].at));
    const vec3 out = glm::normalize(flat(nodes_[k + 1].at - nodes_[k].at));
    // Rounding can push the dot product just past 1, where acos gives NaN.
    return std::acos(engine::clampf(glm::dot(in, out), -1, 1));
}

float RoutePath::off_line(const vec3& p, float s) const { return glm::length(flat(p - at(s))); }
