#include "autopilot/PanelHands.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_group.h"
#include "frontend/PrivacyPolicyController.h"
#include "progress/GameManager.h"

namespace {

constexpr double kLookEvery = 0.1;   // s of run time between looks at the screen
constexpr double kReading = 1.2;     // s a panel is read before its button is pressed
constexpr double kEndReading = 3.0;  // the level's result is taken in a little longer
constexpr double kBetweenPresses = 0.6;

bool is_end_panel(const engine::GameObject& panel) {
    GameManager* gm = GameManager::instance.get();
    return gm && (gm->pnLevelComplete.get() == &panel || gm->pnGameOver.get() == &panel);
}

}  // namespace

void PanelHands::reset() {
    seen_ = nullptr;
    blocking_ = false;
    next_look_ = 0;  // look at once
}

bool PanelHands::look(bool at_once) {
    const double now = engine::time().unscaled_now;
    if (now < next_look_ && !at_once) return blocking_;
    next_look_ = now + kLookEvery;

    if (engine::key_overlay_up()) {
        // An advert over everything: Esc, which closes it once its close is enabled.
        if (now >= next_press_ && engine::key_overlay().back) {
            engine::key_overlay().back();
            next_press_ = now + kBetweenPresses;
        }
        seen_ = nullptr;
        return blocking_ = true;
    }

    engine::PlayerDevices& devices = engine::player_devices();
    engine::UiFocus& focus = devices.current_focus();
    engine::FocusGroup* group = focus.group();
    blocking_ = group && group->modal;
    if (!group) {
        seen_ = nullptr;
        return blocking_;
    }
    if (seen_.get() != group) {
        seen_ = group;
        seen_since_ = now;
    }
    const engine::GameObject& panel = group->game_object();
    if (panel.get_component<PrivacyPolicyController>()) return blocking_;  // the player's to answer
    if (now - seen_since_ < (is_end_panel(panel) ? kEndReading : kReading) || now < next_press_) return blocking_;

    engine::Component* on = focus.focused();
    if (auto* button = dynamic_cast<engine::Button*>(on)) {
        if (!button->accepts_input()) return blocking_;
        engine::log("autopilot: presses " + button->game_object().name);
        focus.act(engine::UiAction::Press, devices.view_size());
    } else if (group->modal) {
        engine::log("autopilot: backs out of " + panel.name);
        focus.act(engine::UiAction::Back, devices.view_size());
    } else {
        return blocking_;
    }
    next_press_ = now + kBetweenPresses;
    seen_ = nullptr;
    return blocking_;
}
