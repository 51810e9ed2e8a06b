// The profile-code service calls, until the library screens bring them.

#include "dori/launcher/screens/profile_code.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::profile_code {

dori::Result<SharedCode> share(const dori_core::Env&, const dori_core::instance::Instance&, bool) {
  return dori::Error("no code");
}

dori::Result<dori_core::Json> lookup(const dori_core::Env&, const std::string&) {
  return dori::Error("A profile code looks like DORI-7XK2Q9");
}

void show_preview(dori_ui::ui::Ui& ui, const JoinNodes& nodes, dori::Result<dori_core::Json> found, Added) {
  // The control is switched back on before the result is looked at, so a failed lookup can be
  // tried again. A found result clears the status line, which also wipes the message of an earlier
  // failure.
  ui.set_disable(nodes.look_up, false);
  ui.set_text(nodes.status, found ? std::string() : found.error().text());
}

}  // namespace dori_launcher::screens::profile_code
