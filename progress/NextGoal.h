// NextGoal: the HUD's "where next". From the level's GoalOrder (the first active one) it
// picks the next goal: the first in order that is shown, not done and not missed. That goal
// glows (its rings drawn in `highlight`), the GoalPointer beside it points there (brackets in
// view, an arrow at the window's edge out of it), and the mini-map draws a line through the
// next `map_goals` goals.
//
// A miss: the followed vehicle crosses the plane of the next ring outside its opening
// (within kNearRing metres of its centre) and the ring is still not passed a moment later,
// or the vehicle passes a later ring first. The ring missed is passed over (the next goal
// moves on; flying through it later still counts as usual) and "Missed ring" shows for
// `missed_seconds` of game time. While one of the order's `recall` messages shows (a gate
// asking for more points), the missed rings are goals again and nothing counts as a miss.
//
// It only reads play: no collider, trigger or force; a ring's colour is all it changes.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class GoalPointer;
class MeshRenderer;
class MiniMap;
}  // namespace engine
class GoalOrder;

class NextGoal : public engine::Component {
public:
    engine::Ref<engine::GoalPointer> pointer;
    engine::Ref<engine::GameObject> missed;  // the "Missed ring" box, shown after a miss
    engine::vec4 highlight{0.35f, 0.95f, 1.0f, 1.0f};
    int map_goals = 3;
    float missed_seconds = 1.5f;

    static constexpr float kNearRing = 150;     // metres from a ring's centre a crossing counts
    static constexpr double kMissGrace = 0.25;  // game seconds for a crossing's trigger to land

    // The goal shown now (after the last late frame), or null.
    engine::GameObject* Next() const { return next_.get(); }
    // Rings missed in this level so far.
    int Misses() const { return misses_; }

    void on_start() override;
    void on_late_frame() override;
    void on_disable() override;

private:
    struct Lit {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::vec4 color;
    };

    GoalOrder* FindOrder();
    void Track(GoalOrder& order);
    void Light(engine::GameObject* goal);
    void Miss(const engine::GameObject& ring);
    void WatchCrossing(const engine::GameObject& ring);

    engine::Ref<GoalOrder> order_;
    std::weak_ptr<const std::vector<engine::Component*>> walked_;  // the list they were looked for in
    std::vector<engine::Ref<engine::MiniMap>> maps_;
    std::vector<const engine::GameObject*> missed_;  // compared only, never followed
    std::vector<const engine::GameObject*> passed_;  // rings seen passed, compared only
    bool recalling_ = false;
    engine::Ref<engine::GameObject> next_;
    std::vector<Lit> lit_;
    int misses_ = 0;
    double hide_missed_at_ = -1;
    // The crossing watch on the next ring.
    const engine::GameObject* watched_ring_ = nullptr;
    const engine::GameObject* watched_vehicle_ = nullptr;
    engine::vec3 last_position_{0};
    bool has_last_ = false;
    double miss_due_ = -1;
};
