// The Customize page headless over a shell, a temporary data folder and a
// fake clock driving the animation list, at scale 1: tabs and captions, the
// preview's scaling, the delayed save, the row controls and the background
// picture chooser.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_desk.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/edits.hpp"
#include "dori/launcher/screens/customize/file/pictures.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/picture_chooser.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "pump_tasks.hpp"
#include "screens/customize/customize_desk.hpp"
#include "start/primary_click.hpp"

namespace dori_launcher::screens::customize {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_ui::color::Color;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

using testing_desk::Customize;

// The fixture clears the remembered screen id before this runs, so the first open has nothing to
// go on and must fall back to the title screen.
TEST(CustomizePage, TabsCaptionsAndTheRememberedScreen) {
  Customize c;
  c.open();
  std::vector<std::string> labels;
  for (const NodeId t : c.tabs()) labels.push_back(c.ui().text(t));
  EXPECT_EQ(labels, (std::vector<std::string>{"Title screen", "Pause menu", "Loading screen", "Server list", "Menus"}));
  EXPECT_EQ(c.active_tabs(), std::vector<std::string>{"Title screen"});
  EXPECT_EQ(c.ui().text(c.caption()),
            "The title screen as it looks in the game. Other mods' buttons join the bar in the middle.");

  // The button and its parent row are read before the tab is pressed, since the rebuild takes
  // those nodes out and a later lookup would find their replacements.
  const std::optional<NodeId> before = c.reset_button();
  ASSERT_TRUE(before);
  const NodeId reset_row = *c.ui().node(*before)->parent;
  c.ui().fire_action(c.tab("Pause menu"));
  EXPECT_EQ(c.active_tabs(), std::vector<std::string>{"Pause menu"});
  EXPECT_EQ(c.ui().text(c.caption()), "Press Esc in a world to see it. The game around the menu stays sharp.");
  EXPECT_TRUE(c.taken(reset_row)) << "the column was built again";
  EXPECT_TRUE(c.reset_button());

  // Showing the page again builds another one, so the active tab can only come from
  // `selected_screen()`, which lives outside the page.
  c.open();
  EXPECT_EQ(c.active_tabs(), std::vector<std::string>{"Pause menu"}) << "the screen outlives the page";
  c.ui().fire_action(c.tab("Menus"));
  EXPECT_EQ(c.ui().text(c.caption()),
            "Every glass menu in the game: R-Shift, Locker, Store, the emote wheel and the HUD's glass style. "
            "Applies while you play.");

  // "menu" is no known screen id, although a tab is labelled "Menus". Opening must replace the
  // stored id itself, not just light the title tab, and `screen_caption` answers an unknown id
  // with empty text.
  selected_screen() = "menu";
  c.open();
  EXPECT_EQ(selected_screen(), "title");
  EXPECT_EQ(c.active_tabs(), std::vector<std::string>{"Title screen"});
  EXPECT_EQ(screen_caption("menu"), "");
  EXPECT_EQ(screen_caption("lists"),
            "Multiplayer and Singleplayer: the server list and your worlds. Applies the next time you open them.");
  EXPECT_EQ(screen_caption("loading"), "Shown when the game starts and when resource packs reload.");
}

TEST(CustomizePage, ThePreviewScalesWithTheFrameWidth) {
  Customize c;
  c.open();
  // Scale is width / 480 and height is width * 270 / 480. The shift is half of what the pane
  // gained or lost: at 960 wide, (960 - 480) / 2 = 240 and (540 - 270) / 2 = 135; at 240 wide both
  // come out negative.
  const struct {
    double width, scale, dx, dy, height;
  } cases[] = {{960, 2, 240, 135, 540}, {240, 0.5, -120, -67.5, 135}, {480, 1, 0, 0, 270}};
  for (const auto& w : cases) {
    // The frame is sized by hand and the width event fired by hand, so no layout pass is involved.
    // The height of 300 must not matter: the expected heights follow from the width alone.
    c.ui().resize(c.frame(), w.width, 300);
    c.ui().fire(c.frame(), dori_ui::event::kWidthChanged);
    const dori_ui::node::Node* pane = c.ui().node(c.pane());
    EXPECT_DOUBLE_EQ(pane->scale_x, w.scale) << w.width;
    EXPECT_DOUBLE_EQ(pane->scale_y, w.scale) << w.width;
    EXPECT_DOUBLE_EQ(pane->translate_x, w.dx) << w.width;
    EXPECT_DOUBLE_EQ(pane->translate_y, w.dy) << w.width;
    const dori_ui::node::Node* frame = c.ui().node(c.frame());
    // Minimum, preferred and maximum height are all pinned to the same value, which leaves a
    // parent no room to stretch or squeeze the frame out of its proportions.
    EXPECT_DOUBLE_EQ(frame->min_height, w.height) << w.width;
    EXPECT_DOUBLE_EQ(frame->pref_height, w.height) << w.width;
    EXPECT_DOUBLE_EQ(frame->max_height, w.height) << w.width;
    EXPECT_EQ(pane->pref_width, 480) << "the pane keeps its design size";
  }
  // Laid out, the frame takes the column's width and its height follows.
  c.ui().layout();
  // A second pass, because the frame's height is set in answer to the width the first pass gives
  // it.
  c.ui().layout();
  const dori_ui::node::Node* frame = c.ui().node(c.frame());
  EXPECT_GT(frame->width, 240);
  EXPECT_NEAR(frame->height, frame->width * 270 / 480, 1.0) << "pixel-snapped";
}

TEST(CustomizePage, ChangesCloseTogetherAreWrittenOnce220MsAfterTheLast) {
  Customize c;
  c.open();
  const PagePtr p = c.rows_page();
  const RowControl size = size_row(c.ui(), p, "logoSize", 200);
  // The changes fall at 0, 100 and 200 ms. If a change did not restart the delay, the first one's
  // save would fire at 220 ms and the check at 300 ms would find the file.
  for (const double v : {120.0, 140.0, 160.0}) {
    c.ui().set_slider_value(size.slider, v);
    c.frames(100);
    // `exists` waits for the look writer first, so a missing file means nothing was queued, not
    // that a write is still on its way.
    EXPECT_FALSE(c.exists("screens.json")) << v;
  }
  c.frames(100);  // 200 ms after the last change
  EXPECT_FALSE(c.exists("screens.json"));
  // Brings the time since the last change to 240 ms, just past the 220 ms delay.
  c.frames(40);
  ASSERT_TRUE(c.exists("screens.json"));
  EXPECT_NE(c.stored("screens.json").find("\"logoSize\": 1.6"), std::string::npos) << c.stored("screens.json");
  // With the file deleted, a second save would show up by creating it again.
  fs::remove(c.config("screens.json"));
  c.frames(600);
  EXPECT_FALSE(c.exists("screens.json")) << "written once";

  // Every page of the thread restarts the same delay: none piles up in the
  // animation list as pages are opened.
  EXPECT_EQ(make_page(c.ui(), c.data())->save_delay, p->save_delay);
}

// The colour a colour row's field shows and whether its Default button shows.
struct ShownColour {
  // Empty if the row's first child carries no colour picker state.
  std::string text;
  bool default_shown;
};

// Builds a new row on each call, so the result reflects what the document holds at that moment.
// "#E0262E" is the fallback the row shows when the stored text gives no colour.
ShownColour shown(Customize& c, const PagePtr& p, const char* key) {
  const RowControl row = color_row(c.ui(), p, "title", key, "#E0262E");
  const std::vector<NodeId> parts = c.ui().children(row.node);
  const auto data = c.ui().data_of<dori_ui::pickers::ColorPickerState>(parts.at(0));
  // The Default button counts as shown only when it is both visible and managed, that is, drawn
  // and given room in the layout.
  return {data ? color_text(data->color) : "", c.ui().node(parts.at(1))->visible && c.ui().node(parts.at(1))->managed};
}

TEST(CustomizeRows, ColourTextsAndWhatTheRowShows) {
  Customize c;
  const PagePtr p = c.rows_page();
  const struct {
    const char* stored;
    const char* shown;
    bool default_shown;
  } cases[] = {
      {nullptr, "#E0262E", false}, {"0x12AB34", "#12AB34", true}, {"#abc", "#AABBCC", true},
      {"teal", "#008080", true},   {" TEAL ", "#008080", true},    {"#12345", "#E0262E", true},
      {"#11223380", "#112233", true}, {"rgb(1, 2, 3)", "#010203", true},
  };
  // The Default button follows the presence of the key, not whether its text can be read: "#12345"
  // has five digits and shows the fallback, yet the button is there to clear it. An absent key
  // shows the same fallback without the button.
  for (const auto& w : cases) {
    if (w.stored) {
      customize_file::set(c.data(), "title", "accent", Json(w.stored));
    } else {
      customize_file::remove(c.data(), "title", "accent");
    }
    const ShownColour got = shown(c, p, "accent");
    EXPECT_EQ(got.text, w.shown) << (w.stored ? w.stored : "absent");
    EXPECT_EQ(got.default_shown, w.default_shown) << (w.stored ? w.stored : "absent");
  }
  EXPECT_FALSE(parse_color("#12345"));
  EXPECT_FALSE(parse_color("0x"));
  // Unreadable text in a section yields the caller's fallback colour, just as an absent key would.
  EXPECT_EQ(section_color(Json{{"tint", "nope"}}, "tint", Color{0, 0, 1, 1}), (Color{0, 0, 1, 1}));
}

TEST(CustomizeRows, APickStoresTheTextAndDefaultTakesItAway) {
  Customize c;
  const PagePtr p = c.rows_page();
  const RowControl row = color_row(c.ui(), p, "pause", "tint", "#08080B");
  // The row's children are the picker field first, then the Default button.
  const NodeId field = c.ui().children(row.node).at(0);
  const NodeId reset = c.ui().children(row.node).at(1);
  EXPECT_FALSE(c.ui().node(reset)->visible);
  const NodeId mark = c.mark(p);
  dori_ui::color_picker::set_color(c.ui(), field, Color{0x3A / 255.0, 0xBC / 255.0, 0x0F / 255.0, 1});
  // The document in memory changes at once; only the file waits for the save delay.
  EXPECT_EQ(c.section("pause")["tint"], "#3ABC0F");
  EXPECT_TRUE(c.ui().node(reset)->visible && c.ui().node(reset)->managed) << "Default shows at once";
  EXPECT_TRUE(c.taken(mark)) << "the preview was drawn again";

  // The same 8-bit colour again is no change; another opacity is.
  customize_file::remove(c.data(), "pause", "tint");
  // The key was removed behind the row's back, so any store would bring it back. Blue is now
  // 15.255 / 255, which still rounds to 15, so the pick counts as unchanged and stores nothing.
  dori_ui::color_picker::set_color(c.ui(), field, Color{0x3A / 255.0, 0xBC / 255.0, 0x0F / 255.0 + 0.001, 1});
  EXPECT_FALSE(c.section("pause").contains("tint"));
  // Half opacity does count as a change, so the key returns, but the text written keeps just the
  // six colour digits.
  dori_ui::color_picker::set_color(c.ui(), field, Color{0x3A / 255.0, 0xBC / 255.0, 0x0F / 255.0, 0.5});
  EXPECT_EQ(c.section("pause")["tint"], "#3ABC0F") << "opacity is not stored";
  c.frames(240);
  EXPECT_NE(c.stored("screens.json").find("\"tint\": \"#3ABC0F\""), std::string::npos);

  c.ui().fire_action(reset);
  EXPECT_FALSE(c.section("pause").contains("tint"));
  c.frames(240);
  EXPECT_EQ(c.stored("screens.json").find("tint"), std::string::npos) << "the removal is saved after the delay";
  // A row built after the removal finds no key and starts with its Default button hidden.
  const RowControl again = color_row(c.ui(), p, "pause", "tint", "#08080B");
  EXPECT_FALSE(c.ui().node(c.ui().children(again.node).at(1))->visible);
}

TEST(CustomizeRows, TheSizeRowMovesInStepsOfFive) {
  Customize c;
  const PagePtr p = c.rows_page();
  const RowControl row = size_row(c.ui(), p, "captionSize", 300);
  ASSERT_EQ(row.tag, 2);
  const NodeId value = c.ui().children(row.node).at(1);
  EXPECT_EQ(c.ui().text(value), "100%") << "an absent size";
  // The slider value is rounded to the nearest multiple of 5, halves upwards, then divided by 100:
  // 87 / 5 = 17.4 gives 85 and 0.85, 88 / 5 = 17.6 gives 90, and 52.5 / 5 = 10.5 gives 55.
  const struct {
    double at;
    double stored;
    const char* label;
  } cases[] = {{87, 0.85, "85%"}, {88, 0.9, "90%"}, {52.5, 0.55, "55%"}, {300, 3.0, "300%"}};
  for (const auto& w : cases) {
    c.ui().set_slider_value(row.slider, w.at);
    const Json stored = c.section("loading")["captionSize"];
    // Whole sizes must stay floating point too: 300 is stored as 3.0, not as the integer 3.
    EXPECT_TRUE(stored.is_number_float()) << w.at;
    EXPECT_DOUBLE_EQ(stored.get<double>(), w.stored) << w.at;
    EXPECT_EQ(c.ui().text(value), w.label);
  }
  // The loop ended on 300, so this is a real change again. The file's text is then checked for a
  // plain 0.85 without a tail of rounding digits.
  c.ui().set_slider_value(row.slider, 87);
  c.frames(240);
  EXPECT_NE(c.stored("screens.json").find("\"captionSize\": 0.85"), std::string::npos) << c.stored("screens.json");
  // A size stored as text instead of a number is still understood: "1.25" reads as 125%.
  customize_file::set(c.data(), "loading", "logoSize", Json("1.25"));
  EXPECT_EQ(c.ui().text(c.ui().children(size_row(c.ui(), p, "logoSize", 200).node).at(1)), "125%");
}

TEST(CustomizeRows, ResetThisScreenEmptiesTheSectionAndWritesAtOnce) {
  Customize c;
  // Written before the page opens, because the documents were forgotten in the fixture's
  // constructor and are read from disk on next use.
  dori::testsupport::write_file(c.config("screens.json"),
                                R"({"title": {"dim": 10}, "pause": {"dim": 150, "tint": "#101010"}})");
  selected_screen() = "pause";
  c.open();
  ASSERT_TRUE(c.reset_button());
  c.ui().fire_action(*c.reset_button());
  EXPECT_EQ(c.section("pause"), Json::object());
  EXPECT_EQ(c.section("title"), (Json{{"dim", 10}}));
  // The clock has not moved since the button was pressed, so a save that waited for the delay
  // could not be in the file yet. The section stays as an empty object and its neighbour keeps its
  // value.
  const Json file = Json::parse(c.stored("screens.json"));
  EXPECT_EQ(file["pause"], Json::object()) << "written without the delay";
  EXPECT_EQ(file["title"], (Json{{"dim", 10}}));
  EXPECT_TRUE(c.reset_button()) << "the cards came back";
}

TEST(CustomizeRows, AGlassDragIsWrittenOnceAtTheRelease) {
  Customize c;
  const PagePtr p = c.rows_page();
  const RowControl row = glass_slider_row(c.ui(), p, "blur", 70, "Sharp", "Soft");
  settings_row(c.ui(), p->column, "Blur", "How much shows through", row, "The glass menus' blur");
  c.ui().layout();
  ASSERT_EQ(c.ui().slider_value(row.slider), 70);
  const fs::path glass = c.config("glass.json");
  auto& slider = *c.ui().node(row.slider)->kind.get<dori_ui::node::SliderData>();
  // Setting a slider value from code does not start a drag, so the flag is raised by hand. While
  // it is up, changes go to memory and the preview but not to the file.
  slider.dragging = true;
  for (const double v : {64.4, 50.5, 31.0}) {
    // A new mark for each step, since the previous redraw has already taken the last one away.
    const NodeId mark = c.mark(p);
    c.ui().set_slider_value(row.slider, v);
    EXPECT_TRUE(c.taken(mark)) << "each step redraws the preview";
    EXPECT_FALSE(c.exists("glass.json")) << v;
  }
  EXPECT_EQ(customize_file::glass_int(c.data(), "blur", 0), 31);
  // The release comes while the drag flag is still up, and that is what triggers the write. The
  // flag is lowered afterwards so the later changes count as clicks.
  testing::primary_release(c.ui(), row.slider);
  slider.dragging = false;
  EXPECT_EQ(c.stored("glass.json"), R"({"blur":31})");
  fs::remove(glass);
  // 400 ms is well past the 220 ms delay of the screens file, so a late second write would have
  // recreated the file.
  c.frames(400);
  EXPECT_FALSE(c.exists("glass.json")) << "no save delay for the glass file";

  // A click on the track: the change is written, and again at the release.
  c.ui().set_slider_value(row.slider, 80.5);
  EXPECT_EQ(c.stored("glass.json"), R"({"blur":81})") << "halves away from zero";
  fs::remove(glass);
  testing::primary_release(c.ui(), row.slider);
  EXPECT_EQ(c.stored("glass.json"), R"({"blur":81})");
  EXPECT_FALSE(c.exists("screens.json"));
}

TEST(CustomizeRows, TheRowBuilderAndWholeValues) {
  Customize c;
  const PagePtr p = c.rows_page();
  const RowControl slider = glass_slider_row(c.ui(), p, "glass", 55, "Light", "Dark");
  // A hint of nothing but spaces is treated like no hint, so the row gets no third child.
  settings_row(c.ui(), p->column, "Darkness", "  ", slider, std::nullopt);
  settings_row(c.ui(), p->column, "Picture", std::nullopt, RowControl::beside(c.ui().button("Choose...")), "Tip");
  const std::vector<NodeId> rows = c.ui().children(p->column);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(c.ui().has_class(rows[0], "settings-row"));
  EXPECT_EQ(c.ui().children(rows[0]).size(), 2u) << "title and control line, no blank hint";
  EXPECT_EQ(c.ui().node(slider.slider)->pref_width, 220);
  EXPECT_EQ(c.ui().text(c.ui().children(slider.node).at(0)), "Light");
  EXPECT_EQ(*c.ui().node(c.ui().children(slider.node).at(0))->inline_style, "-fx-font-size: 11px;");
  EXPECT_EQ(c.ui().node(rows[0])->kind.tag(), dori_ui::node::KindTag::VBox);
  EXPECT_EQ(c.ui().node(rows[1])->kind.tag(), dori_ui::node::KindTag::HBox) << "tag 0 goes to the Settings row";

  const struct {
    double in;
    std::int32_t out;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {NAN, 0}};
  // Halves round away from zero on both sides, values beyond 32 bits stop at the nearest limit
  // instead of wrapping, and NaN becomes 0.
  for (const auto& w : cases) EXPECT_EQ(whole_value(w.in), w.out) << w.in;
}

// The chooser's answer handed to the completion, files made in the test.
struct Chooser : Customize {
  dori::testsupport::TempDir picked;
  // Members are initialised in declaration order: `button` is built from `p`, so `p` has to stay
  // above it.
  PagePtr p = rows_page();
  NodeId button = picture_buttons(ui(), p, "title").node;

  Chooser() { ui().insert_child(p->column, Ui::kEnd, button); }
  fs::path file(const std::string& name, std::uintmax_t size = 16) {
    const fs::path path = picked / name;
    dori::testsupport::write_file(path, "picture");
    // Resizing pads the seven letters with zero bytes, so the default file is "picture" plus nine
    // zeros. It also makes a file over 40 MB without writing its content out.
    fs::resize_file(path, size);
    return path;
  }
  void choose(const std::vector<std::string>& chosen) {
    // The last id is taken before the choice is handed over, so that the wait covers whatever
    // completions the choice starts.
    const std::uint64_t first = widgets::completions::last_id();
    picture_chosen(ui(), p, "title", button, chosen);
    settle_tasks(first);
  }
  std::vector<std::string> pictures(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    // Names are sorted because directory order is not defined.
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Builds the buttons anew, so the text tells whether a picture is found now, not when the
  // fixture was set up.
  std::string button_text() { return ui().text(picture_buttons(ui(), p, "title").node); }
};

using Names = std::vector<std::string>;

TEST(CustomizePictures, ChosenFilesAndWhatLandsInTheFolder) {
  const fs::path folder = fs::path("backgrounds");
  const struct {
    const char* name;
    std::uintmax_t size;
    Names want;
    const char* toast;
  } cases[] = {
      {"PHOTO.PNG", 16, {"title.png"}, nullptr},
      {"x.jpeg", 16, {"title.jpg"}, nullptr},
      {"anim.gif", 16, {"title.gif"}, nullptr},
      {"pic.webp", 16, {}, "Pick a PNG, JPG or GIF"},
      {"picture", 16, {}, "Pick a PNG, JPG or GIF"},
      {"big.png", 41'943'041, {}, "That file is over 40 MB"},
      {"edge.bmp", 41'943'040, {"title.bmp"}, nullptr},
  };
  // A new fixture per case keeps an earlier picture out of the folder. The name kept is the
  // screen's, with the extension in lower case and "jpeg" shortened to "jpg". The size limit is
  // inclusive: 40 * 1024 * 1024 = 41,943,040 bytes pass and one more is refused.
  for (const auto& w : cases) {
    Chooser c;
    EXPECT_EQ(c.button_text(), "Choose...") << w.name;
    c.choose({c.file(w.name, w.size).string()});
    EXPECT_EQ(c.pictures(c.data() / folder), w.want) << w.name;
    if (w.toast) {
      EXPECT_TRUE(c.last_toast().starts_with(std::string(w.toast) + " | -fx-background-color: #FF7A7E24;"))
          << w.name << ": " << c.last_toast();
    } else {
      EXPECT_EQ(c.last_toast(), "") << w.name;
      EXPECT_EQ(c.button_text(), "Change") << w.name;
    }
  }
}

TEST(CustomizePictures, ANewPictureReplacesTheOldOnlyOnceItIsIn) {
  Chooser c;
  const fs::path folder = c.data() / "backgrounds";
  c.choose({c.file("a.png").string()});
  c.choose({c.file("b.GIF").string()});
  EXPECT_EQ(c.pictures(folder), Names{"title.gif"}) << "a GIF after a PNG leaves only the GIF";
  EXPECT_EQ(*customize_file::find_picture(c.data(), "title"), folder / "title.gif");

  // A copy that cannot take its name keeps the picture there was.
  fs::create_directory(folder / "title.jpg");
  c.choose({c.file("c.jpg").string()});
  EXPECT_EQ(c.pictures(folder), (Names{"title.gif", "title.jpg"})) << "no temporary file stays";
  // Seven letters and nine zero bytes are the full 16 bytes of the earlier GIF, so the failed copy
  // left its content alone.
  EXPECT_EQ(dori::testsupport::read_or_empty(folder / "title.gif"), std::string("picture").append(9, '\0'));
  EXPECT_FALSE(c.last_toast().empty());

  // A cancel, and a file that went away, change nothing.
  c.choose({});
  // This file was never created. Its extension is a valid one, so the message must not be the one
  // about picking another type.
  c.choose({(c.picked / "gone.png").string()});
  EXPECT_EQ(c.pictures(folder), (Names{"title.gif", "title.jpg"}));
  EXPECT_FALSE(c.last_toast().starts_with("Pick")) << c.last_toast();
  EXPECT_FALSE(c.exists("screens.json")) << "the document is not touched";
}

TEST(CustomizePictures, WithTheScreenLookPropertyThePictureGoesBesideThatFile) {
  Chooser c;
  const fs::path elsewhere = c.picked / "look" / "mine.json";
  // Set after the fixture is built, so the property has to be read when the picture is chosen.
  // Being declared later, it is also undone before the fixture's own override of the same
  // variable.
  dori::testsupport::ScopedEnv look(dori_system::properties::env_name("dori.screenLook"), elsewhere.string());
  c.choose({c.file("Photo.JPEG").string()});
  // Only the folder comes from the property's path, and it is created on demand; the file is still
  // named after the screen, not after "mine.json".
  EXPECT_EQ(c.pictures(elsewhere.parent_path()), Names{"title.jpg"});
  EXPECT_FALSE(fs::exists(c.data() / "backgrounds"));
  EXPECT_EQ(c.button_text(), "Change");
}

TEST(CustomizePictures, HeadlessTheButtonOpensNoPanel) {
  // In place before the fixture, so the button is both built and pressed under it.
  dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  Chooser c;
  const std::uint64_t first = widgets::completions::last_id();
  c.ui().fire_action(c.button);
  c.settle_tasks(first);
  // A few more rounds of posted tasks give anything queued late a chance to run before the checks
  // that nothing happened.
  for (int i = 0; i < 5; ++i) c.ui().run_posted_tasks();
  EXPECT_FALSE(fs::exists(c.data() / "backgrounds"));
  EXPECT_EQ(c.last_toast(), "");
}

}  // namespace
}  // namespace dori_launcher::screens::customize
