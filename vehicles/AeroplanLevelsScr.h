// AeroplanLevelsScr: switches a level's view and controls to the aeroplane, points the
// mini-map at it, and drains its fuel; an empty tank fails the level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class MiniMap;
}  // namespace engine

class AeroplanLevelsScr : public engine::Component {
public:
    float health = 1;  // fuel left, 1 full .. 0 empty
    engine::Ref<engine::Image> HealthImage;
    engine::Ref<engine::MiniMap> mapScrp;
    engine::Ref<engine::GameObject> VehCAmeraToof;
    engine::Ref<engine::GameObject> ARCOntrolOn;
    engine::Ref<engine::GameObject> ArCamera;
    engine::Ref<engine::GameObject> MapOBj;
    engine::Ref<engine::GameObject> VehController;
    engine::Ref<engine::GameObject> AeroplanFuel;
    engine::Ref<engine::GameObject> Player;  // the aeroplane

    void on_start() override;
    void on_physics_step() override;
};
