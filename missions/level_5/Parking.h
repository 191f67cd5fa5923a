// Level_5::Parking: the landing zone of level 5: the shared still-view landing, with
// the level completing 8 s of game time after the aeroplane arrives.
#pragma once

#include "missions/StillViewParking.h"

namespace Level_5 {

class Parking : public StillViewParking {
public:
    static constexpr double kEndWait = 8.0;  // seconds from landing to completion
    Parking() : StillViewParking(kEndWait) {}
};

}  // namespace Level_5
