#pragma once
// News pictures: fetched by name from the service (its disk cache first),
// decoded and narrowed on a background task, then kept in memory on the UI
// thread for the views that ask for them again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "dori/lru_bytes.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/image.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::news_ui {

using Picture = dori_ui::image::Image;

// A load finds the cache holding more than this many pictures and empties
// it before it adds its own, so loads leave at most 16.
inline constexpr std::size_t kFullPictureCache = 15;
// What the kept pictures may weigh: sixteen of 1280 x 800.
inline constexpr std::uint64_t kPictureCacheBytes = std::uint64_t{64} << 20;
// What a news picture may be: a still PNG or JPEG (its name says so) of
// up to 4096 pixels a side.
inline constexpr dori_ui::image::Bound kPictureBound{4096, 4096, 1};
// Wider pictures are narrowed to this width, their aspect kept.
inline constexpr double kPictureWidth = 1280;

// At most this many threads fetch and decode pictures at once.
inline constexpr std::size_t kPictureLoaders = 4;
// How many of them have been started (they stay for the process).
std::size_t loader_threads();

using PictureCache = dori::LruBytes<std::string, Picture>;
// The calling thread's pictures by name (the UI thread's: nobody else
// touches it). Lives as long as the thread.
PictureCache& picture_cache();
// Keeps the picture under the name, without the full-cache rule: a
// just-uploaded picture shows without a download.
void remember_picture(std::string name, Picture picture);
// Empties the calling thread's cache.
void forget_pictures();

// The box a picture fills where it shows, in device pixels: it is kept no
// larger than the least size of its aspect that still covers the box.
struct Shown {
  double width = 0;
  double height = 0;
};
// What the cache keeps a picture under: its name, and with a box the box's
// whole pixels ("{name}@{width}x{height}").
std::string picture_key(const std::string& name, const std::optional<Shown>& shown);

// The bytes decoded within kPictureBound, narrowed to kPictureWidth when
// wider and to the box when one is given; none when they are no such
// picture. Off the UI thread.
std::optional<Picture> decode_picture(std::span<const std::uint8_t> bytes, const std::optional<Shown>& shown = {});
// What a load gives: the cache key with its picture, or none.
using Loaded = std::optional<std::pair<std::string, Picture>>;
// The picture of that name from the service client, decoded for the box.
// Blocks: the background task's work, touching no node and no cache.
Loaded load_picture(const dori_net::social::news::Client& client, std::string name,
                    const std::optional<Shown>& shown = {});

// The largest picture file uploaded: what the service may give back.
inline constexpr std::size_t kMaxPictureFileBytes = dori_net::social::news::kMaxImageBytes;

// A file uploaded as a news picture: its name on the service, with the
// picture its bytes decode as.
struct Uploaded {
  std::string name;
  Picture picture;
};
// What an upload gives: the upload, or the failure's sentence.
using Upload = std::variant<Uploaded, std::string>;
// Reads the file (the user's own, anywhere) when it is a regular file of at
// most kMaxPictureFileBytes, not a link, FIFO or device, and uploads its
// bytes unchanged; the read's or the service's failure otherwise, and the
// unreachable service's without a client. Bytes that are no picture within
// kPictureBound fail as "{file name} is not a picture" before anything is
// sent. Blocks: the background task's work.
Upload upload_file(const std::optional<dori_net::social::news::Client>& client, const std::string& path);

// What a view does with its picture when it comes (none when it cannot).
using Arrival = std::function<void(dori_ui::ui::Ui&, std::optional<Picture>)>;
// Back on the UI thread: keeps the loaded picture (emptying a full cache
// first), then runs the arrival step with it.
void picture_loaded(dori_ui::ui::Ui& ui, Loaded loaded, const Arrival& arrival);
// Runs the arrival step at once with the cached picture of that name (for
// that box), else after a load on a background task of its own (at once
// with none for a name the service never gives, or without the service).
// UI thread.
void image(dori_ui::ui::Ui& ui, const std::string& name, Arrival arrival, const std::optional<Shown>& shown = {});

}  // namespace dori_launcher::screens::news::news_ui
