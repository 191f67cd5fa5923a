// testingAssignPlayerToCamera: at the start of a car or truck level, hands the driving
// camera and the mini-map to the level's vehicle; in car levels it also holds a second car
// still.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class CarCamera;
class MiniMap;
}  // namespace engine

class testingAssignPlayerToCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::GameObject> map;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> SecondCar;
    engine::Ref<engine::CarCamera> rCam;
    engine::Ref<engine::MiniMap> mapScrp;
    engine::Ref<engine::GameObject> target;  // the vehicle the driving camera follows
    bool Truck = false;
    bool Cars = false;

    void on_start() override;

private:
    void AssignCameraAndMap();
};
