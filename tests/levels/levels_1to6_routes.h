// Written by tools/levels/levels_1to6.py: the flight routes of levels 1-6, the same
// points the level files put their rings, stops, gates and landing zones on.
#pragma once

#include <vector>

#include "support/autopilot.h"

namespace levels_test {

// Supplies the flight path for one of levels 1 to 6 as a list of waypoints in flying order, built
// anew and returned by value on every call. In each list only the last entry has its flag set, and
// that marks the touchdown; the entries before it are points to pass through in the air.
inline std::vector<skyrun_test::Waypoint> Route(int level) {
    switch (level) {
        case 1: return {{{0, 40, 1100}, 0, false}, {{0, 48, 1500}, 0, false}, {{0, 40, 1900}, 0, false}, {{0, 3, 2640}, 0, true}};
        case 2: return {{{0, 45, 1050}, 0, false}, {{120, 55, 1450}, 0, false}, {{330, 55, 1780}, 0, false}, {{600, 45, 1980}, 0, false}, {{800, 25, 2060}, 0, false}, {{960, 3, 2060}, 0, true}};
        case 3: return {{{-120, 18, 1300}, 0, false}, {{150, 18, 2100}, 0, false}, {{0, 18, 2850}, 0, false}, {{0, 3, 3540}, 0, true}};
        case 4: return {{{0, 14, 1400}, 0, false}, {{0, 12, 2000}, 0, false}, {{0, 9, 2660}, 0, true}};
        case 5: return {{{0, 30, 120}, 0, false}, {{5, 30, 350}, 0, false}, {{145, 30, 610}, 0, false}, {{160, 4, 900}, 0, true}};
        case 6: return {{{0, 40, 1000}, 0, false}, {{0, 45, 1350}, 0, false}, {{60, 50, 1700}, 0, false}, {{200, 50, 2000}, 0, false}, {{400, 50, 2200}, 0, false}, {{650, 50, 2300}, 0, false}, {{900, 50, 2300}, 0, false}, {{1150, 50, 2200}, 0, false}, {{1350, 45, 2000}, 0, false}, {{1500, 40, 1650}, 0, false}, {{1500, 25, 1450}, 0, false}, {{1500, 3, 1240}, 0, true}};
        // Any other level number gives an empty list, not an error, so check for that before
        // reading a last waypoint.
        default: return {};
    }
}

}  // namespace levels_test
