// Everything a script needs from physics: rigid bodies, colliders and contacts, ray casts,
// wheels, water and the character controller.
#pragma once

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/water_volume.h"
#include "engine/physics/wheel_collider.h"
