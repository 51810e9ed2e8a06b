// The pet thumbnail: the pet's picture from the cosmetics folder in a
// rounded square, through the UI thread's picture cache.

#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/res.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {

std::optional<std::filesystem::path> pet_picture_path(const std::filesystem::path& data_dir, std::string_view id) {
  // An id that is not one plain name would name a file elsewhere.
  if (!dori_core::files::is_plain_name(id)) return std::nullopt;
  return data_dir / "cache" / "cosmetics" / "pets" / (std::string(id) + ".jpg");
}

NodeId pet_thumb(dori_ui::ui::Ui& ui, std::string_view id, double size) {
  const NodeId view = ui.image_view(std::nullopt);
  // A pet without its picture queues no decoding, so a page of pets
  // rebuilt on every click reads only the pictures there are.
  std::error_code missing;
  if (const auto path = pet_picture_path(app::app()->env().data_dir, id);
      path && std::filesystem::is_regular_file(*path, missing)) {
    res::file_into(ui, view, *path, size * 2, size * 2);
  }
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  const NodeId clip = ui.rectangle(size, size);
  ui.set_arc_size(clip, size * 0.35, size * 0.35);
  ui.set_clip(view, clip);
  return view;
}

}  // namespace dori_launcher::screens::locker::view
