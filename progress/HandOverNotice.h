// HandOverNotice: a HUD notice when the player is handed another vehicle ("Take the second
// car", "Take the truck", "Take the aeroplane"), shown for `seconds` of game time. It
// watches the followed vehicle (FollowedVehicle.h), so the delivery levels need no part in
// it; the first vehicle of a play is no hand-over.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class HandOverNotice : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;  // shown with the notice, hidden otherwise
    engine::Ref<engine::Text> label;
    float seconds = 2;

    // What the notice says for a vehicle taken over in this play.
    std::string NoticeFor(const engine::GameObject& vehicle);

    void on_start() override;
    void on_frame() override;

private:
    void Show(const std::string& text);

    const engine::GameObject* current = nullptr;     // compared only, never followed
    std::vector<const engine::GameObject*> carsTaken;  // in the order they were taken
    double hideAt = -1;
};
