// The Servers page in the started shell: saved servers pinged on loopback
// status servers (described and pictured; DORI_UPDATE_GOLDEN=1 writes both
// anew), the count and empty tile, search, "Refresh all", the profile
// chooser, Join and the double click, and the More menu.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/launcher/screens/servers/page.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/servers_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::StatusServer;
using dori::testsupport::status_reply;
using dori_ui::node::NodeId;

// Both entries share the loopback host, so the port alone decides which one answers. Only the
// first carries an "instanceId", so the second card has no profile to name, and "note" is a key
// beyond the ones these tests read.
std::string two_servers(std::uint16_t gold, std::uint16_t gone) {
  return R"([{"id":"s-gold","name":"Gold Rush","host":"127.0.0.1","port":)" + std::to_string(gold) +
         R"(,"instanceId":"survival","note":"kept"},{"id":"s-gone","name":"Gone","host":"127.0.0.1","port":)" +
         std::to_string(gone) + "}]";
}

class ServersPage : public ServersTest {
 protected:
  // The profile is added before a test opens the page. An entry whose "instanceId" is "survival"
  // then reads "via Survival", while any other id leaves the card asking for a profile.
  ServersPage() { w_.add_profile(survival_profile()); }
};

TEST_F(ServersPage, CardsShowTheirLiveStatus) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  // The codes in the message mark where its style changes, and the non-zero colour makes
  // status_json add a 64 by 64 PNG as the favicon.
  StatusServer gold(status_reply(status_json("\u00a76\u00a7lGold \u00a7r\u00a7fRush\n\u00a7bfresh maps", 1234, 5000,
                                             0xffd7262d)));
  write_servers(two_servers(gold.port(), closed_port()));
  open();
  ASSERT_TRUE(all_answered());
  EXPECT_EQ(texts_of(".server-name"), (std::vector<std::string>{"Gold Rush", "Gone"}));
  EXPECT_EQ(texts_of(".server-version"), (std::vector<std::string>{"Paper 1.21.4", ""}));
  // The values of all cards come as one flat list, players then ping for each card: 0 and 1 belong
  // to Gold Rush, 2 and 3 to Gone.
  EXPECT_EQ(texts_of(".server-stat-value")[0], "1,234");
  // One entry for two cards: a card without an answer has no maximum to show.
  EXPECT_EQ(texts_of(".server-stat-max"), (std::vector<std::string>{" / 5,000"}));
  EXPECT_EQ(texts_of(".server-stat-value")[2], "Offline");
  EXPECT_EQ(texts_of(".server-stat-value")[3], "\u2013");
  // The ping's quality follows the latency it reads.
  const auto pings = answered_pings();
  // answered_pings() takes only cards whose second value ends in " ms", so Gone, which shows a
  // dash there, is left out.
  ASSERT_EQ(pings.size(), 1u);
  const std::string latency = ui().text(pings[0].first);
  // stoull stops at the first character that isn't a digit, so "12 ms" gives 12. The expected
  // class is worked out from the latency on screen, so the check holds however long the answer
  // took.
  EXPECT_TRUE(ui().has_class(pings[0].first, std::string(screens::servers::latency_look(std::stoull(latency)).cls)))
      << latency;
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".server-dim").size(), 2u);
  const auto motds = ui().lookup_all(w_.handles.content_host, ".server-motd");
  ASSERT_EQ(motds.size(), 2u);
  // The message is cut where its style changes, which gives three runs. The line break stays at
  // the end of the run before it.
  EXPECT_EQ(texts_below(motds[0]), (std::vector<std::string>{"Gold ", "Rush\n", "fresh maps"}));
  EXPECT_EQ(texts_below(motds[1]), (std::vector<std::string>{"Can't connect to server"}));
  EXPECT_EQ(texts_of(".server-via"), (std::vector<std::string>{"via Survival", "Choose a profile"}));
  EXPECT_EQ(texts_of(".home-card-note").front(), "2 saved servers with live status");
  EXPECT_TRUE(shown("Nothing to discover right now.")) << "the service lists nothing";

  // This overwrites the measured latency, so it has to come after the check of the real one above
  // and before the description and the picture, which must be the same on each run.
  show_pings_as_12_ms();
  // The version tag gives way before the name does.
  const auto names = ui().lookup_all(w_.handles.content_host, ".server-name");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(shown_text(ui(), names[0]), "Gold Rush");
  expect_description(ui().window_info(w_.handles.window), "servers_page_1240x790");
  // One snapshot serves both the golden comparison and the pixel read further down, so the
  // contrast is measured on the same picture.
  const auto picture = dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "servers_cards_x1"));

  // The failure line reads on its card: its colour against the card's own
  // painted colour beside the short line.
  const auto failure = ui().lookup_all(motds[1], ".server-failure");
  ASSERT_EQ(failure.size(), 1u);
  // The fill is a variant, and get_if gives null when it holds something other than a plain
  // colour. The assertion below then ends the test before the channels are read.
  const auto* fill = std::get_if<dori_ui::color::Color>(&*ui().node(failure[0])->computed->fill);
  ASSERT_TRUE(fill);
  // Channels run from 0 to 1 and are rounded to the nearest byte: 0.5 gives 127.5, which lround
  // takes to 128. The next statement packs them as alpha, red, green, blue with alpha set to full.
  const auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(c * 255)); };
  const std::uint32_t text = 0xFF000000u | byte(fill->red) << 16 | byte(fill->green) << 8 | byte(fill->blue);
  const dori_ui::ui::Bounds box = ui().bounds_in_window(motds[1]);
  // The sample lies 4 in from the right edge of the message's box and 2 below its top, where the
  // short failure line doesn't reach, so it is the card's own colour. Window coordinates serve
  // directly as pixel coordinates here.
  const std::uint32_t card =
      dori_ui::testing::pixel(picture, static_cast<int>(box.x + box.width - 4), static_cast<int>(box.y + 2));
  EXPECT_GE(dori_ui::testing::contrast_ratio(text, card), 4.5);
}

// A saved server that doesn't answer: the card says why in a sentence, and
// offline it says so instead of blaming the address.
TEST_F(ServersPage, AFailedPingReadsAsASentence) {
  // Both cases use an address that refuses the connection, so only the offline flag can change the
  // sentence.
  const struct {
    bool offline;
    const char* text;
  } cases[] = {{false, "Can't connect to server"}, {true, "You're offline."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The flag is set before the page opens, because opening it is what starts the ping.
    dori_system::connectivity::set_offline(c.offline);
    write_servers(R"([{"id":"s-gone","name":"Gone","host":"127.0.0.1","port":)" + std::to_string(closed_port()) + "}]");
    // Going home first makes open() a real change of page in the second round too, so the page is
    // built again from the file just written.
    w_.app->navigate(ui(), "home");
    open();
    ASSERT_TRUE(all_answered());
    const auto motds = ui().lookup_all(w_.handles.content_host, ".server-motd");
    ASSERT_EQ(motds.size(), 1u);
    EXPECT_EQ(texts_below(motds[0]), (std::vector<std::string>{c.text}));
    // This goes over every text of the page, not only the message, so an internal word in a note
    // or a label fails as well.
    for (const std::string& t : texts_below(w_.handles.content_host)) {
      EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
    }
  }
  // The flag is set through a free function and isn't part of the fixture, so it would otherwise
  // stay as the last case left it for whatever runs next in the process.
  dori_system::connectivity::set_offline(false);
}


// In a narrow window the card's boxes keep apart: the name ends in "…",
// the profile chooser keeps its words and nothing runs over the stats.
TEST_F(ServersPage, NarrowCardsKeepTheirBoxesApart) {
  StatusServer gold(status_reply(status_json("A server", 3, 10)));
  // The entry names no profile, so its chooser shows the longer wording "Choose a profile" beside
  // a name too long for the card.
  write_servers(R"([{"id":"s-long","name":"A Very Long Server Name For A Narrow Card Of The Servers Page",)"
                R"("host":"127.0.0.1","port":)" + std::to_string(gold.port()) + "}]");
  open();
  ASSERT_TRUE(all_answered());
  // The same open page is resized from wide to narrow without being built again, so the cards have
  // to adapt to the new width in place.
  for (const double width : {1240.0, 820.0}) {
    SCOPED_TRACE(width);
    ui().set_window_size(w_.handles.window, width, 790);
    // Bounds are read only once motion has settled; in the middle of a transition they would be
    // passing values.
    ASSERT_TRUE(w_.settle_motion());
    const auto card = ui().lookup_all(w_.handles.content_host, ".server-card");
    ASSERT_EQ(card.size(), 1u);
    // The order matters: name 0, version 1, chooser 2, Join 3, then the stat cells. The width
    // check at the end of the loop picks the chooser as boxes[2].
    std::vector<NodeId> boxes;
    for (const char* selector : {".server-name", ".server-version", ".server-via", ".server-join"}) {
      const auto found = ui().lookup_all(card[0], selector);
      ASSERT_EQ(found.size(), 1u) << selector;
      boxes.push_back(found[0]);
    }
    for (const NodeId cell : ui().lookup_all(card[0], ".server-stat")) boxes.push_back(cell);
    ASSERT_EQ(boxes.size(), 6u) << "PLAYERS and PING";
    // Each pair is compared once, which makes 15 pairs for six boxes.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const auto a = ui().bounds_in_window(boxes[i]);
        const auto b = ui().bounds_in_window(boxes[j]);
        // Two boxes are apart if they are separated along at least one axis. The half unit allows
        // for fractional layout: a box ending at 100.3 and one starting at 100 still count as
        // apart.
        const bool apart = a.x + a.width <= b.x + 0.5 || b.x + b.width <= a.x + 0.5 || a.y + a.height <= b.y + 0.5 ||
                           b.y + b.height <= a.y + 0.5;
        EXPECT_TRUE(apart) << ui().text(boxes[i]) << " and " << ui().text(boxes[j]) << " overlap";
      }
    }
    // A chooser squeezed too small would still pass the overlap check, so its width is also held
    // against the size computed for it, with the same half unit of slack.
    EXPECT_GE(ui().bounds_in_window(boxes[2]).width, ui().compute_size(boxes[2], 1, 0, -1) - 0.5)
        << "the chooser keeps its words";
  }
}

// Thirty bold lines of 300 "W" stay inside the message's box: the cards and
// the page below show no part of them.
TEST_F(ServersPage, ALongMessageOfTheDayIsClippedToItsBox) {
  std::string motd;
  // The text is too large both ways, with 300 letters across and 30 lines down, and each line
  // repeats the bold code.
  for (int i = 0; i < 30; ++i) motd += "\u00a7l" + std::string(300, 'W') + "\n";
  StatusServer gold(status_reply(status_json(motd, 3, 10)));
  // The second server puts a card below the long message, where any text that ran out of its box
  // would show.
  write_servers(two_servers(gold.port(), closed_port()));
  open();
  ASSERT_TRUE(all_answered());
  const auto motds = ui().lookup_all(w_.handles.content_host, ".server-motd");
  ASSERT_EQ(motds.size(), 2u);
  // The height only proves that the box stays small. Text painted outside it would leave the
  // bounds unchanged, so the picture below covers that part.
  EXPECT_LE(ui().bounds_in_window(motds[0]).height, 40);
  show_pings_as_12_ms();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "servers_long_motd_x1"));
}
TEST_F(ServersPage, NoServersShowsTheTileWhichOpensAdd) {
  // The file exists and holds an empty list. Zero takes the plural wording in the note checked
  // below.
  write_servers("[]");
  open();
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(texts_of(".home-card-note").front(), "0 saved servers with live status");
  const auto tiles = ui().lookup_all(w_.handles.content_host, ".dashed-tile");
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(texts_below(tiles[0]),
            (std::vector<std::string>{"No servers yet", "Add the servers you play on - you'll see who's online and "
                                                        "can launch straight into them."}));
  // The click goes through the input path to the tile itself, as a press by the user would,
  // instead of firing an action on the node.
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.button = dori_ui::event::MouseButton::Primary;
  click.click_count = 1;
  dori_ui::textinput::handle_input(ui(), tiles[0], click);
  // The dialog opens in a layer over the window, so frames are run before its text is looked up.
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Add Server")) << "the tile opens the Add dialog";
}

TEST_F(ServersPage, OneServerIsCountedSingular) {
  write_servers(R"([{"id":"a","name":"A","host":"127.0.0.1","port":)" + std::to_string(closed_port()) + "}]");
  open();
  // Exactly one is the only count with the singular; the tests with no servers and with two cover
  // the plural on either side.
  EXPECT_EQ(texts_of(".home-card-note").front(), "1 saved server with live status");
}

TEST_F(ServersPage, SearchHidesCardsThatDoNotMatch) {
  write_servers(R"([{"id":"a","name":"Alpha","host":"localhost","port":25565},)"
                R"({"id":"b","name":"BETA","host":"localhost","port":25566}])");
  open();
  const NodeId field = ui().lookup_all(w_.handles.content_host, ".topbar-search-field").front();
  // Filtering turns a card's visibility off and leaves the node in the tree, so cards() keeps
  // returning both, in the file's order.
  const auto visible = [&] {
    std::vector<bool> out;
    for (const NodeId c : cards()) out.push_back(ui().node(c)->visible);
    return out;
  };
  // Alpha is on the default port, which isn't part of the address that is searched, so ":25565"
  // finds neither card. BETA's port is part of its address, so "localhost:25566" finds it.
  ui().set_input_text(field, ":25565");
  EXPECT_EQ(visible(), (std::vector<bool>{false, false}));
  ui().set_input_text(field, "localhost:25566");
  EXPECT_EQ(visible(), (std::vector<bool>{false, true}));
  // Case is ignored both ways: lower case finds "BETA" here, and upper case finds "Alpha" next.
  ui().set_input_text(field, "beta");
  EXPECT_EQ(visible(), (std::vector<bool>{false, true}));
  ui().set_input_text(field, "ALPHA");
  EXPECT_EQ(visible(), (std::vector<bool>{true, false}));
  // A search of nothing but spaces counts as no search, so both cards come back.
  ui().set_input_text(field, "  ");
  EXPECT_EQ(visible(), (std::vector<bool>{true, true}));
}

// The page built anew, after a server is edited, removed or added or when
// it is shown again, keeps the search typed, its selection and its focus:
// the new cards show as the search says.
TEST_F(ServersPage, ARebuiltPageKeepsItsSearch) {
  using dori_core::settings::SavedServer;
  using screens::servers::FormValues;
  // All entries share one closed port, as their status plays no part in this test.
  const std::uint16_t gone = closed_port();
  const auto entry = [&](const std::string& id, const std::string& name) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","host":"127.0.0.1","port":)" + std::to_string(gone) + "}";
  };
  const std::string three =
      "[" + entry("h", "Hypixel") + "," + entry("m", "Mineplex") + "," + entry("l", "Local") + "]";
  // Edits, removals and additions all go through change_servers, which is given the work as a
  // function of the data folder.
  const auto change = [&](screens::servers::ServerChange what) {
    screens::servers::change_servers(ui(), std::move(what), "save the server", true);
  };
  const auto entered = [&](const std::string& name) { return FormValues{name, "127.0.0.1", gone, std::nullopt}; };
  // "names" lists every card in order, and "visible" those that match "hyp". "focused" says both
  // whether the field gets the focus before the rebuild and whether it must have it afterwards.
  const struct {
    const char* what;
    std::function<void()> rebuild;
    std::vector<std::string> names;
    std::vector<std::string> visible;
    bool focused;
  } cases[] = {
      {"an edit",
       [&] {
         const std::vector<SavedServer> saved = SavedServer::load_all(w_.data_dir());
         ASSERT_EQ(saved.size(), 3u);
         // The closure holds its own copies of the server and the values, because "saved" is gone
         // once rebuild() returns and the change may run later, during the frames waited for
         // below.
         change([server = saved[1], values = entered("Mineplex Classic")](const std::filesystem::path& dir) {
           return screens::servers::edit_server(dir, server, values);
         });
       },
       {"Hypixel", "Mineplex Classic", "Local"},
       {"Hypixel"},
       false},
      {"a remove",
       [&] {
         change([](const std::filesystem::path& dir) { return screens::servers::remove_server(dir, "l"); });
       },
       {"Hypixel", "Mineplex"},
       {"Hypixel"},
       false},
      {"an add",
       [&] {
         // "Hyperion" matches the search typed before the card existed, so its card has to show
         // although it was never filtered on the old page.
         change([values = entered("Hyperion")](const std::filesystem::path& dir) {
           return screens::servers::add_server(dir, values);
         });
       },
       {"Hypixel", "Mineplex", "Local", "Hyperion"},
       {"Hypixel", "Hyperion"},
       false},
      {"the page shown again", [&] { w_.app->reload_page(ui()); }, {"Hypixel", "Mineplex", "Local"}, {"Hypixel"},
       true},
  };
  // The result is optional because this is polled while the page is being replaced, when there may
  // be no field to find.
  const auto field = [&]() -> std::optional<NodeId> {
    const auto found = ui().lookup_all(w_.handles.content_host, ".topbar-search-field");
    return found.empty() ? std::nullopt : std::optional(found.front());
  };
  const auto selection = [&](NodeId f) {
    const auto* input = ui().node(f)->kind.get<dori_ui::node::TextInputData>();
    return std::pair{input->anchor, input->caret};
  };
  const auto visible = [&] {
    std::vector<std::string> out;
    for (const NodeId card : cards()) {
      if (ui().node(card)->visible) out.push_back(texts_of(".server-name", card).front());
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same three servers, since the one before it may have changed the
    // file.
    write_servers(three);
    w_.app->navigate(ui(), "home");
    open();
    ASSERT_EQ(cards().size(), 3u);
    const NodeId before = field().value();
    ui().set_input_text(before, "hyp");
    // Selecting from 1 to 3 covers "yp". That differs from the whole text and from a caret at the
    // end, so a field that was merely refilled wouldn't pass.
    dori_ui::textinput::set_selection(ui(), before, 1, 3);
    if (c.focused) ui().focus(before);
    ASSERT_EQ(visible(), (std::vector<std::string>{"Hypixel"}));

    c.rebuild();
    // A new field node is the sign that the page was rebuilt. The card count can't show it alone,
    // as an edit and a reload keep three cards; it is awaited too, because cards can arrive in
    // later frames than the field.
    ASSERT_TRUE(w_.world.pulse_until([&] {
      const std::optional<NodeId> now = field();
      return now && *now != before && cards().size() == c.names.size();
    }));
    const NodeId after = field().value();
    EXPECT_EQ(texts_of(".server-name"), c.names);
    EXPECT_EQ(ui().text(after), "hyp");
    EXPECT_EQ(selection(after), (std::pair<std::uint64_t, std::uint64_t>{1, 3}));
    EXPECT_EQ(visible(), c.visible);
    // The comparison works both ways: the field must regain a focus it had, and must not take one
    // it didn't have.
    EXPECT_EQ(ui().focused_node(w_.handles.window) == after, c.focused);
  }
}

// A long list's cards come over the frames after the first, in order; a
// card built after a search was typed shows as the search says.
TEST_F(ServersPage, ALongListsCardsComeOverTheFramesAfterTheFirst) {
  const std::uint16_t gone = closed_port();
  std::string list = "[";
  for (int i = 0; i < 60; ++i) {
    list += (i ? "," : "") + std::string(R"({"id":"s)") + std::to_string(i) + R"(","name":"Server )" +
            std::to_string(i) + R"(","host":"127.0.0.1","port":)" + std::to_string(gone) + "}";
  }
  write_servers(list + "]");
  // This navigates directly because open() also settles, and by then all the cards would be built
  // and the first batch could not be counted.
  w_.app->navigate(ui(), "servers");
  // The frame the worker's read lands in builds the first cards; on a clock
  // where each card takes 3 ms, as on a slow machine (a quick one builds all
  // 60 within the frame's budget).
  std::size_t first = 0;
  {
    // The slow clock lasts only for this block, so the frames after it run on normal time again.
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
    ASSERT_TRUE(w_.world.pulse_until([&] { return !cards().empty(); }));
    first = cards().size();
  }
  EXPECT_LT(first, 60u) << "the rest come over the frames after";
  const NodeId field = ui().lookup_all(w_.handles.content_host, ".topbar-search-field").front();
  // The search is typed while some cards are still to be built; settle() then lets the rest come.
  // Cards from both sides of that moment are checked below.
  ui().set_input_text(field, "server 1");
  settle();
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("Server " + std::to_string(i));
  EXPECT_EQ(texts_of(".server-name"), names);
  const auto shown = cards();
  ASSERT_EQ(shown.size(), 60u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    // The search matches part of a name, so "server 1" shows Server 1 and Server 10 to 19, eleven
    // of the sixty. Server 21 contains "Server 2" and stays hidden.
    EXPECT_EQ(ui().node(shown[i])->visible, i == 1 || (i >= 10 && i < 20));
  }
  ui().set_input_text(field, "");
  for (const NodeId card : shown) EXPECT_TRUE(ui().node(card)->visible);
}

// The saved servers are read on a worker: while another thread holds the
// file's lock the page opens and its frames go on, the discover section
// without the count; the cards come once the lock is let go.
TEST_F(ServersPage, TheSavedServersAreReadOffTheUiThread) {
  write_servers(two_servers(closed_port(), closed_port()));
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // The thread takes the file's lock first and then reports it through "held". The lock is
  // declared before the guard, so it is released last, when the function returns. Waiting gives up
  // the mutex, which lets the test set "release".
  std::thread holder([&] {
    const dori_core::files::PathLock lock(servers_file());
    std::unique_lock<std::mutex> guard(mutex);
    held = true;
    changed.notify_all();
    // Bounded only so that a page that waits for the file fails the test
    // below instead of hanging it.
    changed.wait_for(guard, std::chrono::seconds(60), [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> guard(mutex);
    // The condition is checked before waiting, so a notification sent earlier isn't missed. From
    // here on the file's lock is certainly held.
    changed.wait(guard, [&] { return held; });
  }
  w_.app->navigate(ui(), "servers");
  // A fixed number of frames is run here; settling is left until the lock is free, since the read
  // can't finish before then.
  w_.world.pulses(5);
  ui().layout();
  EXPECT_EQ(texts_of(".page-title"), (std::vector<std::string>{"Servers"}));
  // Other notes on the page share this class, and the count may be missing altogether, so it is
  // picked by its ending and not by its position.
  const auto counts = [&] {
    std::vector<std::string> out;
    for (const std::string& t : texts_of(".home-card-note")) {
      if (t.ends_with("with live status")) out.push_back(t);
    }
    return out;
  };
  EXPECT_TRUE(counts().empty()) << "the count waits for the read";
  EXPECT_TRUE(cards().empty());
  {
    // The flag changes under the mutex, so the holder can't miss it between checking its condition
    // and going to sleep.
    const std::lock_guard<std::mutex> guard(mutex);
    release = true;
  }
  changed.notify_all();
  // Once the thread is joined its file lock is gone, so the settle that follows can wait for the
  // read to finish.
  holder.join();
  settle();
  EXPECT_EQ(texts_of(".server-name"), (std::vector<std::string>{"Gold Rush", "Gone"}));
  EXPECT_EQ(counts(), (std::vector<std::string>{"2 saved servers with live status"}));
}

TEST_F(ServersPage, RefreshAllAndRefreshStatusPingAgain) {
  // Each card has a status server of its own, so the count of accepted connections tells which
  // card was pinged.
  StatusServer a(status_reply(status_json("a", 1, 10)));
  StatusServer b(status_reply(status_json("b", 2, 10)));
  write_servers(R"([{"id":"a","name":"A","host":"127.0.0.1","port":)" + std::to_string(a.port()) +
                R"(},{"id":"b","name":"B","host":"127.0.0.1","port":)" + std::to_string(b.port()) + "}]");
  open();
  ASSERT_TRUE(all_answered());
  EXPECT_EQ(a.accepted() + b.accepted(), 2);
  const NodeId refresh = ui().lookup_all(w_.handles.content_host, ".icon-only").front();
  ui().fire_action(refresh);
  // This is read before any frame is run, so the look has to change within the action itself.
  EXPECT_EQ(texts_of(".server-stat-value")[0], "\u2026") << "the pinging look comes at once";
  ASSERT_TRUE(w_.world.settle());
  ASSERT_TRUE(all_answered());
  // Each server was asked once when the page opened and once by the refresh, which makes two
  // apiece.
  EXPECT_EQ(a.accepted(), 2);
  EXPECT_EQ(b.accepted(), 2);
  EXPECT_EQ(stored().size(), 2u) << "nothing is written";

  // The More menu of the second card: Refresh status pings that card only.
  ui().fire_action(ui().lookup_all(cards()[1], ".icon-button")[1]);
  // The menu opens in a layer, so frames are run before its items are looked up.
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Copy address"));
  EXPECT_TRUE(layer_text("Remove"));
  choose("Refresh status");
  ASSERT_TRUE(w_.world.settle());
  ASSERT_TRUE(all_answered());
  // The first server stays at two and only the second goes up to three, which shows that the other
  // card was left alone.
  EXPECT_EQ(a.accepted(), 2);
  EXPECT_EQ(b.accepted(), 3);
}

TEST_F(ServersPage, CopyAddressLeavesTheDefaultPortOut) {
  write_servers(R"([{"id":"a","name":"A","host":"play.localhost","port":25565},)"
                R"({"id":"b","name":"B","host":"play.localhost","port":25570}])");
  open();
  // The two hosts are the same and only the ports differ. The second address also differs from the
  // first, so a copy that did nothing would leave the old text and fail.
  for (const auto& [card, address] : {std::pair{0, "play.localhost"}, std::pair{1, "play.localhost:25570"}}) {
    ui().fire_action(ui().lookup_all(cards()[card], ".icon-button")[1]);
    w_.world.pulses(2);
    choose("Copy address");
    EXPECT_EQ(dori_ui::clipboard::get_text(ui().clipboard()), address);
  }
}

TEST_F(ServersPage, ChoosingAProfileWritesItAndEnablesJoin) {
  // Signed out, the button would read "Sign in", so the sign-in comes before the page opens.
  w_.sign_in();
  // No profile has the id "nobody", so the card behaves as if none were chosen. The "extra" key is
  // there to see whether saving the choice keeps what it doesn't change.
  write_servers(R"([{"id":"a","name":"A","host":"127.0.0.1","port":)" + std::to_string(closed_port()) +
                R"(,"instanceId":"nobody","extra":[1,2]}])");
  open();
  // This node is kept for the whole test. The later checks on it hold only if choosing a profile
  // updates the card in place instead of building a new one.
  const NodeId join = ui().lookup_all(w_.handles.content_host, ".server-join").front();
  EXPECT_EQ(ui().text(join), "Join");
  EXPECT_TRUE(ui().node(join)->disabled);
  EXPECT_EQ(texts_of(".server-via"), (std::vector<std::string>{"Choose a profile"}));

  // A double click on the card with Join disabled starts nothing.
  std::vector<std::pair<std::string, std::string>> launched;
  screens::servers::set_launcher_for_tests(
      [&](dori_ui::ui::Ui&, const dori_core::instance::Instance& p, const std::string& address,
          const screens::servers::LaunchNodes& nodes) {
        launched.emplace_back(p.id.value_or(""), address);
        EXPECT_EQ(nodes.button, join);
      });
  dori_ui::event::InputEvent twice;
  twice.type = dori_ui::event::EventType::Clicked;
  twice.button = dori_ui::event::MouseButton::Primary;
  // The click count is what makes this a double click, and it is sent to the card itself, not to
  // its button.
  twice.click_count = 2;
  dori_ui::textinput::handle_input(ui(), cards().front(), twice);
  EXPECT_TRUE(launched.empty());

  const NodeId via = ui().lookup_all(w_.handles.content_host, ".server-via").front();
  ui().set_menu_showing(via, true);
  w_.world.pulses(2);
  // The item is found by its full text, the profile's name and its version with two spaces on each
  // side of the dot.
  choose("Survival  \u00b7  1.21.4");
  ASSERT_TRUE(w_.world.settle()) << "the choice is saved on a worker";
  EXPECT_EQ(stored()[0]["instanceId"], "survival");
  EXPECT_EQ(stored()[0]["extra"], dori_core::Json::parse("[1,2]")) << "other keys are kept";
  EXPECT_EQ(texts_of(".server-via"), (std::vector<std::string>{"via Survival"}));
  EXPECT_FALSE(ui().node(join)->disabled);

  // The same event with a count of one, now that Join is enabled, shows that the count alone
  // decides whether the game starts.
  dori_ui::event::InputEvent once = twice;
  once.click_count = 1;
  dori_ui::textinput::handle_input(ui(), cards().front(), once);
  EXPECT_TRUE(launched.empty()) << "a single click starts nothing";
  dori_ui::textinput::handle_input(ui(), cards().front(), twice);
  ASSERT_EQ(launched.size(), 1u);
  // The closed port was never kept in a variable, so the expected address reads it back from the
  // saved file.
  EXPECT_EQ(launched[0], (std::pair<std::string, std::string>{"survival", "127.0.0.1:" + std::to_string(
                                                                                         stored()[0]["port"].get<int>())}));
}

TEST_F(ServersPage, SignedOutJoinReadsSignIn) {
  write_servers(R"([{"id":"a","name":"A","host":"127.0.0.1","port":)" + std::to_string(closed_port()) +
                R"(,"instanceId":"survival"}])");
  open();
  const NodeId join = ui().lookup_all(w_.handles.content_host, ".server-join").front();
  EXPECT_EQ(ui().text(join), "Sign in");
  // Being signed out leaves the button usable, unlike a missing profile, which disables it.
  EXPECT_FALSE(ui().node(join)->disabled);
}

TEST_F(ServersPage, TheSideColumnFollowsTheBodyWidth) {
  write_servers("[]");
  open();
  // The page is header over body; the body is the list beside the column.
  const NodeId page = ui().children(w_.handles.content_host).front();
  // The nodes are found by their position in the tree, so a change to the page's structure shows
  // up here first; the check for "Quick Play" confirms that the right column was reached.
  const NodeId body = ui().children(page).at(1);
  const NodeId column = ui().children(body).at(1);
  EXPECT_TRUE(w_.find_text(column, "Quick Play"));
  // The two widths sit on either side of the limit: at 1000 the column is still hidden, and one
  // more shows it.
  for (const auto& [width, shown] : {std::pair{1000.0, false}, std::pair{1001.0, true}}) {
    ui().resize(body, width, 500);
    // The body is resized directly and its width event fired by hand, so the handler is tested at
    // exact widths without resizing the window.
    ui().fire(body, dori_ui::event::kWidthChanged);
    EXPECT_EQ(ui().node(column)->visible, shown) << width;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
