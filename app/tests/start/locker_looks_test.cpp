// The Locker's saved looks card headless in the main window's shell: the
// chips with the worn look lit, "Save current" and its dialog, a chip's
// menu rows, updating, deleting and wearing a look with their toasts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace loadouts = screens::locker::loadouts;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using loadouts::Loadout;

struct LooksWorld {
  BuiltShell shell{true};

  LooksWorld() {
    *locker::state() = locker::LockerState{};
    screens::locker::name_style_editor::forget_remembered_style();
    loadouts::reset_local_state();
  }
  ~LooksWorld() { loadouts::reset_local_state(); }

  Ui& ui() { return shell.ui(); }
  const std::filesystem::path& dir() const { return shell.app->env().data_dir; }
  NodeId open() {
    shell.app->navigate(ui(), "locker");
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page();
  }
  NodeId page() { return ui().children(shell.handles.content_host).back(); }
  // The card: the left column's last child.
  NodeId card() {
    const NodeId body = ui().children(page()).front();
    return ui().children(ui().children(body).front()).back();
  }
  std::vector<NodeId> chips() { return ui().children(ui().children(card()).back()); }
  std::vector<std::string> chip_texts() {
    std::vector<std::string> out;
    for (NodeId c : chips()) out.push_back(ui().text(c));
    return out;
  }
  bool lit(NodeId chip) { return ui().has_class(chip, "fchip-active"); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Loadout& l : loadouts::load(dir())) out.push_back(l.name.value_or("<none>"));
    return out;
  }
  std::string last_toast() {
    const std::vector<NodeId> toasts = ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast");
    return toasts.empty() ? std::string() : ui().text(ui().children(toasts.back()).back());
  }
};

Loadout named(const std::string& name) { return Loadout{.name = name}; }

TEST(LockerLooks, TheCardShowsTheLooksWithTheWornOneLit) {
  LooksWorld w;
  Loadout winged = named("Party");
  winged.wings = "angel";
  Loadout glow = named("Glow");
  glow.aura = "orbit";
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy"), winged, glow}));
  w.open();
  ASSERT_EQ(w.chip_texts(), (std::vector<std::string>{"Cosy", "Party", "Glow", "Save current"}));
  const std::vector<NodeId> chips = w.chips();
  EXPECT_TRUE(w.lit(chips[0])) << "a look carrying nothing matches any outfit";
  EXPECT_FALSE(w.lit(chips[1]));
  EXPECT_FALSE(w.lit(chips[2])) << "a look with an aura is not lit without one";
  EXPECT_FALSE(w.lit(chips[3]));
  const auto tip = w.ui().node(chips[0])->tooltip;
  ASSERT_TRUE(tip);
  ASSERT_TRUE(tip->text);
  EXPECT_EQ(*tip->text, "Wear this look \u00b7 right-click to update or delete");
  EXPECT_EQ(tip->show_delay_ms, 1000u);
  EXPECT_EQ(tip->hide_delay_ms, 200u);
  expect_description(describe_subtree(w.ui(), w.card()), "locker_looks_card");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_looks_x1"));
}

TEST(LockerLooks, SavingNamesReplacesAnyCaseAndMakesTheLookActive) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy"), named("Party"), named("COSY")}));
  const NodeId page = w.open();
  (void)page;
  struct Case {
    const char* what;
    const char* typed;
    bool confirmed;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"\"Cancel\" saves nothing", "Other", false, {"Cosy", "Party", "COSY"}},
      {"a blank name saves nothing", "  \t ", true, {"Cosy", "Party", "COSY"}},
      {"every case of the name goes, the new one is last", "  cosy ", true, {"Party", "cosy"}},
  };
  for (const Case& c : cases) {
    const NodeId field = w.ui().text_field(c.typed, false, "text-field", "TextField");
    locker::save_look(w.ui(), c.confirmed, field, w.page());
    EXPECT_EQ(w.names(), c.after) << c.what;
  }
  EXPECT_EQ(loadouts::active_name(w.dir()), "cosy");
  EXPECT_TRUE(w.lit(w.chips()[1])) << "the saved look is worn";
}

TEST(LockerLooks, TheDialogProposesTheNextNumberAndFocusesItsField) {
  LooksWorld w;
  const NodeId page = w.open();
  for (const auto& [count, proposed] : {std::pair{std::size_t{0}, "Look 1"}, std::pair{std::size_t{3}, "Look 4"}}) {
    locker::save_look_dialog(w.ui(), page, count);
    w.ui().layout();
    std::optional<NodeId> field;
    for (std::size_t i = 0; i < w.ui().windows().size(); ++i)
      if (auto f = w.ui().focused_node(i)) field = f;
    ASSERT_TRUE(field);
    EXPECT_EQ(w.ui().text(*field), proposed);
  }
}

TEST(LockerLooks, TheMenuUpdatesOrDeletesLooksOfExactlyThatName) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Party"), named("party"), named("Party")}));
  w.open();
  const NodeId chip = w.chips()[0];
  const std::vector<dori_ui::ui::MenuItem> rows = locker::look_menu_items("Party", chip, w.page());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Update with what I'm wearing now");
  EXPECT_EQ(rows[1].text, "Delete \"Party\"");

  (*rows[0].action)(w.ui());
  EXPECT_EQ(w.last_toast(), "\"Party\" updated");
  const std::vector<Loadout> looks = loadouts::load(w.dir());
  EXPECT_TRUE(looks[0].extras && looks[2].extras) << "both looks of the name hold the capture";
  EXPECT_FALSE(looks[1].extras) << "another case is left";

  (*locker::look_menu_items("Party", w.chips()[0], w.page())[1].action)(w.ui());
  EXPECT_EQ(w.names(), (std::vector<std::string>{"party"}));
}

TEST(LockerLooks, AChipClickWearsTheLookAndToasts) {
  LooksWorld w;
  Loadout cosy = named("Cosy");
  cosy.aura = "orbit";
  ASSERT_TRUE(loadouts::save(w.dir(), {cosy}));
  w.open();
  w.ui().fire_action(w.chips()[0]);
  EXPECT_EQ(w.last_toast(), "\"Cosy\" equipped");
  EXPECT_EQ(loadouts::active_name(w.dir()), "Cosy");
  EXPECT_EQ(dori_core::data::auras::equipped(w.dir()), "orbit");
  EXPECT_TRUE(w.lit(w.chips()[0]));

  // The worn look follows: new wings reach it through the stores' notices.
  ASSERT_TRUE(dori_core::data::wings::set_equipped(w.shell.app->env(), "angel"));
  EXPECT_EQ(loadouts::load(w.dir())[0].wings, "angel");
}

}  // namespace
}  // namespace dori_launcher::testing
