#include "dori/launcher/screens/store/art.hpp"


#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/thread.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

void CardCache::insert(const std::string& key, dori_ui::image::Image picture) {
  if (pictures_.size() >= kLimit && !pictures_.contains(key)) pictures_.clear();
  pictures_.insert_or_assign(key, std::move(picture));
}

const dori_ui::image::Image* CardCache::find(const std::string& key) const {
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : &it->second;
}

void CardCache::forget_prefixed(const std::string& prefix) {
  for (auto it = pictures_.lower_bound(prefix); it != pictures_.end() && it->first.starts_with(prefix);) {
    it = pictures_.erase(it);
  }
}

namespace {

// Removes the oldest files of the folder beyond the newest `keep`.
void keep_newest(const std::filesystem::path& folder, std::size_t keep) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code item;
    if (!it->is_regular_file(item)) continue;
    const auto when = it->last_write_time(item);
    if (!item) files.emplace_back(when, it->path());
  }
  if (files.size() <= keep) return;
  const auto cut = files.begin() + static_cast<std::ptrdiff_t>(files.size() - keep);
  std::nth_element(files.begin(), cut, files.end());
  for (auto it = files.begin(); it != cut; ++it) std::filesystem::remove(it->second, ec);
}

}  // namespace

bool write_card_png(const dori_ui::image::Image& picture, const std::filesystem::path& target, std::size_t keep) {
  const std::optional<std::vector<std::uint8_t>> png = picture.encode_png();
  if (!png) return false;
  // A unique temporary beside the target and a rename: two renders of one
  // card never share a file.
  if (!dori_core::files::write_atomic(target, std::string(png->begin(), png->end()))) return false;
  keep_newest(target.parent_path(), keep);
  return true;
}

int pet_frame_size(double size) {
  if (size >= 300) return 352;
  if (size >= 150) return 176;
  return std::min(176, static_cast<int>(std::ceil(size * 1.5)));
}

std::string pet_key(const std::string& pet, int frame) { return pet + "@" + std::to_string(frame); }

dori_ui::node::Viewport first_sheet_frame(const dori_ui::image::Image& sheet) {
  return {0, 0, sheet.width() / 8, sheet.height() / 6};
}

PetSheet PetSheet::of(dori_ui::ui::Ui& ui, const std::shared_ptr<Producer>& producer, const std::string& pet,
                      const std::optional<std::string>& show, const std::optional<std::string>& ahead, double size,
                      bool play) {
  const dori_ui::node::NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  if (dori_ui::node::Node* n = ui.node(view)) n->mouse_transparent = true;
  const int frame = pet_frame_size(size);
  auto state = std::make_shared<SheetState>();
  if (show) {
    widgets::background(
        ui, [producer, sheet = *show, frame] { return producer->pet_sheet(sheet, frame); },
        [state, view](dori_ui::ui::Ui& u, std::optional<dori_ui::image::Image> picture) {
          if (!picture) return;
          state->picture = picture;
          if (!u.live(view)) return;
          u.set_viewport(view, first_sheet_frame(*picture));
          u.set_image(view, std::move(picture));
        });
  }
  if (ahead) {
    if (const dori::Status st = dori::thread::spawn_detached("", [producer, sheet = *ahead] { producer->fetch_ahead(sheet); });
        !st) {
      log_warn("A pet sheet could not be fetched ahead", st.error());
    }
  }
  PetSheet sheet{pet_key(pet, frame), std::move(state), view};
  if (play) {
    // In a window it plays, taken out of one it stops.
    ui.on(view, dori_ui::event::kSceneChanged,
          [sheet](dori_ui::ui::Ui& u, dori_ui::node::NodeId node) { sheet.play(u, u.window_of(node).has_value()); });
  }
  return sheet;
}

}  // namespace dori_launcher::screens::store::art
