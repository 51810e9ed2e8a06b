// The cloak frames registry of the UI thread and the library cloak loader.

#include "dori/launcher/screens/locker/cloak_frames.hpp"

#include <map>
#include <utility>

#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

namespace data = dori_core::data;

// A frame of the cloak's texture is 22 units of the 64-unit-wide canvas;
// one unit is shown at most this many pixels wide.
constexpr std::uint32_t kUnitPixels = 8;

struct Registry {
  std::map<std::string, Frames> maps[2];
  std::map<std::string, std::vector<FramesCallback>> waiting;
};

Registry& registry() {
  thread_local Registry frames;
  return frames;
}

// The cloak's animation, or nothing when the bundle has none it can read.
std::vector<data::gif_frames::Frame> decode_cloak(const std::filesystem::path& bundle) {
  const dori::Result<std::string> gif = data::cape_library::validate_bundle(bundle, "frames.gif");
  if (!gif) return {};
  dori::Result<std::vector<data::gif_frames::Frame>> frames = data::gif_frames::decode(*gif, kUnitPixels);
  return frames ? std::move(*frames) : std::vector<data::gif_frames::Frame>{};
}

}  // namespace

Frames cached_frames(const std::string& key, bool viewers) {
  const auto& map = registry().maps[viewers ? 1 : 0];
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

std::size_t frames_waiting(const std::string& key) {
  const auto it = registry().waiting.find(key);
  return it == registry().waiting.end() ? 0 : it->second.size();
}

FramesLoader library_cloak_frames(data::cape_library::LibraryCape cape) {
  return [cape = std::move(cape)](dori_ui::ui::Ui& ui, FramesCallback callback) {
    const std::string key = "lib:" + cape.id;
    if (Frames hit = cached_frames(key, false)) {
      callback(ui, std::move(hit));
      return;
    }
    std::vector<FramesCallback>& waiters = registry().waiting[key];
    waiters.push_back(std::move(callback));
    if (waiters.size() > 1) return;
    widgets::background(
        ui, [bundle = cape.path] { return decode_cloak(bundle); },
        [key](dori_ui::ui::Ui& u, std::vector<data::gif_frames::Frame> frames) {
          frames_arrived(u, key, false, std::move(frames));
        });
  };
}

void frames_arrived(dori_ui::ui::Ui& ui, const std::string& key, bool viewers,
                    std::vector<data::gif_frames::Frame> frames) {
  const Frames list = std::make_shared<const std::vector<data::gif_frames::Frame>>(std::move(frames));
  // An empty list is handed on but not kept: the next request decodes again.
  if (!list->empty()) registry().maps[viewers ? 1 : 0][key] = list;
  std::vector<FramesCallback> waiters;
  if (const auto it = registry().waiting.find(key); it != registry().waiting.end()) {
    waiters = std::move(it->second);
    registry().waiting.erase(it);
  }
  for (const FramesCallback& callback : waiters) callback(ui, list);
}

}  // namespace dori_launcher::screens::locker::view
