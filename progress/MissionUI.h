// MissionUI: the mission briefing. Shows the current level's mission text at level start
// (and puts it on the pause panel's objective); closing it lets the level controller's
// countdown run.
//
//   btnCloseBriefing()   hide, time scale 1, GameManager::isTimerActive = true; the first
//                        close of a play starts the controller's play clock
//   btnOpenBriefing()    show, time scale 0 (the countdown halts with everything else)
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class MissionUI : public engine::Component {
public:
    engine::Ref<engine::Text> txtMission;
    engine::Ref<engine::Text> txtObjective;  // the pause panel's reminder of the same mission
    engine::Ref<engine::GameObject> panelMission;
    std::vector<std::string> missions;  // entry 0 is level 1; a missing entry shows ""

    void btnCloseBriefing();
    void btnOpenBriefing();

    void on_start() override;
};
