// The Servers page's dialogs in the started shell: Add with its live
// preview pinging a loopback status server after the typing pause (one ping
// per pause, stale answers dropped), the stored record, Edit and Remove.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dori/core/settings/servers.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "start/servers_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::StatusServer;
using dori::testsupport::status_reply;
using dori_ui::node::NodeId;

class ServersDialogs : public ServersTest {
 protected:
  // The flag is handed on to ServersTest; the derived fixture below passes true, and the tests on
  // this class run with false.
  explicit ServersDialogs(bool scripted = false) : ServersTest(scripted) {}
  // The Add dialog over the page.
  void open_add() {
    // Letter case tells the texts apart: "Add server" is the page's button and later the dialog's
    // own, while "Add Server" is the dialog's title, which proves that the dialog is up.
    ui().fire_action(find("Add server"));
    w_.world.pulses(2);
    ASSERT_TRUE(layer_text("Add Server"));
  }
  // The dialog's text fields: name, address, port.
  std::vector<NodeId> fields() {
    // The form is known by having exactly three text fields, so another layer over the window is
    // passed over. The ids are looked up on each call and come in the order name, address, port.
    // On failure three empty ids are returned, so that callers can still index the result.
    for (const auto layer : ui().windows()[w_.handles.window].layers) {
      auto found = ui().lookup_all(layer, ".text-field");
      if (found.size() == 3) return found;
    }
    ADD_FAILURE() << "no form";
    return {NodeId{}, NodeId{}, NodeId{}};
  }
  NodeId preview() { return in_layer(".server-card").value_or(NodeId{}); }
  std::vector<std::string> preview_texts() { return texts_below(preview()); }
  // The message of the day may be spread over several text nodes, so they are joined before
  // comparing. front() needs the node to exist, so the tests call this only after the ping has
  // been answered.
  std::string preview_motd() {
    const auto motd = ui().lookup_all(preview(), ".server-motd");
    std::string out;
    for (const auto& t : texts_below(motd.front())) out += t;
    return out;
  }
  void press(const std::string& text) {
    const auto button = layer_text(text);
    ASSERT_TRUE(button) << text;
    ui().fire_action(*button);
    settle();
  }
  // Past the preview's pause.
  void pause() { w_.world.pulses(30); }
};

TEST_F(ServersDialogs, AddPreviewsTheTypedAddressThenStoresIt) {
  // The reply carries a colour code before the text. The preview must show "Welcome home" without
  // it.
  StatusServer server(status_reply(status_json("\u00a7aWelcome home", 3, 20)));
  write_servers("[]");
  open();
  open_add();
  EXPECT_EQ(preview_texts(), (std::vector<std::string>{"New server", "Type an address to see the server here", "PLAYERS",
                                                       "\u2013", "PING", "\u2013"}));
  const auto combo = in_layer("ComboBox");
  ASSERT_TRUE(combo);
  EXPECT_EQ(*ui().combo_value(*combo), "None - just save the address");

  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  ui().set_input_text(fields()[1], address);
  // Checked with no pulse in between: the card takes the typed address and "Pinging..." at once,
  // although the ping itself waits for the pause.
  EXPECT_EQ(preview_texts(), (std::vector<std::string>{address, "Pinging...", "PLAYERS", "\u2013", "PING", "\u2013"}));
  w_.world.pulses(10);
  EXPECT_EQ(server.accepted(), 0) << "no ping before the pause";
  pause();
  ASSERT_TRUE(w_.world.settle());
  // The result of this wait is not checked here; the comparison after it fails with the text
  // actually shown.
  w_.world.pulse_until([&] { return preview_motd() == "Welcome home"; });
  EXPECT_EQ(preview_motd(), "Welcome home");
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_EQ(texts_of(".server-version", preview()), (std::vector<std::string>{"Paper 1.21.4"}));

  // The spaces around the name are trimmed before it is stored.
  ui().set_input_text(fields()[0], "  Home base ");
  press("Add server");
  const auto list = stored();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Home base");
  EXPECT_EQ(list[0]["host"], "127.0.0.1");
  EXPECT_EQ(list[0]["port"], server.port());
  // The combo was left at "None", which leaves the key out of the record altogether instead of
  // storing an empty value.
  EXPECT_FALSE(list[0].contains("instanceId"));
  const std::string id = list[0]["id"];
  ASSERT_EQ(id.size(), 36u);
  // In the 36-character form the first two groups and their dashes take 8 + 1 + 4 + 1 = 14
  // characters, so index 14 is the first digit of the third group, where a UUID keeps its version.
  EXPECT_EQ(id[14], '4') << "a version 4 UUID";
  EXPECT_EQ(texts_of(".server-name"), (std::vector<std::string>{"Home base"}));
  // The launch bar's server chips show the same record.
  ASSERT_EQ(w_.app->play_data()->servers.size(), 1u);
  EXPECT_EQ(w_.app->play_data()->servers[0].name, "Home base");
}

TEST_F(ServersDialogs, TypingQuicklyPingsOnceForTheWholeText) {
  StatusServer server(status_reply(status_json("x", 1, 1)));
  write_servers("[]");
  open();
  open_add();
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  for (std::size_t n : {address.size() - 2, address.size() - 1, address.size()}) {
    ui().set_input_text(fields()[1], address.substr(0, n));
    w_.world.pulses(3);
  }
  pause();
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_EQ(preview_motd(), "x");
}

TEST_F(ServersDialogs, AStaleAnswerIsDropped) {
  // The 700 ms delay keeps this answer on its way while the second address is typed, pinged and
  // answered.
  StatusServer slow(status_reply(status_json("slow", 1, 1)), std::chrono::milliseconds(700));
  StatusServer fast(status_reply(status_json("fast", 1, 1)));
  write_servers("[]");
  open();
  open_add();
  ui().set_input_text(fields()[1], "127.0.0.1:" + std::to_string(slow.port()));
  pause();
  // The first ping must have reached its server before the address changes. Changed earlier, it
  // might never be sent, and there would be no stale answer to drop.
  ASSERT_TRUE(w_.world.pulse_until([&] { return slow.accepted() == 1; }));
  ui().set_input_text(fields()[1], "127.0.0.1:" + std::to_string(fast.port()));
  pause();
  ASSERT_TRUE(w_.world.settle()) << "both answers came";
  EXPECT_EQ(preview_motd(), "fast") << "the older, slower answer is not shown";
}

TEST_F(ServersDialogs, InvalidAndUnreachableLooks) {
  write_servers("[]");
  open();
  open_add();
  ui().set_input_text(fields()[1], "host:-1");
  // No pause is needed here: the address is judged as it is typed, before any ping.
  EXPECT_EQ(preview_texts()[0], "host:-1");
  EXPECT_EQ(preview_texts()[1], "That isn't a valid address");
  const std::string address = "127.0.0.1:" + std::to_string(closed_port());
  ui().set_input_text(fields()[1], address);
  pause();
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(preview_texts(),
            (std::vector<std::string>{address, "Can't connect to server", "PLAYERS", "Offline", "PING", "\u2013"}));
  const auto icon = ui().lookup_all(preview(), "ImageView").front();
  // The icon is dimmed as well, so an unreachable server differs from one still being pinged by
  // more than its text.
  EXPECT_DOUBLE_EQ(ui().node(icon)->opacity, 0.45);
}

TEST_F(ServersDialogs, AddReadsThePortFromTheAddressAndDropsSchemeAndPath) {
  write_servers("[]");
  open();
  // A port in the address counts only while the port field holds the default: 25570 beats 25565
  // but loses to 25566. "abc" is no port, so it is cut from the host and the field's 25567 is
  // used. An empty field and 0 both fall back to 25565.
  struct Case {
    const char* address;
    const char* port;
    const char* host;
    int stored_port;
  } cases[] = {{"play.localhost:25570", "25565", "play.localhost", 25570},
               {"play.localhost:25570", "25566", "play.localhost", 25566},
               {"play.localhost:abc", "25567", "play.localhost", 25567},
               {"https://play.localhost/path", "", "play.localhost", 25565},
               {"play.localhost", "0", "play.localhost", 25565}};
  std::size_t expected = 0;
  for (const Case& c : cases) {
    open_add();
    ui().set_input_text(fields()[1], c.address);
    ui().set_input_text(fields()[2], c.port);
    press("Add server");
    const auto list = stored();
    // The list is not cleared between cases, so each one must add exactly one record, and back()
    // is the one just added.
    ASSERT_EQ(list.size(), ++expected);
    EXPECT_EQ(list.back()["name"], c.address) << "an empty name keeps the address as typed";
    EXPECT_EQ(list.back()["host"], c.host) << c.address;
    EXPECT_EQ(list.back()["port"], c.stored_port) << c.address << " " << c.port;
  }
}

TEST_F(ServersDialogs, CancelAndABlankAddressStoreNothing) {
  write_servers("[]");
  open();
  open_add();
  ui().set_input_text(fields()[1], "play.localhost");
  press("Cancel");
  open_add();
  // Spaces alone count as no address, so confirming the dialog adds no record.
  ui().set_input_text(fields()[1], "   ");
  press("Add server");
  EXPECT_TRUE(stored().empty());
}

class ServersDialogsScripted : public ServersDialogs {
 protected:
  ServersDialogsScripted() : ServersDialogs(true) {}
};

// The same steps as a normal add, with a valid address, so only the scripted mode can be what
// keeps the file empty.
TEST_F(ServersDialogsScripted, AddReadsTheFieldsAndStoresNothing) {
  write_servers("[]");
  open();
  open_add();
  ui().set_input_text(fields()[1], "play.localhost:25570");
  press("Add server");
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(layer_text("Add Server")) << "the dialog closes";
}

// It has the signature of getrandom() and fails the way a system without that call does: -1, with
// errno set to ENOSYS.
ssize_t no_entropy(void*, std::size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

TEST_F(ServersDialogs, NoRandomBytesAddsNothing) {
  write_servers("[]");
  open();
  open_add();
  ui().set_input_text(fields()[1], "play.localhost");
  // The replacement is in force only while the button is pressed. A failed ASSERT inside press()
  // returns from press() alone, so the next line still puts the previous source back for later
  // tests.
  const auto previous = dori_core::settings::detail::set_entropy_for_tests(&no_entropy);
  press("Add server");
  dori_core::settings::detail::set_entropy_for_tests(previous);
  EXPECT_TRUE(stored().empty());
}

TEST_F(ServersDialogs, EditKeepsIdAndOtherKeys) {
  w_.add_profile(survival_profile());
  // The record holds what an edit could lose or change: a port of 0, a linked profile and a key
  // "x" that the dialog has no field for. The second record has no id and must come through the
  // save too.
  write_servers(R"([{"id":"e1","name":"Old","host":"old.localhost","port":0,"instanceId":"survival","x":{"y":1}},)"
                R"({"name":"No id","host":"n.localhost","port":25565}])");
  open();
  ui().fire_action(ui().lookup_all(cards()[0], ".icon-button")[0]);
  w_.world.pulses(2);
  ASSERT_TRUE(layer_text("Edit Server"));
  EXPECT_EQ(ui().text(fields()[0]), "Old");
  EXPECT_EQ(ui().text(fields()[1]), "old.localhost");
  EXPECT_EQ(ui().text(fields()[2]), "25565") << "a port below 1 shows the default";
  EXPECT_EQ(*ui().combo_value(*in_layer("ComboBox")), "Survival  (Minecraft 1.21.4)");
  // The port field still shows 25565, so the port typed in the address wins, as in the add dialog.
  ui().set_input_text(fields()[1], "new.localhost:25570");
  press("Save");
  const auto list = stored();
  ASSERT_EQ(list.size(), 2u);
  // Comparing the dumped text checks the order of the keys too, along with the untouched "x".
  EXPECT_EQ(list[0].dump(),
            R"({"id":"e1","name":"Old","host":"new.localhost","port":25570,"instanceId":"survival","x":{"y":1}})");
  EXPECT_EQ(list[1]["name"], "No id");
}

TEST_F(ServersDialogs, EditingAServerGoneFromTheFileStoresNothing) {
  write_servers(R"([{"id":"e1","name":"Old","host":"old.localhost","port":25565}])");
  open();
  ui().fire_action(ui().lookup_all(cards()[0], ".icon-button")[0]);
  w_.world.pulses(2);
  // The file changes while the dialog is open. Save looks for "e1" in the file as it is now, finds
  // no such record, and must neither bring the old one back nor touch "other".
  write_servers(R"([{"id":"other","name":"Other","host":"o.localhost","port":25565}])");
  ui().set_input_text(fields()[0], "Renamed");
  press("Save");
  EXPECT_EQ(stored().dump(), R"([{"id":"other","name":"Other","host":"o.localhost","port":25565}])");
  // The page follows the file after the failed save and no longer shows the server that is gone.
  EXPECT_EQ(texts_of(".server-name"), (std::vector<std::string>{"Other"}));
}

// A record whose host is only spaces counts as having no address, so the edit button leads to a
// dialog that confirms with "Add server".
TEST_F(ServersDialogs, AnEmptyHostOffersAddServer) {
  write_servers(R"([{"id":"e1","name":"Blank","host":"  ","port":25565}])");
  open();
  ui().fire_action(ui().lookup_all(cards()[0], ".icon-button")[0]);
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Add server"));
  EXPECT_FALSE(layer_text("Save"));
}

TEST_F(ServersDialogs, RemoveAsksThenDropsEveryEntryWithTheId) {
  write_servers(R"([{"id":"r","host":"a.localhost","port":25565},)"
                R"({"id":"k","name":"Keep","host":"b.localhost","port":25565},)"
                R"({"id":"r","name":"Twin","host":"c.localhost","port":25565},{"host":"d.localhost","port":25565}])");
  open();
  // On a card the first icon button edits and the second leads to removal. The card is looked up
  // at each call, so the lambda works again after a cancel.
  const auto remove_first = [&] {
    ui().fire_action(ui().lookup_all(cards()[0], ".icon-button")[1]);
    w_.world.pulses(2);
    choose("Remove");
  };
  remove_first();
  EXPECT_TRUE(layer_text("Remove \"\"?")) << "a server without a name";
  EXPECT_TRUE(layer_text("It's only removed from this list - you can add it again any time."));
  press("Cancel");
  EXPECT_EQ(stored().size(), 4u);
  remove_first();
  press("OK");
  const auto list = stored();
  // Both records with the id "r" go, though only the first one's card was used. "Keep" and the
  // record without an id remain, in their old order.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "k");
  EXPECT_FALSE(list[1].contains("id")) << "entries without an id stay";
  EXPECT_EQ(cards().size(), 2u);
}

}  // namespace
}  // namespace dori_launcher::testing
