/*
 * Gets news pictures by name and sends local ones to the news service. image() answers from the
 * cache or hands load_picture to the worker pool, which fetches and decodes; picture_loaded then
 * stores the result and passes it to the caller's arrival. An arrival gets nullopt on failure, and
 * may run before image() returns. Cache keys include the box size, so one picture shown at two
 * sizes has two entries. upload_file decodes a file before sending it, so that something other
 * than a picture is refused locally.
 */
#include "dori/launcher/screens/news/news_ui/pictures.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dori/core/folder_io.hpp"

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

// As tall as any picture may come: only the width bounds the narrowing.
constexpr double kAnyHeight = 128000;

// The feed's covers come by the hundred: a few threads fetch and decode
// them one after another, so the UI thread never waits on the heap's lock
// behind hundreds of threads that hold it in turn.
widgets::WorkerPool& loaders() {
  static widgets::WorkerPool pool("dori-news-pictures", kPictureLoaders);
  return pool;
}

void keep(PictureCache& cache, std::string name, Picture picture) {
  // The weight is read before the picture is moved into the cache, since afterwards there would be
  // nothing left to measure.
  const std::uint64_t weight = picture.bytes();
  cache.insert(std::move(name), std::move(picture), weight);
}

}  // namespace

std::size_t loader_threads() { return loaders().threads(); }

PictureCache& picture_cache() {
  // Each thread has its own cache and needs no lock. A picture stored from a worker would not be
  // found by the UI thread, which is why load_picture only returns its result and picture_loaded
  // does the storing.
  thread_local PictureCache cache{kPictureCacheBytes};
  return cache;
}

void remember_picture(std::string name, Picture picture) { keep(picture_cache(), std::move(name), std::move(picture)); }

void forget_pictures() { picture_cache().clear(); }

std::string picture_key(const std::string& name, const std::optional<Shown>& shown) {
  if (!shown) return name;
  // Sides are rounded up, so a box of 300.2 by 150 gives "name@301x150". A side below 1, too large
  // or NaN becomes 0, which also keeps the cast to long within range.
  const auto side = [](double v) { return std::to_string(v >= 1 && v < kAnyHeight ? static_cast<long>(std::ceil(v)) : 0); };
  return name + "@" + side(shown->width) + "x" + side(shown->height);
}

std::optional<Picture> decode_picture(std::span<const std::uint8_t> bytes, const std::optional<Shown>& shown) {
  std::optional<Picture> picture = dori_ui::image::decode(bytes, kPictureBound);
  if (!picture) return picture;
  double width = std::min(picture->width(), kPictureWidth);
  if (shown && shown->width >= 1 && shown->height >= 1) {
    // The least size of the picture's aspect that covers the box.
    const double cover = std::max(std::ceil(shown->width) / picture->width(), std::ceil(shown->height) / picture->height());
    // A 1600 by 900 picture for a box of 400 by 300 has ratios 0.25 and 0.33, so the width becomes
    // 534, if kPictureWidth allows it. The box is rounded up as in picture_key, so boxes that
    // share a key also get the same decoded size.
    width = std::min(width, std::ceil(picture->width() * cover));
  }
  // Pictures are only ever narrowed; a small one keeps its size and is stretched when shown.
  if (width < picture->width()) picture = res::fit_image(*picture, width, kAnyHeight);
  return picture;
}

// Runs on a loader thread, so it touches neither the UI nor the cache. The key travels with the
// picture, ready for picture_loaded.
Loaded load_picture(const dori_net::social::news::Client& client, std::string name, const std::optional<Shown>& shown) {
  const std::optional<std::string> bytes = dori_net::social::news::image(client, name);
  if (!bytes) return std::nullopt;
  std::optional<Picture> picture =
      decode_picture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, shown);
  if (!picture) return std::nullopt;
  return std::pair{picture_key(name, shown), std::move(*picture)};
}

// Returns either a message to show or the stored name with the decoded picture. The decoding comes
// before the upload because the bytes are moved into the request; what is sent is the file as
// read, not the narrowed picture.
Upload upload_file(const std::optional<dori_net::social::news::Client>& client, const std::string& path) {
  dori::Result<std::string> bytes = dori_core::folder_io::read_regular(AT_FDCWD, path, kMaxPictureFileBytes);
  if (!bytes) return bytes.error().text();
  std::optional<Picture> picture =
      decode_picture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  if (!picture) return std::filesystem::path(path).filename().string() + " is not a picture";
  if (!client) return std::string(view::kUnreachable);
  dori_net::social::StoreResult<std::string> name = dori_net::social::news::upload_image(*client, std::move(*bytes));
  if (!name) return std::move(name.error().message);
  return Uploaded{std::move(*name), std::move(*picture)};
}

void picture_loaded(dori_ui::ui::Ui& ui, Loaded loaded, const Arrival& arrival) {
  if (!loaded) {
    arrival(ui, std::nullopt);
    return;
  }
  PictureCache& cache = picture_cache();
  // An overfull cache is emptied whole, before the new picture goes in, so that the newcomer
  // survives.
  if (cache.size() > kFullPictureCache) cache.clear();
  // The cache gets a copy, because the original is moved to the arrival on the next line.
  keep(cache, loaded->first, loaded->second);
  arrival(ui, std::move(loaded->second));
}

void image(dori_ui::ui::Ui& ui, const std::string& name, Arrival arrival, const std::optional<Shown>& shown) {
  if (const Picture* kept = picture_cache().find(picture_key(name, shown))) {
    arrival(ui, *kept);
    return;
  }
  // A name that is not a valid picture name takes the same path as having no client: the arrival
  // gets nullopt and no request is made.
  std::optional<dori_net::social::news::Client> client =
      dori_net::social::news::is_picture_name(name) ? app::news_client(*app::app()) : std::nullopt;
  if (!client) {
    arrival(ui, std::nullopt);
    return;
  }
  // The job and its callback own copies of what they need, since they run after this call has
  // returned.
  widgets::pooled(
      ui, loaders(), [client = std::move(*client), name, shown]() { return load_picture(client, name, shown); },
      [arrival = std::move(arrival)](dori_ui::ui::Ui& u, Loaded loaded) { picture_loaded(u, std::move(loaded), arrival); });
}

}  // namespace dori_launcher::screens::news::news_ui
