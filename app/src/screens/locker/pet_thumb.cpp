// The pet thumbnail: the pet's picture from the cosmetics folder in a
// rounded square, through the UI thread's picture cache.

#include <map>
#include <memory>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

namespace fs = std::filesystem;

// What the picture thread found of each pet picture (by file and decoded
// side) since the Locker was opened: the picture's cache key while it is a
// regular file, none when it is not. UI thread.
std::map<std::string, std::optional<std::string>>& found_pictures() {
  thread_local std::map<std::string, std::optional<std::string>> found;
  return found;
}

}  // namespace

std::optional<std::filesystem::path> pet_picture_path(const std::filesystem::path& data_dir, std::string_view id) {
  // An id that is not one plain name would name a file elsewhere.
  if (!dori_core::files::is_plain_name(id)) return std::nullopt;
  return data_dir / "cache" / "cosmetics" / "pets" / (std::string(id) + ".jpg");
}

void forget_pet_pictures() { found_pictures().clear(); }

NodeId pet_thumb(dori_ui::ui::Ui& ui, std::string_view id, double size) {
  const NodeId view = ui.image_view(std::nullopt);
  // The file is looked at on the picture thread, once a visit: then a pet
  // without its picture queues nothing, so a page of pets rebuilt on every
  // click reads only the pictures there are.
  if (auto path = pet_picture_path(app::app()->env().data_dir, id)) {
    const double side = size * 2;
    std::string slot = path->string() + "@" + std::to_string(side);
    if (const auto known = found_pictures().find(slot); known == found_pictures().end()) {
      auto key = std::make_shared<std::optional<std::string>>();
      widgets::art_task(
          ui,
          [path = *path, side, key]() -> std::optional<dori_ui::image::Image> {
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(path, ec))) *key = res::file_key(path, side, side);
            return std::nullopt;
          },
          [view, slot = std::move(slot), path = *path, side, key](dori_ui::ui::Ui& u, std::optional<dori_ui::image::Image>) {
            found_pictures()[slot] = *key;
            if (*key && u.live(view)) res::keyed_file_into(u, view, path, **key, side, side);
          });
    } else if (known->second) {
      res::keyed_file_into(ui, view, *path, *known->second, side, side);
    }
  }
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  const NodeId clip = ui.rectangle(size, size);
  ui.set_arc_size(clip, size * 0.35, size * 0.35);
  ui.set_clip(view, clip);
  return view;
}

}  // namespace dori_launcher::screens::locker::view
