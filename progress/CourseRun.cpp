/*
 * Follows a vehicle through a course's gates and into its finish. Each physics step tests the
 * stretch from the last position to the present one against every gate not yet passed, then tests
 * the finish with the present position alone. A gate once passed stays passed. Reaching the finish
 * with none left schedules CompleteLevel() a second later, while reaching it early shows a tip.
 * The heights recorded on the way let WhereStuck() explain a play that failed.
 */
#include "progress/CourseRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "missions/GoalSteps.h"
#include "progress/GameManager.h"
#include "progress/GoalOrder.h"

void CourseRun::on_start() {
    passed_.assign(gates.size(), false);
    // Far below any real height, so the first step's height replaces it in std::max.
    highest_.assign(gates.size(), -1e9f);
    invoke(1.0, &CourseRun::LateStart);
}

void CourseRun::LateStart() { StartLevelCountdown(countdown); }

void CourseRun::Complete() { CompleteLevel(); }

int CourseRun::GatesPassed() const { return static_cast<int>(std::count(passed_.begin(), passed_.end(), true)); }

// Both positions are turned into the gate's own frame, where its opening lies in the plane z = 0.
// The vehicle passes if it ends within 1 m of that plane inside the opening, or if its path cuts
// the plane inside it. The second test catches a fast vehicle that jumps the 1 m band in one step.
// The gate's scale is not applied, so the size counts in world units.
bool CourseRun::Crosses(size_t gate, const engine::vec3& from, const engine::vec3& to) const {
    const engine::GameObject* g = gates[gate].get();
    if (!g) return false;
    const float size = gate < sizes.size() ? sizes[gate] : 16.0f;
    const engine::quat rot = g->transform().rotation();
    // A ring's opening is round its centre; a checkpoint's rises from the ground it stands on.
    const bool ring = GoalOrder::IsRing(*g);
    const engine::quat back = glm::inverse(rot);
    const engine::vec3 at = g->transform().position();
    const engine::vec3 a = back * (from - at), b = back * (to - at);
    const float half = size / 2;
    // With a size of 16, x may be 8 either side. A ring takes y from -8 to 8, a checkpoint y from
    // -1 to 16.
    auto in_opening = [&](const engine::vec3& p) {
        return std::fabs(p.x) <= half && (ring ? std::fabs(p.y) <= half : p.y >= -1.0f && p.y <= size);
    };
    if (std::fabs(b.z) <= 1.0f && in_opening(b)) return true;
    // Both ends on one side means no crossing. Past this line a.z and b.z differ, so the division
    // below cannot be by zero.
    if ((a.z < 0) == (b.z < 0)) return false;
    // From a.z = -6 to b.z = 2, t = -6 / -8 = 0.75: the plane is met three quarters of the way
    // along.
    const float t = a.z / (a.z - b.z);
    return in_opening(a + (b - a) * t);
}

// The zone is centred in x and z but stands on its position in y. At the default 20 by 10 by 20, x
// and z may be 10 either side and y from -1 to 10.
bool CourseRun::InFinish(const engine::vec3& at) const {
    const engine::GameObject* f = finish.get();
    if (!f) return false;
    const engine::vec3 p = glm::inverse(f->transform().rotation()) * (at - f->transform().position());
    return std::fabs(p.x) <= finishSize.x / 2 && std::fabs(p.z) <= finishSize.z / 2 && p.y >= -1.0f &&
           p.y <= finishSize.y;
}

void CourseRun::Pass(size_t gate) {
    // Set before the log line below, so its count includes this gate.
    passed_[gate] = true;
    if (engine::GameObject* g = gates[gate].get()) {
        if (GoalOrder::IsRing(*g)) {
            GameManager::RingPassed(*g);
            g->set_active(false);
        } else {
            RemoveMapMarker(*g);
        }
    }
    const std::string name = gate < names.size() ? names[gate] : "gate " + std::to_string(gate + 1);
    engine::log("course: " + name + " passed (" + std::to_string(GatesPassed()) + " of " +
                std::to_string(gates.size()) + ")");
}

void CourseRun::on_physics_step() {
    const GameManager* gm = GameManager::instance.get();
    engine::GameObject* v = vehicle.get();
    if (!gm || gm->isCompleted || gm->isOver || !v) return;
    const engine::vec3 at = v->transform().position();
    // The first step starts from where the vehicle is; otherwise its path would run from the
    // world's origin and could cut through gates.
    if (!seen_) last_ = at, seen_ = true;
    for (size_t i = 0; i < gates.size(); ++i) {
        if (passed_[i]) continue;
        const engine::GameObject* g = gates[i].get();
        // The vehicle's own controller may have taken the ring already.
        const bool taken = g && GoalOrder::IsRing(*g) && GoalOrder::Done(*g);
        if (taken || Crosses(i, last_, at)) Pass(i);
    }
    // How high the vehicle got on its way to the ring it has to pass next.
    size_t next = 0;
    while (next < gates.size() && passed_[next]) ++next;
    if (next < gates.size()) highest_[next] = std::max(highest_[next], at.y);
    // Updated before the early returns below, so the next step's path starts exactly where this
    // one ended.
    last_ = at;
    if (finishing_) return;
    if (!InFinish(at)) {
        // Leaving the zone arms the tip again: it shows once per visit, not at every step inside.
        warned_ = false;
        return;
    }
    const int left = static_cast<int>(gates.size()) - GatesPassed();
    if (left == 0) {
        // Keeps later steps from scheduling Complete() a second time. A course with no gates gets
        // here on first touching the finish.
        finishing_ = true;
        engine::log("course: " + finishName + " reached");
        invoke(1.0, &CourseRun::Complete);
    } else if (!warned_) {
        warned_ = true;
        engine::log("course: " + std::to_string(left) + " still to pass before the " + finishName);
        if (engine::Text* label = missedText.get())
            label->text = "Not yet: " + std::to_string(left) + " still to pass first (" + NextGoal() + " next)";
        if (engine::GameObject* tip = missed.get()) {
            // Shown afresh, so the band draws it for its full time again.
            tip->set_active(false);
            tip->set_active(true);
        }
    }
}

std::string CourseRun::NextGoal() const {
    size_t next = 0;
    while (next < gates.size() && Passed(next)) ++next;
    if (next >= gates.size()) return "the " + finishName;
    return next < names.size() ? names[next] : "gate " + std::to_string(next + 1);
}

std::string CourseRun::WhereStuck() const {
    const GameManager* gm = GameManager::instance.get();
    const std::string cause = gm ? gm->FailCause() : std::string();
    size_t next = 0;
    while (next < gates.size() && Passed(next)) ++next;
    // A play with no named cause is told as a timeout too.
    const bool timeout = cause == LossCause::TimeRanOut || cause.empty();
    std::string how = timeout ? "not reached before the countdown ran out" : cause + " on the way to it";
    if (!how.empty()) how[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(how[0])));
    if (next >= gates.size()) return "the " + finishName + ": " + how;
    const std::string name = next < names.size() ? names[next] : "gate " + std::to_string(next + 1);
    if (const engine::GameObject* g = gates[next].get()) {
        const float size = next < sizes.size() ? sizes[next] : 16.0f;
        const bool ring = GoalOrder::IsRing(*g);
        // For a ring of size 16 centred at 180 m the bottom is 172 m. A best height of 165 m gives
        // "could not climb to 180 m"; one of 175 m falls through to the general cause.
        const float bottom = g->transform().position().y - (ring ? size / 2 : 0.0f);
        if (seen_ && next < highest_.size() && highest_[next] < bottom) {
            char line[160];
            std::snprintf(line, sizeof line, "%s: could not climb to %.0f m before it", name.c_str(),
                          g->transform().position().y);
            return line;
        }
    }
    return name + ": " + how;
}

SKYRUN_COMPONENT(CourseRun) {
    t.field("vehicle", &CourseRun::vehicle);
    t.field("countdown", &CourseRun::countdown);
    t.field("gates", &CourseRun::gates);
    t.field("sizes", &CourseRun::sizes);
    t.field("names", &CourseRun::names);
    t.field("finish", &CourseRun::finish);
    t.field("finishSize", &CourseRun::finishSize);
    t.field("finishName", &CourseRun::finishName);
    t.field("title", &CourseRun::title);
    t.field("hash", &CourseRun::hash);
    t.field("missed", &CourseRun::missed);
    t.field("missedText", &CourseRun::missedText);
    t.op("LateStart", &CourseRun::LateStart);
    t.op("Complete", &CourseRun::Complete);
}
