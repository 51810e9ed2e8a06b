// The Collections section's cards: one form per collection and a blank one
// for a new collection, each with its own Save.

#include <string>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::json_string_or;

// Everything one card's Save needs. The form is copied into the click handler, so the card goes on
// working after collection_card has returned. The ids only point at nodes in the Ui; the text is
// read from those nodes when Save is pressed, not when the card is built.
struct CollectionForm {
  NodeId id, name, tag, description, save, status;
  // Chosen once, when the card is built. It decides the title, the button text and what happens
  // after a successful save.
  bool fresh = true;
  Rerender rerender;
};

NodeId input(Ui& ui, const Json& collection, std::string_view key, std::string_view prompt, bool multiline) {
  const NodeId field = ui.text_field(json_string_or(collection, key, ""), multiline, multiline ? "text-area" : "text-field",
                                     multiline ? "TextArea" : "TextField");
  ui.set_input_prompt(field, prompt);
  return field;
}

// Reads the fields as they stand at the click and posts them as one object. A new collection and
// an existing one use the same request.
void save_collection(Ui& ui, const CollectionForm& form) {
  const std::string name = trimmed_text(ui, form.name);
  Json body = Json::object();
  // The id is lower-cased as well as trimmed, so " Winter " is sent as "winter"; the other fields
  // keep their case.
  body["id"] = dori_core::unicode_case::lower(trimmed_text(ui, form.id));
  body["name"] = name;
  body["tag"] = trimmed_text(ui, form.tag);
  body["description"] = trimmed_text(ui, form.description);
  // The name is captured as it was sent, so the toast stays right even if the field is edited
  // while the request is under way.
  post(
      ui, "/v1/admin/cosmetics/collection", std::move(body),
      [form, name](Ui& u, const Json&) {
        // A new collection needs a card of its own, so the page is built again. After saving an
        // existing one the page is left alone, because a rebuild would drop unsaved text in the
        // other cards.
        if (form.fresh) {
          (*form.rerender)(u);
        } else {
          widgets::toast(u, form.save, "check", "#3DDC97", "Saved " + name);
        }
      },
      [status = form.status](Ui& u, const std::string& text) { u.set_text(status, text); });
}

}  // namespace

// One item gives "1 item"; 0 gives "0 items" and 12 gives "12 items".
std::string item_count_text(std::int64_t items) {
  return std::to_string(items) + (items == 1 ? " item" : " items");
}

NodeId collection_card(Ui& ui, const Json& collection, std::int64_t items, const Rerender& rerender) {
  CollectionForm form;
  // A value that is no object, or has no "id", gives the blank card. A caller asks for that card
  // by passing such a value, and the item count is then not shown.
  form.fresh = !collection.is_object() || !collection.contains("id");
  form.rerender = rerender;

  const NodeId title = ui.hbox(
      {widgets::text_label(ui, "t-heading", form.fresh ? "New collection" : json_string_or(collection, "name", ""))},
      10);
  ui.set_alignment(title, dori_ui::css::Pos::CenterLeft);
  if (!form.fresh) {
    ui.insert_child(title, Ui::kEnd, classed_label(ui, {"label", "badge", "badge-grey"}, item_count_text(items)));
  }

  // The id field is built for an existing collection too, since save_collection takes the id from
  // it and from nowhere else.
  form.id = input(ui, collection, "id", "e.g. winter", false);
  ui.set_pref_width(form.id, 140);
  if (!form.fresh) set_input_options(ui, form.id, false, std::nullopt);
  form.name = input(ui, collection, "name", "e.g. Winterfrost", false);
  form.tag = input(ui, collection, "tag", "e.g. CHRISTMAS COLLECTION", false);
  ui.set_pref_width(form.tag, 220);
  const NodeId name_column = field_column(ui, "NAME", form.name);
  ui.set_hgrow(name_column, dori_ui::layout::kGrowAlways);
  const NodeId fields = ui.hbox({field_column(ui, "ID", form.id), name_column, field_column(ui, "TAG", form.tag)}, 10);

  form.description = input(ui, collection, "description", "Shown on the store banner", true);
  ui.set_wrap_text(form.description, true);
  set_input_options(ui, form.description, true, 2);

  form.save = ui.button(form.fresh ? "Create collection" : "Save");
  ui.add_class(form.save, "primary-button");
  ui.add_class(form.save, "button-sm");
  form.status = classed_label(ui, {"label", "t-muted"}, "", true);
  // The handler copies the form here, so each id that save_collection uses must be set above this
  // line; one assigned later would not reach the copy.
  widgets::on_action(ui, form.save, [form](Ui& u) { save_collection(u, form); });
  const NodeId buttons = ui.hbox({form.save, form.status}, 8);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterLeft);

  const NodeId card = ui.vbox({title, fields, field_column(ui, "DESCRIPTION", form.description), buttons}, 12);
  ui.add_class(card, "card");
  if (form.fresh) ui.add_class(card, "owner-new-collection");
  ui.set_padding(card, {16, 18, 16, 18});
  return card;
}

}  // namespace dori_launcher::screens::owner::view
