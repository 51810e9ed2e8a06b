#pragma once
// Shields: the catalogue's shield items with their box models, and the
// per-account cosmetics-shield.json with the equipped shield. Small files
// only; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/box_model.hpp"
#include "dori/core/data/change_signal.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::shields {

struct Shield {
  std::string id;  // the catalogue id without "shield_"
  std::string name;
  std::string description;
  std::string status;
  std::string accent = "#8fb4ff";
  std::vector<std::pair<std::string, std::string>> files;  // file ids by role
  std::optional<box_model::BoxModel> model;
  std::uint32_t price = 1500;
  bool in_store = false;
  bool operator==(const Shield&) const = default;
};

// Notified after set_equipped saved.
ChangeSignal& changed();

std::vector<Shield> all(const Env& env);
std::optional<Shield> find(const Env& env, std::string_view shield_id);
std::vector<Shield> in_store(const Env& env);
// "None" for no id, else the shield's name, else the id.
std::string display_name(const Env& env, const std::optional<std::string>& shield_id);
bool is_owned(std::string_view shield_id);
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// Fails with "Couldn't save the shield.". It waits for the disk: never on
// the UI thread.
dori::Status set_equipped(const Env& env, const std::optional<std::string>& shield_id);
// The file id under `key` in the shield's files.
std::optional<std::string> file(const Shield& shield, std::string_view key);

}  // namespace dori_core::data::shields
