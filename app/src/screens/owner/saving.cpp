// The item list's writes: saving one row and choosing the featured
// collection; and the admin POST the page's other writes share.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;
namespace on_its_way = social::on_its_way;

constexpr const char* kSavedColour = "#3DDC97";

// The rows showing a save on its way, by the item's id.
thread_local on_its_way::Receivers<ItemRow> t_saving;

on_its_way::Request save_of(const std::string& id) { return {"/v1/admin/cosmetics/item", id}; }

// The save's answer is in: the item may be saved again. The row to show it
// in, its Save let go, when it is still on the page.
std::optional<ItemRow> saved_row(Ui& ui, const on_its_way::Request& request) {
  std::optional<ItemRow> row = t_saving.done(ui, request);
  if (!row || !ui.live(row->message)) return std::nullopt;
  widgets::let_go(ui, row->save);
  return row;
}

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

void hold_while_saving(Ui& ui, const ItemRow& row) {
  const on_its_way::Request request = save_of(row.id);
  if (!on_its_way::pending(ui, request)) return;
  t_saving.hear(request, row);
  ui.set_disable(row.save, true);
}

void save_item(Ui& ui, const ItemRow& row) {
  const on_its_way::Request request = save_of(row.id);
  if (on_its_way::pending(ui, request)) return;
  std::optional<Json> body = item_body(ui, row);
  if (!body || !on_its_way::begin(ui, request)) return;
  hold_while_saving(ui, row);
  post(
      ui, request.first, std::move(*body),
      [request](Ui& u, const Json& reply) {
        const std::optional<ItemRow> shown = saved_row(u, request);
        if (!shown) return;
        u.set_text(shown->message, "");
        const NodeId fresh = status_badge(u, widgets::json_string_or(reply, "status", "testing"));
        const std::vector<NodeId> parts = u.children(shown->name_line);
        if (parts.empty()) return;
        u.set_children(shown->name_line, {parts.front(), fresh});
        for (std::size_t i = 1; i < parts.size(); ++i) u.destroy(parts[i]);
        widgets::toast(u, shown->save, "check", kSavedColour, "Saved " + shown->name);
      },
      [request](Ui& u, const std::string& text) {
        if (const std::optional<ItemRow> shown = saved_row(u, request)) u.set_text(shown->message, text);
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
