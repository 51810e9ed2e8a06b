#pragma once
// One pair of wings: the offer the store shows and the model the viewers draw.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dori_core::data::wings {

struct Wing {
  std::string id;  // without the catalogue's "wings_" prefix
  std::string name;
  std::string description;
  std::string style = "feathered";  // the animation the viewers use
  float scale = 0.9f;
  float offset_y = 0.0f;
  std::uint32_t price = 0;
  std::string collection;  // empty for none
  std::string accent = "#ff4d4d";
  bool glow = false;
  // A model shipped in the resource folder, or a catalogue wing that
  // replaces one: the catalogue refresh downloads no files for it.
  bool shipped = false;
  bool in_store = false;
  std::optional<std::int64_t> available_until;
  // Named item files ("mesh", "texture", "preview") to file ids, in the
  // catalogue's order.
  std::vector<std::pair<std::string, std::string>> files;

  bool operator==(const Wing&) const = default;
};

}  // namespace dori_core::data::wings
