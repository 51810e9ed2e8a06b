// The profile settings dialog in the started shell over a real data folder:
// card size, the memory rules and their save, the switches that write at
// once, closing once, and the three sections described and General
// pictured (DORI_UPDATE_GOLDEN=1 writes both anew).

#include "dori/launcher/screens/profile/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/key_press.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/settings_card.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance_settings {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::Instance;
using dori_ui::node::NodeId;
using testing::BuiltShell;

// Both sides keep 60 free until a cap is reached: 800 by 600 gives 740 by 540, while 2000 by 1200
// stops at 940 by 650. A width of zero gives no size at all, so a caller has to handle the empty
// result. The version card's height follows the same pattern, 500 giving 440 and 1000 stopping at
// 640.
TEST(ProfileSettingsRules, TheCardFitsItsSpace) {
  EXPECT_EQ(card_size(800, 600), (std::pair{740.0, 540.0}));
  EXPECT_EQ(card_size(2000, 1200), (std::pair{940.0, 650.0}));
  EXPECT_FALSE(card_size(0, 600));
  EXPECT_EQ(version_card_max_height(500), 440);
  EXPECT_EQ(version_card_max_height(1000), 640);
}

TEST(ProfileSettingsRules, AutomaticMemoryAndTheStoredPair) {
  // A missing maximum reads as automatic even beside a stored minimum, and so does the pair 4096 /
  // 4096 or a lone maximum of 4096. One megabyte less in the minimum, 4095 / 4096, is already a
  // fixed choice.
  const struct {
    std::optional<std::int32_t> min, max;
    bool automatic;
  } cases[] = {{std::nullopt, std::nullopt, true}, {1024, std::nullopt, true}, {4096, 4096, true},
               {std::nullopt, 4096, true},        {4095, 4096, false},        {2048, 8192, false}};
  for (const auto& c : cases) {
    Instance p;
    p.ram_min_mb = c.min;
    p.ram_max_mb = c.max;
    // An absent value prints as -1 in the failure message, so 1024/-1 names the row with only a
    // minimum.
    EXPECT_EQ(is_automatic(p), c.automatic) << c.min.value_or(-1) << "/" << c.max.value_or(-1);
  }
  // Saving and reading back have to agree: the minimum drops by one, and 4095 / 4096 is the pair
  // that the table above lists as not automatic.
  const StoredMemory fixed = stored_memory(false, 4096, 4096);
  EXPECT_EQ(fixed.min_mb, 4095) << "4096 / 4096 would read as automatic";
  EXPECT_EQ(fixed.max_mb, 4096);
  // 5000.4 rounds to 5000, and the smaller maximum of 3000 is raised to meet it. The equal pair
  // that results is kept as it is, unlike 4096 / 4096.
  const StoredMemory crossed = stored_memory(false, 5000.4, 3000);
  EXPECT_EQ(crossed.min_mb, 5000);
  EXPECT_EQ(crossed.max_mb, 5000) << "the larger value is the maximum";
  // A half rounds up, so 3071.5 is stored as 3072.
  EXPECT_EQ(stored_memory(false, 3071.5, 8192).min_mb, 3072);
  // With automatic on, the slider values 1 and 2 are ignored and no maximum is stored.
  EXPECT_FALSE(stored_memory(true, 1, 2).max_mb);
}

// Megabytes are divided by 1024 and shown with one decimal: 3583.6 is about 3.4996 GB and reads
// 3.5, and 3071.5 reads 3.0, not 2.9.
TEST(ProfileSettingsRules, SliderLabelsInGigabytes) {
  EXPECT_EQ(slider_text(3071.5), "3.0 GB");
  EXPECT_EQ(slider_text(3583.6), "3.5 GB");
  EXPECT_EQ(slider_text(4096), "4.0 GB");
}

// A fixed amount in bytes keeps the "This PC has 16.0 GB" text the same on every machine. The ull
// suffix matters, since 16 << 30 does not fit a 32-bit int.
std::uint64_t sixteen_gb() { return 16ull << 30; }

// Every test gets its own shell and data folder, and the installed memory source is swapped for
// the test's length. The swap happens in the constructor's body, after the members are built, so
// the shell itself is constructed under the previous source. The destructor puts that source back
// before the shell goes.
class ProfileSettings : public ::testing::Test {
 protected:
  ProfileSettings() { previous_ = dori_core::launch::set_installed_memory_source(&sixteen_gb); }
  ~ProfileSettings() override { dori_core::launch::set_installed_memory_source(previous_); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path data() { return w_.data_dir(); }
  // Looks the profile up in the data folder on each call, so a test compares what was saved and
  // not the copy it handed to the dialog. The profile has to exist, as value() is taken unchecked.
  Instance stored() { return app::find_profile(data(), "survival").value(); }

  // The dialog starts from the record passed in. To reopen after a save, pass stored(), because
  // the test's own copy still holds the old values.
  void open(const Instance& profile) {
    show(ui(), profile, nullptr);
    settle();
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test's next lines
  // still run.
  void settle() { ASSERT_TRUE(w_.settle_motion()); }
  std::optional<NodeId> card() { return card_.card(); }
  NodeId control(const std::string& title) { return card_.control(title); }
  NodeId row_of(const std::string& title) { return card_.row_of(title); }
  void section(const std::string& name) { card_.section(name); }
  void click(NodeId target) {
    testing::primary_click(ui(), target);
  }
  // Settles after the key, so the closing motion and the save are over when it returns. A test
  // that needs two presses in a row has to send the keys itself.
  void escape() {
    testing::key_taken(ui(), dori_ui::event::key::kEscape);
    settle();
  }

  dori_core::launch::InstalledMemoryFn previous_ = nullptr;
  BuiltShell w_;
  // Takes the shell by reference, so it has to stay declared after w_.
  testing::SettingsCard card_{w_};
};

TEST_F(ProfileSettings, AnOldDefaultPairOpensAutomaticWithTheSliderRowsOff) {
  Instance p = testing::survival_profile();
  p.ram_min_mb = 4096;
  p.ram_max_mb = 4096;
  w_.add_profile(p);
  open(p);
  section("Memory & Java");
  EXPECT_TRUE(widgets::is_selected(ui(), control("Automatic memory")));
  EXPECT_TRUE(ui().node(row_of("Minimum"))->disabled);
  EXPECT_TRUE(ui().node(row_of("Maximum"))->disabled);
  EXPECT_TRUE(w_.find_text(*card(), "This PC has 16.0 GB"));
  // The rows that take no input look it, once: the row dimmed, not its slider again.
  const auto shown_opacity = [&](NodeId n) { return ui().node(n)->computed->opacity.value_or(1.0); };
  for (const char* title : {"Minimum", "Maximum"}) {
    EXPECT_DOUBLE_EQ(shown_opacity(row_of(title)), 0.45) << title;
    const auto sliders = ui().lookup_all(row_of(title), ".slider");
    ASSERT_EQ(sliders.size(), 1u) << title;
    // Opacity multiplies down the tree: a slider dimmed as well would show at 0.45 times 0.45,
    // about 0.2. A node with no opacity of its own counts as 1.0.
    EXPECT_DOUBLE_EQ(shown_opacity(sliders[0]), 1.0) << title;
  }
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_settings_memory_automatic_x1"));
}

TEST_F(ProfileSettings, LowMemoryWritesAtOnceAndArgumentsOnClose) {
  Instance p = testing::survival_profile();
  p.extra["reserveMemory"] = "yes";  // not a boolean: on
  w_.add_profile(p);
  open(p);
  section("Memory & Java");
  EXPECT_TRUE(widgets::is_selected(ui(), control("Reserve memory up front")));
  // This one switch leads to three results checked below: lowMemory is stored, the reserve row
  // goes off, and the odd "yes" is cleaned out of the record by the same write.
  ui().activate(control("Low memory mode"));
  settle();
  EXPECT_EQ(stored().extra.value("lowMemory", false), true) << "written before the dialog closes";
  EXPECT_TRUE(ui().node(row_of("Reserve memory up front"))->disabled);
  EXPECT_FALSE(stored().extra.contains("reserveMemory")) << "on: the key goes";

  ui().set_input_text(control("Java arguments"), "   -XX:+UseG1GC  ");
  EXPECT_FALSE(stored().extra_jvm_args) << "typing only marks the change";
  escape();
  EXPECT_FALSE(card()) << "Escape closed it";
  EXPECT_EQ(stored().extra_jvm_args, "-XX:+UseG1GC");
  EXPECT_FALSE(stored().ram_max_mb) << "automatic stays automatic";

  // Opened from the saved record, since p still lacks the arguments and still carries the "yes".
  open(stored());
  section("Memory & Java");
  ui().set_input_text(control("Java arguments"), "   ");
  // The blank text is still pending when this switch is used. The dialog is not closed before the
  // record is read, so the switch's own write has to carry the arguments along.
  ui().activate(control("Automatic memory"));
  settle();
  const Instance fixed = stored();
  EXPECT_FALSE(fixed.extra_jvm_args) << "blank arguments are dropped";
  ASSERT_TRUE(fixed.ram_max_mb) << "a fixed choice";
  EXPECT_GE(*fixed.ram_max_mb, *fixed.ram_min_mb);
}

// Over Home, typing in the Java arguments field while a row's tooltip
// shows: Escape still closes the card, and what was typed is saved.
TEST_F(ProfileSettings, EscapeInTheArgumentsFieldOverHomeClosesTheCard) {
  Instance p = testing::survival_profile();
  w_.add_profile(p);
  w_.app->navigate(ui(), "home");
  settle();
  open(p);
  section("Memory & Java");
  const NodeId field = control("Java arguments");
  ui().focus(field);
  // Without the focus in the field, Escape would not pass through the text input and the test
  // would prove nothing about it.
  ASSERT_EQ(ui().focused_node(w_.handles.window), field);
  ui().set_input_text(field, "-Dfoo=bar");
  // The pointer rests on the row above, and its tooltip opens.
  ui().layout();
  const auto b = ui().bounds_in_window(row_of("Low memory mode"));
  // The point is 40 in from the row's left edge and halfway down, taken from bounds that the
  // layout call just brought up to date.
  dori_ui::event::handle_pointer_moved(ui(), w_.handles.window, std::make_pair(b.x + 40, b.y + b.height / 2));
  ASSERT_TRUE(w_.world.pulse_until([&] { return ui().pointer().shown_tooltip.has_value(); }));
  escape();
  EXPECT_FALSE(card()) << "Escape closed it";
  EXPECT_EQ(stored().extra_jvm_args, "-Dfoo=bar");
}

TEST_F(ProfileSettings, ClosingTwiceSavesOnceAndAProfileGoneIsNotMadeAgain) {
  Instance p = testing::survival_profile();
  w_.add_profile(p);
  open(p);
  section("Memory & Java");
  ui().set_input_text(control("Java arguments"), "-Da=1");
  const fs::path folder = data() / "instances" / "survival";
  // The folder goes while the typed arguments are still unsaved, so closing has a change to write
  // and nowhere to write it.
  fs::remove_all(folder);
  // No settling between the two presses: the second arrives before the first close has played out.
  // Using escape() here would let the dialog finish closing first.
  testing::key_taken(ui(), dori_ui::event::key::kEscape);
  testing::key_taken(ui(), dori_ui::event::key::kEscape);
  settle();
  EXPECT_FALSE(card());
  EXPECT_FALSE(fs::exists(folder)) << "the save skipped the profile gone from disk";
}

TEST_F(ProfileSettings, SandboxTickSurvivesTheNameAndIconSave) {
  Instance p = testing::survival_profile();
  w_.add_profile(p);
  open(p);
  section("Game");
  ui().activate(control("Sandbox"));
  settle();
  // Only the saved record has the tick; p was copied before it. An edit dialog that saved from
  // such an older copy would drop the key again.
  EXPECT_EQ(stored().extra.value("sandbox", false), true);
  section("General");
  click(row_of("Name and icon"));
  settle();
  EXPECT_FALSE(card()) << "the row closed the settings";
  const auto save = w_.find_text(w_.handles.window_root, "Save");
  std::optional<NodeId> button;
  // The dialog may sit in a layer above the page, so each layer is searched and the first match
  // wins over one found under the window's root.
  for (const auto layer : ui().windows()[w_.handles.window].layers) {
    if (!button) button = w_.find_text(layer, "Save");
  }
  ASSERT_TRUE(button || save) << "the Edit Profile dialog is open";
  ui().fire_action(button ? *button : *save);
  settle();
  EXPECT_EQ(stored().extra.value("sandbox", false), true) << "the edit saved over a fresh record";

  open(stored());
  section("Game");
  ui().activate(control("Sandbox"));
  settle();
  EXPECT_FALSE(stored().extra.contains("sandbox")) << "off removes the key";
}

TEST_F(ProfileSettings, GraphicsApiSwitchWritesTheRendererOnlyOnAChange) {
  Instance p = testing::survival_profile();
  p.mc_version = "26.2";
  w_.add_profile(p);
  open(p);
  section("Game");
  const NodeId pill = control("Graphics API");
  ASSERT_TRUE(ui().has_class(pill, "gapi-pill"));
  const NodeId gl = *w_.find_text(pill, "OpenGL");
  const NodeId vulkan = *w_.find_text(pill, "Vulkan");
  // Which segment starts on is not assumed. The rest of the test is written in terms of active and
  // other, so it holds either way.
  const bool gl_first = ui().has_class(gl, "gapi-on");
  EXPECT_NE(gl_first, ui().has_class(vulkan, "gapi-on")) << "one segment is on";
  const NodeId active = gl_first ? gl : vulkan;
  const NodeId other = gl_first ? vulkan : gl;
  click(active);
  // A press on the segment already on leaves the choice at "default", rather than pinning it to
  // the name of that renderer.
  EXPECT_EQ(dori_core::launch::read_renderer_choice(data(), "survival", "26.2"), "default") << "the active one: no write";
  click(other);
  settle();
  EXPECT_EQ(dori_core::launch::read_renderer_choice(data(), "survival", "26.2"), gl_first ? "vulkan" : "opengl");
  EXPECT_TRUE(ui().has_class(other, "gapi-on"));
  EXPECT_FALSE(ui().has_class(active, "gapi-on"));
  // The pill's first child is the knob. Vulkan sits at 0 and OpenGL at 74, so a start on OpenGL
  // ends at 0 after the switch.
  EXPECT_DOUBLE_EQ(ui().node(*ui().children(pill).begin())->translate_x, gl_first ? 0 : 74) << "the knob slid over";
  EXPECT_NEAR(knob_ease(1), 1, 1e-12);
  EXPECT_GT(knob_ease(0.8), 1) << "it overshoots";
}

// For 1.8.9 there is nothing to switch: the row's control is a plain value and not the pill that
// 26.2 gets.
TEST_F(ProfileSettings, OldVersionsShowOpenGLAsText) {
  Instance p = testing::survival_profile();
  p.mc_version = "1.8.9";
  w_.add_profile(p);
  open(p);
  section("Game");
  const NodeId shown = control("Graphics API");
  EXPECT_EQ(ui().text(shown), "OpenGL");
  EXPECT_TRUE(ui().has_class(shown, "settings-value"));
}

TEST_F(ProfileSettings, OpenFolderRefusesAnIdThatIsNoPlainName) {
  const auto shown = [&](const std::string& text) {
    for (const auto layer : ui().windows()[w_.handles.window].layers) {
      if (w_.find_text(layer, text)) return true;
    }
    return false;
  };
  // One id climbs out of its folder, one is empty and one holds a separator.
  for (const char* id : {"../x", "", "a/b"}) {
    open_folder(ui(), id, true);
    EXPECT_TRUE(shown("\"" + std::string(id) + "\" is not a usable profile id")) << id;
    // From the instances folder, "../x" would land on x directly in the data folder, so that is
    // the place checked.
    EXPECT_FALSE(fs::exists(data() / "x")) << id;
  }
}

// The card's shadow, a blur as large as the card, is left out of the frame
// that builds the card and keeps the page under it, and shows from the
// next frame on: the settled card is the one pictured.
TEST_F(ProfileSettings, TheShadowShowsFromTheFrameAfterTheBuild) {
  Instance p = testing::survival_profile();
  w_.add_profile(p);
  // Called directly because open() settles, which would run past the one frame this test looks at.
  show(ui(), p, nullptr);
  ASSERT_TRUE(w_.world.pulse_until([&] { return card().has_value(); }));
  const NodeId framed = *ui().node(*card())->parent;
  // The shadow is a sibling of the card, first under their shared parent.
  const NodeId shadow = ui().children(framed).front();
  ASSERT_NE(shadow, *card());
  EXPECT_EQ(ui().node(shadow)->opacity, 0.0) << "left out of the build's frame";
  (void)dori_ui::testing::paint_surface(ui(), w_.handles.window);
  w_.world.pulse();
  EXPECT_EQ(ui().node(shadow)->opacity, 1.0) << "shown from the next frame";
  settle();
  // The same picture as in the sections test below, so both ways of reaching the settled card have
  // to paint alike.
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_settings_general_x1"));
}

TEST_F(ProfileSettings, TheThreeSectionsAndGeneral) {
  Instance p = testing::survival_profile();
  w_.add_profile(p);
  open(p);
  // General needs no section() call, being the section the dialog opens on.
  testing::expect_description(testing::describe_subtree(ui(), *card()), "profile_settings_general");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_settings_general_x1"));
  section("Game");
  testing::expect_description(testing::describe_subtree(ui(), *card()), "profile_settings_game");
  section("Memory & Java");
  EXPECT_TRUE(w_.find_text(*card(), "Memory & Java"));
  testing::expect_description(testing::describe_subtree(ui(), *card()), "profile_settings_memory");
}

}  // namespace
}  // namespace dori_launcher::screens::instance_settings
