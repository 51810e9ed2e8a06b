// The library's scan with its bundle cache, and the sync with the owned
// catalogue capes.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <mutex>
#include <shared_mutex>

#include "dori/ascii.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::cape_library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".rozedodi";
constexpr std::string_view kResourcePrefix = "net/dadodivovu/launcher/";

struct Scan {
  std::int64_t modified_ms = 0;
  std::uint64_t length = 0;
  std::optional<LibraryCape> cape;  // none: not an acceptable bundle
};

// Keyed by the bundle path's text (cheaper to compare than a path).
struct BundleCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> source_ids;
  std::unordered_map<std::string, Scan> scans;
  std::map<std::pair<std::string, std::int64_t>, std::string> gif_hashes;
};

BundleCache& bundle_cache() {
  static BundleCache cache;
  return cache;
}

std::mutex& sync_lock() {
  static std::mutex m;
  return m;
}

struct ListenerSlot {
  std::shared_mutex mutex;
  FramesListener listener;
};

ListenerSlot& listener_slot() {
  static ListenerSlot slot;
  return slot;
}

std::int64_t millis_of(const struct timespec& t) {
  if (t.tv_sec < 0) return 0;
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::optional<struct stat> status_of(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

void record_source(const fs::path& path, const ReadBundle& read) {
  BundleCache& c = bundle_cache();
  std::lock_guard lock(c.mutex);
  c.source_ids[path.native()] = read.source_item_id;
}

// The scan's answer for one bundle file, from the cache while the file's
// time and length stay the same.
std::optional<LibraryCape> scanned(const fs::path& path) {
  const auto st = status_of(path);
  if (!st) {
    auto read = read_bundle(path);
    if (!read) return std::nullopt;
    record_source(path, *read);
    return std::move(read->cape);
  }
  const std::int64_t modified = millis_of(st->st_mtim);
  const auto length = static_cast<std::uint64_t>(st->st_size);
  BundleCache& c = bundle_cache();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.scans.find(path.native());
    if (it != c.scans.end() && it->second.modified_ms == modified && it->second.length == length) return it->second.cape;
  }
  auto read = read_bundle(path);
  std::lock_guard lock(c.mutex);
  if (read) c.source_ids[path.native()] = read->source_item_id;
  Scan& scan = c.scans[path.native()];
  scan = Scan{modified, length, read ? std::optional<LibraryCape>(read->cape) : std::nullopt};
  return scan.cape;
}

std::optional<std::string> recorded_source(const fs::path& path) {
  BundleCache& c = bundle_cache();
  std::lock_guard lock(c.mutex);
  auto it = c.source_ids.find(path.native());
  if (it == c.source_ids.end()) return std::nullopt;
  return it->second;
}

bool is_blank(const std::optional<std::string>& text) { return !text || unicode_space::is_blank(*text); }

// The bundle's frames.gif hash for its current time, computed at most once
// per time.
enum class HashState { Unreadable, Missing, Known };
struct GifHash {
  HashState state = HashState::Unreadable;
  std::string hex;
};

GifHash frames_hash(const fs::path& bundle) {
  const auto st = status_of(bundle);
  if (!st) return {};
  const auto key = std::make_pair(bundle.native(), millis_of(st->st_mtim));
  BundleCache& c = bundle_cache();
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.gif_hashes.find(key); it != c.gif_hashes.end()) return {HashState::Known, it->second};
  }
  auto frames = validate_bundle(bundle, "frames.gif");
  if (!frames) {
    // An archive without the entry is a mismatch; one that cannot be read
    // is left for the next sync. (The bundle itself was just found.)
    const bool missing = frames.error().code == std::errc::no_such_file_or_directory;
    return {missing ? HashState::Missing : HashState::Unreadable, {}};
  }
  std::string hex = download::sha256_hex(*frames);
  std::lock_guard lock(c.mutex);
  c.gif_hashes[key] = hex;
  return {HashState::Known, std::move(hex)};
}

void tell_frames_replaced(const std::string& cape_id) {
  ListenerSlot& slot = listener_slot();
  std::shared_lock lock(slot.mutex);
  if (slot.listener) slot.listener(cape_id);
}

// The bundle made for the offer: by its recorded source, else an animated
// bundle of the offer's name.
const LibraryCape* bundle_of(const std::vector<LibraryCape>& library, const catalog::CapeOffer& offer) {
  for (const LibraryCape& cape : library) {
    if (recorded_source(cape.path) == offer.id) return &cape;
  }
  for (const LibraryCape& cape : library) {
    if (cape.animated && cape.name == offer.name) return &cape;
  }
  return nullptr;
}

void refresh_animation(const Env& env, const LibraryCape& bundle, const catalog::CapeOffer& offer) {
  if (offer.resource_gif || is_blank(offer.catalog_gif)) return;
  const GifHash hash = frames_hash(bundle.path);
  if (hash.state == HashState::Unreadable) return;
  if (hash.state == HashState::Known && dori::ascii::equal_ignoring_case(hash.hex, *offer.catalog_gif)) return;
  auto gif = offer_gif(env, offer);
  if (!gif || !verify_offer_gif(offer, *gif)) return;
  if (!replace_frames(bundle.path, *gif)) return;
  // The new file may carry the old one's millisecond: its hash is known.
  if (const auto st = status_of(bundle.path)) {
    BundleCache& c = bundle_cache();
    std::lock_guard lock(c.mutex);
    c.gif_hashes[{bundle.path.native(), millis_of(st->st_mtim)}] = download::sha256_hex(*gif);
  }
  tell_frames_replaced(bundle.id);
}

}  // namespace

void set_frames_listener(FramesListener listener) {
  ListenerSlot& slot = listener_slot();
  std::unique_lock lock(slot.mutex);
  slot.listener = std::move(listener);
}

std::vector<LibraryCape> list(const Env& env) {
  (void)files::ensure_data_dirs(env);
  std::vector<LibraryCape> out;
  files::DirEntries folder(env.data_dir / "capes");
  while (auto entry = folder.next()) {
    if (!files::is_plain_name(entry->file_name) || !dori::utf8::lossy(entry->file_name).ends_with(kSuffix)) continue;
    if (auto cape = scanned(entry->path())) out.push_back(std::move(*cape));
  }
  return out;
}

std::optional<std::string> source_item_id(const LibraryCape& cape) {
  auto recorded = recorded_source(cape.path);
  if (!recorded || recorded->empty()) return std::nullopt;
  return recorded;
}

void entries(const Env& env) {
  std::lock_guard sync(sync_lock());
  const std::vector<LibraryCape> library = list(env);
  // The offers are read once for every owned id, not once an id.
  const std::vector<catalog::CapeOffer> offers = catalog::load(env);
  for (const std::string& owned : network::backend()->owned_ids()) {
    const auto offer = std::find_if(offers.begin(), offers.end(), [&](const catalog::CapeOffer& o) { return o.id == owned; });
    if (offer == offers.end()) continue;
    if (const LibraryCape* bundle = bundle_of(library, *offer)) {
      refresh_animation(env, *bundle, *offer);
      continue;
    }
    // An offer with no animation of its own would get the placeholder
    // picture as its frames: it gets no bundle.
    if (!offer->resource_gif && is_blank(offer->catalog_gif)) continue;
    auto gif = offer_gif(env, *offer);
    if (!gif || !verify_offer_gif(*offer, *gif)) continue;
    (void)create_animated(env, offer->name, std::move(*gif), CapePhysicsPresetData{}, offer->id);
  }
}

dori::Result<std::string> offer_gif(const Env& env, const catalog::CapeOffer& offer) {
  if (offer.resource_gif) {
    std::string_view relative = *offer.resource_gif;
    while (relative.starts_with('/')) relative.remove_prefix(1);
    if (relative.starts_with(kResourcePrefix)) relative.remove_prefix(kResourcePrefix.size());
    auto bytes = folder_io::read_beneath(env.resources_dir, std::string(relative), kEntryLimit);
    if (!bytes) return dori::Error("Missing bundled store resource " + *offer.resource_gif).with_cause(bytes.error());
    return std::move(*bytes);
  }
  return catalog::file_or_placeholder(env.data_dir, offer.catalog_gif.value_or(""));
}

bool verify_offer_gif(const catalog::CapeOffer& offer, std::string_view bytes) {
  if (offer.resource_gif || is_blank(offer.catalog_gif)) return true;
  return dori::ascii::equal_ignoring_case(download::sha256_hex(bytes), *offer.catalog_gif);
}

dori::Result<std::string> texture_for(const Env& env, const catalog::CapeOffer& offer) {
  if (!offer.resource_gif) {
    if (const auto card = catalog::item_file(env, offer.id)) return catalog::file_or_placeholder(env.data_dir, *card);
  }
  return offer_gif(env, offer);
}

}  // namespace dori_core::data::cape_library
