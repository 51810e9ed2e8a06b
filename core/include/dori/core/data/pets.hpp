#pragma once
// Pets: the launcher's 32 companions (the reindeer only in December), each
// offered when the catalogue carries its item, and the per-account
// pets.json with the equipped pet. Small files only; any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/change_signal.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::pets {

struct BuiltinPet {
  std::string key;
  std::string name;
  std::string accent;
  bool operator==(const BuiltinPet&) const = default;
};

struct Pet {
  std::string id;  // "pet_{key}"
  std::string key;
  std::string name;
  std::string accent;
  std::string description;
  std::optional<std::string> sheet;  // file ids
  std::optional<std::string> sheet_hd;
  std::optional<std::string> preview;
  std::uint32_t price = 2400;
  bool in_store = false;
  bool operator==(const Pet&) const = default;
};

// Notified after every set_equipped, whether its write worked or not.
ChangeSignal& changed();

// The pets in use: built on first use from the local date then, and kept.
std::shared_ptr<const std::vector<BuiltinPet>> builtins();
// The catalogue's pets, in the order of the built-in list.
std::vector<Pet> all(const Env& env);
std::optional<BuiltinPet> builtin(std::string_view key);
// The pet's name; "None" for no key or one not in use.
std::string display_name(const std::optional<std::string>& key);
std::optional<Pet> find(const Env& env, std::string_view key);
bool is_owned(std::string_view key);
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// Writes {"pet": key or null} and notifies `changed`; whether it was
// written. It waits for the disk: never on the UI thread.
dori::Status set_equipped(const std::filesystem::path& data_dir, const std::optional<std::string>& key);

namespace detail {
// Forgets the list in use so that the next use builds it again from the
// clock. Tests only.
void forget_builtins_for_tests();
}  // namespace detail

}  // namespace dori_core::data::pets
