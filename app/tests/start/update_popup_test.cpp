// The update popup over a built shell: what the builder shows of a release
// post, the buttons offered for a release, what each does, and Install &
// Restart against a loopback release (a running game, a failing update, a
// hand-over that ends the launcher).

#include <gtest/gtest.h>

#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "start/listed_game.hpp"
#include "start/primary_click.hpp"
#include "start/update_world.hpp"
#include "ui_sounds/channel.hpp"

namespace dori_launcher::screens::update_popup {
namespace {

using testing::release_of;

using dori_core::Json;
using dori_system::update_service::Release;
using dori_ui::node::NodeId;

// Keys in the extra object replace those of the same name and new ones are added, so {"title", "
// "} blanks the title while "blocks" comes on top. A key can't be taken away like this, which is
// why the case without a summary builds its own object.
Json post(Json extra = Json::object()) {
  Json p{{"version", "1.7.0"}, {"title", "Spring build"}, {"summary", "Quicker start"}, {"publishedAt", 1700000000000}};
  p.update(extra);
  return p;
}

Json headings(const std::vector<std::string>& texts) {
  Json blocks = Json::array();
  for (const std::string& t : texts) blocks.push_back({{"type", "heading"}, {"text", t}});
  return blocks;
}

// Inheriting the constructors lets a test choose installed or source folder, and normal or
// scripted mode, as with the base.
struct PopupWorld : testing::LoggedUpdates {
  using LoggedUpdates::LoggedUpdates;

  // The caller's texts differ from those of post(): "Caller summary" against "Quicker start", and
  // "Dori Client 1.7.0" against "Spring build". A test can therefore tell from the shown text
  // which source won.
  Popup open(const std::optional<Json>& p, std::vector<Action> actions = {}) {
    return show(ui(), p, "UPDATE AVAILABLE", "2.0.0  \u2192  1.7.0", "Dori Client 1.7.0", "Caller summary",
                "Takes about a minute.", std::move(actions));
  }
  // The search covers the whole window and not one popup. An overlay that is still closing adds
  // its texts too, so a test that compares the result must first wait until the previous popup is
  // gone.
  std::vector<std::string> texts_of(const std::string& selector) {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(shell.handles.window_root, selector)) out.push_back(ui().text(n));
    return out;
  }
  // The footer's buttons' texts, in order.
  std::vector<std::string> buttons(const Popup& p) {
    std::vector<std::string> out;
    for (const NodeId b : *p.buttons) out.push_back(ui().text(b));
    return out;
  }
  // The flags are in the order of buttons(), so the last one belongs to the close button.
  std::vector<bool> disabled(const Popup& p) {
    std::vector<bool> out;
    for (const NodeId b : *p.buttons) out.push_back(ui().node(b)->disabled);
    return out;
  }
  // The text must match exactly, and the empty label presses the close button. A label that
  // matches nothing fires nothing, so a misspelt one shows up only in the expectations that
  // follow.
  void press(const Popup& p, const std::string& label) {
    for (const NodeId b : *p.buttons) {
      if (ui().text(b) == label) ui().fire_action(b);
    }
  }
  // This becomes true later than showing() becomes false: the mark is cleared with the press,
  // while the overlay stays in the tree until pulses have run its closing to the end.
  bool gone(const Popup& p) { return !ui().live(p.overlay); }
  void close_and_wait(const Popup& p) {
    close(ui(), p);
    ASSERT_TRUE(shell.world.pulse_until([&] { return gone(p); }));
  }
};

TEST(UpdatePopupPost, TheFirstPostOfTheVersionIsTheRelease) {
  // The version must be a string equal to the one asked for. The bare string, "1.7" and the number
  // 170 are passed over, and of the two posts for "1.7.0" the earlier one is taken.
  const Json feed{{"posts", Json::array({"not a post", Json{{"version", "1.7"}, {"title", "older"}},
                                         Json{{"version", 170}, {"title", "a number"}},
                                         Json{{"version", "1.7.0"}, {"title", "first"}},
                                         Json{{"version", "1.7.0"}, {"title", "second"}}})}};
  const auto found = release_posts(feed, "1.7.0");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)["title"], "first");
  // The trailing space alone makes the version differ, so nothing is trimmed before comparing.
  EXPECT_FALSE(release_posts(feed, "1.7.0 "));
  EXPECT_FALSE(release_posts(std::nullopt, "1.7.0"));
  EXPECT_FALSE(release_posts(Json::array({post()}), "1.7.0")) << "the feed is an object";
  EXPECT_FALSE(release_posts(Json{{"posts", post()}}, "1.7.0")) << "its posts are an array";
}

TEST(UpdatePopupPost, SummariesKeep260CharactersCountedAsCharacters) {
  // Each of these characters takes two bytes in UTF-8, so 260 of them are 520 bytes. A limit
  // counted in bytes would cut this text, and could even split a character.
  std::string e260;
  for (int i = 0; i < 260; ++i) e260 += "\u00e9";
  std::string e257;
  for (int i = 0; i < 257; ++i) e257 += "\u00e9";
  // A text of exactly 260 characters stays whole. At 261 the first 257 are kept and three dots
  // added, which makes 260 again.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {std::string(260, 'a'), std::string(260, 'a')},
      {std::string(261, 'a'), std::string(257, 'a') + "..."},
      {e260, e260},
      {e260 + "x", e257 + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_summary(c.text), c.shown) << c.text.size() << " bytes";
}

TEST(UpdatePopupPost, PointsAreTheNonBlankHeadingTexts) {
  // Only blocks that are objects of type heading with a string text count. The first is trimmed,
  // the blank one, the paragraph, the numeric text and the bare string are dropped, and the order
  // of the rest is kept.
  const Json blocks = Json::array({Json{{"type", "heading"}, {"text", "  Faster start  "}},
                                   Json{{"type", "heading"}, {"text", "   "}},
                                   Json{{"type", "paragraph"}, {"text", "Body"}},
                                   Json{{"type", "heading"}, {"text", 5}},
                                   "heading",
                                   Json{{"type", "heading"}, {"text", "New capes"}}});
  EXPECT_EQ(release_headings(blocks), (std::vector<std::string>{"Faster start", "New capes"}));
  // A single heading object outside an array gives no points, even though the block itself is well
  // formed.
  EXPECT_TRUE(release_headings(Json{{"type", "heading"}, {"text", "x"}}).empty());
}

TEST(UpdatePopupBuilder, WhatAPostGivesThePopup) {
  // Title and summary fall back differently: a blank title gives way to the caller's, while a post
  // without a summary shows none at all. Points fill two columns row by row, so the third, at
  // index 2, lands in column 0, row 1, and six headings stop after four cells. The blank heading
  // is dropped before cells are given out and leaves no gap.
  const struct {
    const char* name;
    std::optional<Json> post;
    std::string title;
    std::vector<std::string> summary;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // column, row of each point
    double cover;
  } cases[] = {
      {"no post", std::nullopt, "Dori Client 1.7.0", {"Caller summary"}, {}, 120},
      {"a post", post(), "Spring build", {"Quicker start"}, {}, 280},
      {"a blank title", post({{"title", "   "}}), "Dori Client 1.7.0", {"Quicker start"}, {}, 280},
      {"no summary", Json{{"version", "1.7.0"}, {"title", "Spring build"}}, "Spring build", {}, {}, 280},
      {"six headings", post({{"blocks", headings({"a", "b", "c", "d", "e", "f"})}}), "Spring build",
       {"Quicker start"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 280},
      {"three headings, one blank", post({{"blocks", headings({"a", " ", "b", "c"})}}), "Spring build",
       {"Quicker start"}, {{0, 0}, {1, 0}, {0, 1}}, 280},
      {"blocks not an array", post({{"blocks", Json{{"type", "heading"}, {"text", "a"}}}}), "Spring build",
       {"Quicker start"}, {}, 280},
  };
  // One world serves all the cases, so each turn has to close its popup and wait for it to go
  // before the next opens. Otherwise the window-wide text lookups would find two titles.
  PopupWorld w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Popup p = w.open(c.post);
    EXPECT_TRUE(showing());
    EXPECT_EQ(w.texts_of(".update-title"), std::vector<std::string>{c.title});
    EXPECT_EQ(w.texts_of(".update-summary"), c.summary);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const NodeId point : w.ui().lookup_all(p.overlay, ".update-point")) {
      const auto* n = w.ui().node(point);
      // An index that was never set reads as 0, so a point in the first column or row passes
      // whether or not its index was given.
      cells.emplace_back(n->column_index.value_or(0), n->row_index.value_or(0));
    }
    EXPECT_EQ(cells, c.cells);
    // The container exists only when there are points to hold, so a popup without any has no empty
    // box in its layout.
    EXPECT_EQ(w.ui().lookup_all(p.overlay, ".update-points").size(), c.cells.empty() ? 0u : 1u);
    const auto cover = w.ui().lookup_all(p.overlay, ".news-cover");
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_EQ(w.ui().node(cover[0])->pref_height, c.cover);
    EXPECT_EQ(w.ui().node(cover[0])->max_height, c.cover);
    w.close_and_wait(p);
    EXPECT_FALSE(showing());
  }
}

TEST(UpdatePopupBuilder, ItEntersFromFadedAndSmallerAndAtOnceInTheScriptedMode) {
  for (const bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted" : "normal");
    PopupWorld w(true, scripted);
    // Nothing is pulsed between opening and the checks below, so they see the very first state:
    // opacity 0 and scale 0.96 in normal mode, the final values in scripted mode.
    const Popup p = w.open(post());
    const NodeId card = w.ui().lookup_all(p.overlay, ".update-card").at(0);
    EXPECT_EQ(w.ui().node(p.overlay)->opacity, scripted ? 1.0 : 0.0);
    EXPECT_EQ(w.ui().node(card)->scale_x, scripted ? 1.0 : 0.96);
    EXPECT_EQ(testing::finite_motion_under(w.ui(), p.overlay), !scripted);
    // Both modes must end in the same state, so the checks after this line don't depend on the
    // mode.
    ASSERT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(w.ui().node(p.overlay)->opacity, 1.0);
    EXPECT_EQ(w.ui().node(card)->scale_x, 1.0);
    EXPECT_EQ(w.ui().node(card)->scale_y, 1.0);
  }
}

TEST(UpdatePopupBuilder, ItPlaysTheTabSoundAndTheScrimTakesNoClick) {
  PopupWorld w;
  auto channel = std::make_shared<dori_ui::ui_sounds::Channel>();
  // The channel is connected just for the time the popup opens. Disconnecting right after keeps
  // the later click out of it and leaves no channel behind for other tests.
  dori_ui::ui_sounds::connect(channel);
  const Popup p = w.open(std::nullopt);
  dori_ui::ui_sounds::connect(nullptr);
  // A zero wait is enough because the message must already have been sent while the popup opened.
  const auto sent = channel->receive(std::chrono::milliseconds(0));
  ASSERT_TRUE(std::holds_alternative<dori_ui::ui_sounds::Message>(sent));
  EXPECT_EQ(std::get<dori_ui::ui_sounds::Message>(sent).family, "tab");

  const NodeId scrim = w.ui().lookup_all(p.overlay, ".update-scrim").at(0);
  EXPECT_TRUE(w.ui().node(scrim)->input_handlers.empty());
  testing::primary_click(w.ui(), scrim);
  // Closing takes several pulses, so the click is given 20 of them, 320 ms at 16 ms each, before
  // the popup is checked to be still there.
  w.shell.world.pulses(20);
  EXPECT_TRUE(showing());
  EXPECT_TRUE(w.ui().live(p.overlay));
}

TEST(UpdatePopupActions, TheButtonsOfferedForARelease) {
  // "Install in background" is missing in just one unprepared case: a launcher update run from the
  // source folder outside the scripted mode. "Full post" needs both a prepared update and a post
  // for the version; the third case has the post but isn't ready, so it doesn't get the button.
  const struct {
    const char* name;
    bool ready;
    bool newer;
    bool installed;
    bool scripted;
    bool post;
    std::vector<std::string> labels;
  } cases[] = {
      {"a launcher update from the source folder", false, true, false, false, false, {"Maybe later", "Install now"}},
      {"the same in the scripted mode", false, true, false, true, false,
       {"Maybe later", "Install in background", "Install now"}},
      {"a launcher update, installed", false, true, true, false, true,
       {"Maybe later", "Install in background", "Install now"}},
      {"mod builds from the source folder", false, false, false, false, false,
       {"Maybe later", "Install in background", "Install now"}},
      {"ready, no post", true, true, true, false, false, {"Maybe later", "Install & Restart"}},
      {"ready with a post", true, true, false, true, true, {"Maybe later", "Full post", "Install & Restart"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopupWorld w(c.installed, c.scripted);
    // The feed has to be in the app state before actions() is called, because the button list is
    // made there and the feed isn't passed in.
    if (c.post) w.shell.app->state().borrow_mut()->news = Json{{"posts", Json::array({post()})}};
    std::vector<std::string> labels;
    for (const Action& a : actions(release_of("1.7.0", c.newer), c.ready)) labels.emplace_back(a.label);
    EXPECT_EQ(labels, c.labels);
    const Popup p = w.open(std::nullopt, actions(release_of("1.7.0", c.newer), c.ready));
    std::vector<std::string> shown = w.buttons(p);
    // The builder adds the close button itself, after the given actions and without text. It is
    // taken off here so that the rest can be compared with the labels.
    EXPECT_EQ(shown.back(), "") << "the close button comes last";
    shown.pop_back();
    EXPECT_EQ(shown, c.labels);
    // The primary button is the last action, not the last button. With two labels it is at index
    // 1, and the close button follows at index 2.
    EXPECT_EQ(w.ui().has_class(p.buttons->at(c.labels.size() - 1), "primary-button"), true);
    EXPECT_EQ(w.ui().has_class(p.buttons->at(0), "ghost-button"), true);
  }
}

TEST(UpdatePopupActions, WhatEachButtonDoes) {
  PopupWorld w;
  w.shell.app->state().borrow_mut()->news = Json{{"posts", Json::array({post()})}};
  const Release r = release_of("1.7.0", true);

  // The closing buttons clear the mark; the close button is one of them.
  for (const char* label : {"Maybe later", ""}) {
    const Popup p = w.open(std::nullopt, actions(r, false));
    w.press(p, label);
    EXPECT_FALSE(showing()) << label;
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(p); }));
  }

  // Counted before the popup opens, so that the growth by one below can only be the update dialog.
  const std::size_t dialogs = w.ui().popups().size();
  Popup p = w.open(std::nullopt, actions(r, false));
  w.press(p, "Install now");
  EXPECT_FALSE(showing());
  ASSERT_EQ(w.ui().popups().size(), dialogs + 1);
  const auto texts = w.shell.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Dori Client 1.7.0 is available"), texts.end());

  // From here on the next popup opens without waiting for the last one to go. That works because
  // press() uses the buttons of the given popup and not a search through the window.
  p = w.open(std::nullopt, actions(r, false));
  w.press(p, "Install in background");
  EXPECT_FALSE(showing());
  // No pulse has run since the press, so the click itself must have recorded the version.
  EXPECT_EQ(w.state().downloading_version, "1.7.0");
  EXPECT_EQ(w.shell.toasts(),
            std::vector<std::string>{"Downloading Dori 1.7.0 in the background - the bell shows the progress"});
  const NodeId toast = w.ui().lookup_all(w.ui().windows()[w.shell.handles.window].root, ".toast").at(0);
  EXPECT_NE(w.ui().lookup_all(toast, ".vicon").size(), 0u) << "the info icon";

  p = w.open(std::nullopt, actions(r, true));
  w.press(p, "Full post");
  EXPECT_FALSE(showing());
  // Opening the post marks the news as seen up to its publishedAt value, which post() sets to this
  // number.
  EXPECT_EQ(w.state().news_seen_at, 1700000000000);
  // The background download begun further up is still going on its own, so the test lets it end
  // before the world is taken down.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return !w.state().downloading; }));
}

TEST(UpdatePopupActions, EnterPressesThePrimaryButtonAndEscapeCloses) {
  namespace key = dori_ui::event::key;
  PopupWorld w;
  // A key is sent as down and then up, since a real press delivers both.
  const auto press = [&](dori_ui::event::Key k) {
    dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, k, true, {});
    dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, k, false, {});
  };
  Popup p = w.open(std::nullopt, actions(release_of("1.7.0", true), false));
  press(key::kEscape);
  EXPECT_FALSE(showing()) << "Escape is the close button";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(p); }));

  const std::size_t dialogs = w.ui().popups().size();
  p = w.open(std::nullopt, actions(release_of("1.7.0", true), false));
  press(key::kEnter);
  EXPECT_FALSE(showing());
  // Exactly one more dialog also shows that the key pressed a single button, once.
  EXPECT_EQ(w.ui().popups().size(), dialogs + 1) << "Enter is Install now";
}

TEST(UpdatePopupInstall, ARunningGameStopsItBeforeAnythingChanges) {
  PopupWorld w;
  testing::ListedGame game(w.opt.path(), testing::survival_profile());
  // Without a listed game the press would go on to a real update, so the test stops here if the
  // game could not be set up.
  ASSERT_TRUE(game.game);
  const Popup p = w.open(std::nullopt, actions(release_of("1.7.0", true), true));
  w.press(p, "Install & Restart");
  EXPECT_EQ(w.ui().text(p.status), "Close your game first - the launcher restarts to update.");
  // Three buttons, as there is no feed and so no "Full post": Maybe later, Install & Restart and
  // the close button. All of them stay usable, so the player can close the game and try again.
  EXPECT_EQ(w.disabled(p), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(showing()) << "the popup stays";
  // The click is logged even though the update is refused, so the log entry is written before the
  // check for a running game ends the attempt.
  EXPECT_NE(w.update_log().find("[ui] Install & Restart clicked for 1.7.0"), std::string::npos);
}

TEST(UpdatePopupInstall, AFailingUpdateIsShownAndEveryButtonWorksAgain) {
  PopupWorld w;
  Release r = release_of("1.7.0", true);
  // An installer whose digest is unknown is never fetched.
  r.installer = dori_system::update_service::Asset{"dado-divovu-launcher_1.7.0_amd64.deb",
                                                   w.server().url("/x.deb"), std::nullopt, 10, 0, 1};
  const Popup p = w.open(std::nullopt, actions(r, true));
  // Taken before the press, so that waiting_after(job) counts just the tasks the press starts.
  const std::uint64_t job = widgets::completions::last_id();
  w.press(p, "Install & Restart");
  // Checked before any pulse: the click has to disable the buttons at once, or a second press
  // could start the update twice.
  EXPECT_EQ(w.disabled(p), (std::vector<bool>{true, true, true})) << "the close button too";
  EXPECT_EQ(w.ui().text(p.status), "Updating - Dori Client closes and starts again by itself.");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  const std::string status = w.ui().text(p.status);
  EXPECT_TRUE(status.starts_with("That didn't work: ") && status.ends_with(" - try the bell.")) << status;
  // The text before the error is 18 characters long and the text after it 16. Cutting both off
  // leaves the bare error, which must be found unchanged in the launcher log.
  const std::string error = status.substr(18, status.size() - 18 - 16);
  EXPECT_NE(w.launcher_log().find("Update from the pop-up failed: " + error), std::string::npos);
  EXPECT_EQ(w.disabled(p), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(showing());
  // The server was never asked for the file, so the failure came from the missing digest and not
  // from a broken download.
  EXPECT_EQ(w.server().count("GET", "/x.deb"), 0u);
}

TEST(UpdatePopupInstall, AHandOverEndsTheLauncher600MsLater) {
  PopupWorld w;
  Release r = release_of("2.1.0", true);
  // asset() serves the zip on the loopback server and gives its real size and digest, so unlike in
  // the failing case the download can be verified.
  r.native_package = *dori_system::update_service::parse_asset(
      w.asset(testing::zip_name("2.1.0"), dori::testsupport::launcher_build_zip()), false);
  const Popup p = w.open(std::nullopt, actions(r, true));
  const std::uint64_t job = widgets::completions::last_id();
  w.press(p, "Install & Restart");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  EXPECT_TRUE(w.shell.app->update_context()->restart_started);
  // After a hand-over the buttons stay disabled, unlike after a failure, since the launcher is
  // about to end.
  EXPECT_EQ(w.disabled(p), (std::vector<bool>{true, true, true}));
  w.shell.world.pulses(34);  // 544 ms
  EXPECT_FALSE(w.ui().quit_requested());
  // 34 pulses of 16 ms end at 544 ms, short of the 600, and six more reach 640 ms. The delay is
  // thus checked from both sides.
  w.shell.world.pulses(6);
  EXPECT_TRUE(w.ui().quit_requested());
}

TEST(UpdatePopupReady, TheReadyPopupJoinsNoOpenPopup) {
  PopupWorld w;
  const Popup p = w.open(std::nullopt);
  // With a popup showing, the call must leave it alone: there is still one overlay, and its
  // overline is the old one.
  show_ready(w.ui(), release_of("2.1.0", true));
  EXPECT_EQ(w.ui().lookup_all(w.shell.handles.window_root, ".update-overlay").size(), 1u);
  EXPECT_TRUE(w.texts_of(".update-overline") == std::vector<std::string>{"UPDATE AVAILABLE"});
  w.close_and_wait(p);
  // The same call now opens its popup, so being turned away before left nothing behind that blocks
  // a later try.
  show_ready(w.ui(), release_of("2.1.0", true));
  EXPECT_EQ(w.texts_of(".update-overline"), std::vector<std::string>{"UPDATE READY"});
  EXPECT_EQ(w.texts_of(".update-status"),
            std::vector<std::string>{"Downloaded in the background. Restarting takes a few seconds."});
}

}  // namespace
}  // namespace dori_launcher::screens::update_popup
