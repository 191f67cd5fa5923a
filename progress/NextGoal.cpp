/*
 * Once per late frame this turns the level's goal order into a coloured torus, a pointer target
 * and a map route. FindOrder supplies the order; Track compares it with missed_ and passed_,
 * collects the open goals ahead and lets WatchCrossing test the vehicle's path past the first of
 * them. Those two lists carry over between frames and are dropped when a different order is found.
 * next_ holds the earlier goal until Light has compared against it, so Track must call Light
 * before it assigns next_.
 */
#include "progress/NextGoal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/fx/goal_pointer.h"
#include "engine/fx/mini_map.h"
#include "engine/look/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "progress/GoalOrder.h"
#include "progress/SceneSteps.h"
#include "vehicles/FollowedVehicle.h"

SKYRUN_COMPONENT(NextGoal) {
    t.field("pointer", &NextGoal::pointer);
    t.field("missed", &NextGoal::missed);
    t.field("highlight", &NextGoal::highlight);
    t.field("map_goals", &NextGoal::map_goals);
    t.field("missed_seconds", &NextGoal::missed_seconds);
}

void NextGoal::on_start() { HideObject(missed); }

// Puts the original colours back, so the glow does not outlast the component.
void NextGoal::on_disable() { Light(nullptr); }

GoalOrder* NextGoal::FindOrder() {
    // Looked for again only when the hierarchy changed (a level shown, a scene loaded).
    const auto all = engine::engine().components_snapshot();
    // The weak pointer identifies the list without keeping it alive. Once that list is gone it
    // locks to null, which differs from the new list and forces a walk.
    if (walked_.lock() != all) {
        walked_ = all;
        maps_.clear();
        GoalOrder* found = nullptr;
        for (engine::Component* c : *all) {
            if (c->is_destroyed() || !c->enabled() || !c->game_object().active_in_hierarchy()) continue;
            if (auto* o = engine::component_cast<GoalOrder>(c); o && !found) found = o;
            if (auto* m = engine::component_cast<engine::MiniMap>(c)) maps_.emplace_back(m);
        }
        // The lists hold addresses from the old order, so they go with it. A walk that finds the
        // same order again keeps them and the miss count.
        if (found != order_.get()) {
            order_ = found ? engine::Ref<GoalOrder>(found) : engine::Ref<GoalOrder>{};
            missed_.clear();
            passed_.clear();
            misses_ = 0;
        }
    }
    GoalOrder* o = order_.get();
    return o && o->enabled() && o->game_object().active_in_hierarchy() ? o : nullptr;
}

void NextGoal::on_late_frame() {
    const double now = engine::time().now;
    // Runs ahead of the order lookup, so the box still closes when no order is active; -1 means no
    // closing is pending.
    if (hide_missed_at_ >= 0 && now >= hide_missed_at_) {
        HideObject(missed);
        hide_missed_at_ = -1;
    }
    GoalOrder* order = FindOrder();
    if (!order) {
        Light(nullptr);
        if (engine::GoalPointer* p = pointer.get()) p->target = {};
        return;
    }
    Track(*order);
}

void NextGoal::Track(GoalOrder& order) {
    auto missed_already = [&](const engine::GameObject& g) {
        return std::find(missed_.begin(), missed_.end(), &g) != missed_.end();
    };
    // Sent back for rings: the missed ones are goals again, and nothing is missed meanwhile.
    recalling_ = false;
    for (const auto& r : order.recall)
        if (r && r->active_in_hierarchy()) recalling_ = true;
    if (recalling_) {
        missed_.clear();
        miss_due_ = -1;
    }
    // A later ring just passed first: every ring still open before it was missed.
    int last_passed_ring = -1;
    for (int i = 0; i < static_cast<int>(order.goals.size()); ++i) {
        const engine::GameObject* g = order.goals[i].get();
        if (!g || !GoalOrder::IsRing(*g) || !GoalOrder::Done(*g)) continue;
        // passed_ makes a ring count as just passed on one frame only. With rings 0, 1 and 2 open,
        // passing 2 first gives last_passed_ring 2, and 0 and 1 become misses; on the next frame
        // it stays -1 and the loop below does nothing.
        if (std::find(passed_.begin(), passed_.end(), g) != passed_.end()) continue;
        passed_.push_back(g);
        last_passed_ring = i;
    }
    for (int i = 0; i < last_passed_ring; ++i) {
        const engine::GameObject* g = order.goals[i].get();
        if (g && GoalOrder::IsRing(*g) && g->active_in_hierarchy() && !GoalOrder::Done(*g) && !missed_already(*g)) Miss(*g);
    }

    std::vector<engine::GameObject*> ahead;
    for (const auto& ref : order.goals) {
        engine::GameObject* g = ref.get();
        if (!g || !g->active_in_hierarchy() || GoalOrder::Done(*g) || missed_already(*g)) continue;
        ahead.push_back(g);
        // At least one goal is collected, so a map_goals of 0 or less still leaves the pointer a
        // target.
        if (static_cast<int>(ahead.size()) >= std::max(1, map_goals)) break;
    }
    engine::GameObject* next = ahead.empty() ? nullptr : ahead.front();
    if (next && GoalOrder::IsRing(*next)) WatchCrossing(*next);
    else watched_ring_ = nullptr;
    // The crossing may have made it a miss: then the next one is shown this same frame.
    if (next && missed_already(*next)) {
        ahead.erase(ahead.begin());
        next = ahead.empty() ? nullptr : ahead.front();
    }

    Light(next);
    next_ = next ? engine::Ref<engine::GameObject>(next) : engine::Ref<engine::GameObject>{};
    if (engine::GoalPointer* p = pointer.get()) {
        p->target = next_;
        // A ring is framed by its opening; other goals get the pointer's own size.
        p->radius = 0;
        // Half the longer side: an opening of 12 by 8 gives a radius of 6.
        if (next && GoalOrder::IsRing(*next))
            if (const auto* box = next->get_component<engine::BoxCollider>()) p->radius = std::max(box->size.x, box->size.y) * 0.5f;
        engine::GameObject* vehicle = FollowedVehicle();
        p->from = vehicle ? engine::Ref<engine::GameObject>(vehicle) : engine::Ref<engine::GameObject>{};
    }
    std::vector<engine::vec3> route;
    for (const engine::GameObject* g : ahead) route.push_back(g->transform().position());
    for (const auto& m : maps_)
        if (engine::MiniMap* map = m.get()) map->route = route;
}

void NextGoal::WatchCrossing(const engine::GameObject& ring) {
    const engine::GameObject* vehicle = FollowedVehicle();
    if (!vehicle || !vehicle->active_in_hierarchy()) {
        has_last_ = false;
        return;
    }
    // A position kept from another ring or vehicle would make a false crossing, so the watch
    // starts afresh and needs two frames before it can test one.
    if (&ring != watched_ring_ || vehicle != watched_vehicle_) {
        watched_ring_ = &ring;
        watched_vehicle_ = vehicle;
        has_last_ = false;
        miss_due_ = -1;
    }
    const double now = engine::time().now;
    // Track hands over rings that are not done, so one still watched when the wait ends was not
    // passed. During the wait no new crossing is tested.
    if (miss_due_ >= 0) {
        // Passed after all (the vehicle's edge caught the trigger): Track saw it done.
        if (now >= miss_due_) {
            miss_due_ = -1;
            Miss(ring);
        }
        return;
    }
    const engine::Transform& tr = ring.transform();
    const engine::vec3 c = tr.position(), fwd = tr.forward();
    const engine::vec3 p = vehicle->transform().position();
    if (has_last_) {
        const float d0 = glm::dot(last_position_ - c, fwd), d1 = glm::dot(p - c, fwd);
        if ((d0 < 0) != (d1 < 0) && d0 != d1) {
            // d0 and d1 are signed distances from the ring's plane, in either direction of flight.
            // With -2 and 6 the factor is -2 / -8 = 0.25, so the plane was met a quarter of the
            // way along this frame's move.
            const engine::vec3 q = last_position_ + (p - last_position_) * (d0 / (d0 - d1));
            const float x = glm::dot(q - c, tr.right()), y = glm::dot(q - c, tr.up());
            engine::vec2 half{8, 8};
            if (const auto* box = ring.get_component<engine::BoxCollider>()) half = {box->size.x * 0.5f, box->size.y * 0.5f};
            const bool outside = std::abs(x) > half.x || std::abs(y) > half.y;
            // Measured in the ring's own plane: 90 across and 120 up is exactly 150 from the
            // centre and still counts.
            if (outside && x * x + y * y <= kNearRing * kNearRing) miss_due_ = now + kMissGrace;
        }
    }
    last_position_ = p;
    has_last_ = true;
}

void NextGoal::Miss(const engine::GameObject& ring) {
    if (recalling_ || GoalOrder::Done(ring)) return;
    // Both ways to miss a ring end here, so this check keeps one ring from being counted twice.
    if (std::find(missed_.begin(), missed_.end(), &ring) != missed_.end()) return;
    missed_.push_back(&ring);
    ++misses_;
    ShowObject(missed);
    hide_missed_at_ = engine::time().now + missed_seconds;
}

void NextGoal::Light(engine::GameObject* goal) {
    // Nothing to do when the goal is unchanged and its glow is in place. The second test lets the
    // same goal be lit again after on_disable emptied lit_.
    if (goal == next_.get() && (goal != nullptr) == !lit_.empty()) return;
    // Old colours return before new ones are saved; otherwise a torus under both goals would have
    // the highlight stored as its own colour.
    for (Lit& l : lit_)
        if (engine::MeshRenderer* r = l.renderer.get()) r->color = l.color;
    lit_.clear();
    if (!goal) return;
    // The ring itself, or a checkpoint's gate: what is drawn as a torus on it or below it.
    for (engine::MeshRenderer* r : goal->get_components_in_children<engine::MeshRenderer>())
        if (r->shape == "torus") {
            lit_.push_back({engine::Ref<engine::MeshRenderer>(r), r->color});
            r->color = engine::vec4(engine::vec3(highlight), r->color.w);
        }
}
