// The game's icon for the window (and the task bar): a red aeroplane from above, flying
// through a gold ring in a sky-blue rounded square, drawn here in code, so nothing is
// downloaded and every build makes the same picture.
//
//   window_icon_pixels(64)   size x size pixels, RGBA, 8 bits each, rows from the top;
//                            transparent outside the rounded square
#pragma once

#include <cstdint>
#include <vector>

namespace engine::render {

std::vector<std::uint8_t> window_icon_pixels(int size);

}  // namespace engine::render
