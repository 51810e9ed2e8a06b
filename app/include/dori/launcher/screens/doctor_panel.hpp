#pragma once
// The doctor panel's fix options: a card's option toggles share one choice
// cell that its "Fix" button reads.

#include <cstddef>
#include <memory>

#include "dori/launcher/launch/launch.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::doctor_panel {

// A card's chosen option, as its position among the problem's fix options.
using ChoiceCell = std::shared_ptr<std::size_t>;

// The action of one option toggle: selects the toggle (its group's other
// options are deselected) and records its position in the card's cell.
struct ChooseOption {
  ChoiceCell choice;
  dori_ui::node::NodeId toggle;
  std::size_t position = 0;

  void operator()(dori_ui::ui::Ui& ui) const;
};

// Makes `option` the toggle's action handler, replacing the one before.
void set_choose_option(dori_ui::ui::Ui& ui, ChooseOption option);

// The doctor's dialog before a Play whose diagnosis holds a blocking issue
// ("Dori Doctor"). It comes with the doctor panel; until then the start
// passes on to the server's mod rules as if "Play anyway" was pressed.
void before_play(dori_ui::ui::Ui& ui, launch::PlayContext context);

}  // namespace dori_launcher::screens::doctor_panel
