// The item list's writes: saving one row and choosing the featured
// collection; and the admin POST the page's other writes share.

#include <memory>
#include <string>

#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;

constexpr const char* kSavedColour = "#3DDC97";

std::string combo_text(const Ui& ui, NodeId combo) {
  const auto value = ui.combo_value(combo);
  return value ? std::string(*value) : std::string();
}

}  // namespace

void post(Ui& ui, std::string path, Json body, std::function<void(Ui&, Json)> success,
          std::function<void(Ui&, std::string)> failure) {
  call(
      ui,
      [path = std::move(path), body = std::move(body)](const dori_net::social::store::StoreState& store) {
        return dori_net::social::api::post_json(store, path, body);
      },
      std::move(success), std::move(failure));
}

std::optional<Json> item_body(Ui& ui, const ItemRow& row) {
  const std::optional<std::int32_t> price =
      dori_ui::pickers::parse_int32(dori::unicode_space::trim(ui.text(row.price)));
  if (!price) {
    ui.set_text(row.message, "Price: a whole number");
    return std::nullopt;
  }
  std::string collection = combo_text(ui, row.collection);
  if (collection == "None") collection.clear();
  Json item = Json::object();
  item["id"] = row.id;
  item["status"] = combo_text(ui, row.status);
  item["price"] = *price;
  item["collection"] = collection;
  const auto picked = ui.data_of<dori_ui::pickers::DatePickerState>(row.last_day);
  const bool dated = picked && picked->value;
  if (dated) item["availableUntil"] = end_after_day(*picked->value);
  return Json({{"item", std::move(item)}, {"clearWindow", !dated}});
}

// The row's Save is held until the answer, so a double press saves once.
void save_item(Ui& ui, const ItemRow& row) {
  std::optional<Json> body = item_body(ui, row);
  if (!body || !widgets::hold_until_reply(ui, row.save)) return;
  post(
      ui, "/v1/admin/cosmetics/item", std::move(*body),
      [row](Ui& u, const Json& reply) {
        widgets::let_go(u, row.save);
        if (!u.live(row.message)) return;
        u.set_text(row.message, "");
        const NodeId fresh = status_badge(u, widgets::json_string_or(reply, "status", "testing"));
        const std::vector<NodeId> parts = u.children(row.name_line);
        if (parts.empty()) return;
        u.set_children(row.name_line, {parts.front(), fresh});
        for (std::size_t i = 1; i < parts.size(); ++i) u.destroy(parts[i]);
        widgets::toast(u, row.save, "check", kSavedColour, "Saved " + row.name);
      },
      [message = row.message, save = row.save](Ui& u, const std::string& text) {
        widgets::let_go(u, save);
        u.set_text(message, text);
      });
}

void feature(Ui& ui, NodeId combo, NodeId button, NodeId label) {
  const auto value = ui.combo_value(combo);
  const std::optional<std::string> chosen = value ? std::optional<std::string>(*value) : std::nullopt;
  std::string shown(chosen ? dori::unicode_space::trim(*chosen) : std::string_view());
  if (shown.empty()) {
    shown = "the newest collection";
  } else {
    shown = *chosen;
  }
  post(
      ui, "/v1/admin/cosmetics/featured", Json({{"collection", chosen ? Json(*chosen) : Json(nullptr)}}),
      [button, shown](Ui& u, const Json&) {
        widgets::toast(u, button, "check", kSavedColour, "Store now features " + shown);
      },
      [label](Ui& u, const std::string& text) { u.set_text(label, text); });
}

}  // namespace dori_launcher::screens::owner::view
