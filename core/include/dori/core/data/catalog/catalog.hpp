#pragma once
// The service's cosmetics catalogue (cache/cosmetics/launcher-catalog.json)
// with the shipped wing models and collections (wings/ in the resource
// folder), kept in one process-wide cache; the visible items of each kind,
// the cape offers, and the field readers the kinds share. Local files only;
// any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/wings/wing.hpp"
#include "dori/core/json.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::wings {
struct Lists;
}

namespace dori_core::data::catalog {

// The largest catalogue the service's answer may be, and so its cached copy.
inline constexpr std::size_t kCatalogLimit = std::size_t{8} << 20;

// One item of the catalogue: a JSON object read by key, so that every key
// the service sent reaches the kind that reads it.
using CatalogItem = Json;

// A wing collection.
struct Collection {
  std::string id;
  std::string name;
  std::string tag = "COLLECTION";
  std::optional<std::string> description;
  bool operator==(const Collection&) const = default;
};

// One cape that can be shown, offered or worn.
struct CapeOffer {
  std::string id;
  std::string name;
  std::string description;
  // "/net/dadodivovu/launcher/store/cape/{id}.gif": the shipped animation of
  // a built-in cape.
  std::optional<std::string> resource_gif;
  // The file id of the animation of a cape only the catalogue has.
  std::optional<std::string> catalog_gif;
  std::uint32_t price = 0;
  bool in_store = false;
  bool operator==(const CapeOffer&) const = default;
};

struct Cache {
  // The data folder the cache was filled for.
  std::optional<std::filesystem::path> root;
  std::vector<wings::Wing> wing_models;
  std::vector<Collection> collections;
  // The catalogue document; never changed in place, only replaced.
  std::shared_ptr<const Json> catalog;
  // The combined wings lists built from this cache; cleared with every fill
  // and every new catalogue.
  std::shared_ptr<const wings::Lists> derived;
};

// The cache, locked until this goes.
class LockedCache {
 public:
  LockedCache(std::unique_lock<std::mutex> lock, Cache& cache) : lock_(std::move(lock)), cache_(&cache) {}
  Cache* operator->() const { return cache_; }
  Cache& operator*() const { return *cache_; }

 private:
  std::unique_lock<std::mutex> lock_;
  Cache* cache_;
};

// Locks the cache and fills it when it is not for the env's data folder yet
// (the folders compare component by component). A catalogue changed on
// disk is seen only after `install` or a fill for another folder.
LockedCache lock_cache(const Env& env);

// Items of the catalogue, read where they stand in the document, which
// they keep: nothing is copied.
class ItemList {
 public:
  ItemList() = default;
  ItemList(std::shared_ptr<const Json> document, std::vector<std::reference_wrapper<const Json>> items)
      : document_(std::move(document)), items_(std::move(items)) {}
  // Each element reads as a const Json&.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Json& back() const { return items_.back(); }

 private:
  std::shared_ptr<const Json> document_;
  std::vector<std::reference_wrapper<const Json>> items_;
};

// The catalogue items whose "type" text is `kind`, in catalogue order. An
// item with "status" "hidden" stays only for a player the backend says owns
// its id. One walk over a catalogue document sorts its items by kind for
// every later call.
ItemList items_of_type(const Env& env, std::string_view kind);
// How many times `items_of_type` went through a catalogue on the calling
// thread: each is a walk over every item, which a page build counts against.
std::uint64_t item_reads();
// The four built-in capes first, each replaced in place by a catalogue cape
// of its id, then the catalogue's other capes (a repeated id replaces the
// earlier offer in its place).
std::vector<CapeOffer> load(const Env& env);
// The first offer of `load` with that id.
std::optional<CapeOffer> find(const Env& env, std::string_view cape_id);
// The "card" file id of the first catalogue cape of that id that has one.
std::optional<std::string> item_file(const Env& env, std::string_view cape_id);
// Makes `document` the cached catalogue (after bringing the cache up to
// date for the env) and clears the derived lists.
void install(const Env& env, Json document);
// Cape Digitized, Codebreaker, Storm Strike and Rune Weave.
std::vector<CapeOffer> builtin_capes();

// Field readers. `text`: the member in text form (strings as they are,
// numbers in display form, booleans "true"/"false"). `flag`: JSON true or a
// text "true" in any case. `price`: an integer as it is, other numbers and
// number texts truncated toward zero and held at the 64-bit ends.
// `number`: a number, or a text that holds one once trimmed.
std::optional<std::string> text(const Json& object, std::string_view key);
bool flag(const Json& object, std::string_view key);
std::optional<std::int64_t> price(const Json& object, std::string_view key);
// `price` when its low 32 bits, read as a signed number, are above 0: the
// price an offer takes from the catalogue.
std::optional<std::uint32_t> positive_price(const Json& object, std::string_view key);
std::optional<double> number(const Json& object, std::string_view key);
// `number` of one value.
std::optional<double> number_value(const Json& value);
// The members of the object under `key` whose values have a text form, as
// texts in their order; empty when there is no such object.
std::vector<std::pair<std::string, std::string>> text_members(const Json& object, std::string_view key);

// The JSON array in `{resources}/wings/{file_name}`; empty on any failure.
std::vector<Json> read_resource_list(const std::filesystem::path& resources, std::string_view file_name);
// One element of collections.json; none without texts for "id" and "name".
std::optional<Collection> parse_collection(const Json& value);
// One element of wings.json as a shipped model; the same rule.
std::optional<wings::Wing> parse_wing_entry(const Json& value);

}  // namespace dori_core::data::catalog
