// GoalOrder: a level's goals in the order the player meets them (rings, checkpoints,
// passenger stops, destinations, the landing zone), as level data on the level's root. The
// HUD's NextGoal walks it; nothing of play reads it.
//
//   GoalOrder::Done(goal)    whether a goal is behind the player: a ring once passed (the
//                            aeroplane hides it; the diver's stays, and the level controller
//                            keeps it as passed), any other goal once its mini-map marker is
//                            taken off (as each goal script does when it is reached)
//   GoalOrder::IsRing(goal)  tagged "Ring"
//
// A goal other than a ring must carry a MiniMapMarker: one without counts as done.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class GoalOrder : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> goals;
    // Messages that send the player back for rings ("Fly back through the rings!"): while
    // one shows, the rings missed so far that are still there to pass are goals again.
    std::vector<engine::Ref<engine::GameObject>> recall;

    static bool IsRing(const engine::GameObject& goal);
    static bool Done(const engine::GameObject& goal);
};
