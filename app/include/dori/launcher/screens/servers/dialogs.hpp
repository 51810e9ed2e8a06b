#pragma once
// The Add and Edit Server dialogs with their live preview card, and the
// Remove confirmation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::servers {

using dori_ui::node::NodeId;

// The preview pings this long after the last change.
inline constexpr double kPreviewPauseMs = 400;

// A decimal 0..65535 with an optional leading "+".
std::optional<std::uint16_t> read_u16(std::string_view text);

struct PreviewTarget {
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const PreviewTarget&, const PreviewTarget&) = default;
};
// The host and port the preview pings for these field texts; nothing for an
// empty or invalid address.
std::optional<PreviewTarget> preview_address(std::string_view address, std::string_view port);

// The preview card for the two fields: it follows their changes and pings
// after the pause.
NodeId live_preview(dori_ui::ui::Ui& ui, NodeId address_field, NodeId port_field);

// The form of both dialogs.
struct ServerForm {
  NodeId content;
  NodeId name;
  NodeId address;
  NodeId port;
  NodeId profile;  // the "Launch with" combo box
  NodeId preview;
  std::vector<dori_core::instance::Instance> profiles;
};
// "{name}  (Minecraft {version})": a combo item.
std::string launch_with_item(const dori_core::instance::Instance& profile);
ServerForm server_form(dori_ui::ui::Ui& ui, const dori_core::settings::SavedServer* initial);

// Each shows its dialog over the main window; a confirmation stores the
// change and rebuilds the page. In the scripted mode the Add dialog's
// confirmation goes to on_smoke_dialog_result instead.
dori_ui::dialog::DialogHandle add_server_dialog(dori_ui::ui::Ui& ui);
// The scripted mode's Add confirmation: the fields were read and parsed;
// it logs what they gave and stores nothing.
void on_smoke_dialog_result(dori_ui::ui::Ui& ui, const FormValues& values);
dori_ui::dialog::DialogHandle edit_server_dialog(const dori_core::settings::SavedServer& server, dori_ui::ui::Ui& ui);
dori_ui::dialog::DialogHandle confirm_remove(const dori_core::settings::SavedServer& server, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::servers
