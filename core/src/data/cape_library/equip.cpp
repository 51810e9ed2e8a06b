// The worn cloak and the cloaks the player may wear.

#include <algorithm>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::cape_library {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-cape.json";
constexpr std::string_view kCustomPrefix = "custom:";

}  // namespace

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

std::optional<std::string> equipped(const fs::path& data_dir) {
  const Json state = json::without_nulls(settings::read_json_file(settings::account_config_path(data_dir, kFileName)));
  auto it = state.find("equippedCapeId");
  if (it == state.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

dori::Status set_equipped(const Env& env, const std::optional<std::string>& cape_id) {
  dori::thread::note_blocking("cape_library::set_equipped", env.data_dir.native());
  if (auto made = files::ensure_data_dirs(env); !made) return made.error();
  Json state = Json::object();
  if (cape_id) state["equippedCapeId"] = *cape_id;
  const fs::path path = settings::account_config_path(env.data_dir, kFileName);
  if (auto written = settings::write_json_file(path, gson::to_file_text(state)); !written) {
    return written.error().wrap("Failed to save cloak equip state");
  }
  changed().notify();
  return dori::ok();
}

std::vector<LibraryCape> wearable(const Env& env) {
  const std::optional<std::string> worn = equipped(env.data_dir);
  const std::vector<LibraryCape> library = list(env);
  struct Sourced {
    std::string source;
    LibraryCape cape;
  };
  std::vector<LibraryCape> own;
  std::vector<Sourced> catalogue;  // one per source item id, in first-seen order
  for (const LibraryCape& cape : library) {
    auto source = source_item_id(cape);
    if (!source) {
      own.push_back(cape);
      continue;
    }
    auto same = std::find_if(catalogue.begin(), catalogue.end(), [&](const Sourced& s) { return s.source == *source; });
    if (same == catalogue.end()) {
      catalogue.push_back({std::move(*source), cape});
    } else if (cape.id == worn) {
      same->cape = cape;
    }
  }
  const std::shared_ptr<network::Backend> backend = network::backend();
  const bool wallet = backend->wallet_known();
  std::vector<LibraryCape> out = std::move(own);
  for (Sourced& s : catalogue) {
    bool keep = s.source.starts_with(kCustomPrefix);
    if (!keep) keep = wallet ? backend->is_owned(s.source) || backend->is_owner() : s.cape.id == worn;
    if (keep) out.push_back(std::move(s.cape));
  }
  return out;
}

}  // namespace dori_core::data::cape_library
