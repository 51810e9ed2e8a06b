#pragma once
// The store's catalogue pictures and prices: an item's price as the store
// knows it, a catalogue picture file loaded into an image view, and a wear
// item's preview view.

#include <cstdint>
#include <optional>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_core::data::wear {
struct WearItem;
}
namespace dori_launcher::widgets {
class WorkerPool;
}

namespace dori_launcher::screens::store::view {

struct StorePrice {
  std::int32_t price = 0;
  std::optional<std::int32_t> full;  // the catalogue's full price, when it gave one
};

// The store's price for the key, else `fallback`, and its full price. UI
// thread (the App's store state).
StorePrice store_price(const std::string& key, std::int32_t fallback);

}  // namespace dori_launcher::screens::store::view

namespace dori_launcher::screens::store::art {

// The picture workers ("dori-pictures", at most 4, jobs in arrival order):
// catalogue pictures and sprite sheets.
widgets::WorkerPool& picture_pool();

// Loads the cosmetic file into the view later (downloaded first when
// missing); without a file id, or when it cannot be had, the picture of
// the item's `kind` (art::kind_picture). A view gone meanwhile changes
// nothing.
void load_catalog_image(dori_ui::ui::Ui& ui, dori_ui::node::NodeId view, std::optional<std::string> file_id,
                        std::string_view kind);

// A mouse-transparent view of the item's "preview" file fitted to `width`
// with its ratio kept; empty until the picture comes.
dori_ui::node::NodeId catalog_image_view(dori_ui::ui::Ui& ui, const dori_core::data::wear::WearItem& item,
                                         double width);

}  // namespace dori_launcher::screens::store::art
