// The partner servers of the Partner servers section: the list loaded from
// the service, its rows built again after every move, and the save.

#include "dori/launcher/screens/owner/partners.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::partners {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

NodeId input(Ui& ui, std::string_view text, std::string_view prompt, double width) {
  const NodeId field = ui.text_field(text, false, "text-field", "TextField");
  ui.set_input_prompt(field, prompt);
  ui.set_pref_width(field, width);
  return field;
}

// The nodes that hold what has been typed. render_rows keeps exactly these across a rebuild, so an
// input added to PartnerRow must be listed here too, or it would go with its old box.
std::vector<NodeId> inputs_of(const PartnerRow& row) {
  return {row.name, row.address, row.description, row.versions, row.accent};
}

NodeId row_button(Ui& ui, std::string_view text, std::string_view cls, bool disabled,
                  std::function<void(Ui&)> action) {
  const NodeId b = ui.button(text);
  ui.add_class(b, cls);
  if (disabled) ui.set_disable(b, true);
  widgets::on_action(ui, b, std::move(action));
  return b;
}

}  // namespace

PartnerRow new_row(Ui& ui, std::string_view id, std::string_view name, std::string_view address,
                   std::string_view description, std::string_view versions, std::string_view accent) {
  PartnerRow row;
  if (!id.empty()) row.id = std::string(id);
  row.name = input(ui, name, "Name", 160);
  row.address = input(ui, address, "play.example.net", 180);
  row.description = input(ui, description, "One line about it", 260);
  row.versions = input(ui, versions, "1.21.11 - 26.3", 110);
  row.accent = input(ui, accent, "#ff2d3c", 80);
  return row;
}

// Lays the rows out in the list's order. Inputs are used again, so typed text survives a move,
// while the boxes and buttons are made new because each button carries the index of its row.
void render_rows(Ui& ui, const RenderSlot& slot, const PartnerList& list, NodeId rows) {
  std::vector<NodeId> kept;
  for (const PartnerRow& row : *list) {
    for (const NodeId field : inputs_of(row)) kept.push_back(field);
  }
  // The inputs still in use are taken out of their old boxes first, since replacing the boxes
  // would otherwise take them along. The inputs of a removed row are not in kept, so they stay in
  // their box and go with it.
  for (const NodeId old : ui.children(rows)) {
    for (const NodeId child : ui.children(old)) {
      if (std::find(kept.begin(), kept.end(), child) != kept.end()) ui.detach(child);
    }
  }
  std::vector<NodeId> built;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const PartnerRow& row = (*list)[i];
    // Makes the handler for one button. The list and slot are copied as shared handles, and the
    // index is right only until the order changes, which is why a change is followed by a new
    // render.
    const auto act = [list, slot, i](RowAction action) {
      return [list, slot, i, action](Ui& u) { row_action(u, list, slot, i, action); };
    };
    ui.set_hgrow(row.description, dori_ui::layout::kGrowAlways);
    const NodeId box = ui.hbox({row.name, row.address, row.description, row.versions, row.accent,
                                row_button(ui, "\u2191", "ghost-button", i == 0, act(RowAction::Up)),
                                row_button(ui, "\u2193", "ghost-button", i + 1 == list->size(), act(RowAction::Down)),
                                row_button(ui, "Remove", "danger-ghost-button", false, act(RowAction::Remove))},
                               8);
    ui.set_alignment(box, dori_ui::css::Pos::CenterLeft);
    ui.set_padding(box, {4, 0, 4, 0});
    built.push_back(box);
  }
  ui.replace_children(rows, built);
}

// Changes the list, then draws it again through the slot. With rows A, B, C, Down on index 1 gives
// A, C, B.
void row_action(Ui& ui, const PartnerList& list, const RenderSlot& slot, std::size_t index, RowAction action) {
  // An index is fixed when its button is built, so one that no longer fits the list is ignored.
  if (index >= list->size()) return;
  switch (action) {
    case RowAction::Up:
      if (index > 0) std::swap((*list)[index], (*list)[index - 1]);
      break;
    case RowAction::Down:
      if (index + 1 < list->size()) std::swap((*list)[index], (*list)[index + 1]);
      break;
    case RowAction::Remove:
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
      break;
  }
  // The slot may be unset or hold no function yet; the list is then changed without being drawn.
  if (slot && *slot) (*slot)(ui);
}

// The new row goes to the end with empty inputs and no id.
void add_row(Ui& ui, const PartnerList& list, const RenderSlot& slot) {
  list->push_back(new_row(ui, "", "", "", "", "", ""));
  if (slot && *slot) (*slot)(ui);
}

// One gives "Saved - 1 partner server in Discover"; 0 and 2 take the plural "servers".
std::string saved_text(std::size_t count) {
  return "Saved - " + std::to_string(count) + " partner server" + (count == 1 ? "" : "s") + " in Discover";
}

// Collects the inputs here, where the Ui is at hand, and sends them from the background task,
// which gets only the finished body.
void save(Ui& ui, const PartnerList& list, NodeId status, NodeId button) {
  // If the button cannot be held, nothing is sent, so a second click while a save is running does
  // not start another.
  if (!widgets::hold_until_reply(ui, button)) return;
  Json partners = Json::array();
  // The body carries the whole list in the order shown. A removed row is simply absent from it,
  // and a moved one is told by its place.
  for (const PartnerRow& row : *list) {
    Json entry = Json::object();
    // Left out for a row added on this page, instead of being sent empty.
    if (row.id) entry["id"] = *row.id;
    entry["name"] = view::trimmed_text(ui, row.name);
    entry["address"] = view::trimmed_text(ui, row.address);
    entry["description"] = view::trimmed_text(ui, row.description);
    entry["versions"] = view::trimmed_text(ui, row.versions);
    // Unlike the other texts, an empty accent is left out of the entry.
    if (std::string accent = view::trimmed_text(ui, row.accent); !accent.empty()) entry["accent"] = std::move(accent);
    partners.push_back(std::move(entry));
  }
  ui.set_text(status, "Saving...");
  // Counted now, because the array is moved into the request's body below.
  const std::size_t count = partners.size();
  widgets::background(
      ui,
      [store = store::coins::store_of_app(), body = Json({{"partners", std::move(partners)}}), count]() -> std::string {
        // Success and failure both come back as the text to show, so the reply handler needs no
        // cases of its own.
        if (!store) return store::coins::or_went_wrong("");
        const auto reply = dori_net::social::api::post_json(*store, "/v1/admin/partners", body);
        return reply ? saved_text(count) : store::coins::or_went_wrong(reply.error().message);
      },
      [status, button](Ui& u, const std::string& text) {
        // The button is released whatever the outcome, so a failed save can be tried again. The
        // status label may be gone by now and is checked first.
        widgets::let_go(u, button);
        if (u.live(status)) u.set_text(status, text);
      });
}

// Fetches the partners and appends a row for each, so the list should be empty when this is
// called; a second load would show every partner twice.
void load(Ui& ui, const PartnerList& list, const RenderSlot& slot, NodeId status) {
  widgets::background(
      ui,
      [store = store::coins::store_of_app()]() -> std::optional<Json> {
        // A missing store and a failed request both become an empty result and lead to the same
        // message.
        if (!store) return std::nullopt;
        auto reply = dori_net::social::api::get(*store, "/v1/admin/partners");
        if (!reply) return std::nullopt;
        return std::move(*reply);
      },
      [list, slot, status](Ui& u, const std::optional<Json>& reply) {
        // Checked before anything else, so that no inputs are created for a section that has been
        // left.
        if (!u.live(status)) return;
        if (!reply) {
          u.set_text(status, "Couldn't load the partner list");
          return;
        }
        for (const Json& p : view::array_of(*reply, "partners")) {
          const auto text = [&](const char* key) { return widgets::json_string_or(p, key, ""); };
          list->push_back(new_row(u, text("id"), text("name"), text("address"), text("description"), text("versions"),
                                  text("accent")));
        }
        u.set_text(status, list->empty() ? "No partner servers yet - add your first one." : "");
        // Drawn once, after the last row is in the list, as the arrows depend on its full length.
        if (slot && *slot) (*slot)(u);
      });
}

}  // namespace dori_launcher::screens::owner::partners
