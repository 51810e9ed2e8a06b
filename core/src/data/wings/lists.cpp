// The combined wings list and the wings' files.

#include <fcntl.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modinfo/modinfo.hpp"

namespace dori_core::data::wings {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "wings_";

// The text as UTF-16 code units, the order names sort in.
std::u16string utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT yields a negative value for malformed bytes and still advances, so each bad sequence
    // becomes a replacement character and the loop always ends.
    if (c < 0) c = 0xFFFD;
    // Code points above 0xFFFF take two units: U+1F600 becomes D83D DE00. It therefore sorts
    // before U+FF5E here, though it would sort after it by code point.
    if (c > 0xFFFF) {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The wing of a catalogue item, over the wing already listed under its id.
Wing from_item(const Json& item, std::string wing_id, const Wing* base) {
  using catalog::text;
  Wing w;
  // The id is copied here if the name is missing, so this must come before the id is moved away on
  // the next line.
  w.name = text(item, "name").value_or(wing_id);
  w.id = std::move(wing_id);
  w.description = text(item, "description").value_or("");
  // Style, scale, vertical offset, price and accent fall back to the listed wing, then to a
  // constant. Name, description, collection, flags and files come from the item alone.
  w.style = text(item, "style").value_or(base ? base->style : "feathered");
  const auto scale = catalog::number(item, "scale");
  w.scale = scale ? static_cast<float>(*scale) : base ? base->scale : 0.9f;
  const auto offset = catalog::number(item, "offsetY");
  w.offset_y = offset ? static_cast<float>(*offset) : base ? base->offset_y : 0.0f;
  w.price = catalog::positive_price(item, "price").value_or(base ? base->price : 0);
  w.collection = text(item, "collection").value_or("");
  w.accent = text(item, "accent").value_or(base ? base->accent : "#ff4d4d");
  w.glow = catalog::flag(item, "glow");
  w.in_store = catalog::flag(item, "inStore");
  w.available_until = catalog::price(item, "availableUntil");
  if (auto files = item.find("files"); files != item.end() && files->is_object()) {
    for (auto it = files->begin(); it != files->end(); ++it) {
      if (auto id = modinfo::value_to_text(it.value())) w.files.emplace_back(it.key(), std::move(*id));
    }
  }
  w.shipped = base != nullptr && base->shipped;
  return w;
}

// Replaces the wing of that id in its place, or appends it.
void put(std::vector<Wing>& wings, Wing wing) {
  auto same = std::find_if(wings.begin(), wings.end(), [&](const Wing& w) { return w.id == wing.id; });
  if (same != wings.end()) {
    *same = std::move(wing);
  } else {
    wings.push_back(std::move(wing));
  }
}

// Orders wings by the position of their collection, then by name in UTF-16 order. The names are
// converted once up front and not in every comparison, and the stable sort keeps equal names in
// their earlier order.
void sort_wings(std::vector<Wing>& wings, const std::vector<catalog::Collection>& collections) {
  struct Keyed {
    std::size_t group;
    std::u16string name;
    Wing wing;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(wings.size());
  for (Wing& w : wings) {
    auto c = std::find_if(collections.begin(), collections.end(),
                          [&](const catalog::Collection& col) { return col.id == w.collection; });
    // A wing whose collection isn't listed gets the index past the end, so with three collections
    // it has group 3 and sorts after all the listed ones.
    const auto group = static_cast<std::size_t>(c - collections.begin());
    // Must be read before the wing is moved into its Keyed entry.
    std::u16string name = utf16(w.name);
    keyed.push_back({group, std::move(name), std::move(w)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.group != b.group ? a.group < b.group : a.name < b.name;
  });
  wings.clear();
  for (Keyed& k : keyed) wings.push_back(std::move(k.wing));
}

Lists build(const catalog::Cache& cache) {
  std::vector<Wing> wings;
  // The models go in first so that catalogue items can find them as a base and replace them in
  // place.
  for (const Wing& model : cache.wing_models) put(wings, model);
  std::vector<catalog::Collection> collections = cache.collections;
  if (cache.catalog) {
    const Json& document = *cache.catalog;
    if (auto items = document.find("items"); items != document.end() && items->is_array()) {
      for (const Json& item : *items) {
        if (!item.is_object() || catalog::text(item, "type") != "wings") continue;
        auto id = catalog::text(item, "id");
        if (!id || !id->starts_with(kPrefix)) continue;
        std::string wing_id = id->substr(kPrefix.size());
        // The base points into the vector. That holds because from_item finishes and returns its
        // own Wing before put can replace the element or make the vector grow. An id that occurs
        // twice in the catalogue takes the earlier item as its base.
        auto base = std::find_if(wings.begin(), wings.end(), [&](const Wing& w) { return w.id == wing_id; });
        put(wings, from_item(item, std::move(wing_id), base != wings.end() ? &*base : nullptr));
      }
    }
    // A non-empty list in the catalogue replaces the cached collections entirely; a missing or
    // empty one leaves them in use.
    if (auto listed = document.find("collections");
        listed != document.end() && listed->is_array() && !listed->empty()) {
      collections.clear();
      for (const Json& element : *listed) {
        if (auto c = catalog::parse_collection(element)) collections.push_back(std::move(*c));
      }
    }
  }
  // Runs last because the groups depend on the final collection list.
  sort_wings(wings, collections);
  return {std::make_shared<const std::vector<Wing>>(std::move(wings)),
          std::make_shared<const std::vector<catalog::Collection>>(std::move(collections))};
}

// The item file key and the wing id a file name stands for.
struct FileKey {
  const char* key;
  std::string stem;
};

// Drops any folder part, then matches the ending: "textures/ember_preview.png" gives key "preview"
// and stem "ember". The preview ending is tried before ".png", which would also match it and give
// "texture" with stem "ember_preview".
std::optional<FileKey> file_key(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const struct {
    std::string_view ending;
    const char* key;
  } endings[] = {{".vmesh", "mesh"}, {"_preview.png", "preview"}, {".png", "texture"}};
  for (const auto& e : endings) {
    if (last.ends_with(e.ending)) return FileKey{e.key, std::string(last.substr(0, last.size() - e.ending.size()))};
  }
  return std::nullopt;
}

}  // namespace

// Builds the lists under the cache lock when none are stored and reuses them afterwards. The
// returned copy shares the vectors through const pointers, so they stay valid after the lock is
// released, even if the cache drops its own.
Lists all(const Env& env) {
  catalog::LockedCache cache = catalog::lock_cache(env);
  if (!cache->derived) cache->derived = std::make_shared<const Lists>(build(*cache));
  return *cache->derived;
}

std::shared_ptr<const std::vector<Wing>> list(const Env& env) { return all(env).wings; }

std::optional<Wing> find(const Env& env, std::string_view wing_id) {
  const auto wings = list(env);
  for (const Wing& w : *wings) {
    if (w.id == wing_id) return w;
  }
  return std::nullopt;
}

std::optional<catalog::Collection> collection(const Env& env, std::string_view collection_id) {
  // Holding the pointer keeps the vector alive through the loop; the Lists value it came from is
  // gone after this statement.
  const auto collections = all(env).collections;
  for (const catalog::Collection& c : *collections) {
    if (c.id == collection_id) return c;
  }
  return std::nullopt;
}

std::vector<Wing> in_store(const Env& env) {
  std::vector<Wing> out;
  const auto wings = list(env);  // held: the catalogue may be read again meanwhile
  for (const Wing& w : *wings) {
    if (w.in_store) out.push_back(w);
  }
  return out;
}

std::vector<catalog::Collection> store_collections(const Env& env) {
  // One call supplies both lists, so wings and collections come from the same build. Collections
  // keep their listed order, and those with no wing in the store are left out.
  const Lists lists = all(env);
  std::vector<catalog::Collection> out;
  for (const catalog::Collection& c : *lists.collections) {
    const bool offered = std::any_of(lists.wings->begin(), lists.wings->end(),
                                     [&](const Wing& w) { return w.in_store && w.collection == c.id; });
    if (offered) out.push_back(c);
  }
  return out;
}

// Looks among the shipped resources first and only then treats the name as a catalogue wing's
// file, which may need fetching. Both reads are limited to kLargestFile, and any step that fails
// gives an empty result.
std::optional<std::string> file(const Env& env, std::string_view name) {
  if (auto shipped = folder_io::read_beneath(env.resources_dir / "wings", std::string(name), kLargestFile)) {
    return std::move(*shipped);
  }
  const auto key = file_key(name);
  if (!key) return std::nullopt;
  // The stem serves as the wing id, so an unknown id ends the search before anything is fetched.
  const auto wing = find(env, key->stem);
  if (!wing) return std::nullopt;
  const auto entry = std::find_if(wing->files.begin(), wing->files.end(),
                                  [&](const auto& f) { return f.first == key->key; });
  if (entry == wing->files.end()) return std::nullopt;
  // Provisional files are accepted for preview and texture images but not for meshes.
  const bool accept_provisional = std::string_view(key->key) != "mesh";
  const auto path = catalog::fetch_file(env.data_dir, entry->second, accept_provisional);
  if (!path) return std::nullopt;
  auto bytes = folder_io::read_regular(AT_FDCWD, *path, kLargestFile);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::string preview_image(const Env& env, std::string_view wing_id) {
  // The id becomes part of a path, so only a plain name is looked up. Anything else, like a
  // preview that can't be read, gets the placeholder image, so callers always receive a string to
  // show.
  if (files::is_plain_name(wing_id)) {
    if (auto bytes = file(env, "textures/" + std::string(wing_id) + "_preview.png")) return std::move(*bytes);
  }
  return std::string(catalog::PLACEHOLDER_PNG);
}

}  // namespace dori_core::data::wings
