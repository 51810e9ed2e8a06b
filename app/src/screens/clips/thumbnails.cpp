// Pictures of the Clips page: read from the game's folders as regular
// files under a cap, their header size checked before any pixel is
// decoded, fitted into the card's box on a worker, at most two decodes at
// a time in the whole process, and kept in the page's byte-bounded cache.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>

#include "dori/core/folder_io.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/clips/view.hpp"

namespace dori_launcher::screens::media::view {
namespace {

namespace folder_io = dori_core::folder_io;

// The largest picture file read, far above any screenshot the game writes.
constexpr std::size_t kMaxPictureBytes = 64u << 20;
// Only the codec's own fence: larger pictures decode to nothing.
constexpr dori_ui::image::Bound kPictureBound{dori_canvas::codec::kMaxSide, dori_canvas::codec::kMaxSide, 1};

struct Permits {
  std::mutex lock;
  std::condition_variable freed;
  int free = 2;
  DecodeCount count;
  std::function<void()> probe;
};

Permits& permits() {
  static Permits p;
  return p;
}

// Holds one of the two decode permits while it lives.
class Permit {
 public:
  // Blocks until a permit is free, so it belongs on a worker and not on the UI thread. The probe
  // is copied under the lock, so it can run later without holding it, even if set_decode_probe
  // replaces it meanwhile.
  Permit() {
    Permits& p = permits();
    std::unique_lock held(p.lock);
    p.freed.wait(held, [&p] { return p.free > 0; });
    --p.free;
    ++p.count.running;
    p.count.most = std::max(p.count.most, p.count.running);
    probe_ = p.probe;
  }
  ~Permit() {
    Permits& p = permits();
    {
      const std::lock_guard held(p.lock);
      ++p.free;
      --p.count.running;
    }
    // One permit came back, so one waiter is enough; the lock is released first so that waiter can
    // take it at once.
    p.freed.notify_one();
  }
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  void probe() const {
    if (probe_) probe_();
  }

 private:
  std::function<void()> probe_;
};

// Totals over the caches of the whole process. There is no lock here, so caches are to be used
// from one thread.
CacheUse& all_caches() {
  static CacheUse use;
  return use;
}

// Drawn once and then fixed: a seed that changed would put equal keys in different buckets and
// lose entries already stored.
std::size_t seed() {
  static const std::size_t s = [] {
    std::random_device device;
    return (static_cast<std::size_t>(device()) << 32) ^ device();
  }();
  return s;
}

}  // namespace

// Gives nothing when any step fails: folder, file, decoding or the final size check. Without a box
// the picture keeps its own size.
std::optional<Decoded> load_thumbnail(const fs::path& path, std::optional<std::pair<double, double>> box) {
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(path.parent_path(), false);
  if (!dir) return std::nullopt;
  const dori::Result<std::string> bytes = folder_io::read_regular(dir->get(), path.filename(), kMaxPictureBytes);
  if (!bytes) return std::nullopt;
  std::optional<dori_ui::image::Image> picture = dori_ui::image::decode(
      {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, kPictureBound);
  if (!picture) return std::nullopt;
  // A picture that already has the box's exact size skips the scaling.
  if (box && (picture->width() != box->first || picture->height() != box->second)) {
    picture = res::fit_image(*picture, box->first, box->second);
  }
  Decoded out;
  out.width = static_cast<std::uint32_t>(picture->width());
  out.height = static_cast<std::uint32_t>(picture->height());
  out.argb = picture->to_argb();
  // One value per pixel is what decode_thumbnail relies on when it rebuilds an image from width,
  // height and argb.
  if (out.argb.size() != static_cast<std::size_t>(out.width) * out.height) return std::nullopt;
  return out;
}

bool exists_in_last_step(const fs::path& path) {
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(path.parent_path(), false);
  return dir && folder_io::stat_at(dir->get(), path.filename().native(), false).has_value();
}

std::optional<dori_ui::image::Image> decode_thumbnail(const fs::path& path, std::pair<double, double> box) {
  std::optional<Decoded> decoded;
  {
    // The inner block gives the permit back before the image is rebuilt, so the next decode
    // doesn't wait for that.
    const Permit permit;
    permit.probe();
    decoded = load_thumbnail(path, box);
  }
  if (!decoded) return std::nullopt;
  return dori_ui::image::Image::from_argb(decoded->width, decoded->height, decoded->argb);
}

DecodeCount decode_count() {
  const std::lock_guard held(permits().lock);
  return permits().count;
}

void reset_decode_count() {
  const std::lock_guard held(permits().lock);
  // The peak restarts from what is running now, not from zero: with one decode under way it starts
  // at 1.
  permits().count.most = permits().count.running;
}

void set_decode_probe(std::function<void()> probe) {
  const std::lock_guard held(permits().lock);
  permits().probe = std::move(probe);
}

std::size_t ThumbnailCache::Hash::operator()(const Key& key) const {
  const std::size_t h = std::hash<std::string>{}(key.path) ^ seed();
  return h ^ (std::hash<std::int64_t>{}(key.modified_ms) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

ThumbnailCache::ThumbnailCache(std::uint64_t budget) : budget_(budget) {}

// Takes this cache's share out of the process totals, which outlive it.
ThumbnailCache::~ThumbnailCache() {
  all_caches().pictures -= entries_.size();
  all_caches().bytes -= bytes_;
}

CacheUse thumbnail_cache_use() { return all_caches(); }

// The modification time is part of the key, so a rewritten file misses and is decoded again; its
// old entry stays until it is evicted. A hit moves to the front, and splice keeps the iterators
// held by index_ valid.
std::optional<dori_ui::image::Image> ThumbnailCache::find(const fs::path& path, std::int64_t modified_ms) {
  const auto it = index_.find(Key{path.native(), modified_ms});
  if (it == index_.end()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->picture;
}

// Keeps bytes_ equal to the sum of the entries' bytes and one index_ iterator per entry; the
// process totals change in step with both.
void ThumbnailCache::put(const fs::path& path, std::int64_t modified_ms, const dori_ui::image::Image& picture) {
  Key key{path.native(), modified_ms};
  // An entry under the same key goes first, or its bytes would be counted twice.
  if (const auto it = index_.find(key); it != index_.end()) {
    bytes_ -= it->second->bytes;
    all_caches().bytes -= it->second->bytes;
    --all_caches().pictures;
    entries_.erase(it->second);
    index_.erase(it);
  }
  const std::uint64_t cost = picture.bytes();
  // A picture larger than the whole budget is not kept; without this check the loop below would
  // empty the cache for it.
  if (cost > budget_) return;
  // Evicts from the back, the least recently used end. With a budget of 100, 90 in use and a cost
  // of 30, entries go until at most 70 remain.
  while (!entries_.empty() && bytes_ + cost > budget_) {
    bytes_ -= entries_.back().bytes;
    all_caches().bytes -= entries_.back().bytes;
    --all_caches().pictures;
    // The key is read from the entry, so the index is cleared before the entry is popped.
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  // The entry takes a copy of the key, because the next line moves it into the index.
  entries_.push_front(Entry{key, picture, cost});
  index_.emplace(std::move(key), entries_.begin());
  bytes_ += cost;
  all_caches().bytes += cost;
  ++all_caches().pictures;
}

}  // namespace dori_launcher::screens::media::view
