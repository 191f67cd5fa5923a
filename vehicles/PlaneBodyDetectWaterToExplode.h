// PlaneBodyDetectWaterToExplode: on the aeroplane body's trigger volume; touching water
// swaps the aeroplane for its explosion.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class PlaneBodyDetectWaterToExplode : public engine::Component {
public:
    engine::Ref<engine::GameObject> Airplane;
    engine::Ref<engine::GameObject> BibgBang;

    void on_trigger_enter(engine::Collider& other) override;
};
