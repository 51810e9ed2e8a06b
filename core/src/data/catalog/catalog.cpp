#include "dori/core/data/catalog/catalog.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "dori/core/data/json.hpp"
#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/unicode_space.hpp"

namespace dori_core::data::catalog {

namespace fs = std::filesystem;

namespace {

// Counted by `items_of_type` on each thread, read by `item_reads`.
thread_local std::uint64_t item_walks = 0;

constexpr std::size_t kResourceListLimit = 16ull << 20;

// The items of a catalogue document by their "type" text, in catalogue
// order: the document is never changed in place, so one walk serves every
// kind until it is replaced.
struct TypeIndex {
  std::weak_ptr<const Json> document;
  std::map<std::string, std::vector<const Json*>, std::less<>> by_type;
};

struct Shared {
  std::mutex mutex;
  Cache cache;
  TypeIndex index;  // of cache.catalog, under the same lock
};

Shared& shared() {
  static Shared s;
  return s;
}

// Component by component, with "." and empty components left out.
bool same_folder(const fs::path& a, const fs::path& b) {
  auto parts = [](const fs::path& p) {
    std::vector<fs::path> out;
    for (const fs::path& part : p) {
      if (part.empty() || (part == "." && !out.empty())) continue;
      out.push_back(part);
    }
    return out;
  };
  return parts(a) == parts(b);
}

fs::path catalog_path(const fs::path& data_dir) { return data_dir / "cache" / "cosmetics" / "launcher-catalog.json"; }

std::shared_ptr<const Json> read_catalog(const fs::path& data_dir) {
  auto bytes = folder_io::read_regular(AT_FDCWD, catalog_path(data_dir), kCatalogLimit);
  if (!bytes) return nullptr;
  auto parsed = parse_json(*bytes);
  if (!parsed || !parsed->is_object()) return nullptr;
  return std::make_shared<const Json>(std::move(*parsed));
}

// Every element through `parse`, or nothing at all.
template <class T, class Parse>
std::vector<T> parse_all(const std::vector<Json>& elements, Parse parse) {
  std::vector<T> out;
  out.reserve(elements.size());
  for (const Json& element : elements) {
    auto one = parse(element);
    if (!one) return {};
    out.push_back(std::move(*one));
  }
  return out;
}

void bring_up_to_date(Cache& cache, const Env& env) {
  if (cache.root && same_folder(*cache.root, env.data_dir)) return;
  cache.root = env.data_dir;
  cache.collections = parse_all<Collection>(read_resource_list(env.resources_dir, "collections.json"), parse_collection);
  cache.wing_models = parse_all<wings::Wing>(read_resource_list(env.resources_dir, "wings.json"), parse_wing_entry);
  cache.catalog = read_catalog(env.data_dir);
  cache.derived.reset();
}

const Json* items_in(const Json& catalog) {
  auto it = catalog.find("items");
  return it != catalog.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

LockedCache lock_cache(const Env& env) {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  bring_up_to_date(s.cache, env);
  return LockedCache(std::move(lock), s.cache);
}

std::uint64_t item_reads() { return item_walks; }

ItemList items_of_type(const Env& env, std::string_view kind) {
  std::shared_ptr<const Json> catalog;
  std::vector<const Json*> of_kind;
  {
    const LockedCache cache = lock_cache(env);
    catalog = cache->catalog;
    if (!catalog) return {};
    TypeIndex& index = shared().index;
    if (index.document.lock() != catalog) {
      index = TypeIndex{catalog, {}};
      if (const Json* items = items_in(*catalog)) {
        ++item_walks;
        for (const Json& item : *items) {
          if (std::optional<std::string> type = text(item, "type")) index.by_type[std::move(*type)].push_back(&item);
        }
      }
    }
    if (const auto it = index.by_type.find(kind); it != index.by_type.end()) of_kind = it->second;
  }
  std::vector<std::reference_wrapper<const Json>> out;
  out.reserve(of_kind.size());
  std::shared_ptr<network::Backend> backend;
  for (const Json* at : of_kind) {
    const Json& item = *at;
    if (text(item, "status") == "hidden") {
      const auto id = text(item, "id");
      if (!id) continue;
      if (!backend) backend = network::backend();
      if (!backend->is_owned(*id)) continue;
    }
    out.push_back(item);
  }
  return ItemList(std::move(catalog), std::move(out));
}

std::vector<CapeOffer> builtin_capes() {
  const auto cape = [](const char* id, const char* name, const char* description, std::uint32_t price) {
    return CapeOffer{id, name, description, "/net/dadodivovu/launcher/store/cape/" + std::string(id) + ".gif",
                     std::nullopt, price, false};
  };
  return {cape("cape_black_pattern", "Digitized", "Shifting black geometric weave.", 900),
          cape("cape_red_code", "Codebreaker", "Scrolling red code cascades down the fabric.", 1000),
          cape("cape_red_lightning", "Storm Strike", "Crackling red lightning arcs across the cloth.", 1200),
          cape("cape_symbols", "Rune Weave", "Animated arcane symbols drift and glow.", 950)};
}

std::vector<CapeOffer> load(const Env& env) {
  const std::vector<CapeOffer> builtins = builtin_capes();
  std::vector<CapeOffer> offers = builtins;
  for (const Json& item : items_of_type(env, "cape")) {
    if (!item.is_object()) continue;
    const auto id = text(item, "id");
    if (!id) continue;
    const auto builtin = std::find_if(builtins.begin(), builtins.end(), [&](const CapeOffer& b) { return b.id == *id; });
    CapeOffer offer;
    offer.id = *id;
    offer.name = text(item, "name").value_or(*id);
    offer.description = text(item, "description").value_or("");
    if (builtin != builtins.end()) {
      offer.resource_gif = builtin->resource_gif;
    } else if (auto files = item.find("files"); files != item.end() && files->is_object()) {
      offer.catalog_gif = text(*files, "gif");
    }
    if (const auto listed = positive_price(item, "price")) {
      offer.price = *listed;
    } else if (builtin != builtins.end()) {
      offer.price = builtin->price;
    }
    offer.in_store = flag(item, "inStore");
    auto same = std::find_if(offers.begin(), offers.end(), [&](const CapeOffer& o) { return o.id == offer.id; });
    if (same != offers.end()) {
      *same = std::move(offer);
    } else {
      offers.push_back(std::move(offer));
    }
  }
  return offers;
}

std::optional<CapeOffer> find(const Env& env, std::string_view cape_id) {
  for (CapeOffer& offer : load(env)) {
    if (offer.id == cape_id) return std::move(offer);
  }
  return std::nullopt;
}

std::optional<std::string> item_file(const Env& env, std::string_view cape_id) {
  const LockedCache cache = lock_cache(env);
  if (!cache->catalog) return std::nullopt;
  const Json* items = items_in(*cache->catalog);
  if (items == nullptr) return std::nullopt;
  for (const Json& item : *items) {
    if (text(item, "type") != "cape" || text(item, "id") != cape_id) continue;
    auto files = item.find("files");
    if (files == item.end() || !files->is_object()) continue;
    if (auto card = text(*files, "card")) return card;
  }
  return std::nullopt;
}

void install(const Env& env, Json document) {
  auto replacement = std::make_shared<const Json>(std::move(document));
  LockedCache cache = lock_cache(env);
  cache->catalog = std::move(replacement);
  cache->derived.reset();
}

std::optional<std::string> text(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  return it == object.end() ? std::nullopt : modinfo::value_to_text(*it);
}

bool flag(const Json& object, std::string_view key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && json::is_true(*it);
}

std::optional<std::int64_t> price(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  // An unsigned integer is taken as it is, bits and all.
  if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
  return json::as_i64(*it);
}

std::optional<std::uint32_t> positive_price(const Json& object, std::string_view key) {
  const auto value = price(object, key);
  if (!value) return std::nullopt;
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
  if (low <= 0) return std::nullopt;
  return static_cast<std::uint32_t>(low);
}

std::optional<double> number(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return number_value(*it);
}

std::optional<double> number_value(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return json::parse_decimal(unicode_space::trim(value.get_ref<const std::string&>()));
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> text_members(const Json& object, std::string_view key) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!object.is_object()) return out;
  auto member = object.find(key);
  if (member == object.end() || !member->is_object()) return out;
  for (auto it = member->begin(); it != member->end(); ++it) {
    if (auto text = modinfo::value_to_text(*it)) out.emplace_back(it.key(), std::move(*text));
  }
  return out;
}

std::vector<Json> read_resource_list(const fs::path& resources, std::string_view file_name) {
  auto bytes = folder_io::read_regular(AT_FDCWD, resources / "wings" / file_name, kResourceListLimit);
  if (!bytes) return {};
  auto parsed = parse_json(*bytes);
  if (!parsed || !parsed->is_array()) return {};
  return std::vector<Json>(parsed->begin(), parsed->end());
}

std::optional<Collection> parse_collection(const Json& value) {
  auto id = text(value, "id");
  auto name = text(value, "name");
  if (!id || !name) return std::nullopt;
  Collection c;
  c.id = std::move(*id);
  c.name = std::move(*name);
  if (auto tag = text(value, "tag")) c.tag = std::move(*tag);
  c.description = text(value, "description");
  return c;
}

std::optional<wings::Wing> parse_wing_entry(const Json& value) {
  auto id = text(value, "id");
  auto name = text(value, "name");
  if (!id || !name) return std::nullopt;
  wings::Wing w;
  w.id = std::move(*id);
  w.name = std::move(*name);
  w.description = text(value, "description").value_or("");
  if (auto style = text(value, "style")) w.style = std::move(*style);
  w.scale = static_cast<float>(number(value, "scale").value_or(0.9));
  w.offset_y = static_cast<float>(number(value, "offsetY").value_or(0.0));
  w.price = static_cast<std::uint32_t>(price(value, "price").value_or(2500));
  w.collection = text(value, "collection").value_or("");
  if (auto accent = text(value, "accent")) w.accent = std::move(*accent);
  w.shipped = true;
  w.in_store = true;
  return w;
}

}  // namespace dori_core::data::catalog
