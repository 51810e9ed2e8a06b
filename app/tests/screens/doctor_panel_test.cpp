/*
 * Fires toggle actions by hand and checks that a ChooseOption handler moves both the selection
 * within its toggle group and the index in the cell its card shares. Card puts one handler on each
 * toggle and reads the selection back from the nodes, so the displayed state and the recorded
 * choice are compared separately. The later tests cover a destroyed toggle and the lifetime of the
 * cell.
 */
#include "dori/launcher/screens/crash/doctor_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::doctor_panel {
namespace {

using dori_ui::node::NodeId;

// A card: one toggle per option in a group of its own, option 0 selected.
struct Card {
  ChoiceCell choice = std::make_shared<std::size_t>(0);
  std::vector<NodeId> toggles;

  Card(dori_ui::ui::Ui& ui, std::size_t options) {
    const std::uint32_t group = ui.new_toggle_group();
    for (std::size_t i = 0; i < options; ++i) {
      const NodeId t = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button"}, "option");
      ui.set_toggle_group(t, group);
      // Each handler holds a share of the cell, so the cell can outlive the Card while a toggle
      // keeps its handler.
      set_choose_option(ui, ChooseOption{choice, t, i});
      toggles.push_back(t);
    }
    // There must be at least one option, because front() on an empty vector is undefined.
    ui.set_selected(toggles.front(), true);
  }

  std::vector<bool> selected(const dori_ui::ui::Ui& ui) const {
    std::vector<bool> out;
    for (NodeId t : toggles) out.push_back(ui.node(t)->kind.get<dori_ui::node::LabelData>()->selected);
    return out;
  }
};

TEST(ChooseOption, PickSelectsOnlyItsOptionOnItsCard) {
  dori_ui::ui::Ui ui;
  Card first(ui, 3);
  Card second(ui, 2);

  ui.fire_action(first.toggles[2]);  // an action without the toolkit's activation
  EXPECT_EQ(first.selected(ui), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(*first.choice, 2u);
  EXPECT_EQ(second.selected(ui), (std::vector<bool>{true, false}));
  EXPECT_EQ(*second.choice, 0u);

  ui.fire_action(first.toggles[2]);  // the chosen one again: nothing changes
  EXPECT_EQ(first.selected(ui), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(*first.choice, 2u);

  ui.fire_action(second.toggles[1]);
  EXPECT_EQ(first.selected(ui), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(second.selected(ui), (std::vector<bool>{false, true}));
  EXPECT_EQ(*second.choice, 1u);
}

TEST(ChooseOption, SingleOptionStaysZeroAndAStaleToggleStillRecords) {
  dori_ui::ui::Ui ui;
  Card single(ui, 1);
  ui.fire_action(single.toggles[0]);
  EXPECT_EQ(*single.choice, 0u);
  EXPECT_EQ(single.selected(ui), std::vector<bool>{true});

  const auto cell = std::make_shared<std::size_t>(0);
  const NodeId gone = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {}, "x");
  ui.destroy(gone);
  // The handler is called directly on a destroyed toggle: index 4 is recorded even though no node
  // is left to select.
  ChooseOption{cell, gone, 4}(ui);
  EXPECT_EQ(*cell, 4u);
}

TEST(ChooseOption, HandlerReleasesItsShareWithTheToggle) {
  dori_ui::ui::Ui ui;
  std::weak_ptr<std::size_t> watch;
  {
    Card card(ui, 2);
    watch = card.choice;
    // The Card's own share ends with this scope, so a cell still alive afterwards would mean that
    // ui, which lives on, kept the handler of a destroyed toggle.
    for (NodeId t : card.toggles) ui.destroy(t);
  }
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace dori_launcher::screens::doctor_panel
