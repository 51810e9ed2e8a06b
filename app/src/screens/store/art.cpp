#include "dori/launcher/screens/store/art.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "dori/launcher/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/thread.hpp"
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

bool write_card_png(const dori_ui::image::Image& picture, const std::filesystem::path& target) {
  const std::optional<std::vector<std::uint8_t>> png = picture.encode_png();
  if (!png) return false;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return false;
  std::filesystem::path temporary = target;
  temporary.replace_extension("png.tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, target, ec);
  return !ec;
}

int pet_frame_size(double size) {
  if (size >= 300) return 352;
  if (size >= 150) return 176;
  return std::min(176, static_cast<int>(std::ceil(size * 1.5)));
}

std::string pet_key(const std::string& pet, int frame) { return pet + "@" + std::to_string(frame); }

PetSheet PetSheet::of(dori_ui::ui::Ui& ui, const std::shared_ptr<Producer>& producer, const std::string& pet,
                      const std::optional<std::string>& show, const std::optional<std::string>& ahead, double size) {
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
          if (u.live(view)) u.set_image(view, std::move(picture));
        });
  }
  if (ahead) {
    if (const dori::Status st = dori::thread::spawn_detached("", [producer, sheet = *ahead] { producer->fetch_ahead(sheet); });
        !st) {
      log_warn("A pet sheet could not be fetched ahead", st.error());
    }
  }
  return PetSheet{pet_key(pet, frame), std::move(state), view};
}

}  // namespace dori_launcher::screens::store::art
