// Written by tools/levels/levels.py: the route points of levels 7-12, the same
// points the level files put their rings, gates, goals and vehicles on.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace level_play {

// Aeroplane levels: the rings before the first checkpoint, the checkpoint, the rings
// after it, the score gate and a point in the landing zone.
inline const std::vector<engine::vec3> kLevel7RingsA = {{0.0f, 40.7f, 950.0f}, {0.0f, 41.4f, 1050.0f}, {0.0f, 42.1f, 1150.0f}, {0.0f, 42.9f, 1250.0f}, {0.0f, 43.6f, 1350.0f}, {0.0f, 44.3f, 1450.0f}, {100.0f, 47.0f, 1830.0f}, {137.5f, 47.8f, 1935.0f}, {175.0f, 48.5f, 2040.0f}, {212.5f, 49.2f, 2145.0f}};
inline const std::vector<engine::vec3> kLevel7Checkpoint1 = {{250.0f, 50.0f, 2250.0f}};
inline const std::vector<engine::vec3> kLevel7RingsB = {{250.0f, 50.0f, 2610.0f}, {250.0f, 50.0f, 2718.0f}, {250.0f, 50.0f, 2826.0f}, {250.0f, 50.0f, 2934.0f}, {250.0f, 50.0f, 3042.0f}};
inline const std::vector<engine::vec3> kLevel7Checkpoint2 = {{250.0f, 42.0f, 3450.0f}};
inline const std::vector<engine::vec3> kLevel7Landing = {{250.0f, 2.0f, 4210.0f}};
inline const std::vector<engine::vec3> kLevel7Masts = {{-150.0f, 50.0f, 1100.0f}, {150.0f, 50.0f, 1350.0f}, {-60.0f, 50.0f, 1900.0f}, {280.0f, 50.0f, 1750.0f}, {110.0f, 50.0f, 2600.0f}, {400.0f, 50.0f, 2700.0f}, {120.0f, 50.0f, 3200.0f}};
inline const std::vector<engine::vec3> kLevel8RingsA = {{0.0f, 55.0f, 938.9f}, {0.0f, 55.0f, 1027.8f}, {0.0f, 55.0f, 1116.7f}, {0.0f, 55.0f, 1205.6f}, {0.0f, 55.0f, 1294.4f}, {0.0f, 55.0f, 1383.3f}, {0.0f, 55.0f, 1472.2f}, {0.0f, 55.0f, 1561.1f}, {104.0f, 57.0f, 1970.0f}, {135.2f, 57.6f, 2066.0f}, {166.4f, 58.2f, 2162.0f}, {197.6f, 58.8f, 2258.0f}, {228.8f, 59.4f, 2354.0f}};
inline const std::vector<engine::vec3> kLevel8Checkpoint1 = {{260.0f, 60.0f, 2450.0f}};
inline const std::vector<engine::vec3> kLevel8RingsB = {{260.0f, 60.0f, 2765.0f}, {260.0f, 60.0f, 2855.0f}, {260.0f, 60.0f, 2945.0f}, {260.0f, 60.0f, 3035.0f}, {260.0f, 60.0f, 3125.0f}, {260.0f, 60.0f, 3215.0f}, {156.0f, 58.0f, 3670.0f}, {124.8f, 57.4f, 3766.0f}, {93.6f, 56.8f, 3862.0f}, {62.4f, 56.2f, 3958.0f}, {31.2f, 55.6f, 4054.0f}};
inline const std::vector<engine::vec3> kLevel8Checkpoint2 = {{0.0f, 50.0f, 4550.0f}};
inline const std::vector<engine::vec3> kLevel8Landing = {{0.0f, 2.0f, 5310.0f}};
// The flights as a pilot reads them: the turning points between the rows of rings (the
// rings stand on the straight legs between them) and the two checkpoints.
inline const std::vector<engine::vec3> kLevel7Flight = {{0.0f, 40.0f, 850.0f}, {0.0f, 45.0f, 1550.0f}, {250.0f, 50.0f, 2250.0f}, {250.0f, 50.0f, 3150.0f}, {250.0f, 42.0f, 3450.0f}};
inline const std::vector<engine::vec3> kLevel8Flight = {{0.0f, 55.0f, 850.0f}, {0.0f, 55.0f, 1650.0f}, {260.0f, 60.0f, 2450.0f}, {260.0f, 60.0f, 3350.0f}, {0.0f, 55.0f, 4150.0f}, {0.0f, 50.0f, 4550.0f}};
// Where an aeroplane flown in touches down, at the near end of each landing zone.
inline const std::vector<engine::vec3> kLevel7Touchdown = {{250.0f, 3.0f, 4050.0f}};
inline const std::vector<engine::vec3> kLevel8Touchdown = {{0.0f, 3.0f, 5150.0f}};
inline const std::vector<engine::vec3> kLevel10Touchdown = {{307.73f, 3.0f, 2291.56f}};

// Level 10: the aeroplane's stand, its rings, the gate that opens the runway, the landing zone.
inline const std::vector<engine::vec3> kLevel10Plane = {{190.0f, 1.2f, 140.0f}};
inline const std::vector<engine::vec3> kLevel10Rings = {{190.0f, 40.0f, 950.0f}, {215.0f, 45.0f, 1250.0f}, {255.0f, 45.0f, 1550.0f}};
inline const std::vector<engine::vec3> kLevel10Gate = {{275.0f, 40.0f, 1800.0f}};
inline const std::vector<engine::vec3> kLevel10Landing = {{330.0f, 2.0f, 2450.0f}};

// Level 11: the rings in swimming order, the balloons and the goal zone.
inline const std::vector<engine::vec3> kLevel11Rings = {{0.0f, -8.0f, 30.0f}, {6.0f, -8.0f, 55.0f}, {-5.0f, -8.0f, 80.0f}, {4.0f, -8.0f, 105.0f}, {-6.0f, -8.0f, 130.0f}, {5.0f, -8.0f, 155.0f}, {0.0f, -8.0f, 180.0f}, {-6.0f, -8.0f, 205.0f}, {4.0f, -8.0f, 230.0f}, {0.0f, -8.0f, 255.0f}};
inline const std::vector<engine::vec3> kLevel11Balloons = {{-7.0f, -8.0f, 42.0f}, {8.0f, -8.0f, 68.0f}, {-1.0f, -8.0f, 92.0f}, {-9.0f, -8.0f, 118.0f}, {9.0f, -8.0f, 142.0f}, {-4.0f, -8.0f, 168.0f}, {6.0f, -8.0f, 192.0f}, {-1.0f, -8.0f, 218.0f}, {9.0f, -8.0f, 244.0f}, {-8.0f, -8.0f, 250.0f}};
inline const std::vector<engine::vec3> kLevel11Goal = {{0.0f, -8.0f, 290.0f}};
constexpr int kLevel11RingsToWin = 7;

// Level 9: each vehicle's start and stop, the weighbridge's plates on the truck's way.
inline const std::vector<engine::vec3> kLevel9Car1 = {{0.0f, 0.1f, 0.0f}};
inline const std::vector<engine::vec3> kLevel9Dest1 = {{60.0f, 0.1f, 140.0f}};
inline const std::vector<engine::vec3> kLevel9Car2 = {{76.0f, 0.1f, 140.0f}};
inline const std::vector<engine::vec3> kLevel9Dest2 = {{222.0f, 0.1f, 100.0f}};
inline const std::vector<engine::vec3> kLevel9Truck = {{240.0f, 0.15f, 118.0f}};
inline const std::vector<engine::vec3> kLevel9Plates = {{240.0f, 0.15f, 166.0f}, {240.0f, 0.15f, 174.0f}};
inline const std::vector<engine::vec3> kLevel9TruckGoal = {{180.0f, 0.15f, 322.0f}};

// Level 12: the start, the lane corners of the route, the warning sign of the rock slide,
// the first barrier (in the lane ahead of the start) and the drop-off point.
inline const std::vector<engine::vec3> kLevel12Start = {{3.5f, 0.1f, -20.0f}};
inline const std::vector<engine::vec3> kLevel12Corners = {{3.5f, 0.1f, 146.5f}, {123.5f, 0.1f, 146.5f}, {123.5f, 0.1f, 303.5f}};
inline const std::vector<engine::vec3> kLevel12RockWarning = {{3.5f, 0.1f, 40.0f}};
inline const std::vector<engine::vec3> kLevel12FirstBarrier = {{5.4f, 0.1f, 50.0f}};
inline const std::vector<engine::vec3> kLevel12DropOff = {{50.0f, 0.1f, 303.5f}};

}  // namespace level_play
