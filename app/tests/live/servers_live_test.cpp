// The Servers page in its real window on an X server (run under Xvfb),
// driven with xdotool: "Add server", the address of a loopback status
// server typed into the dialog, the preview answering, the confirmation,
// the new card showing its message of the day, and a double click on the
// card starting a launch (the launcher is replaced by a recorder).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/servers/join.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/status_server.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;

// The joined texts of the Text nodes below the node.
std::string flow_text(Ui& ui, NodeId node) {
  std::string out;
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return out;
  // Only direct children are read, in order and with nothing put between them, so text split over
  // several nodes compares as one string. A node that no longer exists gives an empty string.
  for (const NodeId child : n->children) out += ui.text(child);
  return out;
}

// The preview card of the open dialog, if one is open.
std::optional<NodeId> preview(Ui& ui) {
  // Only the window's layers are searched, so cards on the page behind the dialog never match. The
  // result is the card's message node, not the card itself, ready for flow_text.
  for (const NodeId layer : ui.windows()[app::app()->shell_handles().window].layers) {
    for (const NodeId card : ui.lookup_all(layer, ".server-card")) {
      const auto found = ui.lookup_all(card, ".server-motd");
      if (!found.empty()) return found.front();
    }
  }
  return std::nullopt;
}

// The keys go wherever the focus is, so the field must be clicked first. The function returns void
// because ASSERT_TRUE needs that.
void type(const std::string& text) {
  auto typed = dori::spawn::run({"xdotool", "type", "--delay", "40", text}, dori::spawn::Stderr::Merge);
  ASSERT_TRUE(typed && typed->code == 0) << (typed ? typed->bytes : typed.error().full());
}

TEST(LiveServers, AddAServerSeeItsPreviewAndCardThenJoinByDoubleClick) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  save_live_profile(data);
  // The folder must exist before the file is written, and both come before the shell runs. The
  // empty list lets the test expect exactly one card later.
  ASSERT_TRUE(dori_core::files::create_dirs(data / "config"));
  ASSERT_TRUE(dori_core::files::write_atomic(data / "config" / "servers.json", "[]"));
  // The description begins with a colour code, while the checks below expect plain "Live and
  // well", so they also cover its removal from the shown text.
  dori::testsupport::StatusServer server(dori::testsupport::status_reply(
      R"({"version":{"name":"Paper 1.21.4"},"players":{"online":5,"max":50},"description":"\u00a7bLive and well"})"));
  const std::string address = "127.0.0.1:" + std::to_string(server.port());

  std::mutex mutex;
  std::vector<std::string> launched;
  // The recorder holds references to mutex and launched, so it must be removed before those locals
  // go; the last line of the test does that.
  screens::servers::set_launcher_for_tests(
      [&](Ui&, const dori_core::instance::Instance& p, const std::string& to, const screens::servers::LaunchNodes&) {
        const std::lock_guard lock(mutex);
        launched.push_back(p.id.value_or("") + " -> " + to);
      });

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // The account is set before the page is opened, so the page is built for a signed-in player.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      dori_net::auth::session::MinecraftSession session;
      session.uuid = "0123456789abcdef0123456789abcdef";
      session.username = "Steve";
      app::app()->state().borrow_mut()->account = session;
      app::app()->navigate(u, "servers");
    }));
    click_label(wake, window, "Add server");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return preview(u).has_value(); })) << "no Add dialog";

    // The address field is the dialog's second text field.
    click_at_rest(wake, window, [](Ui& u) {
      // The dialog is recognised by having exactly three text fields. With any other number no
      // target is returned, so a change to the form must be matched here.
      for (const NodeId layer : u.windows()[app::app()->shell_handles().window].layers) {
        const auto fields = u.lookup_all(layer, ".text-field");
        if (fields.size() == 3) return fields[1];
      }
      return NodeId{};
    });
    type(address);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto motd = preview(u);
      return motd && flow_text(u, *motd) == "Live and well";
    })) << "the preview never answered";
    // A half-typed address names another port, so only the complete one reaches this server. A
    // count of 2 would mean the preview asked twice.
    EXPECT_EQ(server.accepted(), 1) << "one ping for the typed address";

    // The page has a button with the same label, so the search keeps to the layers to hit the
    // dialog's own.
    click_at_rest(wake, window, [](Ui& u) {
      for (const NodeId layer : u.windows()[app::app()->shell_handles().window].layers) {
        if (const auto hit = find_text(u, layer, "Add server")) return *hit;
      }
      return NodeId{};
    });
    NodeId card;
    // The card's node is kept for the double click further down. It is set again at each poll, so
    // it ends as the one that passed.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto cards = u.lookup_all(content_host(), ".server-card");
      if (cards.size() != 1) return false;
      const auto motd = u.lookup_all(cards.front(), ".server-motd");
      card = cards.front();
      return !motd.empty() && flow_text(u, motd.front()) == "Live and well";
    })) << "the new card never showed its message of the day";

    // The card joins with the profile chosen in its menu.
    click_at_rest(wake, window, [](Ui& u) { return u.lookup_all(content_host(), ".server-via").front(); });
    click_at_rest(wake, window, [](Ui& u) {
      for (const NodeId layer : u.windows()[app::app()->shell_handles().window].layers) {
        if (const auto hit = find_text(u, layer, "Live  \u00b7  1.21.4")) return *hit;
      }
      return NodeId{};
    });
    // The double click waits for Join to be enabled, which shows that the chosen profile has taken
    // effect.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto join = u.lookup_all(content_host(), ".server-join");
      return !join.empty() && !u.node(join.front())->disabled;
    })) << "Join stayed disabled";
    dori_ui::ui::Bounds box;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { box = u.bounds_in_scene(u.lookup_all(card, ".server-motd").front()); }));
    // The point is 4 px inside the message's left edge and halfway down: a box at 100, 200 with
    // height 20 gives 104, 210. Both clicks come from one xdotool call, 80 ms apart, so no second
    // process start can stretch the gap.
    auto clicked = dori::spawn::run({"xdotool", "mousemove", "--window", window, std::to_string(long(box.x + 4)),
                                     std::to_string(long(box.y + box.height / 2)), "click", "--repeat", "2",
                                     "--delay", "80", "1"},
                                    dori::spawn::Stderr::Merge);
    ASSERT_TRUE(clicked && clicked->code == 0);
    // The lock is released after each poll, so the recorder can add its entry between polls.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) {
      const std::lock_guard lock(mutex);
      return !launched.empty();
    })) << "the double click started nothing";
    const std::lock_guard lock(mutex);
    // The whole list is compared, so a double click that launched twice would fail as surely as a
    // wrong profile or address.
    EXPECT_EQ(launched, (std::vector<std::string>{"live -> " + address}));
  });
  // A failed ASSERT inside the lambda leaves only the lambda, so this line is still reached and
  // the recorder does not stay set for later tests.
  screens::servers::set_launcher_for_tests(nullptr);
}

}  // namespace
}  // namespace dori_launcher::testing
