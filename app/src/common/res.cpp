/*
 * Loads pictures, fits them to a box and caches the results under string keys that name the
 * source. A request looks in the cache first; on a miss the bytes are decoded and fitted, either
 * at once on the calling thread or through an art task whose completion stores the picture and
 * sets it on the view if that is still alive. The cache belongs to one thread, so background work
 * hands its result back instead of storing it. Registering the embedded fonts and reading the
 * system's fonts ahead are separate, run-once steps.
 */
#include "dori/launcher/common/res.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "dori/canvas/font/font.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/thread.hpp"
#include "dori/ui/text/embedded_fonts.hpp"
#include "dori/ui/ui/ui.hpp"
#include "common/res_pictures.hpp"

namespace dori_launcher::res {

namespace {

namespace gfx = dori_canvas::gfx;
using dori_ui::image::Image;

// A picture file read for a profile or world icon, and its largest sides;
// far above any icon.
constexpr std::size_t kMaxPictureBytes = 16u << 20;
constexpr dori_ui::image::Bound kLargestFilePicture{4096, 4096, 1};

// Shortest text that reads back as the same double: 64, 64.5.
std::string number(double v) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return {buffer, end};
}

// A side of the fitted picture: rounded half away from zero, at least 1,
// within the 32-bit range.
int fitted_side(double v) {
  const double r = std::round(v);
  // Written as a negation so that NaN, which fails every comparison, also gives 1.
  if (!(r >= 1)) return 1;
  // Compared before the cast, because converting a double outside int's range is undefined.
  return r >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<int>(r);
}

// The sides of a width x height picture fitted to the box.
std::pair<int, int> fitted_size(double width, double height, double box_width, double box_height) {
  const double height_ratio = box_height / height;
  const double width_ratio = box_width / width;
  // The smaller ratio keeps the whole picture inside the box: 200 x 100 in 50 x 50 has ratios 0.5
  // and 0.25 and becomes 50 x 25. Small pictures are enlarged the same way. A NaN box height
  // leaves the width to decide; std::min would return the NaN.
  const double scale = std::isnan(height_ratio) ? width_ratio : std::min(height_ratio, width_ratio);
  return {fitted_side(width * scale), fitted_side(height * scale)};
}

// Halves the raster with linear filtering (each pixel the mean of a 2 x 2
// block) while it stays at least twice the target: the levels of a
// mipmap, so that a large picture shrinks without aliasing.
gfx::Image halve_towards(gfx::Image raster, int width, int height) {
  // For a 100 x 100 target, 1000 x 1000 goes to 500, 250 and 125 and stops there, since 125 is
  // below 200. The caller's final draw covers what remains.
  while (raster.width() >= 2 * width && raster.height() >= 2 * height) {
    const int w = (raster.width() + 1) / 2;
    const int h = (raster.height() + 1) / 2;
    auto half = gfx::Surface::make(w, h);
    // Without a surface the level reached so far is still a usable source, only a larger one.
    if (!half) break;
    half->canvas().draw_image_rect(raster, gfx::Rect::xywh(0, 0, raster.width(), raster.height()),
                                   gfx::Rect::xywh(0, 0, w, h), gfx::Sampling::Linear, gfx::Paint{});
    raster = gfx::Surface::into_image(std::move(half));
  }
  return raster;
}

std::uint64_t cost_of(const Image& picture) {
  const double bytes = picture.width() * picture.height() * 4;
  // An empty or NaN size costs nothing; 64 x 64 costs 16384 bytes.
  if (!(bytes > 0)) return 0;
  // The literal is 2^64 as a double, so anything that would not fit in 64 bits is capped before
  // the cast.
  if (bytes >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(bytes);
}

struct Cache {
  std::unordered_map<std::string, Image> pictures;
  // Running sum of cost_of over the stored pictures; insert, forget and clear_cache must keep it
  // in step with the map.
  std::uint64_t bytes = 0;
};

Cache& cache() {
  // One cache for each thread, so no lock is needed, but a picture stored on one thread is not
  // found from another.
  thread_local Cache c;
  return c;
}

// Empties the whole cache first when the entry would pass the budget.
void insert(const std::string& key, const Image& picture) {
  Cache& c = cache();
  const std::uint64_t cost = cost_of(picture);
  // The total is tested against the budget before the subtraction, which would otherwise wrap. A
  // picture larger than the whole budget is still stored, alone, and the next insert then empties
  // the cache again.
  if (c.pictures.size() >= kCacheEntries || c.bytes > kCacheBytes || cost > kCacheBytes - c.bytes) {
    c.pictures.clear();
    c.bytes = 0;
  }
  c.bytes = cost > std::numeric_limits<std::uint64_t>::max() - c.bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                        : c.bytes + cost;
  // Expects a key not yet held, which the callers check first: replacing an entry would leave the
  // old picture's cost in the total.
  c.pictures.insert_or_assign(key, picture);
}

std::optional<Image> lookup(const std::string& key) {
  const Cache& c = cache();
  const auto it = c.pictures.find(key);
  if (it == c.pictures.end()) return std::nullopt;
  return it->second;
}

// Counts decode attempts on this thread, failed ones included.
thread_local std::size_t t_decoded = 0;

std::optional<Image> decode_fitted(std::span<const std::uint8_t> bytes, const dori_ui::image::Bound& bound,
                                   double box_width, double box_height) {
  ++t_decoded;
  std::optional<Image> picture = dori_ui::image::decode(bytes, bound);
  if (!picture) return std::nullopt;
  return fit_image(*picture, box_width, box_height);
}

std::optional<Image> read_fitted(const std::filesystem::path& path, double box_width, double box_height) {
  // Pictures of profiles and worlds are the game's files: a regular file
  // only, never through a link in its place, a FIFO never waited for.
  const dori::Result<std::string> text = dori_core::folder_io::read_regular(AT_FDCWD, path, kMaxPictureBytes);
  if (!text) return std::nullopt;
  return decode_fitted({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}, kLargestFilePicture,
                       box_width, box_height);
}

}  // namespace

// The span views the table's bytes, and background decodes keep using it after the caller has
// returned, so those bytes must stay in place.
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view name) {
  for (const Picture& p : picture_table()) {
    if (p.name == name) return p.png;
  }
  return std::nullopt;
}

Image fit_image(const Image& picture, double box_width, double box_height) {
  const double width = picture.width();
  const double height = picture.height();
  // A picture without a size or frames cannot be scaled and is returned as it is, as it is when no
  // surface can be made; callers therefore get a picture in each case, though not necessarily a
  // fitted one.
  if (!(width > 0) || !(height > 0) || picture.frames().empty()) return picture;
  const auto [w, h] = fitted_size(width, height, box_width, box_height);
  auto surface = gfx::Surface::make(w, h);
  if (!surface) return picture;
  // Only the first frame is drawn, so an animated picture becomes a still one.
  const gfx::Image source = halve_towards(picture.frames().front().image, w, h);
  surface->canvas().draw_image_rect(source, gfx::Rect::xywh(0, 0, source.width(), source.height()),
                                    gfx::Rect::xywh(0, 0, w, h), gfx::Sampling::Linear, gfx::Paint{});
  return Image::from_raster(gfx::Surface::into_image(std::move(surface)));
}

std::string image_key(std::string_view name, double box_width, double box_height) {
  return "res:" + std::string(name) + "@" + number(box_width) + "x" + number(box_height);
}

std::string file_key(const std::filesystem::path& path, double box_width, double box_height) {
  dori::thread::note_blocking("res::file_key", path.native());
  std::string time = "none";
  struct stat st {};
  // The modification time, down to nanoseconds, makes a rewritten file miss the cache. A file that
  // cannot be looked up, or one with a time before 1970, gets "none" instead.
  if (::stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec >= 0) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld.%09ld", static_cast<long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec));
    time = buffer;
  }
  return "file:" + path.string() + "#" + time + "@" + number(box_width) + "x" + number(box_height);
}

// A miss decodes on the calling thread, which waits for it. A failed decode is not remembered, so
// the next call tries again.
std::optional<Image> image(std::string_view name, double box_width, double box_height) {
  const std::string key = image_key(name, box_width, box_height);
  if (std::optional<Image> hit = lookup(key)) return hit;
  const std::optional<std::span<const std::uint8_t>> bytes = asset_bytes(name);
  if (!bytes) return std::nullopt;
  std::optional<Image> fitted = decode_fitted(*bytes, dori_ui::image::kOwnPicture, box_width, box_height);
  if (fitted) insert(key, *fitted);
  return fitted;
}

namespace {

// The size a PNG's picture is fitted to in the box, from its header alone;
// none for other bytes.
std::optional<std::pair<int, int>> fitted_png_size(std::span<const std::uint8_t> bytes, double box_width,
                                                   double box_height) {
  static constexpr std::uint8_t kHead[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG puts the IHDR chunk first, with the width at byte 16 and the height at byte 20, so 24
  // bytes are enough.
  if (bytes.size() < 24 || !std::equal(std::begin(kHead), std::end(kHead), bytes.begin())) return std::nullopt;
  const auto word = [&](std::size_t at) {
    // PNG stores numbers with the high byte first: 0, 0, 1, 44 reads as 256 + 44 = 300.
    return static_cast<double>(std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                               std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]});
  };
  const double width = word(16), height = word(20);
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  return fitted_size(width, height, box_width, box_height);
}

}  // namespace

void image_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, std::string_view name, double box_width,
                double box_height, PictureChange change) {
  const auto show = [view, change = std::move(change)](dori_ui::ui::Ui& u, std::optional<Image> picture) {
    // The change is applied after the cache, which keeps the unchanged picture; one entry can thus
    // serve views that want different changes.
    if (picture && change) picture = change(*picture);
    if (picture && u.live(view)) u.set_image(view, std::move(picture));
  };
  std::string key = image_key(name, box_width, box_height);
  if (std::optional<Image> hit = lookup(key)) {
    show(ui, std::move(hit));
    return;
  }
  const std::optional<std::span<const std::uint8_t>> bytes = asset_bytes(name);
  if (!bytes) return;
  // The view takes the picture's size now: nothing moves when it lands.
  if (const auto size = fitted_png_size(*bytes, box_width, box_height)) {
    // Uses the same fitting arithmetic as the decode, so the reserved size matches the fitted
    // picture's.
    ui.set_fit_width(view, size->first);
    ui.set_fit_height(view, size->second);
  }
  widgets::art_task(
      ui, [bytes = *bytes, box_width, box_height] {
        return decode_fitted(bytes, dori_ui::image::kOwnPicture, box_width, box_height);
      },
      [key = std::move(key), show](dori_ui::ui::Ui& u, std::optional<Image> picture) {
        // Two views can miss on the same key and both queue a decode; the completion that comes
        // second must not count the picture again.
        if (picture && !cached(key)) insert(key, *picture);
        show(u, std::move(picture));
      });
}

// Decodes each named picture once for all its boxes: one name with three boxes costs one decode
// and three fits. `done` runs once, after the last name is finished, and can run before this
// function returns when there is nothing to decode or no task could be queued.
void decode_ahead(dori_ui::ui::Ui& ui, const std::vector<Fitted>& pictures, std::function<void(dori_ui::ui::Ui&)> done) {
  struct Boxes {
    std::string_view name;
    std::vector<std::pair<double, double>> boxes;
  };
  std::vector<Boxes> names;
  for (const Fitted& f : pictures) {
    // Cached pictures and unknown names are left out, so the later asset_bytes call for a listed
    // name has a value to dereference.
    if (cached(image_key(f.name, f.box_width, f.box_height)) || !asset_bytes(f.name)) continue;
    auto it = std::find_if(names.begin(), names.end(), [&](const Boxes& b) { return b.name == f.name; });
    if (it == names.end()) it = names.insert(names.end(), Boxes{f.name, {}});
    it->boxes.emplace_back(f.box_width, f.box_height);
  }
  const auto finish = std::make_shared<std::function<void(dori_ui::ui::Ui&)>>(std::move(done));
  // Set to the full count before anything is queued. If it grew with the loop, a task refused
  // early could bring it to 0 and run `done` while other names were still waiting.
  const auto left = std::make_shared<std::size_t>(names.size());
  const auto one_in = [finish, left](dori_ui::ui::Ui& u) {
    if (--*left == 0 && *finish) (*finish)(u);
  };
  if (names.empty()) {
    if (*finish) (*finish)(ui);
    return;
  }
  for (Boxes& b : names) {
    // Filled on the picture thread; read by the completion, which the
    // mailbox delivers after the work has ended.
    auto fits = std::make_shared<std::vector<std::optional<Image>>>(b.boxes.size());
    // A task returns a single picture, so the fitted ones travel through `fits` and the task's own
    // result stays empty.
    const bool queued = widgets::art_task(
        ui,
        [bytes = *asset_bytes(b.name), boxes = b.boxes, fits]() -> std::optional<Image> {
          try {
            ++t_decoded;
            const std::optional<Image> picture = dori_ui::image::decode(bytes, dori_ui::image::kOwnPicture);
            if (!picture) return std::nullopt;
            for (std::size_t i = 0; i < boxes.size(); ++i) (*fits)[i] = fit_image(*picture, boxes[i].first, boxes[i].second);
          } catch (...) {
            // What did not fit stays out of the cache: `image` decodes it when asked.
          }
          return std::nullopt;
        },
        [name = std::string(b.name), boxes = b.boxes, fits, one_in](dori_ui::ui::Ui& u, std::optional<Image>) {
          for (std::size_t i = 0; i < boxes.size(); ++i) {
            const std::string key = image_key(name, boxes[i].first, boxes[i].second);
            // An empty slot means the decode or that fit failed; slots filled before an exception
            // are still stored.
            if ((*fits)[i] && !cached(key)) insert(key, *(*fits)[i]);
          }
          one_in(u);
        });
    // A task that was not queued has no completion to count it, and without this step `done` would
    // never run.
    if (!queued) one_in(ui);
  }
}

// Looks up the file's time, reads and decodes on the calling thread, even a cache hit costing a
// stat call. file_into is the variant that leaves this to the picture thread.
std::optional<Image> file(const std::filesystem::path& path, double box_width, double box_height) {
  const std::string key = file_key(path, box_width, box_height);
  if (std::optional<Image> hit = lookup(key)) return hit;
  std::optional<Image> fitted = read_fitted(path, box_width, box_height);
  if (fitted) insert(key, *fitted);
  return fitted;
}

namespace {

// What the picture thread last found of a file at a box: the cache key it
// read the file under and whether that gave a picture. UI thread; emptied
// with the cache, and whole once it holds this many.
struct Found {
  std::string key;
  // False records that the file was tried and gave nothing, which lets the placeholder appear at
  // once next time.
  bool picture = false;
};
constexpr std::size_t kFoundEntries = 4 * kCacheEntries;

std::unordered_map<std::string, Found>& found_files() {
  thread_local std::unordered_map<std::string, Found> found;
  return found;
}

std::string found_slot(const std::filesystem::path& path, double box_width, double box_height) {
  // Leaves out the modification time, since getting it would touch the disk; the time is in the
  // key that the slot leads to.
  return path.string() + "@" + number(box_width) + "x" + number(box_height);
}

}  // namespace

// Shows what was last found of the file at once (its cached picture, or
// `none` for a file that gave no picture), then has the picture thread
// read the file's time and, when that is not what was shown, the picture
// itself. Nothing of the file is looked at on the UI thread: it may lie in
// a profile's folder, where the game can put a link to a slow disk.
void file_into_or(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path,
                  double box_width, double box_height, NoPicture none) {
  std::string slot = found_slot(path, box_width, box_height);
  // Stays empty for a file not seen before, and for one whose picture has since left the cache. In
  // both cases nothing is shown yet and the task reads the file in full.
  std::optional<std::string> shown;
  if (const auto it = found_files().find(slot); it != found_files().end()) {
    std::optional<Image> hit = it->second.picture ? lookup(it->second.key) : std::nullopt;
    if (hit) {
      ui.set_image(view, std::move(hit));
      shown = it->second.key;
    } else if (!it->second.picture) {
      if (none) none(ui, view);
      shown = it->second.key;
    }
  }
  struct Read {
    std::string key;
    bool unchanged = false;
  };
  auto read = std::make_shared<Read>();
  widgets::art_task(
      ui,
      [path, box_width, box_height, shown, read]() -> std::optional<Image> {
        read->key = file_key(path, box_width, box_height);
        read->unchanged = shown && *shown == read->key;
        // Returns no picture just as a failed read does; `unchanged` tells the completion the two
        // apart, so what is on display is not replaced by the placeholder.
        if (read->unchanged) return std::nullopt;
        return read_fitted(path, box_width, box_height);
      },
      [view, slot = std::move(slot), read, none = std::move(none)](dori_ui::ui::Ui& u, std::optional<Image> picture) {
        if (read->unchanged) return;
        // Dropping the records loses no picture, only the chance to show something before the next
        // read.
        if (found_files().size() >= kFoundEntries) found_files().clear();
        // Recorded and cached before the view is checked, so the work still serves the next
        // request when this view is gone.
        found_files().insert_or_assign(slot, Found{read->key, picture.has_value()});
        if (picture && !cached(read->key)) insert(read->key, *picture);
        if (!u.live(view)) return;
        if (picture) {
          u.set_image(view, std::move(picture));
        } else if (none) {
          none(u, view);
        }
      });
}

void file_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path, double box_width,
               double box_height, std::string_view fallback) {
  NoPicture none;
  // With an empty fallback `none` holds no function, and a file without a picture leaves the view
  // as it was.
  if (!fallback.empty()) {
    // Owns a copy of the name because it may run long after the caller's text is gone.
    none = [fallback = std::string(fallback), box_width, box_height](dori_ui::ui::Ui& u, dori_ui::node::NodeId v) {
      if (std::optional<Image> picture = image(fallback, box_width, box_height)) u.set_image(v, std::move(picture));
    };
  }
  file_into_or(ui, view, path, box_width, box_height, std::move(none));
}

void keyed_file_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path,
                     std::string key, double box_width, double box_height, std::string_view fallback) {
  // The caller's key alone decides a hit and the file is not looked at, so new contents appear
  // only under a new key or after the entry has left the cache.
  if (std::optional<Image> hit = lookup(key)) {
    ui.set_image(view, std::move(hit));
    return;
  }
  widgets::art_task(
      ui, [path, box_width, box_height] { return read_fitted(path, box_width, box_height); },
      [view, key = std::move(key), box_width, box_height, fallback = std::string(fallback)](
          dori_ui::ui::Ui& u, std::optional<Image> picture) {
        if (picture && !cached(key)) insert(key, *picture);
        // The fallback is not stored under the file's key, so a later request tries the file
        // again.
        if (!picture && !fallback.empty()) picture = image(fallback, box_width, box_height);
        if (picture && u.live(view)) u.set_image(view, std::move(picture));
      });
}

std::size_t decoded_here() { return t_decoded; }

CacheUse cache_use() { return {cache().pictures.size(), cache().bytes}; }

bool cached(const std::string& key) { return cache().pictures.contains(key); }

void forget(const std::string& key) {
  Cache& c = cache();
  const auto it = c.pictures.find(key);
  if (it == c.pictures.end()) return;
  // Capped at the current total, so the unsigned count cannot wrap below zero.
  c.bytes -= std::min(c.bytes, cost_of(it->second));
  c.pictures.erase(it);
}

// Affects the calling thread's cache and records only.
void clear_cache() {
  cache().pictures.clear();
  cache().bytes = 0;
  found_files().clear();
}

void register_fonts() {
  static std::once_flag once;
  // Later calls do nothing, and a call made during the first one waits for it, so the embedded
  // families are registered once this returns.
  std::call_once(once, [] {
    namespace embedded = dori_ui::text::embedded;
    const std::pair<const char*, std::string_view (*)()> faces[] = {
        {"dori-ns-1", embedded::Sora_Bold_otf},
        {"dori-ns-2", embedded::SpaceGrotesk_Bold_woff2},
        {"dori-ns-3", embedded::Poppins_Regular_woff2},
        {"dori-ns-4", embedded::IBMPlexSans_SemiBold_woff2},
        {"dori-ns-5", embedded::JetBrainsMono_Bold_ttf},
        {"dori-ns-6", embedded::Audiowide_Regular_woff2},
        {"dori-ns-7", embedded::Inter_SemiBold_otf},
    };
    for (const auto& [family, bytes] : faces) {
      const std::string_view file = bytes();
      dori_canvas::font::register_static_font(family, false,
                                              {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    }
  });
}

void read_system_fonts_ahead() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The reading goes to its own thread so the caller does not wait. A failed start is only
    // logged and not tried again, because the flag is set once the lambda returns.
    if (auto st = dori::thread::spawn_behind("dori-fonts", [] { dori_canvas::font::warm_system_fonts(); }); !st)
      log_warn("Couldn't start reading the system's fonts ahead", st.error());
  });
}

}  // namespace dori_launcher::res
