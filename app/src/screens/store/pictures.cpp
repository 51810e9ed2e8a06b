#include "dori/launcher/screens/store/pictures.hpp"

#include <filesystem>
#include <utility>

#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

StorePrice store_price(const std::string& key, std::int32_t fallback) {
  const app::AppPtr app = app::app();
  const auto state = app->net() ? app->net()->store : nullptr;
  if (!state) return {fallback, std::nullopt};
  return {dori_net::social::store::value_of(*state, key, fallback),
          dori_net::social::store::full_price_of(*state, key)};
}

}  // namespace dori_launcher::screens::store::view

namespace dori_launcher::screens::store::art {

namespace {

// Far above any catalogue picture (a pet sheet is 8 x 6 frames of 352).
constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;
constexpr dori_ui::image::Bound kCatalogPictureBound{4096, 4096, 1};
// The side a kind's picture is read at in place of a missing one.
constexpr double kKindSide = 256;

// The cosmetic file's picture, downloaded first when missing; none on any
// failure. Off the UI thread.
std::optional<dori_ui::image::Image> catalog_picture(const std::filesystem::path& data_dir, const std::string& id) {
  const auto path = dori_core::data::catalog::fetch_file(data_dir, id, true);
  if (!path) return std::nullopt;
  return dori_ui::image::read_file(*path, kMaxPictureBytes, kCatalogPictureBound);
}

// Pet sheets from the cosmetics files of the data folder, fitted to 8 by 6
// frames of the asked size, and pet pictures fitted to their square. Cards are drawn by the cosmetics screens' own
// producer: this one draws none.
class CatalogSheets final : public Producer {
 public:
  explicit CatalogSheets(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  const std::filesystem::path& data_dir() const { return data_dir_; }

  std::optional<dori_ui::image::Image> render_card(const std::string&, int, int) override { return std::nullopt; }

  std::optional<dori_ui::image::Image> pet_sheet(const std::string& sheet, int frame) override {
    std::optional<dori_ui::image::Image> picture = catalog_picture(data_dir_, sheet);
    if (!picture) return std::nullopt;
    return res::fit_image(*picture, 8.0 * frame, 6.0 * frame);
  }

  void fetch_ahead(const std::string& sheet) override {
    (void)dori_core::data::catalog::fetch_file(data_dir_, sheet, false);
  }

  std::optional<dori_ui::image::Image> pet_preview(const std::string& preview, double size) override {
    std::optional<dori_ui::image::Image> picture = catalog_picture(data_dir_, preview);
    if (!picture) return std::nullopt;
    return res::fit_image(*picture, size, size);
  }

 private:
  std::filesystem::path data_dir_;
};

}  // namespace

widgets::WorkerPool& picture_pool() {
  static widgets::WorkerPool pool("dori-pictures", 4);
  return pool;
}

void load_catalog_image(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, std::optional<std::string> file_id,
                        std::string_view kind) {
  widgets::pooled(
      ui, picture_pool(),
      [data_dir = app::app()->env().data_dir, id = std::move(file_id), kind = std::string(kind)] {
        std::optional<dori_ui::image::Image> picture = id ? catalog_picture(data_dir, *id) : std::nullopt;
        return picture ? picture : kind_picture(kind, kKindSide, kKindSide);
      },
      [view](dori_ui::ui::Ui& u, std::optional<dori_ui::image::Image> picture) {
        if (picture && u.node(view)) u.set_image(view, std::move(*picture));
      });
}

dori_ui::node::NodeId catalog_image_view(dori_ui::ui::Ui& ui, const dori_core::data::wear::WearItem& item,
                                         double width) {
  const dori_ui::node::NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, width);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  ui.node(view)->mouse_transparent = true;
  std::optional<std::string> file_id;
  for (const auto& [role, id] : item.files) {
    if (role == "preview") {
      file_id = id;
      break;
    }
  }
  load_catalog_image(ui, view, std::move(file_id), dori_core::data::wear::is_head_slot(item.slot) ? "headwear" : "wear");
  return view;
}

PetSheet catalog_sheet(dori_ui::ui::Ui& ui, const std::string& key, const std::optional<std::string>& preview,
                       const std::optional<std::string>& sheet, double size, bool play, std::string_view kind) {
  // One producer for the data folder: a file on its way is known by it.
  thread_local std::shared_ptr<CatalogSheets> sheets;
  const std::filesystem::path& data_dir = app::app()->env().data_dir;
  if (!sheets || sheets->data_dir() != data_dir) sheets = std::make_shared<CatalogSheets>(data_dir);
  return PetSheet::of(ui, sheets, key, preview, sheet, size, play, kind);
}

PetSheet pet_picture(dori_ui::ui::Ui& ui, const dori_core::data::pets::Pet& pet, double size, bool play) {
  return catalog_sheet(ui, pet.key, pet.preview, pet.sheet, size, play, "pet");
}

}  // namespace dori_launcher::screens::store::art
