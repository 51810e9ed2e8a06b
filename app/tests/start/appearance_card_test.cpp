// The Settings page's Appearance card in the main window's shell, headless
// at 1240 x 790 and scale 1: which tiles are marked, what each control
// stores and changes in the running window, the slider rows' reports, the
// scene thumbnails and the import of an own picture; the card's tree and
// picture.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/kit/own_picture.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/card.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/custom_picture.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/thumbs.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/page_reads.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace picker = screens::backdrop_picker;
namespace theme = dori_core::theme;
namespace fs = std::filesystem;
using dori_core::settings::Settings;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct AppearanceWorld : PageReads<AppearanceWorld> {
  BuiltShell shell;
  dori::testsupport::TempDir logs;

  // The shell member is built before this body runs, so the log is redirected only once the window
  // exists.
  explicit AppearanceWorld(bool scripted = false) : shell(scripted) {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
  }
  // The body runs before the members go: motion settles while the shell is alive, and the log path
  // is cleared before the temporary folder it points into is deleted.
  ~AppearanceWorld() {
    EXPECT_TRUE(shell.settle_motion());
    dori_system::log::set_log_path({});
  }

  fs::path data_dir() { return shell.data_dir(); }
  // Changes the settings behind the page's back; a page already open does not count as updated, so
  // the tests call open() afterwards. A failed ASSERT leaves only this helper, not the calling
  // test.
  void store(const std::function<void(Settings&)>& change) { ASSERT_TRUE(Settings::modify(data_dir(), change)); }
  Settings stored() { return Settings::load(data_dir()); }
  std::string log() {
    dori_core::flush_log();  // lines still on their way are written
    return dori::testsupport::read_or_empty(logs.path() / "launcher.log");
  }
  const std::shared_ptr<dori_ui::glass::backdrop::Backdrop>& backdrop() { return shell.handles.backdrop; }
  // The scene animations are on; under the Settings page's plain surface
  // none of them runs either way.
  bool animated() {
    for (const std::size_t index : backdrop()->scene_animations()) {
      const dori_ui::anim::Animation* a = ui().animation(index);
      // A null animation counts as not running. The check fails the test by itself, while the
      // return value is only the backdrop's on or off flag.
      EXPECT_FALSE(a && a->state == dori_ui::anim::State::Running) << "a scene animation under the plain surface";
    }
    return backdrop()->animated();
  }

  NodeId open() { return open_page("settings"); }
  // The Appearance card among the page's cards.
  NodeId card() {
    // The cards share one class, so the title, the first child of each, tells them apart. With no
    // match the failure is recorded and an empty id returned.
    for (const NodeId c : ui().lookup_all(page(), ".settings-card")) {
      if (ui().text(ui().children(c).front()) == "Appearance") return c;
    }
    ADD_FAILURE() << "no Appearance card";
    return {};
  }
  std::vector<std::string> names_of(const std::string& selector, const std::string& name_class) {
    std::vector<std::string> out;
    for (const NodeId tile : ui().lookup_all(page(), selector)) {
      const std::vector<NodeId> names = ui().lookup_all(tile, name_class);
      // A tile without a name gives an empty string rather than being skipped, so the list keeps
      // one entry for each tile.
      out.push_back(names.empty() ? "" : ui().text(names.front()));
    }
    return out;
  }
  std::vector<std::string> marked() { return names_of(".bg-tile-on", ".bg-tile-name"); }
  std::vector<std::string> themes() { return names_of(".theme-tile", ".t-strong"); }
  // Looks a tile up by the name it shows. Ids do not survive a rebuild of the page, so the tests
  // ask again after each click instead of keeping one.
  NodeId tile(const std::string& selector, const std::string& name_class, const std::string& name) {
    for (const NodeId t : ui().lookup_all(page(), selector)) {
      const std::vector<NodeId> names = ui().lookup_all(t, name_class);
      if (!names.empty() && ui().text(names.front()) == name) return t;
    }
    ADD_FAILURE() << name;
    return {};
  }
  NodeId scene_tile(const std::string& name) { return tile(".bg-tile", ".bg-tile-name", name); }
  NodeId theme_tile(const std::string& name) { return tile(".theme-tile", ".t-strong", name); }
  // The slider rows by their names, in order.
  std::vector<std::string> slider_rows() {
    std::vector<std::string> out;
    // The name is the first child of the slider's parent. A slider wrapped in a further box would
    // break this and slider() below.
    for (const NodeId s : ui().lookup_all(card(), ".slider")) out.push_back(ui().text(ui().children(*ui().node(s)->parent).front()));
    return out;
  }
  NodeId slider(const std::string& name) {
    for (const NodeId s : ui().lookup_all(card(), ".slider")) {
      if (ui().text(ui().children(*ui().node(s)->parent).front()) == name) return s;
    }
    ADD_FAILURE() << name;
    return {};
  }
  NodeId check_box() {
    const std::vector<NodeId> boxes = ui().lookup_all(card(), ".check-box");
    EXPECT_FALSE(boxes.empty());
    return boxes.empty() ? NodeId{} : boxes.front();
  }
  // A click, then its settings written and the page's answer to them.
  void click(NodeId node) {
    // The page may be rebuilt by the time this returns, which makes node ids taken earlier stale.
    primary_click(ui(), node);
    written();
  }
  void written() {
    // Three steps in this order: the first settle lets the control's work hand over its change,
    // the flush waits until the settings are written, and the second settle runs the window's
    // answer to that write. Without the last one a test would still see the old page.
    settle();
    Settings::flush_changes();
    settle();
  }
  // The newest toast's text and its badge's inline style.
  std::pair<std::string, std::string> last_toast() {
    // The last toast found is the newest. Its first child is the badge and its last child the
    // text; with no toast up both strings are empty.
    const std::vector<NodeId> toasts = ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast");
    if (toasts.empty()) return {};
    const std::vector<NodeId> parts = ui().children(toasts.back());
    return {ui().text(parts.back()), style(parts.front())};
  }
};

TEST(AppearanceCard, MarksTheStoredChoice) {
  // A stored scene counts only with the picked flag, so "custom" and "ocean" without it still mark
  // Pixel sunset. An empty choice marks it too, but an unknown one such as "lava" marks nothing.
  // Blur and Dim belong to the own picture and show for "custom" alone.
  const struct {
    bool picked;
    const char* backdrop;
    std::vector<std::string> marked;
    std::vector<std::string> rows;
  } cases[] = {
      {false, "custom", {"Pixel sunset"}, {"Glass"}},
      {false, "ocean", {"Pixel sunset"}, {"Glass"}},
      {true, "", {"Pixel sunset"}, {"Glass"}},
      {true, "lava", {}, {"Glass"}},
      {true, "ocean", {"Blue nebula"}, {"Glass"}},
      {true, "custom", {"Custom"}, {"Glass", "Blur", "Dim"}},
  };
  AppearanceWorld w;
  for (const auto& c : cases) {
    w.store([&](Settings& s) {
      s.backdrop_picked = c.picked;
      s.backdrop = c.backdrop;
    });
    // The page reads the settings when it is built, so each case opens it again after storing.
    w.open();
    EXPECT_EQ(w.marked(), c.marked) << c.picked << " " << c.backdrop;
    EXPECT_EQ(w.slider_rows(), c.rows) << c.picked << " " << c.backdrop;
    // There are nine tiles, eight scenes and Custom, and each is either on or off: "lava" leaves
    // nine off, the other cases eight.
    EXPECT_EQ(w.ui().lookup_all(w.page(), ".bg-tile-off").size(), 9 - c.marked.size());
  }
  // The slider's 0 to 1 spans a darkness of 0.15 to 0.85, so 0.45 sits at (0.45 - 0.15) / 0.70,
  // about 0.4286. Blur and Dim map one to one. These checks need "custom" as the last case, or the
  // two sliders would not exist.
  EXPECT_EQ(w.ui().slider_value(w.slider("Glass")), 0.42857142857142866) << "the default 0.45";
  EXPECT_EQ(w.ui().slider_value(w.slider("Blur")), 0.3);
  EXPECT_EQ(w.ui().slider_value(w.slider("Dim")), 0.35);
  EXPECT_TRUE(w.ui().has_class(w.ui().node(w.check_box())->children.front(), "box"));
  EXPECT_TRUE(dori_launcher::widgets::is_selected(w.ui(), w.check_box()));
}

TEST(AppearanceCard, ThemeTilesWithOwnThemes) {
  AppearanceWorld w;
  w.open();
  EXPECT_EQ(w.themes(), (std::vector<std::string>{"Dori Dark", "Midnight", "Nord", "Monochrome", "Emerald", "Sunset"}));
  EXPECT_EQ(w.ui().lookup_all(w.page(), ".theme-tile-active"), std::vector<NodeId>{w.theme_tile("Dori Dark")});
  EXPECT_EQ(w.ui().lookup_all(w.theme_tile("Dori Dark"), ".vicon").size(), 1u) << "the check mark";

  // Two own themes carry the preset's name Nord with different backgrounds, and a third has a name
  // of its own. Seven tiles must come out of it, not nine: the six preset names and Mine.
  theme::LauncherTheme nord = theme::builtin_themes()[2];
  nord.background = static_cast<std::int32_t>(0xFF102030u);
  theme::LauncherTheme mine = nord;
  mine.name = "Mine";
  theme::LauncherTheme later = nord;
  later.background = static_cast<std::int32_t>(0xFF405060u);
  ASSERT_TRUE(theme::save_custom_themes(w.shell.app->env(), {nord, mine, later}));
  // A theme in use whose name no tile carries: then no tile is active and none has a check mark,
  // not even the first preset as a fallback.
  theme::LauncherTheme nobody = mine;
  nobody.name = "Nobody";
  w.shell.app->set_theme(w.ui(), nobody);
  w.open();
  EXPECT_EQ(w.themes(),
            (std::vector<std::string>{"Dori Dark", "Midnight", "Nord", "Monochrome", "Emerald", "Sunset", "Mine"}));
  // The preview is the tile's first child, and its inline style starts with the theme's background
  // color.
  const NodeId preview = w.ui().children(w.theme_tile("Nord")).front();
  EXPECT_TRUE(w.style(preview).starts_with("-fx-background-color: " + theme::rgba_css(0xFF405060u) + ";"))
      << "the later own theme of the name wins, at the first one's place: " << w.style(preview);
  EXPECT_TRUE(w.ui().lookup_all(w.page(), ".theme-tile-active").empty());
  std::size_t checks = 0;
  for (const NodeId t : w.ui().lookup_all(w.page(), ".theme-tile")) checks += w.ui().lookup_all(t, ".vicon").size();
  EXPECT_EQ(checks, 0u);

  // One click has to do three things: change the running theme, move the mark and store the choice
  // on disk.
  w.click(w.theme_tile("Emerald"));
  EXPECT_EQ(w.shell.app->theme().name, "Emerald");
  EXPECT_EQ(w.ui().lookup_all(w.page(), ".theme-tile-active"), std::vector<NodeId>{w.theme_tile("Emerald")});
  EXPECT_EQ(theme::load_theme_choice(w.shell.app->env())->theme_name, "Emerald");

  // A long name ends in "..." on a tile as wide as the others.
  theme::LauncherTheme wordy = mine;
  wordy.name = std::string(60, 'W');
  ASSERT_TRUE(theme::save_custom_themes(w.shell.app->env(), {wordy}));
  w.open();
  // The shortened text exists only as a result of layout, so it has to run before the read below.
  // The node keeps the full name, which is why theme_tile() still finds the tile by it.
  w.ui().layout();
  const auto placed =
      w.ui().data_of<dori_ui::controls::LabelledLayout>(w.ui().lookup_all(w.theme_tile(wordy.name), ".t-strong").at(0));
  ASSERT_TRUE(placed);
  EXPECT_TRUE(placed->display_text.ends_with("...") && placed->display_text.size() < wordy.name.size())
      << placed->display_text;
  EXPECT_EQ(w.ui().node(w.theme_tile(wordy.name))->width, w.ui().node(w.theme_tile("Nord"))->width);
}

TEST(AppearanceCard, ScenesSlidersAndTheSwitch) {
  AppearanceWorld w;
  w.open();
  // The second round clicks the scene that the first one chose. The page id is read anew each
  // time, so a rebuild shows as a changed id in both rounds.
  for (int round = 0; round < 2; ++round) {
    const NodeId before = w.page();
    w.click(w.scene_tile("Blue nebula"));
    EXPECT_EQ(w.stored().backdrop, "ocean");
    EXPECT_TRUE(w.stored().backdrop_picked);
    EXPECT_EQ(w.backdrop()->scene(), "ocean");
    EXPECT_NE(w.page(), before) << "the page is built again, also for the scene already chosen";
    EXPECT_EQ(w.marked(), std::vector<std::string>{"Blue nebula"});
  }

  const NodeId page = w.page();
  // The stored value is 0.15 + 0.70 * slider: the ends give 0.15 and 0.85, and the middle gives
  // 0.5.
  const struct {
    double slider, stored;
  } glass[] = {{0, 0.15}, {0.5, 0.5}, {1, 0.85}};
  for (const auto& g : glass) {
    const auto begun = std::chrono::steady_clock::now();
    w.ui().set_slider_value(w.slider("Glass"), g.slider);
    std::printf("a glass step on the UI thread: %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
    // Read without written() in between: both the stored value and the backdrop's shade must be
    // right as soon as the slider call returns.
    EXPECT_DOUBLE_EQ(w.stored().glass_darkness, g.stored) << g.slider;
    EXPECT_DOUBLE_EQ(w.backdrop()->shade(), g.stored);
  }
  EXPECT_EQ(w.page(), page) << "the glass slider rebuilds nothing";

  // The Custom tile opens a file dialog, which headless answers as a cancel. A cancel still
  // switches to the own picture if a file is there, and its content does not matter for that.
  dori::testsupport::write_file(w.data_dir() / "backgrounds/home.png", "not shown");
  w.click(w.scene_tile("Custom"));
  EXPECT_EQ(w.stored().backdrop, "custom") << "a cancelled dialog with a picture there";
  EXPECT_EQ(w.slider_rows(), (std::vector<std::string>{"Glass", "Blur", "Dim"}));
  // Blur and dim are saved together, so each slider must send the other's current value. A dim
  // change that sent the blur as it was when the page was built would put 0.75 back to 0.3.
  w.ui().set_slider_value(w.slider("Blur"), 0.75);
  w.written();
  EXPECT_DOUBLE_EQ(w.stored().custom_blur, 0.75);
  EXPECT_DOUBLE_EQ(w.stored().custom_dim, 0.35) << "the blur carries the dim as loaded";
  w.ui().set_slider_value(w.slider("Dim"), 0.5);
  w.written();
  EXPECT_DOUBLE_EQ(w.stored().custom_blur, 0.75) << "and the dim the blur as changed";
  EXPECT_DOUBLE_EQ(w.stored().custom_dim, 0.5);
  EXPECT_DOUBLE_EQ(w.backdrop()->blur(), 0.75);
  EXPECT_DOUBLE_EQ(w.backdrop()->darkness(), 0.5);

  EXPECT_TRUE(w.animated());
  // The state is set before the action fires, so the action runs with the new state in place. The
  // stored flag and the backdrop are then read at once, without written().
  w.ui().set_selected(w.check_box(), false);
  w.ui().fire_action(w.check_box());
  EXPECT_FALSE(w.stored().animate_home_background);
  EXPECT_FALSE(w.animated());
  w.ui().set_selected(w.check_box(), true);
  w.ui().fire_action(w.check_box());
  EXPECT_TRUE(w.stored().animate_home_background);
  EXPECT_TRUE(w.animated());
}

TEST(AppearanceCard, AnUnwritableSettingsFile) {
  AppearanceWorld w;
  w.open();
  const fs::path file = w.data_dir() / "config/launcher-settings.json";
  fs::remove(file);
  // A folder that is not empty sits where the file belongs, so no file can be put in its place.
  // Unlike taken-away permissions, this stops root as well.
  fs::create_directories(file / "in-the-way");
  // The file is written on the settings' writer; the window follows its
  // answer, so a scene that could not be saved is not shown.
  w.click(w.scene_tile("Blue nebula"));
  // The click went through written(), so by now the failed write has been logged and the window
  // has had its answer.
  EXPECT_NE(w.log().find("Couldn't save the launcher settings: "), std::string::npos) << w.log();
  EXPECT_EQ(Settings::held(w.data_dir()).backdrop, "sunset") << "held as the file is once the write failed";
  EXPECT_EQ(w.backdrop()->scene(), "sunset") << "the window keeps what the file holds";
  EXPECT_EQ(w.marked(), std::vector<std::string>{"Pixel sunset"}) << "the page built again shows what the file holds";

  // The glass slider and the switch do not wait for the file: they change the running window even
  // though nothing can be saved. A slider at 1 gives the largest shade, 0.85.
  w.ui().set_slider_value(w.slider("Glass"), 1);
  EXPECT_DOUBLE_EQ(w.backdrop()->shade(), 0.85) << "handed over directly";
  w.ui().set_selected(w.check_box(), false);
  w.ui().fire_action(w.check_box());
  EXPECT_FALSE(w.animated());
}

// A picture's blur and dim that the file refuses (its rename refused, as on
// a read-only folder) leave the picture as it was.
TEST(AppearanceCard, ARefusedSaveLeavesThePicturesLook) {
  AppearanceWorld w;
  // Stored while renames still work, so the file holds "custom" with the default blur 0.3 and dim
  // 0.35 to fall back to.
  w.store([](Settings& s) {
    s.backdrop = "custom";
    s.backdrop_picked = true;
  });
  dori::testsupport::write_file(w.data_dir() / "backgrounds/home.png", "not shown");
  w.open();
  w.written();
  ASSERT_EQ(w.slider_rows(), (std::vector<std::string>{"Glass", "Blur", "Dim"}));
  // The plus turns the lambda, which captures nothing, into the plain function pointer the hook
  // takes. It reports failure as rename does, with -1 and errno set.
  const auto refuse = +[](const char*, const char*) {
    errno = EACCES;
    return -1;
  };
  // The hook is shared by the whole process, so the earlier function is kept and put back. That
  // has to come after written(), or the writes would happen with a working rename and succeed.
  const auto kept = dori_core::files::detail::set_rename_for_tests(refuse);
  w.ui().set_slider_value(w.slider("Blur"), 0.75);
  w.ui().set_slider_value(w.slider("Dim"), 0.9);
  w.written();
  dori_core::files::detail::set_rename_for_tests(kept);
  // Neither 0.75 nor 0.9 may stay, in the held settings or in the window, although both sliders
  // were moved before the refusal came back.
  EXPECT_DOUBLE_EQ(Settings::held(w.data_dir()).custom_blur, 0.3);
  EXPECT_DOUBLE_EQ(w.backdrop()->blur(), 0.3) << "as the file holds it";
  EXPECT_DOUBLE_EQ(w.backdrop()->darkness(), 0.35);
}

TEST(SliderRow, ReportsEachValueOnce) {
  AppearanceWorld w;
  std::vector<double> reports;
  // Built by itself and not placed on a page, so the test destroys it at the end. The callback
  // writes into the local list, which outlives the row.
  const NodeId row = picker::slider_row(w.ui(), "Glass", "Clear", "Dark", 0.25,
                                        [&](Ui&, double value) { reports.push_back(value); });
  const NodeId slider = w.ui().lookup_all(row, ".slider").front();
  EXPECT_EQ(w.shell.texts_under(row), (std::vector<std::string>{"Glass", "Clear", "Dark"}));
  // Direct access to the slider's data, used below to change the value without the change listener
  // noticing.
  auto& data = *w.ui().node(slider)->kind.get<dori_ui::node::SliderData>();
  w.ui().set_slider_value(slider, 0.25);
  EXPECT_TRUE(reports.empty()) << "the start value is no change";
  w.ui().set_slider_value(slider, 0.5);
  // The same value a second time is no change, so 0.5 is listed once.
  w.ui().set_slider_value(slider, 0.5);
  EXPECT_EQ(reports, std::vector<double>{0.5});
  primary_release(w.ui(), slider);
  EXPECT_EQ(reports, std::vector<double>{0.5}) << "a release of a value reported";

  // A value the change listener has not seen: the release reports it, but
  // not while the thumb is still held.
  data.value = 0.75;
  // Marks the thumb as held, the state in which a release must not report.
  data.dragging = true;
  EXPECT_EQ(reports.size(), 1u);
  // With the press handler emptied, none of the reports that follow can come from it.
  w.ui().set_event_handler(slider, dori_ui::event::EventType::Pressed, {});
  dori_ui::event::InputEvent held;
  held.type = dori_ui::event::EventType::Released;
  held.target = slider;
  // This release arrives with the drag flag still set and the value at 0.75. That 0.75 is missing
  // from the final list shows that nothing was reported for it.
  w.ui().fire_action_event(slider, held);
  data.dragging = false;
  data.value = 0.8;
  // The thumb is free now and 0.8 differs from the last reported 0.5, so this release reports it.
  primary_release(w.ui(), slider);
  EXPECT_EQ(reports, (std::vector<double>{0.5, 0.8}));
  w.ui().destroy(row);
}

TEST(SceneThumbs, SampledFromTheScene) {
  const std::vector<std::uint32_t> base = dori_ui::glass::pixel_scenes::paint_scene("sunset").base;
  const std::vector<std::uint32_t> thumb = picker::thumb_pixels("sunset");
  // 160 x 100 pixels, each taken from every eighth pixel of the 1280 wide scene in both
  // directions, without blending. Thumb row 99, column 159 is scene row 792, column 1272; row 10,
  // column 20 is row 80, column 160.
  ASSERT_EQ(thumb.size(), 16000u);
  EXPECT_EQ(thumb[0], base[0]);
  EXPECT_EQ(thumb[99 * 160 + 159], base[792 * 1280 + 1272]);
  EXPECT_EQ(thumb[10 * 160 + 20], base[80 * 1280 + 160]);
}

std::vector<std::optional<dori_ui::image::Image>> card_thumbs(Ui& ui, NodeId card) {
  std::vector<std::optional<dori_ui::image::Image>> out;
  for (const NodeId tile : ui.lookup_all(card, ".bg-tile")) {
    // An ImageView without a picture gives an empty entry, a tile without an ImageView gives none.
    // The Custom tile with its icon is such a tile, so nine tiles yield eight entries.
    for (const NodeId view : ui.lookup_all(tile, "ImageView")) out.push_back(ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image);
  }
  return out;
}

TEST(SceneThumbs, CachedAndScripted) {
  // The cache is shared by the whole process, so thumbnails from earlier tests would hide whether
  // this card paints any.
  picker::THUMBS.clear();
  {
    AppearanceWorld w(true);
    // The last id grows with each background task started, so an unchanged id proves that the
    // scripted card painted its pictures within the call.
    const std::uint64_t before = widgets::completions::last_id();
    const NodeId card = picker::card(w.shell.app, w.ui(), w.stored());
    EXPECT_EQ(widgets::completions::last_id(), before) << "the smoke test paints them at once";
    const auto shown = card_thumbs(w.ui(), card);
    ASSERT_EQ(shown.size(), 8u);
    for (const auto& image : shown) EXPECT_TRUE(image && image->width() == 160 && image->height() == 100);
    // The card was made directly and is not part of a page, so the test has to destroy it before
    // the world ends.
    w.ui().destroy(card);
  }
  picker::THUMBS.clear();
  AppearanceWorld w;
  const std::uint64_t before = widgets::completions::last_id();
  const auto cold = std::chrono::steady_clock::now();
  // Building the card only leaves the pictures open. The painting starts on a later pulse, so the
  // frame that first shows the card is not held up.
  const NodeId first = picker::card(w.shell.app, w.ui(), w.stored());
  EXPECT_EQ(widgets::completions::last_id(), before) << "the frame that shows the card starts no task";
  ASSERT_TRUE(w.shell.world.pulse_until([] { return picker::THUMBS.size() == 8; }));
  EXPECT_EQ(widgets::completions::last_id(), before + 1) << "one task paints the eight in turn";
  std::printf("eight thumbnails cold: %.0f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cold).count());
  // Read from the card built before the pictures existed: its views must have been filled in
  // place, without a rebuild.
  const auto painted = card_thumbs(w.ui(), first);
  for (const auto& image : painted) ASSERT_TRUE(image);
  // Index 2 is Pixel sunset, after Red space and Crimson Nether in tile order.
  EXPECT_EQ(painted[2]->to_argb(), picker::thumb_pixels("sunset"));

  const auto warm = std::chrono::steady_clock::now();
  const NodeId second = picker::card(w.shell.app, w.ui(), w.stored());
  std::printf("card with eight thumbnails warm: %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - warm).count());
  EXPECT_EQ(widgets::completions::last_id(), before + 1) << "the second card starts none";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(widgets::completions::last_id(), before + 1) << "nor later";
  // With a full cache the second card has its pictures from the start, and they equal those of the
  // first.
  EXPECT_EQ(card_thumbs(w.ui(), second), painted) << "the same pictures";

  // A card gone before its paintings came: they are cached all the same.
  picker::THUMBS.clear();
  const NodeId gone = picker::card(w.shell.app, w.ui(), w.stored());
  // Destroyed before any pulse, so the finished paintings find no views to fill. Filling the cache
  // must not depend on the card.
  w.ui().destroy(gone);
  EXPECT_TRUE(w.shell.world.pulse_until([] { return picker::THUMBS.size() == 8; }));
  for (const NodeId card : {first, second}) w.ui().destroy(card);
}

// A world with a recording scene callback and a folder of fixture files.
struct BackdropImportWorld : AppearanceWorld {
  dori::testsupport::TempDir files;
  // The ids handed to the scene callback. Recording them instead of applying them leaves the
  // stored settings alone, so a test sees the import by itself.
  std::vector<std::string> chosen;

  fs::path backgrounds() { return data_dir() / "backgrounds"; }
  std::vector<std::string> pictures() {
    std::vector<std::string> out;
    if (!fs::exists(backgrounds())) return out;
    for (const auto& e : fs::directory_iterator(backgrounds())) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted for comparing. A folder
    // that does not exist yet counts as no pictures.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path file(const std::string& name, const std::string& bytes = "picture bytes") {
    dori::testsupport::write_file(files / name, bytes);
    return files / name;
  }
  // Takes the paths as the file dialog would give them; an empty list stands for a cancelled
  // dialog.
  void import(const std::vector<std::string>& paths) {
    picker::import_custom_picture(ui(), paths, [this](Ui&, const std::string& id) { chosen.push_back(id); });
    // The completion has run; its toast is still up.
    ASSERT_TRUE(shell.world.settle());
  }
};

// The Custom tile shows the player's own picture once one is chosen (read
// and shrunk on a worker, its middle filling the tile), the icon before.
TEST(CustomPicture, TheCustomTileShowsTheChosenPicture) {
  AppearanceWorld w;
  const auto shown = [&] {
    const NodeId holder = w.ui().lookup_all(w.scene_tile("Custom"), ".bg-tile-custom").front();
    const std::vector<NodeId> inside = w.ui().children(holder);
    // Only a holder with exactly one child, an ImageView that has its picture, counts as showing
    // one. The icon, or a picture still being read, gives nothing.
    const auto* view = inside.size() == 1 ? w.ui().node(inside[0])->kind.get<dori_ui::node::ImageViewData>() : nullptr;
    return view && view->image ? std::optional(*view->image) : std::nullopt;
  };
  w.open();
  w.settle();
  EXPECT_FALSE(shown()) << "no picture yet: the icon";
  // A wide red picture with a green middle: the tile keeps the middle.
  std::vector<std::uint32_t> pixels(400 * 100, 0xFFFF0000u);
  // Columns 150 to 249 of 400 become green. Filling a 160 x 100 tile from the middle keeps columns
  // 120 to 279, so tile column 80 falls on source column 200, inside the green.
  for (int y = 0; y < 100; ++y) {
    for (int x = 150; x < 250; ++x) pixels[static_cast<std::size_t>(y) * 400 + x] = 0xFF00FF00u;
  }
  const auto png = dori_canvas::codec::encode_png(400, 100, pixels);
  ASSERT_TRUE(png);
  // In place before the page is opened again, since the tile looks for the picture when the page
  // is built; settle() then waits for the worker.
  dori::testsupport::write_file(w.data_dir() / "backgrounds" / "home.png", std::string(png->begin(), png->end()));
  w.store([](Settings& s) {
    s.backdrop = "custom";
    s.backdrop_picked = true;
  });
  w.open();
  w.settle();
  const std::optional<dori_ui::image::Image> picture = shown();
  ASSERT_TRUE(picture) << "the chosen picture in the icon's place";
  EXPECT_EQ(picture->width(), picker::kThumbWidth);
  EXPECT_EQ(picture->height(), picker::kThumbHeight);
  const std::vector<std::uint32_t> argb = picture->to_argb();
  // The mask drops the alpha byte and compares the color alone.
  EXPECT_EQ(argb[50 * picker::kThumbWidth + 80] & 0xFFFFFFu, 0x00FF00u) << "the middle";
}

// While it lives, a file this process writes ends at `bytes`: a write past
// it fails (EFBIG) instead of growing the file, so a copy that never stops
// fails a test rather than filling the disk.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process. Only with the signal ignored does a write past the limit
  // return EFBIG to its caller.
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit is lowered, and never above the hard one, which setrlimit would refuse.
    // The hard limit stays as it was, because a process without privileges could not raise it
    // again.
    const struct rlimit limit{std::min(bytes, old_.rlim_max), old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse: the old limit returns first, so the signal is ignored for as long as the
  // low limit applies.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  // A copy would restore the limit and the handler a second time, perhaps while the original still
  // needs them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_{};
  void (*old_handler_)(int);
};

TEST(CustomPicture, ChecksNamesAndSizes) {
  BackdropImportWorld w;
  w.open();
  const fs::path big = w.files / "big.png";
  dori::testsupport::write_file(big, "");
  // Setting the size writes no data. The cap itself is still allowed and one byte more is refused,
  // so the two files test both sides of the limit.
  fs::resize_file(big, screens::own_picture::kLargest);
  const fs::path bigger = w.files / "bigger.png";
  dori::testsupport::write_file(bigger, "");
  fs::resize_file(bigger, screens::own_picture::kLargest + 1);
  // A folder with a picture's ending: the name alone must not be enough.
  fs::create_directories(w.files / "folder.png" / "inside");
  // What the player picks is read through: a link to a picture is the
  // player's pick; a FIFO is never waited for; a file whose size says 0
  // but that reads on and on (the process's page map) is copied no further
  // than the cap.
  const fs::path linked = w.files / "linked.png";
  fs::create_symlink(w.file("real.png", "linked picture"), linked);
  ASSERT_EQ(::mkfifo((w.files / "pipe.png").c_str(), 0600), 0);
  fs::create_symlink("/proc/self/pagemap", w.files / "pages.png");
  const struct {
    fs::path path;
    std::vector<std::string> pictures;  // none: the import is refused with `refusal`
    const char* refusal;
  } cases[] = {
      {w.file("PHOTO.PNG"), {"home.png"}, nullptr},
      {w.file("photo.JPEG"), {"home.jpg"}, nullptr},
      {w.file("photo.webp"), {"home.webp"}, nullptr},
      {w.file("archive.tar.gif"), {"home.gif"}, nullptr},
      {w.file("picture"), {}, "Pick a PNG, JPG or GIF"},
      {w.file("picture."), {}, "Pick a PNG, JPG or GIF"},
      {w.file("notes.txt"), {}, "Pick a PNG, JPG or GIF"},
      {w.files / "folder.png", {}, "Pick a PNG, JPG or GIF"},
      {w.files / "gone.png", {}, "No such file or directory"},
      {linked, {"home.png"}, nullptr},
      {w.files / "pipe.png", {}, "Pick a PNG, JPG or GIF"},
      {w.files / "pages.png", {}, "That file is over 40 MB"},
      {bigger, {}, "That file is over 40 MB"},
      {big, {"home.png"}, nullptr},
  };
  // Twice the cap leaves room for the largest allowed copy while still ending an endless one. It
  // lives until the end of the test and so covers each import in the loop.
  const FileSizeLimit no_endless_copy(2 * screens::own_picture::kLargest);
  for (const auto& c : cases) {
    // The cases share one folder and build on each other: an accepted picture replaces the one
    // before it, and a refused one must leave exactly the names listed here.
    const std::vector<std::string> before = w.pictures();
    w.chosen.clear();
    const auto begun = std::chrono::steady_clock::now();
    // Only the first path is used; the second names no existing file and must have no effect.
    w.import({c.path.string(), "/ignored/second.png"});
    if (c.path == big) {
      std::printf("a 40 MiB import end to end: %.0f ms\n",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
    }
    const std::string name = c.path.filename().string();
    if (c.refusal) {
      EXPECT_EQ(w.pictures(), before) << name;
      EXPECT_TRUE(w.chosen.empty()) << name;
      EXPECT_EQ(w.last_toast().first, c.refusal) << name;
      EXPECT_TRUE(w.last_toast().second.starts_with("-fx-background-color: #FF7A7E24;")) << w.last_toast().second;
    } else {
      // The stored name is always "home" with the ending in lower case, and JPEG becomes jpg. An
      // old picture with another ending has to go, or two would lie side by side.
      EXPECT_EQ(w.pictures(), c.pictures) << name << ": one picture, the others gone";
      EXPECT_EQ(w.chosen, std::vector<std::string>{"custom"}) << name;
    }
    if (c.path == linked) {
      EXPECT_FALSE(fs::is_symlink(w.backgrounds() / "home.png")) << "a copy, not the link";
      EXPECT_EQ(dori::testsupport::read_file(w.backgrounds() / "home.png"), "linked picture");
    }
  }
  // Holds because the file of exactly the largest size is the last case; the linked picture wrote
  // a much shorter home.png earlier.
  EXPECT_EQ(fs::file_size(w.backgrounds() / "home.png"), screens::own_picture::kLargest);
  EXPECT_EQ(w.stored().backdrop, "sunset") << "the recording callback chose nothing";
}

TEST(CustomPicture, CancelsAndFailedCopies) {
  BackdropImportWorld w;
  w.open();
  // With no picture in the folder there is nothing to switch to, so a cancel chooses nothing.
  // Further down the same empty list chooses "custom", because a picture is there by then.
  w.import({});
  EXPECT_TRUE(w.chosen.empty()) << "cancelled without a picture";
  w.import({w.file("a.png", "old picture").string()});
  w.chosen.clear();
  w.import({});
  EXPECT_EQ(w.chosen, std::vector<std::string>{"custom"}) << "cancelled with a picture there";

  // The player's file reads with an I/O error: the old picture stays.
  const fs::path broken = w.files / "broken.gif";
  // The process's own memory file opens normally, but reading at its start, where nothing is
  // mapped, fails with an I/O error. So the copy fails after it has begun, not at opening.
  fs::create_symlink("/proc/self/mem", broken);
  w.chosen.clear();
  w.import({broken.string()});
  EXPECT_EQ(w.last_toast().first, "Input/output error");
  EXPECT_EQ(w.pictures(), std::vector<std::string>{"home.png"}) << "no temporary file left";
  // The old content is compared as well, since the name alone would not reveal a picture half
  // overwritten.
  EXPECT_EQ(dori::testsupport::read_file(w.backgrounds() / "home.png"), "old picture");
  EXPECT_TRUE(w.chosen.empty());

  // The headless dialog answers as a cancel: the Custom tile switches to the
  // picture there. What the import's completion costs the UI thread: the
  // choice stored and applied and the page built again.
  const auto begun = std::chrono::steady_clock::now();
  picker::select_scene(w.ui(), "custom");
  w.ui().layout();
  std::printf("an import's completion on the UI thread: %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
  // The rebuilt page's cards come in over frames.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return screens::kit::rows_waiting(w.ui()) == 0; }));
  w.ui().layout();
  // Set back to another scene first, so that the "custom" found after the click can only come from
  // the click.
  w.store([](Settings& s) { s.backdrop = "sunset"; });
  w.click(w.scene_tile("Custom"));
  EXPECT_EQ(w.stored().backdrop, "custom");
  EXPECT_TRUE(w.stored().backdrop_picked);
  EXPECT_EQ(w.marked(), std::vector<std::string>{"Custom"});
}

// A folder of another picture's name is no picture: it stays, and the copy
// that came in is chosen.
TEST(CustomPicture, AFolderNamedAsAnotherPictureStaysAndThePictureIsChosen) {
  BackdropImportWorld w;
  w.open();
  // The folder is not empty, so simply removing it as an old picture would fail. That must not
  // turn a finished import into an error.
  fs::create_directories(w.backgrounds() / "home.gif" / "inside");
  w.import({w.file("a.png").string()});
  EXPECT_EQ(w.pictures(), (std::vector<std::string>{"home.gif", "home.png"}));
  EXPECT_EQ(w.chosen, std::vector<std::string>{"custom"}) << "the picture is in: nothing went wrong";
}

TEST(CustomPicture, AReadOnlyFolderKeepsTheOldPicture) {
  // Permission bits do not hold root back, so the import would succeed and the checks below would
  // fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  BackdropImportWorld w;
  w.import({w.file("a.png", "old picture").string()});
  // The folder can still be listed and entered, but no file can be created, renamed or removed in
  // it.
  fs::permissions(w.backgrounds(), fs::perms::owner_read | fs::perms::owner_exec);
  w.chosen.clear();
  w.import({w.file("b.gif").string()});
  // Given back before the checks, so the temporary folder can be deleted whatever they find.
  fs::permissions(w.backgrounds(), fs::perms::owner_all);
  EXPECT_EQ(w.last_toast().first, "Permission denied");
  EXPECT_EQ(w.pictures(), std::vector<std::string>{"home.png"});
  EXPECT_TRUE(w.chosen.empty());
}

TEST(AppearancePage, TreeAndPicture) {
  // Starts without cached thumbnails, so the picture does not depend on which tests ran earlier.
  picker::THUMBS.clear();
  AppearanceWorld w;
  w.open();
  const NodeId card = w.card();
  // The texts come in tree order, so a moved tile or row fails here just as a changed word does.
  EXPECT_EQ(w.shell.texts_under(card),
            (std::vector<std::string>{"Appearance", "Dori Dark", "Midnight", "Nord", "Monochrome", "Emerald", "Sunset",
                                      "Create a theme", "Your own theme",
                                      "Accent, text, glass and corners - with a live preview", "Theme editor",
                                      "Background", "Animated pixel art behind the whole launcher, or your own picture or GIF",
                                      "Red space", "Crimson Nether", "Pixel sunset", "Blue nebula", "Aurora pines",
                                      "Sakura dusk", "Amethyst depths", "Moonlit snow", "Custom", "Glass", "Clear",
                                      "Dark", "Animate the background",
                                      "Twinkling stars, shooting stars, falling petals and snow"}));
  const std::vector<NodeId> rows = w.ui().lookup_all(card, ".settings-row");
  // The first row is the theme editor's, the second the animation switch; only the first one's
  // tooltip is checked.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*w.ui().node(rows[0])->tooltip->text, "Make your own colors and share them as a code.");
  EXPECT_EQ(*w.ui().node(rows[0])->tooltip->style, "-fx-max-width: 360px;");

  // The whole card in a window tall enough for it.
  w.ui().set_window_size(w.shell.handles.window, 1240, 2000);
  // The new size and the thumbnails have to be settled before the tree is described and painted,
  // or both would catch a state in between.
  w.settle();
  expect_description(describe_subtree(w.ui(), card), "appearance_card");
  // A fixed clock keeps anything that depends on time the same in each run; without it the painted
  // card could differ from the stored picture.
  w.ui().set_fixed_clock(0);
  const auto painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  // The whole window is painted and then cut to the card's bounds, so what lies behind the card is
  // part of the comparison.
  const auto box = w.ui().bounds_in_window(card);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::crop(painted, static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width),
                             static_cast<int>(box.height)),
      "appearance_card_x1"));

  // Theme editor opens the Themes page.
  w.act(w.find("Theme editor"));
  // Comes last because it leaves the Settings page, after which the card's id must not be used.
  EXPECT_TRUE(w.shows("LIVE PREVIEW"));
}

}  // namespace
}  // namespace dori_launcher::testing
