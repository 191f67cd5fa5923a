// Level_7::Parking: the landing zone of level 7: the shared still-view landing, with
// the level completing 8 s of game time after the aeroplane arrives.
#pragma once

#include "missions/StillViewParking.h"

namespace Level_7 {

class Parking : public StillViewParking {
public:
    static constexpr double kEndWait = 8.0;  // seconds from landing to completion
    Parking() : StillViewParking(kEndWait) {}
};

}  // namespace Level_7
