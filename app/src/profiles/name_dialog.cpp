/*
 * Asks for a name in a dialog with one text field. build_name_dialog makes the dialog and wires
 * its answer; show_name_dialog puts it over the shell and moves the focus to the field. The
 * callback gets a trimmed name that isn't empty, or isn't called.
 */
#include "dori/launcher/profiles/name_dialog.hpp"

#include <utility>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::profiles {

using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

dialog::DialogHandle build_name_dialog(Ui& ui, std::string_view title, std::string_view header,
                                       std::string_view label, std::string_view initial, OnName on_name) {
  const auto caption = ui.label(dori_ui::node::kLabel, "Label", {"label"}, label);
  const auto field = ui.text_field(initial, false, "text-field", "TextField");
  ui.set_hgrow(field, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  // The order matters: show_name_dialog finds the field as the second child of this row.
  const auto row = ui.hbox({caption, field}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = std::string(title);
  spec.header = std::string(header);
  spec.custom_content = row;
  dialog::DialogHandle handle = dialog::build(ui, spec);
  *handle.on_result = [field, on_name = std::move(on_name)](Ui& u, const dialog::DialogResult& result) {
    // Any other answer ends here, so the callback can't tell that the dialog was dismissed.
    if (result != dialog::DialogButton{"OK", 'O'}) return;
    // Copied into a string of its own before the callback runs: "  Pack " arrives as "Pack".
    const std::string name(dori::unicode_space::trim(u.text(field)));
    if (name.empty() || !on_name) return;
    on_name(u, name);
  };
  return handle;
}

void show_name_dialog(Ui& ui, std::string_view title, std::string_view header, std::string_view label,
                      std::string_view initial, OnName on_name) {
  // The dialog is shown first and focused afterwards, through the content node its handle carries.
  dialog::DialogHandle handle = build_name_dialog(ui, title, header, label, initial, std::move(on_name));
  app::show_over_shell(ui, handle);
  // The field is the row's second child.
  if (const auto* row = ui.node(handle.content); row && row->children.size() == 2) ui.focus(row->children[1]);
}

}  // namespace dori_launcher::profiles
