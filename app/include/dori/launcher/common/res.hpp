#pragma once
// The pictures and fonts carried inside the program, and the UI thread's
// cache of pictures fitted to a box: a page rebuilt many times decodes and
// scales each picture once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::res {

// The bytes of the embedded PNG of that name (compared exactly: "logo.png",
// "logo-dev.png", "badge_og.png", "badges/og.png", "badges/dori.png",
// "dori-coin.png", "icons/{star,book,sword,flame,anvil,skull,shield,potion,
// diamond,compass}.png", "versions/{1.8.9,1.9.4,1.21.1,1.21.4,1.21.10,
// 1.21.11,26.1,26.2,26.3}.png", "menu-looks/{glass,classic}.png",
// "menu-looks/{dori-menus,minecraft-menus}.jpg", "panorama.jpg"); none for
// any other name.
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view name);

// The picture scaled to fit the box (up or down, aspect kept, each side
// rounded and at least 1 pixel), still; the same picture when a side is 0
// or less or no surface can be made.
dori_ui::image::Image fit_image(const dori_ui::image::Image& picture, double box_width, double box_height);

// The embedded picture fitted to the box, from the cache when it is there;
// none for an unknown name or undecodable bytes.
std::optional<dori_ui::image::Image> image(std::string_view name, double box_width, double box_height);
// Shows the embedded picture fitted to the box in an ImageView: at once
// when it is cached, else once the picture thread has decoded it (a large
// picture takes longer than a frame), entering the cache then. `change`,
// if any, makes what shows from the fitted picture.
using PictureChange = std::function<std::optional<dori_ui::image::Image>(const dori_ui::image::Image&)>;
void image_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, std::string_view name, double box_width,
                double box_height, PictureChange change = nullptr);
// An embedded picture fitted to a box.
struct Fitted {
  std::string_view name;
  double box_width = 0;
  double box_height = 0;
};
// Decodes embedded pictures ahead on the picture thread, each name once and
// fitted to every box asked for it, into the calling thread's cache; what is
// cached already is not decoded again. `done` runs on the UI thread once all
// have come back (decodable or not), at once when none was to decode or the
// picture thread could not start.
void decode_ahead(dori_ui::ui::Ui& ui, const std::vector<Fitted>& pictures, std::function<void(dori_ui::ui::Ui&)> done);
// The file's picture fitted to the box, keyed by its modification time;
// none when it cannot be read or decoded.
std::optional<dori_ui::image::Image> file(const std::filesystem::path& path, double box_width, double box_height);
// Shows the file's picture fitted to the box in an ImageView: at once when
// the picture last read of it is cached, else once the picture thread has
// decoded it (the picture then enters the cache even when the node is gone).
// The file's time is read on the picture thread, which reads the file again
// when it changed. When the file gives no picture the view shows the named
// asset picture instead, if one is named.
void file_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path, double box_width,
               double box_height, std::string_view fallback = {});
// What a file that gives no picture shows instead, run on the UI thread with
// the view (at once when the file gave none the last time it was read).
using NoPicture = std::function<void(dori_ui::ui::Ui&, dori_ui::node::NodeId)>;
// As file_into, with `none` run when the file gives no picture.
void file_into_or(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path,
                  double box_width, double box_height, NoPicture none);
// As file_into, with the file's cache key made beforehand: file_key reads
// the file's time, which a caller on the UI thread leaves to a worker.
void keyed_file_into(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, const std::filesystem::path& path,
                     std::string key, double box_width, double box_height, std::string_view fallback = {});

// How many pictures the calling thread has decoded for this module (embedded
// or from files), from the process's start.
std::size_t decoded_here();

// The cache keys: "res:{name}@{w}x{h}" and "file:{path}#{mtime}@{w}x{h}",
// numbers in their shortest form (64, 64.5); the time is "none" when it
// cannot be read or lies before 1970. file_key reads the file's time: for
// a worker.
std::string image_key(std::string_view name, double box_width, double box_height);
std::string file_key(const std::filesystem::path& path, double box_width, double box_height);

// The cache holds at most this many entries and bytes of fitted pixels
// (width x height x 4); an insertion that would pass either first empties it.
inline constexpr std::size_t kCacheEntries = 160;
inline constexpr std::uint64_t kCacheBytes = 25'165'824;

struct CacheUse {
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
};
// What the calling thread's cache holds now.
CacheUse cache_use();
bool cached(const std::string& key);
// Drops the calling thread's entry of that key, if there is one: views
// showing the picture keep it.
void forget(const std::string& key);
// Empties the calling thread's cache.
void clear_cache();

// Registers the private name-style faces with the drawing layer, once per
// process: "dori-ns-1" Sora Bold, "dori-ns-2" Space Grotesk Bold,
// "dori-ns-3" Poppins Regular, "dori-ns-4" IBM Plex Sans SemiBold,
// "dori-ns-5" JetBrains Mono Bold, "dori-ns-6" Audiowide Regular,
// "dori-ns-7" Inter SemiBold.
void register_fonts();
// Starts reading the system's font configuration on a thread behind the UI
// thread: fontconfig reads it at its first match, which would otherwise be
// the frame of the first page that asks. Once a process.
void read_system_fonts_ahead();

}  // namespace dori_launcher::res
