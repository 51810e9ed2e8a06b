#pragma once
// The popup that offers a launcher update or tells of one installed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_popup {

// A button of the popup; its action gets the popup's node.
struct Button {
  std::string text;
  std::function<void(dori_ui::ui::Ui&, dori_ui::node::NodeId popup)> action;
};

// What the popup shows.
struct Content {
  std::vector<dori_core::Json> posts;  // the news posts about the release
  std::string overline;
  std::string versions;
  std::string title;
  std::string notes;
  std::string note;
  std::vector<Button> buttons;
};

// Whether an update popup is open. UI thread.
bool showing();
// Shows the popup over the main window and marks it open; its closing
// clears the mark.
void show(dori_ui::ui::Ui& ui, Content content);
// The buttons offered for an available release.
std::vector<Button> actions(const dori_system::update_service::Release& release);
// The news posts of the feed about the release.
std::vector<dori_core::Json> release_posts(const std::optional<dori_core::Json>& feed, std::string_view version);
// Shows the popup for the downloaded release.
void show_ready(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

}  // namespace dori_launcher::screens::update_popup
