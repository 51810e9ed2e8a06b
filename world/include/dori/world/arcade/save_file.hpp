#pragma once
// arcade.json read and written beside the UI thread: a worker reads the
// file within its cap, parses it and reads the world (its edit maps and
// dungeons made) into a record the UI thread only moves in; a file that
// cannot be used is moved aside before anything could be written over it.
// A save copies what it writes on the UI thread; the writer thread makes
// the text, never longer than what a read takes back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/world/world_game/save.hpp"

namespace dori_world::arcade {

// The largest arcade.json read, and written: the world's edits fit many
// times over.
inline constexpr std::size_t kSaveCap = 16U << 20U;

// arcade.json as it was read: what it applies, as far as it could be read,
// and what became of the file.
struct LoadedSave {
  enum class File : std::uint8_t {
    Missing,   // none there: the arcade starts fresh
    Read,      // read (what failed, if anything, is in `failure`)
    SetAside,  // it could not be used and was moved aside: a new one is written
    Stuck,     // it could not be used nor moved aside: nothing is written over it
  };
  File file = File::Missing;
  std::string aside;  // the name it was moved to
  std::optional<float> music_volume;
  std::optional<float> sound_volume;
  std::optional<world_game::SavedWorld> world;
  std::optional<std::int32_t> snake_best;
  std::optional<std::int32_t> blocks_best;
  std::optional<std::uint64_t> game;   // once read that far
  std::optional<std::string> failure;  // the first failing member's message
};

// Reads a save's text (any thread).
LoadedSave read_save_text(std::string_view bytes);
// Reads `dir`/arcade.json: a regular file (no link, FIFO or device) of at
// most kSaveCap bytes. One that cannot be read or used goes aside as
// "arcade.json.broken-{millis}", named in one log line. Blocks: a worker.
LoadedSave read_save_file(const std::filesystem::path& dir);

// What a save writes, copied on the UI thread.
struct SaveCopy {
  std::uint64_t game = 0;
  bool music = true;
  bool sounds = true;
  float music_volume = 0;
  float sound_volume = 0;
  world_game::RecordCopy world;
  std::int32_t snake_best = 0;
  std::int32_t blocks_best = 0;
};
// The compact text of the save (any thread). One that would be longer than
// `cap` leaves out the overworld's edits farthest from the saved place
// until it fits, and says so in one log line.
std::string save_text_of(SaveCopy copy, std::size_t cap = kSaveCap);

}  // namespace dori_world::arcade
