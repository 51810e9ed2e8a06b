// The first-run onboarding over the main window's shell, headless: its step
// list, the Sign in and Bring your stuff pages, moving between them, the
// sign-in watcher and closing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace onboarding = screens::onboarding;
using dori_core::data::client_import::Source;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// One built shell and the helpers the tests below share. The card's own state (`overlay`,
// `page_host`, `step_list`, `current`, `closing`) comes from `first_run_look_step` and is passed
// to the helpers, so one world can serve whichever card a test opened.
struct OnboardingWorld {
  BuiltShell shell;
  // `scripted` goes straight to the shell. With true the card is at full opacity as soon as it
  // opens; false lets it fade in, which TheCardEntersExceptInTheScriptedMode needs.
  explicit OnboardingWorld(bool scripted = true) : shell(scripted) {}
  Ui& ui() { return shell.ui(); }

  std::vector<std::string> page_texts(const onboarding::StatePtr& state) { return shell.texts_under(state->page_host); }
  std::vector<std::string> step_texts(const onboarding::StatePtr& state) { return shell.texts_under(state->step_list); }
  // Looks through the whole card, the step list included. A missing text gives an empty NodeId
  // instead of stopping the test here, so the checks after the click have to catch it.
  NodeId find(const onboarding::StatePtr& state, const std::string& text) {
    return shell.find_text(*state->overlay, text).value_or(NodeId{});
  }
  // The overlay counts as gone when its node is no longer live, which comes some pulses after
  // `closing` is set.
  bool overlay_gone(const onboarding::StatePtr& state) { return !ui().live(*state->overlay); }
  // Puts the account straight into the app state, with no browser or request. An open card isn't
  // told: it finds out when its watcher next looks, so tests that call this with the card up run
  // pulses before reading the page.
  void sign_in(const std::string& name) {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = name;
    shell.app->state().borrow_mut()->account = s;
  }
};

// Label and name differ on purpose of the checks: "Lunar" gets the name "Lunar profile", so a page
// that showed the name instead of the label would fail the text comparisons.
std::vector<Source> sources(std::initializer_list<const char*> names) {
  std::vector<Source> out;
  for (const char* name : names) out.push_back({.label = name, .name = std::string(name) + " profile"});
  return out;
}

// An empty list of sources leaves a single step, so its Skip has no next page to go to and closes
// the card. The arguments of `first_run_look_step` are the window's Ui, the launchers found and
// the step to start on.
TEST(Onboarding, WithNoOtherLauncherOnlyTheSignInStep) {
  OnboardingWorld w;
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), {}, 0);
  // The last child of the window root is the one drawn on top.
  EXPECT_EQ(w.ui().children(w.shell.handles.window_root).back(), *state->overlay) << "the card lies over the window";
  EXPECT_EQ(w.step_texts(state), (std::vector<std::string>{"1", "Sign in"}));
  EXPECT_EQ(w.page_texts(state),
            (std::vector<std::string>{"WELCOME TO DORI", "Sign in",
                                      "Your Microsoft account, the same one the Minecraft Launcher uses.",
                                      "You need a Minecraft account to play. Signing in also turns on friends, "
                                      "cosmetics and Dori Coins.",
                                      "Sign in with Microsoft", "Skip for now"}));
  w.ui().layout();
  expect_description(describe_subtree(w.ui(), *state->overlay), "onboarding_sign_in");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "onboarding_sign_in_x1"));

  // `closing` is set within the click itself, while the overlay's removal needs pulses; hence one
  // direct check and one wait.
  w.ui().fire_action(w.find(state, "Skip for now"));
  EXPECT_TRUE(state->closing) << "the last step's Skip closes the card";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.overlay_gone(state); }));
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home");
}

// The account is there before the card opens, so the first page built already has the signed-in
// form and no watcher is involved. Closing this way must leave `import_chosen` false, or the
// import page would follow.
TEST(Onboarding, SignedInThePageSaysSoAndStartPlayingCloses) {
  OnboardingWorld w;
  w.sign_in("Steve");
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), {}, 0);
  EXPECT_EQ(w.page_texts(state), (std::vector<std::string>{"WELCOME TO DORI", "Sign in",
                                                           "Your Microsoft account, the same one the Minecraft "
                                                           "Launcher uses.",
                                                           "Signed in as Steve", "Start playing"}));
  w.ui().fire_action(w.find(state, "Start playing"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.overlay_gone(state); }));
  EXPECT_FALSE(state->import_chosen);
}

TEST(Onboarding, TheLaunchersFoundAreNamedOnTheSecondStep) {
  // `logos` is the number of logos drawn, not of launchers found: two sources labelled Lunar give
  // one, and seven launchers give five although the subtitle names all seven.
  const struct {
    std::vector<Source> found;
    const char* subtitle;
    std::size_t logos;
  } cases[] = {
      {sources({"Lunar", "Lunar"}), "We found Lunar on this PC.", 1},
      {sources({"A", "B"}), "We found A and B on this PC.", 2},
      {sources({"A", "B", "C"}), "We found A, B and C on this PC.", 3},
      {sources({"A", "B", "C", "D", "E", "F", "G"}), "We found A, B, C, D, E, F and G on this PC.", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subtitle);
    OnboardingWorld w;
    // Step 7 is asked for where two steps exist, so the card opens on index 1.
    const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), c.found, 7);
    EXPECT_EQ(state->current, 1u) << "a step past the end is the last";
    const std::vector<std::string> texts = w.page_texts(state);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "SWITCH");
    EXPECT_EQ(texts[1], "Coming from another client?");
    EXPECT_EQ(texts[2], c.subtitle);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Start fresh"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bring my stuff over"), 1);
    // Three heading texts, two per logo, then three more. Seven launchers with five logos give 3 +
    // 10 + 3 = 16 texts; Lunar alone gives 3 + 2 + 3 = 8.
    EXPECT_EQ(texts.size(), 3 + 2 * c.logos + 3)
        << "a letter in each logo and a name under it, the note and the two buttons";
  }
}

// Walks forward with Skip, signs in while the second step shows, then goes back, and reads the
// dots and captions of the step list at each point. In a row the dot is the first child and the
// caption the last; the dot's own first child is its number or its tick.
TEST(Onboarding, StepsBackAndForthAndTheirMarks) {
  OnboardingWorld w;
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), sources({"Lunar"}), 0);
  EXPECT_TRUE(w.ui().lookup_all(state->page_host, ".icon-button").empty()) << "no Back on the first step";
  // The same button that closes a card with one step moves on here, because a second step follows.
  w.ui().fire_action(w.find(state, "Skip for now"));
  EXPECT_EQ(state->current, 1u);
  EXPECT_FALSE(state->closing);

  // The first dot, skipped: its number, no tick, a muted caption; the
  // second: its number with an accent border and a strong caption.
  std::vector<NodeId> rows = w.ui().children(state->step_list);
  ASSERT_EQ(rows.size(), 2u);
  NodeId first_dot = w.ui().children(rows[0]).front();
  EXPECT_EQ(w.ui().text(w.ui().children(first_dot).front()), "1") << "nobody signed in: no tick";
  EXPECT_TRUE(w.ui().has_class(w.ui().children(rows[0]).back(), "t-muted"));
  const NodeId second_dot = w.ui().children(rows[1]).front();
  EXPECT_EQ(w.ui().text(w.ui().children(second_dot).front()), "2");
  EXPECT_NE(w.ui().node(second_dot)->inline_style->find("-fx-border-color: -dori-accent;"), std::string::npos);
  EXPECT_TRUE(w.ui().has_class(w.ui().children(rows[1]).back(), "t-strong"));

  // Signed in meanwhile: the step is done, a check on the accent.
  w.sign_in("Steve");
  // 32 pulses are 512 ms, just over the 500 ms within which the card notices a new account.
  w.shell.world.pulses(32);
  // The rows and the dot are looked up again, so the checks don't depend on the old nodes having
  // survived the update.
  rows = w.ui().children(state->step_list);
  first_dot = w.ui().children(rows[0]).front();
  EXPECT_TRUE(w.ui().has_class(w.ui().children(first_dot).front(), "vicon"));
  // The whole style is compared, so a border left over from the numbered form would fail as well.
  EXPECT_EQ(*w.ui().node(first_dot)->inline_style, "-fx-background-color: -dori-accent; -fx-background-radius: 11;");

  // Back is the page's icon button, missing on the first step and present on this one.
  w.ui().fire_action(w.ui().lookup_all(state->page_host, ".icon-button").front());
  EXPECT_EQ(state->current, 0u);
  EXPECT_EQ(w.page_texts(state)[1], "Sign in");
}

// The second click comes with no pulse in between, while the card is still closing and its button
// still exists. Handling both would open the import page twice.
TEST(Onboarding, BringMyStuffTwiceClosesOnceAndOpensTheImportOnce) {
  OnboardingWorld w;
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), sources({"Lunar"}), 1);
  const NodeId bring = w.find(state, "Bring my stuff over");
  const auto pages = [&] { return w.ui().lookup_all(w.shell.handles.content_host, ".client-import-page").size(); };
  w.ui().fire_action(bring);
  w.ui().fire_action(bring);
  EXPECT_TRUE(state->import_chosen);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.overlay_gone(state); }));
  // While `leaving_page` is set the change of page is still under way; the pages are counted once
  // it has cleared.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
  EXPECT_EQ(pages(), 1u) << "the import page, opened once";
}

// The player signs in while the Sign in step shows: within 500 ms the page
// turns into its signed-in form, and the watcher stops. (No client id is
// set up: the browser attempt ends at once without opening a browser.)
TEST(Onboarding, TheSignInWatcherTurnsThePage) {
  OnboardingWorld w;
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), {}, 0);
  w.ui().fire_action(w.find(state, "Sign in with Microsoft"));
  // The sign-in window is found by its title among the open ones; its index is kept for reading
  // its text now and closing it at the end.
  std::optional<std::size_t> sign_in_window;
  for (std::size_t i = 0; i < w.ui().windows().size(); ++i) {
    if (w.ui().windows()[i].open && w.ui().windows()[i].spec.title == "Sign in with Microsoft") sign_in_window = i;
  }
  ASSERT_TRUE(sign_in_window);
  EXPECT_TRUE(find_text(w.ui(), w.ui().windows()[*sign_in_window].root, "Finish signing in in your browser"))
      << "the browser sign-in starts at once";
  // 40 pulses are 640 ms, longer than the watcher's 500 ms, so it has looked at least once and
  // found nobody: the page must still be the signed-out one.
  w.shell.world.pulses(40);
  // `rfind` with position 0 matches at the very start or not at all, so this is a "starts with"
  // check. Text 3 is the line after the greeting, the title and the subtitle.
  EXPECT_EQ(w.page_texts(state)[3].rfind("You need a Minecraft account", 0), 0u);
  w.sign_in("Steve");
  w.shell.world.pulses(32);  // 512 ms
  EXPECT_EQ(w.page_texts(state)[3], "Signed in as Steve");
  // A single child at full opacity means the new form replaced the old one outright, with no
  // fading pair left in the host.
  EXPECT_EQ(w.ui().node(state->page_host)->children.size(), 1u);
  EXPECT_EQ(w.ui().node(w.ui().children(state->page_host).front())->opacity, 1) << "no transition";
  w.ui().request_window_close(*sign_in_window);
  ASSERT_TRUE(w.shell.world.settle());
}

// The saved account is restored after the card opened: the Sign in page
// follows, without a click.
TEST(Onboarding, TheAccountRestoredWhileItShowsTurnsThePage) {
  // Unlike the test above, no button is pressed, so the page has to notice the account without a
  // sign-in having been started from it.
  OnboardingWorld w;
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), {}, 0);
  EXPECT_EQ(w.page_texts(state)[3].rfind("You need a Minecraft account", 0), 0u);
  w.sign_in("Steve");
  w.shell.world.pulses(32);  // 512 ms
  EXPECT_EQ(w.page_texts(state)[3], "Signed in as Steve");
}

// With motion on, the overlay starts at opacity 0 and reaches 1, and the card inside it ends at
// scale 1. The scripted world gets its card at opacity 1 with no pulse run, which keeps pictures
// and text checks free of a half-finished entrance.
TEST(Onboarding, TheCardEntersExceptInTheScriptedMode) {
  OnboardingWorld w(false);
  const onboarding::StatePtr state = screens::customize::first_run_look_step(w.ui(), {}, 0);
  EXPECT_EQ(w.ui().node(*state->overlay)->opacity, 0);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().node(*state->overlay)->opacity == 1; }));
  const NodeId card = w.ui().children(*state->overlay).front();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().node(card)->scale_x == 1; }));

  OnboardingWorld scripted;
  const onboarding::StatePtr shown = screens::customize::first_run_look_step(scripted.ui(), {}, 0);
  EXPECT_EQ(scripted.ui().node(*shown->overlay)->opacity, 1);
}

// The first start's offer looks for other launchers in the home first, then
// lays the card over the window: one step without any found, the second
// naming the game's own launcher when its folder is there.
TEST(Onboarding, TheFirstStartsOfferOpensTheCard) {
  for (const bool found : {false, true}) {
    SCOPED_TRACE(found);
    OnboardingWorld w;
    // An options.txt in the home's .minecraft folder is enough for the scan to report the game's
    // own launcher.
    if (found) dori::testsupport::write_file(w.shell.world.home.path() / ".minecraft/options.txt", "fov:70\n");
    const std::size_t before = w.ui().children(w.shell.handles.window_root).size();
    onboarding::offer(w.shell.app, w.ui());
    // The scan's result comes back later, so right after the call the window root must have the
    // same number of children; `settle` lets the scan end and the card appear.
    EXPECT_EQ(w.ui().children(w.shell.handles.window_root).size(), before) << "nothing before the scan ends";
    ASSERT_TRUE(w.shell.world.settle());
    const std::vector<NodeId> layers = w.ui().children(w.shell.handles.window_root);
    ASSERT_EQ(layers.size(), before + 1);
    EXPECT_TRUE(w.ui().has_class(layers.back(), "modal-scrim"));
    EXPECT_TRUE(find_text(w.ui(), layers.back(), "WELCOME TO DORI"));
    // The step list names its second step from the start, so this text tells whether there are two
    // steps even while the first page shows.
    EXPECT_EQ(static_cast<bool>(find_text(w.ui(), layers.back(), "Bring your stuff")), found);
    if (!found) continue;
    const NodeId skip = find_text(w.ui(), layers.back(), "Skip for now").value_or(NodeId{});
    w.ui().fire_action(skip);
    EXPECT_TRUE(find_text(w.ui(), layers.back(), "We found Minecraft Launcher on this PC."));
  }
}

// Two names are joined by "and"; from three on, commas come before it, with none directly in front
// of "and". Duplicates drop to their first place in the list and case counts, so B, A, B, a
// becomes B, A, a.
TEST(Onboarding, NamesOfTheLaunchersFound) {
  EXPECT_EQ(onboarding::names_text({}), "");
  EXPECT_EQ(onboarding::names_text({"A"}), "A");
  EXPECT_EQ(onboarding::names_text({"A", "B"}), "A and B");
  EXPECT_EQ(onboarding::names_text({"A", "B", "C"}), "A, B and C");
  EXPECT_EQ(onboarding::distinct_names(sources({"B", "A", "B", "a"})), (std::vector<std::string>{"B", "A", "a"}));
}

}  // namespace
}  // namespace dori_launcher::testing
