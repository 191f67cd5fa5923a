// CourseRun: a player's course as it plays, on the course's root. One second in it starts the
// countdown; each physics step it watches the vehicle go through the rings and checkpoints
// (through the opening, either way, in any order) and into the finish, which completes the
// course once every ring and checkpoint is behind the player.
//
//   run->Passed(i)      whether gate i (in the course's order) is behind the player
//   run->WhereStuck()   where and why a play that did not finish stopped: "ring 4: could not
//                       climb to 180 m before it", "the finish: not reached before the
//                       countdown ran out"
//
// A ring the vehicle's own controller takes (the aeroplane and the diver count the rings
// they touch) counts as passed too, so nothing is counted twice or missed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class CourseRun : public engine::Component {
public:
    engine::Ref<engine::GameObject> vehicle;
    int countdown = 200;
    std::vector<engine::Ref<engine::GameObject>> gates;  // rings (tagged "Ring") and checkpoints, in order
    std::vector<float> sizes;                            // each gate's opening, in metres
    std::vector<std::string> names;                      // "ring 1", "checkpoint 2", ...
    engine::Ref<engine::GameObject> finish;              // the zone stands on its position
    engine::vec3 finishSize{20, 10, 20};                 // width, height, length
    std::string finishName = "finish";
    std::string title;
    std::string hash;  // the course file's: its bests, best run and ghost are kept under it
    // Shown (in the controls' tip band) when the vehicle reaches the finish with rings or
    // checkpoints still to pass; its label says how many.
    engine::Ref<engine::GameObject> missed;
    engine::Ref<engine::Text> missedText;

    bool Passed(size_t gate) const { return gate < passed_.size() && passed_[gate]; }
    int GatesPassed() const;
    // The first ring or checkpoint not yet passed ("ring 4"), or "the landing zone" once all are.
    std::string NextGoal() const;
    std::string WhereStuck() const;

    void LateStart();
    void Complete();

    void on_start() override;
    void on_physics_step() override;

private:
    bool Crosses(size_t gate, const engine::vec3& from, const engine::vec3& to) const;
    bool InFinish(const engine::vec3& at) const;
    void Pass(size_t gate);

    std::vector<bool> passed_;
    engine::vec3 last_{0.0f};
    bool seen_ = false;
    std::vector<float> highest_;  // per gate: the vehicle's greatest height while it was the next
    bool finishing_ = false;
    bool warned_ = false;
};
