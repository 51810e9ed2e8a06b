#pragma once
// An area of the world game: the overworld or one of the dungeons. Every
// piece of the game reads and changes tiles through this interface without
// knowing which kind of area it stands in. Tiles are item ids (0 = air).

#include <cstdint>
#include <optional>

#include "dori/world/jmap.hpp"

namespace dori_world::world_game {

class Area {
 public:
  virtual ~Area() = default;

  // The dungeon's index 0..2; none for the overworld.
  virtual std::optional<std::uint32_t> dungeon_index() const = 0;
  virtual std::uint32_t block_at(std::int32_t x, std::int32_t y) const = 0;
  // Changes the tile and records the edit.
  virtual void set_block(std::int32_t x, std::int32_t y, std::uint32_t id) = 0;
  // Rows 0 .. height - 1 exist.
  virtual std::int32_t height() const = 0;
  virtual bool has_sky() const = 0;
  // The background wall tile; 0 none.
  virtual std::uint32_t wall_at(std::int32_t x, std::int32_t y) const = 0;
  // The decoration kind; -1 none.
  virtual std::int32_t decor_at(std::int32_t x, std::int32_t y) const = 0;
  // The lowest light level.
  virtual double ambient_light() const = 0;
  // Every tile changed by play, over the generated ones.
  virtual const jmap::EditMap& edits() const = 0;
  virtual jmap::EditMap& edits_mut() = 0;

 protected:
  Area() = default;
  Area(const Area&) = default;
  Area(Area&&) = default;
  Area& operator=(const Area&) = default;
  Area& operator=(Area&&) = default;
};

// A position to a cell index: toward minus infinity, saturated to 32 bits,
// NaN 0.
std::int32_t cell(double v);

}  // namespace dori_world::world_game
