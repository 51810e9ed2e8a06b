#include "dori/core/data/pets.hpp"

#include <ctime>
#include <memory>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::pets {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "pets.json";

const BuiltinPet kPets[] = {
    {"ember", "Ember Drake", "#ff3a2a"},
    {"frost", "Frost Drake", "#38b6ff"},
    {"shadow", "Shadow Drake", "#8a3cff"},
    {"void", "Void Drake", "#c040ff"},
    {"bone", "Bone Drake", "#6dff4a"},
    {"ghost", "Boo the Ghost", "#78d8ff"},
    {"owl", "Aurora Owl", "#3ff0c8"},
    {"panda", "Momo the Red Panda", "#ff8a3a"},
    {"jelly", "Nebula Jelly", "#ff5ad8"},
    {"moon", "Luna the Pyjama Moon", "#7e8cff"},
    {"shark", "Finn the Sky Shark", "#3aa8ff"},
    {"reindeer", "Jingle the Reindeer", "#ff3b3b"},
    {"kitsune", "Yuki the Kitsune", "#5ab4ff"},
    {"penguin", "Pebble the Penguin", "#ffb028"},
    {"hedgehog", "Piko the Hedgehog", "#d8a060"},
    {"toucan", "Toco the Toucan", "#ffb020"},
    {"monkey", "Kiki the Capuchin", "#e0a060"},
    {"tiger", "Raja the Tiger Cub", "#ff9a2a"},
    {"mini", "Mini-Me", "#ffc23a"},
    {"dragon", "Sprout the Dragonling", "#4fd6a0"},
    {"fox", "Rusty the Fox", "#ff8a3a"},
    {"cat", "Miso the Cat", "#9be05a"},
    {"bunny", "Clover the Bunny", "#ffb6c8"},
    {"frog", "Puddle the Frog", "#7ddc4a"},
    {"turtle", "Moss the Turtle", "#6fcf6a"},
    {"bee", "Bizzy the Bee", "#ffcc33"},
    {"capybara", "Yuzu the Capybara", "#f5a03a"},
    {"drone", "Bolt the Helper Drone", "#4de8ff"},
    {"salamander", "Nixie the Salamander", "#ff7f92"},
    {"dolphin", "Echo the Dolphin", "#5aa8e6"},
    {"hamster", "Peanut the Hamster", "#f2a94e"},
    {"chameleon", "Kiwi the Chameleon", "#7fdc4e"},
};

bool is_december_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(dori::clock::wall_now());
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return false;
  return local.tm_mon == 11;
}

struct InUse {
  std::mutex mutex;
  std::shared_ptr<const std::vector<BuiltinPet>> list;
};

InUse& in_use() {
  static InUse state;
  return state;
}

Pet pet_of(const BuiltinPet& builtin, const Json& item) {
  Pet pet;
  pet.id = "pet_" + builtin.key;
  pet.key = builtin.key;
  pet.name = builtin.name;
  pet.accent = builtin.accent;
  pet.description = catalog::text(item, "description").value_or("");
  if (auto files = item.find("files"); files != item.end() && files->is_object()) {
    pet.sheet = catalog::text(*files, "sheet");
    pet.sheet_hd = catalog::text(*files, "sheet_hd");
    pet.preview = catalog::text(*files, "preview");
  }
  if (auto price = item.find("price"); price != item.end()) {
    if (auto value = json::as_i64(*price)) pet.price = static_cast<std::uint32_t>(*value);
  }
  pet.in_store = catalog::flag(item, "inStore");
  return pet;
}

}  // namespace

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

std::shared_ptr<const std::vector<BuiltinPet>> builtins() {
  InUse& state = in_use();
  std::lock_guard lock(state.mutex);
  if (!state.list) {
    const bool december = is_december_now();
    auto list = std::make_shared<std::vector<BuiltinPet>>();
    for (const BuiltinPet& pet : kPets) {
      if (pet.key != "reindeer" || december) list->push_back(pet);
    }
    state.list = std::move(list);
  }
  return state.list;
}

std::vector<Pet> all(const Env& env) {
  const catalog::ItemList items = catalog::items_of_type(env, "pet");
  const auto list = builtins();
  std::vector<Pet> out;
  for (const BuiltinPet& builtin : *list) {
    const std::string id = "pet_" + builtin.key;
    for (const Json& item : items) {
      if (catalog::text(item, "id") == id) out.push_back(pet_of(builtin, item));
    }
  }
  return out;
}

std::optional<BuiltinPet> builtin(std::string_view key) {
  const auto list = builtins();
  for (const BuiltinPet& pet : *list) {
    if (pet.key == key) return pet;
  }
  return std::nullopt;
}

std::string display_name(const std::optional<std::string>& key) {
  if (!key) return "None";
  const auto pet = builtin(*key);
  return pet ? pet->name : "None";
}

std::optional<Pet> find(const Env& env, std::string_view key) {
  for (Pet& pet : all(env)) {
    if (pet.key == key) return std::move(pet);
  }
  return std::nullopt;
}

bool is_owned(std::string_view key) { return network::backend()->is_owned("pet_" + std::string(key)); }

std::optional<std::string> equipped(const fs::path& data_dir) {
  const Json document = equip_file::read(data_dir, kFileName);
  auto it = document.find("pet");
  if (it == document.end() || it->is_null()) return std::nullopt;
  return modinfo::value_to_text(*it);
}

dori::Status set_equipped(const fs::path& data_dir, const std::optional<std::string>& key) {
  dori::thread::note_blocking("pets::set_equipped", data_dir.native());
  if (key) settings::mark_locker_show(data_dir, "pets");
  Json document = Json::object();
  document["pet"] = key ? Json(*key) : Json(nullptr);
  dori::Status written =
      settings::write_json_file(equip_file::path(data_dir, kFileName), gson::to_json_string(document));
  changed().notify();
  return written;
}

namespace detail {
void forget_builtins_for_tests() {
  InUse& state = in_use();
  std::lock_guard lock(state.mutex);
  state.list.reset();
}
}  // namespace detail

}  // namespace dori_core::data::pets
