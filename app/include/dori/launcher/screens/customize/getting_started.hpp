#pragma once
// The "Getting started" card: four shortcuts in the bottom-right corner of
// the shell's content area, shown once per data folder right after the
// onboarding card went (config/getting-started-shown remembers it); it goes
// when closed or with the next page.

#include <memory>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::customize {

struct GettingStartedRow {
  std::string_view icon;
  std::string_view text;
  std::string_view page;  // for App::navigate
};
inline constexpr GettingStartedRow kGettingStartedRows[] = {
    {"wings", "Pick your cosmetics", "locker"},
    {"sliders", "Choose version and RAM", "library"},
    {"user-plus", "Add your friends", "friends"},
    {"gift", "Got a friend's code?", "referrals"},
};

// The end of the onboarding card's fade: the card (`overlay`) leaves
// `parent`, then, unless in the scripted mode, the marker is looked at and
// written on a worker (a failure is ignored) and, when it was not there,
// the card fades in.
void show_getting_started(dori_ui::ui::Ui& ui, dori_ui::node::NodeId overlay, dori_ui::node::NodeId parent);
// A row's click: its page opens, and the card goes with the page change.
void getting_started_row_clicked(dori_ui::ui::Ui& ui, std::string_view page);
// The close button's action: the card goes, once.
void close_getting_started(dori_ui::ui::Ui& ui, dori_ui::node::NodeId card, const std::shared_ptr<bool>& closed);

}  // namespace dori_launcher::screens::customize
