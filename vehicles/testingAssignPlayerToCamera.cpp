/*
 * Connects the camera and the mini-map to their targets once, at start, if either level flag is
 * set. Both flags lead to the same assignment, and Cars also freezes the second vehicle's body.
 */
#include "vehicles/testingAssignPlayerToCamera.h"

#include "engine/core/registry.h"
#include "engine/fx/mini_map.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_camera.h"

SKYRUN_COMPONENT(testingAssignPlayerToCamera) {
    t.field("camera", &testingAssignPlayerToCamera::camera);
    t.field("map", &testingAssignPlayerToCamera::map);
    t.field("player", &testingAssignPlayerToCamera::player);
    t.field("SecondCar", &testingAssignPlayerToCamera::SecondCar);
    t.field("target", &testingAssignPlayerToCamera::target);
    t.field("Truck", &testingAssignPlayerToCamera::Truck);
    t.field("Cars", &testingAssignPlayerToCamera::Cars);
}

void testingAssignPlayerToCamera::AssignCameraAndMap() {
    // An unset object or one without the component leaves rCam or mapScrp null, and that half is
    // skipped. The camera follows target but the map follows player, so the two fields are set
    // separately.
    rCam = camera ? camera->get_component<engine::CarCamera>() : nullptr;
    if (rCam) rCam->target = target;
    mapScrp = map ? map->get_component<engine::MiniMap>() : nullptr;
    if (mapScrp) mapScrp->target = player;
}

void testingAssignPlayerToCamera::on_start() {
    // With both flags on, the assignment simply runs twice with the same result.
    if (Truck) AssignCameraAndMap();
    if (Cars) {
        AssignCameraAndMap();
        // FreezeAll locks both position and rotation, so physics cannot push or tip the second
        // car.
        if (SecondCar)
            if (auto* body = SecondCar->get_component<engine::Rigidbody>())
                body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
    }
}
