// The court map the scene controller keeps with the other data objects: a
// name, a number, three dimensions and a link to a tile table. Courts are
// drawn from pictures, so nothing fills or reads it; it is kept so the data
// objects stay together in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

struct TMapData {
  std::string Name;         // map name
  std::int32_t Number = 0;  // map number
  std::uint8_t Width = 0;   // dimensions in tiles
  std::uint8_t Height = 0;
  std::uint8_t Depth = 0;
  std::vector<std::uint16_t> Tiles;  // the tile table
};

}  // namespace qx
