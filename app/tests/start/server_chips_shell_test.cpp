// Home's server chips in the shell at 1240 x 790 over a real data folder:
// the chips shown, a chip click choosing its server, the "More" popover
// with its search, and the plus chip opening the Servers page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/settings/servers.hpp"
#include "dori/launcher/screens/home/server_chips.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_ui::ui::Ui;
using testing::BuiltShell;
using testing::ServerEntry;

// The shell with a profile, `count` saved servers ("Server N", sN.localhost) and
// the chips in the content host.
struct Chips {
  BuiltShell shell{true};
  // The wrapper outlives every choice: picking a server replaces the row inside it, so a row or
  // chip id taken before a choice must not be used after it. That is why row() and chips() read
  // the tree anew on each call.
  NodeId wrapper;

  // The profile and the servers are saved before the chips are built, because server_chips() takes
  // the play target by a dereference with no check and the row is made from what is stored by
  // then.
  explicit Chips(int count) {
    shell.add_profile(testing::survival_profile());
    std::vector<std::string> names, hosts;
    for (int i = 1; i <= count; ++i) {
      names.push_back("Server " + std::to_string(i));
      hosts.push_back("s" + std::to_string(i) + ".localhost");
    }
    std::vector<ServerEntry> entries;
    // A second loop, run once both vectors are complete: a c_str() taken while they still grow
    // could dangle after a push_back reallocates.
    for (int i = 0; i < count; ++i) entries.push_back({names[i].c_str(), hosts[i].c_str(), 25565});
    shell.save_servers(entries);
    shell.sign_in();
    wrapper = server_chips(shell.app, ui(), *shell.app->sync_play_target());
    ui().insert_child(shell.handles.content_host, Ui::kEnd, wrapper);
    shell.world.pulses(2);
  }
  Ui& ui() { return shell.ui(); }
  NodeId row() { return ui().children(wrapper).front(); }
  std::vector<NodeId> chips() { return ui().children(row()); }
  // The key of each server chip (its tooltip's second line), the text of
  // the others.
  std::vector<std::string> chip_names() {
    std::vector<std::string> out;
    for (const NodeId chip : chips()) {
      const auto& tip = ui().node(chip)->tooltip;
      std::string text = ui().text(chip);
      // Only a tooltip with a line break names a server: one whose second line is "s3.localhost"
      // gives that address. The plus chip's "Add a server" has no break, so that chip keeps its
      // own text, which is empty.
      if (tip && tip->text && tip->text->find('\n') != std::string::npos) {
        text = tip->text->substr(tip->text->find('\n') + 1);
      }
      out.push_back(text);
    }
    return out;
  }
  // Names and nodes are matched by index. Both come from the same row with no pulse between them,
  // so the two lists have the same length and order.
  std::vector<std::string> chosen_chips() {
    std::vector<std::string> out;
    const auto names = chip_names();
    const auto all = chips();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (ui().has_class(all[i], "home-chip-on")) out.push_back(names[i]);
    }
    return out;
  }
  std::optional<NodeId> panel() {
    // No popup gives nullopt, which the tests read as "the popover is closed"; otherwise the one
    // opened last counts.
    if (ui().popups().empty()) return std::nullopt;
    return ui().popups().back().content;
  }
};

TEST(ServerChipsInShell, EightSavedShowSixAndMoreListsAllEight) {
  Chips c(8);
  EXPECT_EQ(c.chip_names(), (std::vector<std::string>{"Title screen", "s1.localhost", "s2.localhost", "s3.localhost",
                                                      "s4.localhost", "s5.localhost", "s6.localhost", "More"}));
  // Nothing has been chosen yet, so the title screen is the lit chip.
  EXPECT_EQ(c.chosen_chips(), (std::vector<std::string>{"Title screen"}));
  const NodeId more = c.chips().back();
  EXPECT_EQ(c.ui().node(more)->classes.size(), 3u);
  EXPECT_TRUE(c.ui().has_class(more, "home-chip-add"));

  c.ui().fire_action(more);
  c.shell.world.pulses(2);
  const auto panel = c.panel();
  ASSERT_TRUE(panel);
  const auto texts = c.shell.texts_under(*panel);
  // The popover repeats the six servers that already have chips, so the list is the heading, eight
  // pairs of name and address, and the footer: 18 texts in exactly this order.
  std::vector<std::string> want{"LAUNCH INTO"};
  for (int i = 1; i <= 8; ++i) {
    want.push_back("Server " + std::to_string(i));
    want.push_back("s" + std::to_string(i) + ".localhost");
  }
  want.push_back("Manage servers");
  EXPECT_EQ(texts, want);
}

TEST(ServerChipsInShell, AChipClickChoosesItsServer) {
  Chips c(8);
  dori_ui::testing::Pointer pointer{c.ui(), c.shell.handles.window};
  // Index 0 is the title screen, so index 3 is the third saved server. This goes through the
  // pointer, where the other tests fire the action directly.
  pointer.click(c.chips()[3]);  // s3.net
  c.shell.world.pulses(2);
  EXPECT_EQ(c.shell.app->state().borrow()->play_into, std::optional<std::string>("s3.localhost"));
  EXPECT_EQ(c.chosen_chips(), (std::vector<std::string>{"s3.localhost"}));
  EXPECT_EQ(c.ui().children(c.wrapper).size(), 1u) << "the row is rebuilt in place";

  c.ui().fire_action(c.chips().front());
  c.shell.world.pulses(2);
  // Choosing the title screen stores an empty string, not nullopt: the value is present but names
  // no server.
  EXPECT_EQ(c.shell.app->state().borrow()->play_into, std::optional<std::string>(""));
  EXPECT_EQ(c.chosen_chips(), (std::vector<std::string>{"Title screen"}));
}

TEST(ServerChipsInShell, PopoverSearchAndEnterChooseTheFirstVisibleRow) {
  Chips c(8);
  c.ui().fire_action(c.chips().back());
  c.shell.world.pulses(2);
  const auto panel = c.panel();
  ASSERT_TRUE(panel);
  const auto fields = c.ui().lookup_all(*panel, ".topbar-search-field");
  ASSERT_EQ(fields.size(), 1u);
  const NodeId field = fields.front();
  const auto rows = c.ui().lookup_all(*panel, ".popover-row");
  ASSERT_EQ(rows.size(), 8u);
  // The rows are looked up once and stay valid, since the filter only switches their visible flag.
  // Each bool adds 0 or 1 to the count.
  const auto visible = [&] {
    std::size_t n = 0;
    for (const NodeId r : rows) n += c.ui().node(r)->visible;
    return n;
  };
  // Spaces around the text and letter case are ignored, so this matches the name "Server 7".
  c.ui().set_text(field, "  SERVER 7 ");
  EXPECT_EQ(visible(), 1u);
  c.ui().set_text(field, "nothing like it");
  EXPECT_EQ(visible(), 0u);
  c.ui().fire_action(field);  // no visible row: nothing happens
  EXPECT_TRUE(c.panel());
  c.ui().set_text(field, "");
  EXPECT_EQ(visible(), 8u);
  // This can match only an address: "s8." is part of s8.localhost but not of "Server 8". It leaves
  // one visible row, which Enter then takes.
  c.ui().set_text(field, "S8.");
  c.ui().fire_action(field);
  c.shell.world.pulses(2);
  EXPECT_FALSE(c.panel());
  EXPECT_EQ(c.shell.app->state().borrow()->play_into, std::optional<std::string>("s8.localhost"));
  // Index 1 is the first place after the title screen. The eighth server would otherwise be hidden
  // behind "More", and the choice would light no chip.
  EXPECT_EQ(c.chip_names().at(1), "s8.localhost") << "the chosen seventh-or-later server takes the first chip";
  EXPECT_EQ(c.chip_names().back(), "More");
}

// Six is the limit at which all servers still fit, so the last chip adds a server instead of
// opening the popover with the rest.
TEST(ServerChipsInShell, ExactlySixEndWithThePlusThatOpensServers) {
  Chips c(6);
  const NodeId plus = c.chips().back();
  EXPECT_EQ(c.ui().text(plus), "");
  EXPECT_EQ(*c.ui().node(plus)->tooltip->text, "Add a server");
  c.ui().fire_action(plus);
  c.shell.world.pulses(2);
  EXPECT_FALSE(c.panel());
  EXPECT_EQ(c.shell.app->state().borrow()->page, "servers");
}

}  // namespace
}  // namespace dori_launcher::screens::home
