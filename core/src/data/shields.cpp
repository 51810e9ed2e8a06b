#include "dori/core/data/shields.hpp"

#include "data/offer_lists.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/env.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::shields {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-shield.json";
constexpr std::string_view kPrefix = "shield_";

std::optional<Shield> shield_of(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto id = catalog::text(item, "id");
  if (!id || !id->starts_with(kPrefix)) return std::nullopt;
  Shield shield;
  shield.id = id->substr(kPrefix.size());
  shield.name = catalog::text(item, "name").value_or(*id);
  shield.description = catalog::text(item, "description").value_or("");
  shield.status = catalog::text(item, "status").value_or("");
  if (auto accent = catalog::text(item, "accent")) shield.accent = std::move(*accent);
  shield.files = catalog::text_members(item, "files");
  if (auto model = item.find("model"); model != item.end() && model->is_object()) shield.model = box_model::parse(*model);
  if (auto price = catalog::price(item, "price")) shield.price = static_cast<std::uint32_t>(*price);
  shield.in_store = catalog::flag(item, "inStore");
  return shield;
}

}  // namespace

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

std::vector<Shield> all(const Env& env) {
  std::vector<Shield> out;
  for (const Json& item : catalog::items_of_type(env, "shield")) {
    if (auto shield = shield_of(item)) out.push_back(std::move(*shield));
  }
  return out;
}

std::optional<Shield> find(const Env& env, std::string_view shield_id) {
  return offer_lists::find(all(env), shield_id);
}

std::vector<Shield> in_store(const Env& env) {
  return offer_lists::in_store(all(env));
}

std::string display_name(const Env& env, const std::optional<std::string>& shield_id) {
  if (!shield_id) return "None";
  if (auto shield = find(env, *shield_id)) return shield->name;
  return *shield_id;
}

bool is_owned(std::string_view shield_id) {
  return network::backend()->is_owned(std::string(kPrefix) + std::string(shield_id));
}

std::optional<std::string> equipped(const fs::path& data_dir) {
  return catalog::text(equip_file::read(data_dir, kFileName), "shieldId");
}

dori::Status set_equipped(const Env& env, const std::optional<std::string>& shield_id) {
  dori::thread::note_blocking("shields::set_equipped", env.data_dir.native());
  if (shield_id) settings::mark_locker_show(env.data_dir, "shield");
  auto saved = equip_file::update(
      env, kFileName, [&](Json& document) { document["shieldId"] = shield_id ? Json(*shield_id) : Json(nullptr); },
      "Couldn't save the shield.");
  if (saved) changed().notify();
  return saved;
}

std::optional<std::string> file(const Shield& shield, std::string_view key) {
  for (const auto& [role, id] : shield.files) {
    if (role == key) return id;
  }
  return std::nullopt;
}

}  // namespace dori_core::data::shields
