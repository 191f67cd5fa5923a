// The vehicle the player controls now, as the view shows it: the target of the first active
// vehicle camera (CarCamera), else of the first active chase camera (FollowCamera). The
// hand-overs of the delivery levels move these cameras on to the next vehicle, so the HUD
// can follow a hand-over without the level telling it.
//
//   engine::GameObject* v = FollowedVehicle();   null in the menus or on an end view
//   KindOf(*v)                                    what it is, by its controller
#pragma once

namespace engine {
class GameObject;
}

enum class VehicleKind { Other, Aeroplane, Helicopter, Car, Truck, Diver };

engine::GameObject* FollowedVehicle();

// By the controller it carries; a car whose name says truck is the truck.
VehicleKind KindOf(const engine::GameObject& vehicle);
