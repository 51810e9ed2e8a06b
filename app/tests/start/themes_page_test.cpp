// The Themes page in the main window's shell, headless at 1240 x 790 and
// scale 1: the theme list rules, the editor's controls, the live preview's
// colours, theme codes and the page's tree and picture.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/screens/themes/codes.hpp"
#include "dori/launcher/screens/themes/color_picker.hpp"
#include "dori/launcher/screens/themes/editor.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/launcher/screens/themes/preview.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/page_reads.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace picker = screens::dori_color_picker;
namespace theme = dori_core::theme;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using theme::LauncherTheme;

// Returns a copy, so a test can rename or recolour it and leave the built-in list alone. An
// unknown name records a failure and hands back a default theme, so the test runs on and its later
// checks fail too.
LauncherTheme builtin(const std::string& name) {
  for (const LauncherTheme& t : theme::builtin_themes()) {
    if (t.name == name) return t;
  }
  ADD_FAILURE() << name;
  return {};
}

// A file that is missing or can't be opened reads as an empty string, the same as an empty file.
// Binary mode keeps the bytes as stored, so two reads can be compared exactly.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "DORI1:" and the URL-safe Base64 of the payload without padding.
std::string code_of(const std::string& payload) {
  // The encoder takes bytes, so the payload's characters are viewed as unsigned ones. The standard
  // Base64 it gives is turned into the code's form by the next two steps.
  std::string b64 = dori_core::files::encode_base64(
      std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  while (!b64.empty() && b64.back() == '=') b64.pop_back();
  // The two characters of standard Base64 that have another form in the URL-safe alphabet: '+'
  // becomes '-' and '/' becomes '_'.
  for (char& c : b64) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return "DORI1:" + b64;
}

// One built shell with its page reads, made afresh by each test. What a test reads comes from two
// places: current() and the page show what is in memory, while stored(), stored_own() and
// own_names() wait for the writer and then read the files.
struct ThemesWorld : PageReads<ThemesWorld> {
  BuiltShell shell;

  // The body runs before the shell member is destroyed, so motion still playing ends while the
  // window exists. An EXPECT is used because the ASSERT macros return from the function, which a
  // destructor does not allow.
  ~ThemesWorld() { EXPECT_TRUE(shell.settle_motion()); }

  const dori_core::Env& env() { return shell.app->env(); }
  std::filesystem::path config(const char* file) { return env().data_dir / "config" / file; }
  // The files once the writes asked for are done.
  std::string stored(const char* file) {
    // Theme files are written on another thread, so a read without this wait could still find the
    // old content.
    settle();
    return read_file(config(file));
  }
  // Loads from disk rather than from the page's list, so a theme that shows but was never written
  // is not in the result.
  std::vector<LauncherTheme> stored_own() {
    settle();
    return theme::load_custom_themes(env());
  }
  std::vector<std::string> own_names() {
    std::vector<std::string> names;
    for (const LauncherTheme& t : stored_own()) names.push_back(t.name);
    return names;
  }
  // Returned by value: a test may keep the theme from before an action and compare it with the one
  // worn afterwards.
  LauncherTheme current() { return shell.app->theme(); }
  NodeId open() { return open_page("themes"); }
  // The page again after an action rebuilt it.
  void reshown() { settle(); }
  std::vector<std::string> window_texts() { return shell.texts_under(shell.handles.window_root); }
  // The newest toast's text and its icon badge's style; empty without one.
  std::pair<std::string, std::string> last_toast() {
    // Toasts are searched from the window's root, since they do not belong to the page. The last
    // one found is taken as the newest.
    const std::vector<NodeId> toasts = ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast");
    if (toasts.empty()) return {};
    const std::vector<NodeId> parts = ui().children(toasts.back());
    // The text is the toast's last child and the icon badge its first.
    return {ui().text(parts.back()), style(parts.front())};
  }
  // Every string starts with the empty prefix, so without the second condition an empty prefix
  // would report a toast even when none shows.
  bool toasted(const std::string& prefix) { return last_toast().first.starts_with(prefix) && !prefix.empty(); }
  // The first node under the page whose text is `text`.
  NodeId button(const std::string& text) {
    // Only nodes with the button class are searched, and the text must match in full. A miss
    // records a failure and returns a default id.
    for (const NodeId n : ui().lookup_all(page(), ".button")) {
      if (ui().text(n) == text) return n;
    }
    ADD_FAILURE() << text;
    return {};
  }
  // Finds a theme's row through its title label and returns the row, which carries the active
  // class and holds the delete button.
  NodeId row_of(const std::string& name) {
    for (const NodeId n : ui().lookup_all(page(), ".popover-row")) {
      for (const NodeId l : ui().lookup_all(n, ".t-strong")) {
        if (ui().text(l) == name) return n;
      }
    }
    ADD_FAILURE() << name;
    return {};
  }
  void release(NodeId node) { primary_release(ui(), node); }
  // Puts an own theme in the file first and chooses it second, so the chosen theme is already
  // among the stored ones and later edits change it in place. Reading through stored_own() waits
  // for pending writes, so none of them is lost when the whole list is saved again.
  void set_current_own(LauncherTheme t) {
    std::vector<LauncherTheme> own = stored_own();
    own.push_back(t);
    ASSERT_TRUE(theme::save_custom_themes(env(), own));
    picker::choose_theme(ui(), std::move(t));
  }
  // Loads, changes one value and saves, so the other launcher settings keep what they had. The
  // page is not told; a test opens it again to see the new value.
  void store_glass(double darkness) {
    settle();
    auto settings = app::load_launcher_settings(env().data_dir);
    settings.glass_darkness = darkness;
    ASSERT_TRUE(dori_core::settings::Settings::save(env().data_dir, settings));
  }
};

// Follows one world through copying, naming and choosing. The steps build on each other: each
// expects the themes left by those before it.
TEST(ThemeList, CopiesNamesAndChoices) {
  ThemesWorld w;
  picker::choose_theme(w.ui(), builtin("Nord"));
  // Nord is built in, so the change goes to a new own theme named "Nord (mine)", which becomes the
  // current one.
  picker::change_theme(w.ui(), picker::set_accent{0xFFFF7A3D});
  EXPECT_EQ(w.own_names(), std::vector<std::string>{"Nord (mine)"});
  EXPECT_EQ(w.current().name, "Nord (mine)");
  // Colours are held as signed 32-bit numbers, where 0xFFFF7A3D is negative. The cast compares the
  // same bits as unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(w.stored_own().back().accent_start), 0xFFFF7A3Du);
  EXPECT_EQ(builtin("Nord").accent_start, theme::builtin_themes()[2].accent_start);

  // Choosing the built-in again and changing it makes a second copy. "Nord (mine)" is taken by
  // now, so the name gets a 2.
  picker::choose_theme(w.ui(), builtin("Nord"));
  picker::change_theme(w.ui(), picker::set_corner_radius{4});
  EXPECT_EQ(w.own_names(), (std::vector<std::string>{"Nord (mine)", "Nord (mine) 2"}));
  EXPECT_EQ(w.stored_own().front().corner_radius, builtin("Nord").corner_radius)
      << "the first copy is left alone";

  // The current theme is the second copy, an own one, so this change must not add a third.
  picker::change_theme(w.ui(), picker::set_corner_radius{16});
  const auto own = w.stored_own();
  ASSERT_EQ(own.size(), 2u) << "an own theme changes in place";
  EXPECT_EQ(own[1].corner_radius, 16);

  // The rows run in order on one list. "nord" is added because names differ by case, and " X " is
  // added with its spaces the first time and refused the second time as a duplicate.
  const struct {
    const char* name;
    bool added;
  } names[] = {{"   ", false}, {" X ", true}, {"nord", true}, {"Nord", false}, {" X ", false}};
  for (const auto& n : names) {
    // The last stored name before the call. A new theme goes to the end of the list, so after a
    // refusal the last name must still be this one.
    const std::string before = w.own_names().empty() ? "" : w.own_names().back();
    EXPECT_EQ(picker::add_own_theme(w.ui(), n.name, builtin("Nord")).has_value(), n.added) << "'" << n.name << "'";
    EXPECT_EQ(w.own_names().back(), n.added ? std::string(n.name) : before) << "stored as given, or nothing";
  }
  EXPECT_FALSE(w.toasted("Couldn't save")) << "refusals are silent";

  ASSERT_TRUE(picker::add_own_theme(w.ui(), "B", builtin("Nord")));
  ASSERT_TRUE(picker::add_own_theme(w.ui(), "B 2", builtin("Nord")));
  // Counting starts at 2 and goes past names in use: "B" and "B 2" exist, which leaves "B 3".
  // Built-in names count as taken too, so "Midnight" gives "Midnight 2".
  EXPECT_EQ(picker::unique_theme_name("B"), "B 3");
  EXPECT_EQ(picker::unique_theme_name("Midnight"), "Midnight 2");

  // The whole file is kept as text, so any rewrite with other content would show in the
  // comparison.
  const std::string own_file = w.stored("custom-themes.json");
  picker::choose_theme(w.ui(), builtin("Midnight"));
  EXPECT_EQ(w.stored("custom-themes.json"), own_file) << "a built-in choice writes only theme.json";
  const auto chosen = dori_core::Json::parse(w.stored("theme.json"));
  EXPECT_EQ(chosen["themeName"], "Midnight");
  EXPECT_EQ(chosen["moduleColorOverrides"], dori_core::Json::object());
}

TEST(ThemeList, AFailedWriteToasts) {
  ThemesWorld w;
  w.open();
  // A directory stands where the file should go, so the write must fail. The entry inside keeps
  // that directory from being empty, so it can't simply be replaced.
  std::filesystem::create_directories(w.config("custom-themes.json") / "in-the-way");
  // The call still succeeds, because the name is accepted in memory and the write fails later on
  // the writer thread.
  EXPECT_TRUE(picker::add_own_theme(w.ui(), "Mine", builtin("Nord"))) << "in memory at once";
  picker::rebuild(w.ui());
  EXPECT_TRUE(w.shows("Mine"));
  // The toast while it shows: a settle waits until it is gone.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.toasted("Couldn't save"); }));
  // The part after the colon is the system's own text for writing to a directory.
  EXPECT_EQ(w.last_toast().first, "Couldn't save the theme: Is a directory");
  EXPECT_TRUE(w.last_toast().second.starts_with("-fx-background-color: #FF7A7E24;")) << w.last_toast().second;
  // Once the failed write is dealt with, the list on the page is that of the file again, which
  // holds no own theme.
  w.settle();
  EXPECT_FALSE(w.shows("Mine")) << "the page goes back to what is stored";
  EXPECT_EQ(w.own_names(), std::vector<std::string>{});
}

// The page's theme file work waits on the writer thread while the test holds
// the theme file's lock: the actions return, the page shows them at once and
// the file is untouched; let go, the writes come in the order asked.
TEST(ThemeList, WritesFollowTheShownListOffTheUiThread) {
  ThemesWorld w;
  w.open();
  const std::string before = w.stored("custom-themes.json");
  {
    // The lock lasts until the end of this block. Nothing in the block may call settle(), stored()
    // or own_names(): they wait for the writes, and the writes wait for this lock. That is why
    // layout() and read_file() are used directly here.
    const dori_core::files::PathLock held(w.config("custom-themes.json"));
    picker::new_theme(w.ui());
    picker::new_theme(w.ui());
    // The two new themes are named "My theme" and "My theme 2". Deleting the first leaves the
    // second, which stays current, so the order of the three writes decides what the file ends
    // with.
    picker::delete_theme(w.ui(), "My theme");
    const NodeId glass = w.ui().lookup_all(w.page(), ".slider").front();
    w.ui().set_slider_value(glass, 1);
    // Letting go of the slider is what stores its value; setting it only moves the label. The
    // right end, 1, stands for a darkness of 0.85.
    w.release(glass);
    w.ui().layout();
    EXPECT_TRUE(w.shows("100 %"));
    EXPECT_TRUE(w.shows("My theme 2"));
    EXPECT_FALSE(w.shows("My theme"));
    EXPECT_EQ(w.current().name, "My theme 2");
    EXPECT_EQ(read_file(w.config("custom-themes.json")), before) << "no write on the UI thread";
    EXPECT_DOUBLE_EQ(app::load_launcher_settings(w.env().data_dir).glass_darkness, 0.85)
        << "the launcher settings have one writer, on this thread: written at once";
  }
  // The lock is released by now, and own_names() waits for the queued writes before it reads.
  EXPECT_EQ(w.own_names(), std::vector<std::string>{"My theme 2"});
  EXPECT_DOUBLE_EQ(app::load_launcher_settings(w.env().data_dir).glass_darkness, 0.85);
  EXPECT_EQ(dori_core::Json::parse(w.stored("theme.json"))["themeName"], "My theme 2");

  // Changed behind the page's back: opening it again shows the files.
  std::vector<LauncherTheme> own = w.stored_own();
  own.push_back(builtin("Nord"));
  own.back().name = "From outside";
  // Saved past the page, which still holds its old list. Only opening the page again brings the
  // new name in.
  ASSERT_TRUE(theme::save_custom_themes(w.env(), own));
  w.open();
  EXPECT_TRUE(w.shows("From outside"));
}

// The editor's rules by themselves, with no window: the second accent made from the first, and the
// texts of the glass and speed labels.
TEST(ThemeEditor, ValueRules) {
  const struct {
    // The end colour is the start at about 0.86 of each channel with the fraction dropped, and its
    // alpha stays full. For 0xFF7A3D: 255 gives 219 (DB), 122 gives 104.9 and so 104 (68), 61
    // gives 52.5 and so 52 (34). Black stays black.
    std::uint32_t accent, end;
  } accents[] = {{0xFFFF7A3D, 0xFFDB6834}, {0xFFFFFFFF, 0xFFDBDBDB}, {0xFF000000, 0xFF000000}};
  for (const auto& a : accents) {
    LauncherTheme t;
    picker::set_accent{a.accent}(t);
    EXPECT_EQ(static_cast<std::uint32_t>(t.accent_start), a.accent);
    EXPECT_EQ(static_cast<std::uint32_t>(t.accent_end), a.end) << std::hex << a.accent;
  }
  // The slider's 0 to 1 covers darkness 0.15 to 0.85, a span of 0.7. Darkness 0.5 is (0.5 - 0.15)
  // / 0.7 = 0.5, shown as "50 %".
  const struct {
    double darkness;
    const char* shown;
  } glass[] = {{0.15, "0 %"}, {0.5, "50 %"}, {0.85, "100 %"}};
  for (const auto& g : glass) EXPECT_EQ(picker::glass_label_text(picker::glass_slider_value(g.darkness)), g.shown);
  EXPECT_DOUBLE_EQ(picker::glass_darkness_of(0), 0.15);
  EXPECT_DOUBLE_EQ(picker::glass_darkness_of(1), 0.85);
  // Halves round up: 0.25 shows as 0.3 and 1.25 as 1.3. Both are exact in binary, and glibc's
  // printf with one decimal rounds such ties to the even digit, giving 0.2 and 1.2.
  const struct {
    double speed;
    const char* shown;
  } speeds[] = {{1, "1.0x"}, {0.25, "0.3x"}, {1.25, "1.3x"}, {2, "2.0x"}};
  for (const auto& s : speeds) EXPECT_EQ(picker::speed_label_text(s.speed), s.shown);
}

// The three editor groups on the real page. Nodes are looked up anew after each action, because a
// rebuild replaces them and an id kept from before would point at the old tree.
TEST(ThemeEditor, CornersGlassAndSpeedOnThePage) {
  ThemesWorld w;
  // A corner button lights up only on its exact radius. The empty name stands for no lit button: 7
  // is near Sharp's 6 and 13 lies between Soft and Round, and neither lights one.
  const struct {
    std::int32_t radius;
    const char* active;
  } corners[] = {{12, "Soft"}, {14, "Round"}, {6, "Sharp"}, {7, ""}, {13, ""}};
  for (const auto& c : corners) {
    LauncherTheme t = builtin("Nord");
    // Each radius gets a theme with its own name, since all of them stay in the stored list as the
    // loop goes on.
    t.name = "R" + std::to_string(c.radius);
    t.corner_radius = c.radius;
    w.set_current_own(t);
    w.open();
    std::vector<std::string> active;
    for (const NodeId b : w.ui().lookup_all(w.page(), ".segmented-button-active")) active.push_back(w.ui().text(b));
    EXPECT_EQ(active, c.active[0] ? std::vector<std::string>{c.active} : std::vector<std::string>{}) << c.radius;
    EXPECT_TRUE(w.shows(std::to_string(c.radius) + " px"));
  }

  for (const double darkness : {0.15, 0.5, 0.85}) {
    w.store_glass(darkness);
    w.open();
    EXPECT_TRUE(w.shows(picker::glass_label_text(picker::glass_slider_value(darkness)))) << darkness;
  }
  // The page has two sliders: glass comes first and animation speed last. The lookups by front()
  // and back() depend on that order.
  const std::vector<NodeId> sliders = w.ui().lookup_all(w.page(), ".slider");
  ASSERT_EQ(sliders.size(), 2u);
  for (const double end : {0.0, 1.0}) {
    w.ui().set_slider_value(w.ui().lookup_all(w.page(), ".slider").front(), end);
    w.release(w.ui().lookup_all(w.page(), ".slider").front());
    w.reshown();
    w.settle();
    // The same mapping the other way: 0 gives 0 * 0.7 + 0.15 = 0.15, and 1 gives 0.85.
    EXPECT_DOUBLE_EQ(app::load_launcher_settings(w.env().data_dir).glass_darkness, end * 0.7 + 0.15);
    EXPECT_TRUE(w.shows(end == 0 ? "0 %" : "100 %"));
  }

  // The current theme is still the last own one from the corner loop, so the speed changes it in
  // place.
  const NodeId speed = w.ui().lookup_all(w.page(), ".slider").back();
  w.ui().set_slider_value(speed, 1.25);
  EXPECT_TRUE(w.shows("1.3x")) << "the label follows the slider";
  // The label has moved already, but the theme takes the speed only when the slider is let go.
  w.release(speed);
  w.reshown();
  EXPECT_FLOAT_EQ(w.current().animation_speed, 1.25f);
  EXPECT_TRUE(w.shows("1.3x"));

  // No release follows, so this checks the label alone.
  w.ui().set_slider_value(w.ui().lookup_all(w.page(), ".slider").back(), 0.25);
  EXPECT_TRUE(w.shows("0.3x"));
}

TEST(ThemeEditor, APresetMakesAnOwnCopy) {
  ThemesWorld w;
  w.open();
  const std::vector<NodeId> presets = w.ui().lookup_all(w.page(), ".motion-card");
  // The number of preset swatches is fixed here because presets are picked by their place in the
  // list below.
  ASSERT_EQ(presets.size(), 9u);
  for (const NodeId preset : presets) {
    // A border two pixels wide marks the preset whose colour the theme wears. The built-in's
    // accent equals none of them, so no swatch may have it.
    EXPECT_EQ(w.style(preset).find("-fx-border-width: 2;"), std::string::npos) << "Dori Dark's #D7262D is no preset";
  }
  // The second swatch is the orange 0xFFFF7A3D. The theme worn is built in, so the click makes an
  // own copy, and that brings the NAME field onto the page.
  primary_click(w.ui(), presets[1]);
  w.reshown();
  EXPECT_EQ(w.current().name, "Dori Dark (mine)");
  EXPECT_EQ(static_cast<std::uint32_t>(w.current().accent_start), 0xFFFF7A3Du);
  EXPECT_EQ(static_cast<std::uint32_t>(w.current().accent_end), 0xFFDB6834u);
  EXPECT_TRUE(w.shows("#FF7A3D"));
  EXPECT_TRUE(w.shows("NAME"));
  EXPECT_TRUE(w.ui().has_class(w.row_of("Dori Dark (mine)"), "popover-row-active"));
  EXPECT_NE(w.style(w.ui().lookup_all(w.page(), ".motion-card")[1]).find("-fx-border-width: 2;"), std::string::npos);
}

TEST(ThemeEditor, NamesNewThemesAndDeleting) {
  ThemesWorld w;
  LauncherTheme mine = builtin("Nord");
  mine.name = "Mine";
  w.set_current_own(mine);
  LauncherTheme other = builtin("Sunset");
  other.name = "Other";
  ASSERT_TRUE(picker::add_own_theme(w.ui(), "Other", other));
  w.open();

  // The names a rename refuses: a built-in's, another own theme's, nothing and only spaces. Each
  // time the field must return to "Mine" and the file must stay the same, byte for byte.
  for (const char* refused : {"Nord", "Other", "", "   "}) {
    const std::string before = w.stored("custom-themes.json");
    const NodeId field = w.first(".text-field");
    w.ui().set_text(field, refused);
    w.ui().fire_action(field);
    w.reshown();
    EXPECT_EQ(w.ui().text(w.first(".text-field")), "Mine") << refused;
    EXPECT_EQ(w.stored("custom-themes.json"), before) << refused;
  }
  // A rename trims the name, so " New " is stored as "New", while add_own_theme keeps spaces as
  // given. The renamed theme also moves to the end: "Mine", "Other" becomes "Other", "New".
  w.ui().set_text(w.first(".text-field"), " New ");
  w.ui().fire_action(w.first(".text-field"));
  w.reshown();
  EXPECT_EQ(w.current().name, "New");
  EXPECT_EQ(w.own_names(), (std::vector<std::string>{"Other", "New"}));

  w.ui().fire_action(w.button("New theme"));
  w.reshown();
  // The button is looked up again, as the first click rebuilt the page. "My theme" is now taken,
  // so the second theme becomes "My theme 2".
  w.ui().fire_action(w.button("New theme"));
  w.reshown();
  EXPECT_EQ(w.own_names(), (std::vector<std::string>{"Other", "New", "My theme", "My theme 2"}));
  EXPECT_EQ(w.current().name, "My theme 2");

  // A delete click removes the row's theme and does not choose it.
  primary_click(w.ui(), w.ui().lookup_all(w.row_of("Other"), ".icon-button").front());
  w.reshown();
  EXPECT_EQ(w.current().name, "My theme 2");
  EXPECT_EQ(w.own_names(), (std::vector<std::string>{"New", "My theme", "My theme 2"}));

  // This deletes the theme being worn, so another has to take its place: Dori Dark.
  primary_click(w.ui(), w.ui().lookup_all(w.row_of("My theme 2"), ".icon-button").front());
  w.reshown();
  EXPECT_EQ(w.current().name, "Dori Dark");

  primary_click(w.ui(), w.row_of("Emerald"));
  w.reshown();
  EXPECT_EQ(w.current().name, "Emerald");
  EXPECT_TRUE(w.ui().has_class(w.row_of("Emerald"), "popover-row-active"));
}

// The name being edited is saved when a press takes the focus from it; a
// swatch pressed meanwhile gets its click and its colour. Enter renames and
// leaves the focus in the name field.
TEST(ThemeEditor, ANameEditedIsSavedByASwatchPressAndEnterKeepsTheFocus) {
  ThemesWorld w;
  LauncherTheme mine = builtin("Nord");
  mine.name = "Mine";
  w.set_current_own(mine);
  w.open();
  const std::size_t window = w.shell.handles.window;
  w.shell.window_state(true, false, dori_ui::event::kWindowFocusChanged);
  const dori_ui::testing::Pointer pointer{w.ui(), window};

  w.ui().focus(w.first(".text-field"));
  w.ui().set_input_text(w.first(".text-field"), "Sea");
  // The swatch's place is read next, and the press is aimed at it, so the layout has to be
  // current.
  w.ui().layout();
  const dori_ui::ui::Bounds swatch = w.ui().bounds_in_window(w.ui().lookup_all(w.page(), ".motion-card")[1]);
  // The press takes the focus from the name field, which saves "Sea" and may rebuild the page
  // while the button is still down. The click must still reach the swatch when the button comes up
  // three frames later.
  pointer.press(swatch.x + swatch.width / 2, swatch.y + swatch.height / 2);
  w.shell.world.pulses(3);  // the frames a player holds the button
  pointer.release();
  w.reshown();
  EXPECT_EQ(w.current().name, "Sea");
  EXPECT_EQ(static_cast<std::uint32_t>(w.current().accent_start), 0xFFFF7A3Du) << "the swatch's colour";
  // A single stored theme shows that the rename and the colour reached the same one: no copy under
  // the old name is left and neither change overwrote the other.
  ASSERT_EQ(w.stored_own().size(), 1u);
  EXPECT_EQ(w.stored_own().front().name, "Sea");
  EXPECT_EQ(static_cast<std::uint32_t>(w.stored_own().front().accent_start), 0xFFFF7A3Du);
  EXPECT_TRUE(w.ui().has_class(w.row_of("Sea"), "popover-row-active"));
  EXPECT_EQ(w.ui().text(w.first(".text-field")), "Sea");

  w.ui().focus(w.first(".text-field"));
  w.ui().set_input_text(w.first(".text-field"), "Deep sea");
  dori_ui::event::handle_key_event(w.ui(), window, dori_ui::event::key::kEnter, true, {});
  dori_ui::event::handle_key_event(w.ui(), window, dori_ui::event::key::kEnter, false, {});
  w.reshown();
  EXPECT_EQ(w.current().name, "Deep sea");
  EXPECT_EQ(w.own_names(), std::vector<std::string>{"Deep sea"});
  EXPECT_TRUE(w.shows("Deep sea"));
  // Looked up after the rename, so the focus is compared with the field that is on the page now.
  const NodeId field = w.first(".text-field");
  EXPECT_EQ(w.ui().text(field), "Deep sea");
  EXPECT_EQ(w.ui().focused_node(window), std::optional(field)) << "the name field keeps the focus";
}

TEST(ThemePreview, DerivedColours) {
  // Starts from Dori Dark and varies only the accent, the corner radius and the glass darkness, so
  // a changed result comes from one of these three.
  const auto colours = [](std::uint32_t accent, std::int32_t radius, double glass) {
    LauncherTheme t = builtin("Dori Dark");
    t.accent_start = static_cast<std::int32_t>(accent);
    t.corner_radius = radius;
    return picker::preview_colors(t, glass);
  };
  // Text on the accent is dark on a light accent and white on a darker one. The blue 4F7DFF still
  // counts as dark.
  EXPECT_EQ(colours(0xFFE6E6E6, 10, 0.45).on_accent, "#111111");
  EXPECT_EQ(colours(0xFF4F7DFF, 10, 0.45).on_accent, "white");
  EXPECT_EQ(colours(0xFF000000, 10, 0.45).on_accent, "white");
  // The card's corners are the theme's plus 6: 0 gives 6 and 10 gives 16.
  EXPECT_EQ(colours(0xFFE6E6E6, 0, 0.45).card_radius, 6);
  EXPECT_EQ(colours(0xFFE6E6E6, 10, 0.45).card_radius, 16);
  // The panel's opacity grows with the darkness up to a limit of 0.90, which a darkness beyond the
  // slider's range reaches.
  EXPECT_EQ(colours(0xFFFFFFFF, 10, 0.15).panel, "rgba(25,25,25,0.38)");
  EXPECT_EQ(colours(0xFFFFFFFF, 10, 0.85).panel, "rgba(25,25,25,0.88)");
  EXPECT_EQ(colours(0xFFFFFFFF, 10, 0.95).panel, "rgba(25,25,25,0.90)");
  // Shades of the accent, here white: a fifth of 255 is 51, or 33 in hex, and a tenth is 25.5, cut
  // to 25, or 19 in hex. The panel's 25 above is the same tenth.
  EXPECT_EQ(colours(0xFFFFFFFF, 10, 0.45).deep, "#333333");
  EXPECT_EQ(colours(0xFFFFFFFF, 10, 0.45).deeper, "#191919");
}

TEST(ThemeCodes, FormatAndRefusals) {
  for (const LauncherTheme& t : theme::builtin_themes()) {
    const std::string code = picker::theme_code(t);
    EXPECT_TRUE(code.starts_with("DORI1:"));
    EXPECT_EQ(code.find_first_of("+/="), std::string::npos) << code;
    // Reading a code back must give an equal theme in every field, so the text form of the numbers
    // may not lose anything.
    EXPECT_EQ(picker::read_theme_code(code), t) << t.name;
  }
  LauncherTheme semi = builtin("Nord");
  // The semicolon separates the fields of a payload. One inside a name would shift all the fields
  // after it, so it is written as a comma.
  semi.name = "A;B";
  EXPECT_EQ(picker::read_theme_code(picker::theme_code(semi))->name, "A,B");

  const std::string good = picker::theme_code(builtin("Nord"));
  // The first twelve characters are the six of the prefix and six of Base64, so the line break
  // falls inside the data. Line breaks there are skipped, while a space at the same spot is
  // refused below.
  const std::string inside = good.substr(0, 12) + "\r\n" + good.substr(12);
  for (const std::string& accepted : {" \n" + good + " \t\n", inside}) {
    EXPECT_TRUE(picker::read_theme_code(accepted)) << accepted;
  }
  const std::string fields = "N;ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;1;0.9";
  // Most rows are a good code with one thing wrong, so a refusal can be put down to that. The last
  // is too long through its prefix, which comes on top of the greatest length.
  const struct {
    std::string code;
    const char* why;
  } refused[] = {
      {good.substr(0, 12) + " " + good.substr(12), "a space inside"},
      {"dori1:" + good.substr(6), "the prefix in lower case"},
      {code_of("N;ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;1"), "nine fields"},
      {code_of("N;ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;10;NaN;1;0.9"), "NaN"},
      {code_of("N;ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;inf;0.9"), "infinity"},
      {code_of("N;ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;-1;0.5;1;0.9"), "a radius below 0"},
      {code_of("N;zz;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;1;0.9"), "a colour that isn't hex"},
      {"DORI1:" + std::string(picker::kMaxCodeBytes, 'A'), "too long"},
  };
  for (const auto& r : refused) EXPECT_FALSE(picker::read_theme_code(r.code)) << r.why;

  // Fields after the tenth are ignored rather than refused. The opacity, the tenth field, must
  // still be read from its own place.
  const auto eleven = picker::read_theme_code(code_of(fields + ";extra"));
  ASSERT_TRUE(eleven);
  EXPECT_FLOAT_EQ(eleven->panel_opacity, 0.9f);
  EXPECT_EQ(eleven->corner_radius, 10);
  // The 59 bytes of the payload are 19 groups of three and two more, so this Base64 ends in one
  // '='. A code with its padding left on reads the same as one without.
  std::string padded = dori_core::files::encode_base64(
      std::span(reinterpret_cast<const std::uint8_t*>(fields.data()), fields.size()));
  EXPECT_EQ(picker::read_theme_code("DORI1:" + padded), picker::read_theme_code(code_of(fields)));
  // A colour is read as a plain hex number, so the short "ff" is 0x000000FF: full blue with an
  // alpha of 0.
  const auto blue = picker::read_theme_code(code_of("N;ff;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;1;0.9"));
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->background, 0xFF) << "a transparent blue";
}

TEST(ThemeCodes, CopyAndImport) {
  ThemesWorld w;
  w.open();
  w.ui().fire_action(w.button("Copy theme code"));
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), picker::theme_code(w.current()));
  EXPECT_EQ(w.last_toast().first, "Theme code copied - send it to a friend");
  EXPECT_TRUE(w.last_toast().second.starts_with("-fx-background-color: #5AA9FF24;")) << w.last_toast().second;

  // The spaces and the line break around the code are dropped. Nord is a built-in's name, so the
  // import is stored and worn as "Nord 2".
  picker::import_pasted_code(w.ui(), w.button("Import theme code"), "  " + picker::theme_code(builtin("Nord")) + "\n");
  w.reshown();
  EXPECT_EQ(w.own_names(), std::vector<std::string>{"Nord 2"});
  EXPECT_EQ(w.current().name, "Nord 2");

  const std::string before = w.stored("custom-themes.json");
  // The prefix is right but '%' is not in the Base64 alphabet, so the code is refused with a toast
  // and nothing is written.
  picker::import_pasted_code(w.ui(), w.button("Import theme code"), "DORI1:%%%");
  EXPECT_EQ(w.last_toast().first, "That isn't a theme code");
  EXPECT_TRUE(w.last_toast().second.starts_with("-fx-background-color: #FF7A7E24;"));
  EXPECT_EQ(w.stored("custom-themes.json"), before);
}

// A pasted code is a stranger's file: its numbers come within the editor's
// ranges and its name within kMostNameChars.
TEST(ThemeCodes, AStrangersNumbersAndNameAreHeldToTheEditors) {
  // The colours stay fixed and readable, so only the name and the four numbers differ between the
  // cases.
  const auto payload = [](const std::string& name, const std::string& radius, const std::string& blur,
                          const std::string& speed, const std::string& opacity) {
    return name + ";ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;" + radius + ";" + blur + ";" + speed + ";" + opacity;
  };
  // A name that is too long keeps its first kMostNameChars characters and gets an ellipsis after
  // them, so the result is one character longer than the limit. A name of exactly the limit stays
  // as it is.
  const std::string shortened = std::string(picker::kMostNameChars, 'n') + "\u2026";
  // Numbers out of range are moved to the nearest end and the code is still read: radius 4 to 16,
  // speed 0 to 2, blur and opacity 0 to 1. A radius of 500 becomes 16 and a speed of -3 becomes 0.
  // A radius below 0 is different: the code is refused as a whole.
  const struct {
    const char* why;
    std::string payload;
    std::string name;
    std::int32_t radius;
    float blur, speed, opacity;
  } cases[] = {
      {"an honest theme as it is", payload("N", "10", "0.5", "1.25", "0.92"), "N", 10, 0.5f, 1.25f, 0.92f},
      {"a radius of 2147483647 is round", payload("N", "2147483647", "0.5", "1", "0.9"), "N", 16, 0.5f, 1, 0.9f},
      {"a pill radius of 500 is round", payload("N", "500", "0.5", "1", "0.9"), "N", 16, 0.5f, 1, 0.9f},
      {"a radius under sharp is sharp", payload("N", "0", "0.5", "1", "0.9"), "N", 4, 0.5f, 1, 0.9f},
      {"speed 0 is the slider's left end", payload("N", "10", "0.5", "0", "0.9"), "N", 10, 0.5f, 0, 0.9f},
      {"a speed under 0", payload("N", "10", "0.5", "-3", "0.9"), "N", 10, 0.5f, 0, 0.9f},
      {"a speed of 1e30", payload("N", "10", "0.5", "1e30", "0.9"), "N", 10, 0.5f, 2, 0.9f},
      {"fractions beyond 0 to 1", payload("N", "10", "5", "1", "-1"), "N", 10, 1, 1, 0},
      {"a name of 5,000 characters", payload(std::string(5000, 'n'), "10", "0.5", "1", "0.9"), shortened, 10, 0.5f,
       1, 0.9f},
      {"a name of the most characters", payload(std::string(picker::kMostNameChars, 'n'), "10", "0.5", "1", "0.9"),
       std::string(picker::kMostNameChars, 'n'), 10, 0.5f, 1, 0.9f},
  };
  for (const auto& c : cases) {
    const std::optional<LauncherTheme> read = picker::read_theme_code(code_of(c.payload));
    ASSERT_TRUE(read) << c.why;
    EXPECT_EQ(read->name, c.name) << c.why;
    EXPECT_EQ(read->corner_radius, c.radius) << c.why;
    EXPECT_FLOAT_EQ(read->blur_intensity, c.blur) << c.why;
    EXPECT_FLOAT_EQ(read->animation_speed, c.speed) << c.why;
    EXPECT_FLOAT_EQ(read->panel_opacity, c.opacity) << c.why;
  }
}

// A code whose text cannot be read on its background is refused with the
// reason; a long name shows shortened wherever the theme shows.
TEST(ThemeCodes, UnreadableTextIsRefusedAndLongNamesShowShortened) {
  const std::string reason = " wasn't added: its text would be too hard to read on its background";
  const std::string shortened = std::string(picker::kMostNameChars, 'L') + "\u2026";
  // Text must be readable on the panels as well as on the background: white on black passes, but
  // the second case has panels of eeeeee. A blank name can't be quoted, so its message says "That
  // theme".
  const struct {
    const char* why;
    std::string payload;
    std::string toast;  // empty: added under `added`
    std::string added;
  } cases[] = {
      {"five colours alike, pill corners, speed 0", "Flat;ff101010;ff101010;ff101010;ff101010;ff101010;500;0.5;0;0.9",
       "\u201cFlat\u201d" + reason, ""},
      {"text readable on the background, not on the panels",
       "Panels;ff000000;ffeeeeee;ffe0262e;ffc81f27;ffffffff;10;0.5;1;0.9", "\u201cPanels\u201d" + reason, ""},
      {"a blank name", " ;ff101010;ff101010;ff101010;ff101010;ff101010;10;0.5;1;0.9", "That theme" + reason, ""},
      {"a long name refused", std::string(300, 'L') + ";ff101010;ff101010;ff101010;ff101010;ff101010;10;0.5;1;0.9",
       "\u201c" + shortened + "\u201d" + reason, ""},
      {"a long name added", std::string(300, 'L') + ";ff0c0a0a;ff141011;ffe0262e;ffc81f27;fff4efee;10;0.5;1;0.9", "",
       shortened},
  };
  for (const auto& c : cases) {
    // A world for each case, so that the list starts empty and the newest toast belongs to this
    // case's code.
    ThemesWorld w;
    w.open();
    const LauncherTheme before = w.current();
    picker::import_pasted_code(w.ui(), w.button("Import theme code"), code_of(c.payload));
    if (!c.toast.empty()) {
      EXPECT_EQ(w.last_toast().first, c.toast) << c.why;
      EXPECT_TRUE(w.last_toast().second.starts_with("-fx-background-color: #FF7A7E24;")) << c.why;
      EXPECT_TRUE(w.own_names().empty()) << c.why << ": nothing stored";
      EXPECT_EQ(w.current(), before) << c.why << ": the theme worn stays";
      // The rest of the loop is for codes that are added.
      continue;
    }
    w.reshown();
    EXPECT_EQ(w.own_names(), std::vector<std::string>{c.added}) << c.why;
    EXPECT_EQ(w.current().name, c.added) << c.why;
    // The list's row and the editor's name show it shortened, and the row
    // stays inside its column.
    const NodeId row = w.row_of(c.added);
    EXPECT_EQ(w.ui().text(w.first(".text-field")), c.added) << c.why;
    // The column is two levels above the row. The row's right edge may not pass the column's,
    // however long the name.
    const NodeId column = *w.ui().node(*w.ui().node(row)->parent)->parent;
    const auto inner = w.ui().bounds_in_window(row), outer = w.ui().bounds_in_window(column);
    EXPECT_LE(inner.x + inner.width, outer.x + outer.width) << c.why;
    const auto placed = w.ui().data_of<dori_ui::controls::LabelledLayout>(w.ui().lookup_all(row, ".t-strong").at(0));
    ASSERT_TRUE(placed) << c.why;
    // The stored name ends in the single ellipsis character, so three plain dots can only come
    // from the label cutting it once more to fit the row.
    EXPECT_TRUE(placed->display_text.ends_with("...") && placed->display_text.size() < c.added.size())
        << c.why << ": " << placed->display_text;
  }
}

// Compares the page under a built-in and under an own theme with stored references, then prints
// how long a rebuild and a theme change take.
TEST(ThemesPage, TreeAndPreviewPicture) {
  ThemesWorld w;
  w.open();
  for (const char* text : {"Themes", "BUILT-IN", "YOURS", "None yet - change anything to make one.", "New theme",
                           "Import theme code", "Built-in. Change anything to get your own copy.", "ACCENT", "TEXT",
                           "Text colour", "GLASS", "CORNERS", "ANIMATION SPEED", "Copy theme code", "LIVE PREVIEW",
                           "CONTINUE PLAYING"}) {
    EXPECT_TRUE(w.shows(text)) << text;
  }
  EXPECT_FALSE(w.shows("NAME"));
  w.expect_shown("themes_page_builtin_1240x790");
  // The preview pane has no lookup of its own here, so it is found as the parent of its heading.
  const NodeId preview = *w.ui().node(*w.shell.find_text(w.page(), "LIVE PREVIEW"))->parent;
  const auto box = w.ui().bounds_in_window(preview);
  // The clock is held at 0, so anything drawn by time looks the same in each run.
  w.ui().set_fixed_clock(0);
  const auto painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  auto crop = dori_canvas::gfx::Image::create(static_cast<int>(box.width), static_cast<int>(box.height));
  for (int y = 0; y < crop.height(); ++y) {
    for (int x = 0; x < crop.width(); ++x) {
      // The stride counts bytes and a pixel takes four, so y * stride / 4 is the index of a row's
      // first pixel. With a stride of 4960, row 2 starts at 2480. The source adds the pane's
      // offset, so the pane has to lie wholly inside the window.
      crop.pixels()[y * crop.stride() / 4 + x] =
          painted.pixels()[(y + static_cast<int>(box.y)) * painted.stride() / 4 + x + static_cast<int>(box.x)];
    }
  }
  // The pixels were written directly and not through drawing calls, so the image has to be told
  // that they changed.
  crop.mark_dirty();
  EXPECT_TRUE(dori_ui::testing::matches_golden(crop, "themes_preview_x1"));

  LauncherTheme mine = builtin("Nord");
  mine.name = "Mine";
  w.set_current_own(mine);
  w.open();
  EXPECT_TRUE(w.shows("NAME"));
  EXPECT_EQ(w.ui().text(w.first(".text-field")), "Mine");
  EXPECT_FALSE(w.shows("None yet - change anything to make one."));
  w.expect_shown("themes_page_own_1240x790");

  // What an action costs: a whole rebuild with its layout.
  const auto begun = std::chrono::steady_clock::now();
  picker::rebuild(w.ui());
  w.ui().layout();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
  // The times are printed and not checked, so a slow machine does not fail the test.
  std::printf("themes page rebuild and layout: %.1f ms\n", ms);
  const auto applied = std::chrono::steady_clock::now();
  w.shell.app->set_theme(w.ui(), builtin("Emerald"));
  w.ui().layout();
  std::printf("theme applied to the window with its layout: %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - applied).count());
}

}  // namespace
}  // namespace dori_launcher::testing
