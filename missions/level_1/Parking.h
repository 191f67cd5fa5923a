// Level_1::Parking: the landing zone of level 1: the shared still-view landing, with
// the level completing 4 s of game time after the aeroplane arrives.
#pragma once

#include "missions/StillViewParking.h"

namespace Level_1 {

class Parking : public StillViewParking {
public:
    static constexpr double kEndWait = 4.0;  // seconds from landing to completion
    Parking() : StillViewParking(kEndWait) {}
};

}  // namespace Level_1
