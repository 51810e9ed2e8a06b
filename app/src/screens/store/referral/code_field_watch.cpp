/*
 * Keeps a submit button disabled while its code field is empty, checking at once and again on text
 * changes. While the shared busy flag is set the button is left alone, so typing can't enable it
 * during a request.
 */
#include "dori/launcher/screens/store/referral/code_field_watch.hpp"

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens {
namespace {

void apply(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, const bool& busy, dori_ui::node::NodeId submit) {
  if (!busy) ui.set_disable(submit, ui.text(field).empty());
}

}  // namespace

void code_field_watch(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, std::shared_ptr<const bool> busy,
                      dori_ui::node::NodeId submit) {
  ui.on(field, dori_ui::event::kTextChanged,
        [busy, submit](dori_ui::ui::Ui& u, dori_ui::node::NodeId node) { apply(u, node, *busy, submit); });
  apply(ui, field, *busy, submit);
}

}  // namespace dori_launcher::screens
