// The Customize page's setting cards over a temporary data folder: which
// cards and rows each screen shows for what is stored, what the swatches,
// sliders, buttons and fields store, which changes rebuild the column and
// which only redraw the preview, and the player's texts of each screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/customize/cards.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "screens/customize/customize_desk.hpp"
#include "start/describe_fixture.hpp"
#include "start/primary_click.hpp"

namespace dori_launcher::screens::customize {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_ui::color::Color;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing_desk::Customize;
using Lines = std::vector<std::string>;

struct Cards : Customize {
  // Opens the page on that screen with those files in the data folder.
  void open_on(const std::string& screen, const char* screens_json = nullptr, const char* glass_json = nullptr) {
    if (screens_json) dori::testsupport::write_file(config("screens.json"), screens_json);
    if (glass_json) dori::testsupport::write_file(config("glass.json"), glass_json);
    set_screen(screen);
    open();
  }
  // A mark in the preview that the next redraw takes out.
  NodeId mark_in_preview() {
    const NodeId m = ui().region();
    ui().insert_child(pane(), Ui::kEnd, m);
    return m;
  }
  NodeId column() {
    const auto cards = ui().lookup_all(page(), ".settings-card");
    EXPECT_FALSE(cards.empty());
    return cards.empty() ? NodeId{} : *ui().node(cards.front())->parent;
  }
  static std::string row_title(Ui& ui, NodeId row) {
    const auto labels = ui.lookup_all(row, ".settings-row-label");
    return labels.empty() ? "(no title)" : ui.text(labels.front());
  }
  // The column as the player reads it: each card's title and its rows'
  // titles, then the reset row's button.
  Lines outline() {
    Lines out;
    for (const NodeId child : ui().children(column())) {
      if (!ui().has_class(child, "settings-card")) {
        for (const NodeId b : ui().lookup_all(child, ".button")) out.push_back("[" + ui().text(b) + "]");
        continue;
      }
      const auto parts = ui().children(child);
      std::string line = ui().text(parts.at(0)) + ":";
      for (std::size_t i = 1; i < parts.size(); ++i) {
        if (ui().has_class(parts[i], "settings-row")) line += " " + row_title(ui(), parts[i]) + ";";
      }
      out.push_back(line);
    }
    return out;
  }
  // The row of that title (the nth of that title).
  NodeId row(const std::string& title, int nth = 0) {
    for (const NodeId card : ui().lookup_all(column(), ".settings-card")) {
      const auto parts = ui().children(card);
      for (std::size_t i = 1; i < parts.size(); ++i) {
        if (row_title(ui(), parts[i]) == title && nth-- == 0) return parts[i];
      }
    }
    ADD_FAILURE() << title;
    return {};
  }
  NodeId button(const std::string& text) {
    for (const NodeId b : ui().lookup_all(column(), ".button")) {
      if (ui().text(b) == text) return b;
    }
    ADD_FAILURE() << text;
    return {};
  }
  NodeId slider_of(NodeId in) { return ui().lookup_all(in, ".slider").at(0); }
  // The slider's value label: what stands after it on its line.
  std::string value_of(NodeId slider) {
    const auto line = ui().children(*ui().node(slider)->parent);
    return ui().text(line.at(1));
  }
  // The swatches (or accent circles) of a row and which of them is ringed.
  std::vector<NodeId> holders(NodeId in) { return ui().lookup_all(in, ".customize-swatch"); }
  std::vector<int> ringed(NodeId in) {
    std::vector<int> out;
    const auto all = holders(in);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const dori_ui::node::Node& circle = *ui().node(ui().children(all[i]).at(0));
      if (circle.style.get().stroke_width.value_or(1) == 2.5) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  // The control of a row under its title: the one node of its last line.
  NodeId control_of(NodeId row) { return ui().children(ui().children(row).back()).at(0); }
  // The colour field after a row's swatches.
  NodeId field_of(NodeId row) { return ui().children(control_of(row)).back(); }
  std::string field_colour(NodeId in) {
    const auto state = ui().data_of<dori_ui::pickers::ColorPickerState>(field_of(in));
    return state ? color_text(state->color) : "";
  }
};

TEST(CustomizeCards, WhatEachScreenShowsAndTheChoicesThatRebuildIt) {
  const struct {
    const char* name;
    const char* screen;
    const char* screens_json;
    const char* glass_json;
    std::function<void(Cards&)> act;  // none: the column as opened
    Lines want;
  } cases[] = {
      {"an unknown screen is the title", "menu", nullptr, nullptr, nullptr,
       {"Background: Background; Darken;", "Colours: Accent; Text;", "Font: Button font;", "[Reset this screen]"}},
      {"no screen is the title", "", nullptr, nullptr, nullptr,
       {"Background: Background; Darken;", "Colours: Accent; Text;", "Font: Button font;", "[Reset this screen]"}},
      {"Your picture rebuilds the title's background", "title", nullptr, nullptr,
       [](Cards& c) { c.ui().fire_action(c.button("Your picture")); },
       {"Background: Background; Picture or GIF; Blur; Darken;", "Colours: Accent; Text;", "Font: Button font;",
        "[Reset this screen]"}},
      {"pause", "pause", nullptr, nullptr, nullptr,
       {"Over the game: Darken; Tint; Blur strength;", "Colours: Accent; Text;", "[Reset this screen]"}},
      {"loading on its own colour", "loading", R"({"loading": {"background": "color"}})", nullptr, nullptr,
       {"Background: Background; Colour; Darken;", "Logo and words: Logo; Logo size; Line under the logo; Font; Size; Colour;",
        "Progress bar: Style; Colour;", "[Reset this screen]"}},
      {"choosing Your picture on the loading screen", "loading", R"({"loading": {"background": "color"}})", nullptr,
       [](Cards& c) { c.ui().fire_action(c.button("Your picture")); },
       {"Background: Background; Picture; Blur; Darken;",
        "Logo and words: Logo; Logo size; Line under the logo; Font; Size; Colour;", "Progress bar: Style; Colour;",
        "[Reset this screen]"}},
      {"lists", "lists", nullptr, nullptr, nullptr,
       {"Background: Background; Darken;", "Cards: Style; See-through; Corners; Accent;", "Opening: Cards come in;",
        "[Reset this screen]"}},
      {"the glass menus: two cards, no reset row", "glass", nullptr, nullptr, nullptr,
       {"Accent:", "Glass: Darkness; Blur; Corners; Reset;"}},
      {"a glass circle rebuilds", "glass", nullptr, nullptr,
       [](Cards& c) { testing::primary_click(c.ui(), c.holders(c.column()).at(4)); },
       {"Accent:", "Glass: Darkness; Blur; Corners; Reset;"}},
  };
  for (const auto& w : cases) {
    Cards c;
    c.open_on(w.screen, w.screens_json, w.glass_json);
    const std::vector<NodeId> before = c.ui().children(c.column());
    if (w.act) w.act(c);
    EXPECT_EQ(c.outline(), w.want) << w.name;
    if (w.act) {
      EXPECT_NE(c.ui().children(c.column()), before) << "rebuilt: " << w.name;
    }
  }
}

TEST(CustomizeCards, SwatchesRingTheStoredColourAndTheDefaultIsNoKey) {
  const struct {
    const char* screen;
    const char* row;
    int nth;
    const char* screens_json;
    std::vector<int> ringed;
    const char* field;
  } cases[] = {
      {"title", "Accent", 0, R"({"title": {"accent": "#e0262e"}})", {1}, "#E0262E"},
      {"title", "Accent", 0, nullptr, {1}, "#E0262E"},
      {"title", "Text", 0, R"({"title": {"color": "#123456"}})", {}, "#123456"},
      {"title", "Text", 0, R"({"title": {"color": "nope"}})", {}, "#FFFFFF"},
      {"pause", "Tint", 0, nullptr, {}, "#08080B"},
      {"pause", "Text", 0, R"({"pause": {"color": "#4c9aff"}})", {6}, "#4C9AFF"},
  };
  for (const auto& w : cases) {
    Cards c;
    c.open_on(w.screen, w.screens_json);
    const NodeId row = c.row(w.row, w.nth);
    EXPECT_EQ(c.holders(row).size(), 10u);
    EXPECT_EQ(c.ringed(row), w.ringed) << w.screen << " " << w.row << " " << (w.screens_json ? w.screens_json : "");
    EXPECT_EQ(c.field_colour(row), w.field) << w.screen << " " << w.row;
  }

  // Red is the title accent's default: clicking it removes the key; another
  // swatch stores its text and rings it in the rebuilt column.
  Cards c;
  c.open_on("title", R"({"title": {"accent": "#e0262e", "dim": 10}})");
  testing::primary_click(c.ui(), c.holders(c.row("Accent")).at(1));
  EXPECT_EQ(c.section("title"), (Json{{"dim", 10}}));
  testing::primary_click(c.ui(), c.holders(c.row("Accent")).at(3));
  EXPECT_EQ(c.section("title")["accent"], "#FFC93D");
  EXPECT_EQ(c.ringed(c.row("Accent")), std::vector<int>{3});
  c.frames(240);
  EXPECT_NE(c.stored("screens.json").find("\"accent\": \"#FFC93D\""), std::string::npos) << "after the save delay";

  // A pick in the field is stored without a rebuild.
  const NodeId row = c.row("Accent");
  const NodeId field = c.field_of(row);
  dori_ui::color_picker::set_color(c.ui(), field, Color{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1});
  EXPECT_EQ(c.section("title")["accent"], "#123456");
  EXPECT_TRUE(c.ui().live(row) && c.ui().node(row)->parent) << "the column stays";
}

TEST(CustomizeCards, SlidersStoreWholeValuesAndOnlyRedrawThePreview) {
  const struct {
    const char* screen;
    const char* row;
    const char* section;
    const char* key;
    double at;
    std::optional<std::int32_t> stored;  // none: the key is removed
    const char* label;
  } cases[] = {
      {"title", "Darken", "title", "dim", 2.5, 3, "3%"},
      {"title", "Darken", "title", "dim", 2.49, 2, "2%"},
      {"pause", "Darken", "pause", "dim", 187.5, 188, "188%"},
      {"pause", "Blur strength", "pause", "blur", 6.4, 6, "6"},
      {"pause", "Blur strength", "pause", "blur", 0, std::nullopt, "Default"},
      {"lists", "Corners", "lists", "radius", 11.5, 12, "12"},
      {"lists", "See-through", "lists", "clear", 100, 100, "100%"},
  };
  for (const auto& w : cases) {
    Cards c;
    c.open_on(w.screen, R"({"pause": {"blur": 4}})");
    const NodeId slider = c.slider_of(c.row(w.row));
    const std::vector<NodeId> column = c.ui().children(c.column());
    const NodeId mark = c.mark_in_preview();
    c.ui().set_slider_value(slider, w.at);
    const Json section = c.section(w.section);
    if (w.stored) {
      EXPECT_EQ(section[w.key], Json(*w.stored)) << w.row << " " << w.at;
      EXPECT_TRUE(section[w.key].is_number_integer()) << w.row;
    } else {
      EXPECT_FALSE(section.contains(w.key)) << w.row << " " << w.at;
    }
    EXPECT_EQ(c.value_of(slider), w.label) << w.row << " " << w.at;
    EXPECT_TRUE(c.taken(mark)) << "the preview was drawn again: " << w.row;
    EXPECT_EQ(c.ui().children(c.column()), column) << "the column stays: " << w.row;
  }

  // A drag: every step redraws, the column and the slider stay.
  Cards c;
  c.open_on("title");
  const NodeId slider = c.slider_of(c.row("Darken"));
  const std::vector<NodeId> column = c.ui().children(c.column());
  c.ui().node(slider)->kind.get<dori_ui::node::SliderData>()->dragging = true;
  for (const double v : {10.0, 22.2, 35.7, 60.0}) {
    const NodeId mark = c.mark_in_preview();
    c.ui().set_slider_value(slider, v);
    EXPECT_TRUE(c.taken(mark)) << v;
    EXPECT_EQ(c.ui().children(c.column()), column) << v;
  }
  EXPECT_TRUE(c.ui().node(slider)->kind.get<dori_ui::node::SliderData>()->dragging);
  EXPECT_EQ(c.section("title")["dim"], 60);
  EXPECT_EQ(c.value_of(slider), "60%");
}

// A drag over a screen showing its own picture: each tick draws the preview
// again with the picture and key found once beside the UI thread, so no
// file is looked at there (the guard fails the test at one, allowed or
// not), and the picture stays shown.
TEST(CustomizeCards, ADragOverAnOwnPictureLooksAtNoFile) {
  for (const std::string screen : {"title", "loading", "lists"}) {
    SCOPED_TRACE(screen);
    Cards c;
    const std::vector<std::uint32_t> pixels(64 * 36, 0xFF3366AA);
    const std::vector<std::uint8_t> png = *dori_canvas::codec::encode_png(64, 36, pixels);
    dori::testsupport::write_file(c.data() / "backgrounds" / (screen + ".png"), std::string(png.begin(), png.end()));
    c.open_on(screen, (R"({")" + screen + R"(": {"background": "image"}})").c_str());
    const auto shown = [&]() -> std::optional<dori_ui::image::Image> {
      const auto layers = c.ui().children(c.pane());
      if (layers.empty()) return std::nullopt;
      const auto* view = c.ui().node(layers.front())->kind.get<dori_ui::node::ImageViewData>();
      return view ? view->image : std::nullopt;
    };
    ASSERT_TRUE(launcher_test::pump_until(c.ui(), [&] { return shown().has_value(); })) << "the picture comes";
    const std::vector<std::uint32_t> before = shown()->to_argb();
    EXPECT_EQ(before.front(), 0xFF3366AAu);
    c.button("Change");  // the button knows the picture too
    const NodeId slider = c.slider_of(c.row("Darken"));
    c.ui().node(slider)->kind.get<dori_ui::node::SliderData>()->dragging = true;
    // A tick that looked at the folder again would now find no picture.
    fs::rename(c.data() / "backgrounds", c.data() / "backgrounds-away");
    {
      const auto on_ui = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      for (const double v : {10.0, 22.2, 35.7, 60.0}) {
        const NodeId mark = c.mark_in_preview();
        c.ui().set_slider_value(slider, v);
        EXPECT_TRUE(c.taken(mark)) << v << ": drawn again";
        ASSERT_TRUE(shown()) << v;
        EXPECT_EQ(shown()->to_argb(), before) << v;
      }
    }
    c.ui().node(slider)->kind.get<dori_ui::node::SliderData>()->dragging = false;
  }
}

TEST(CustomizeCards, FontsEntrancesCaptionAndLogo) {
  Cards c;
  c.open_on("title", R"({"title": {"font": "Sora"}})");
  const NodeId dori = c.button("Dori");
  c.ui().layout();
  EXPECT_EQ(*c.ui().node(dori)->computed->font_family, "Inter SemiBold");
  EXPECT_EQ(*c.ui().node(c.button("Sora"))->computed->font_family, "Sora Bold");
  EXPECT_EQ(c.ui().node(c.button("Sora"))->computed->font_size, 12.5);
  EXPECT_TRUE(c.ui().has_class(c.button("Sora"), "segmented-button-active"));
  EXPECT_FALSE(c.ui().has_class(dori, "segmented-button-active"));
  c.ui().fire_action(dori);
  EXPECT_EQ(c.section("title")["font"], "Archivo");
  EXPECT_TRUE(c.ui().has_class(c.button("Dori"), "segmented-button-active")) << "rebuilt";
  Lines fonts;
  for (const NodeId b : c.ui().children(c.control_of(c.row("Button font")))) {
    fonts.push_back(c.ui().text(b));
  }
  EXPECT_EQ(fonts, (Lines{"Dori", "Sora", "Inter", "Poppins", "Space Grotesk", "Mono", "Audiowide", "Minecraft"}));

  c.ui().fire_action(c.tab("Server list"));
  EXPECT_TRUE(c.ui().has_class(c.button("Rise"), "segmented-button-active")) << "the default";
  c.ui().fire_action(c.button("Grow"));
  EXPECT_EQ(c.section("lists")["enter"], "fade");
  EXPECT_TRUE(c.ui().has_class(c.button("Grow"), "segmented-button-active"));

  c.ui().fire_action(c.tab("Loading screen"));
  const NodeId field = c.ui().lookup_all(c.row("Line under the logo"), ".text-field").at(0);
  EXPECT_EQ(c.ui().input_prompt(field), "Your own words (optional)");
  const std::vector<NodeId> column = c.ui().children(c.column());
  c.ui().set_text(field, std::string(100, 'w'));
  EXPECT_EQ(c.section("loading")["caption"], std::string(80, 'w'));
  EXPECT_EQ(c.ui().text(field), std::string(100, 'w')) << "the typed text stays";
  EXPECT_EQ(c.ui().children(c.column()), column);
  // 79 letters and a character of two UTF-16 units: the pair is not split.
  c.ui().set_text(field, std::string(79, 'w') + "\xF0\x9F\x98\x80");
  EXPECT_EQ(c.section("loading")["caption"], std::string(79, 'w'));
  EXPECT_EQ(utf16_prefix("\xC3\xA9\xF0\x9F\x98\x80!", 3), "\xC3\xA9\xF0\x9F\x98\x80");

  const NodeId logo = c.ui().lookup_all(c.row("Logo"), ".check-box").at(0);
  EXPECT_TRUE(widgets::is_selected(c.ui(), logo)) << "shown when absent";
  c.ui().activate(logo);
  EXPECT_EQ(c.section("loading")["logo"], false);

  const NodeId combo = c.ui().lookup_all(c.row("Font"), ".combo-box").at(0);
  EXPECT_EQ(*c.ui().combo_value(combo), "Inter");
  c.ui().select(combo, 7);
  EXPECT_EQ(c.section("loading")["captionFont"], "Minecraft");
  EXPECT_EQ(c.ui().children(c.column()), column) << "none of these rebuilds";
}

TEST(CustomizeCards, GlassAccentsAndBackToDefault) {
  const struct {
    const char* glass_json;
    std::vector<int> ringed;
  } cases[] = {
      {nullptr, {0}},
      {R"({"accent":15021886})", {1}},  // Red's colour with alpha 0
      {R"({"accent":-1717303})", {}},
      {R"({"accent":-11756801})", {6}},
  };
  for (const auto& w : cases) {
    Cards c;
    c.open_on("glass", nullptr, w.glass_json);
    EXPECT_EQ(c.ringed(c.column()), w.ringed) << (w.glass_json ? w.glass_json : "absent");
  }

  Cards c;
  c.open_on("glass", nullptr, R"({"glass":20,"blur":5})");
  const std::vector<NodeId> circles = c.holders(c.column());
  ASSERT_EQ(circles.size(), 10u);
  EXPECT_EQ(*c.ui().node(circles[1])->tooltip->text, "Red");
  testing::primary_click(c.ui(), circles[1]);
  EXPECT_EQ(c.stored("glass.json"), R"({"glass":20,"blur":5,"accent":-1755330})") << "written at once";
  EXPECT_EQ(c.ringed(c.column()), std::vector<int>{1});
  EXPECT_EQ(c.ui().slider_value(c.slider_of(c.row("Darkness"))), 20);
  c.ui().fire_action(c.button("Back to default"));
  EXPECT_EQ(c.stored("glass.json"), "{}");
  EXPECT_EQ(c.ui().slider_value(c.slider_of(c.row("Darkness"))), 55) << "rebuilt with the defaults";
  EXPECT_EQ(c.ringed(c.column()), std::vector<int>{0});
  EXPECT_FALSE(c.exists("screens.json"));
}

// The page's files are the look writer's: with the writer held, quick
// changes made on the UI thread (its events, the save delay's end) write
// nothing and the page follows each at once; let go, the file holds the
// last one, as the document in memory does.
TEST(CustomizeCards, ChangesLeaveTheUiThreadAndTheLastOneStays) {
  const auto pick = [](Cards& c, NodeId in, int at) { testing::primary_click(c.ui(), c.holders(in).at(at)); };
  const struct {
    const char* name;
    const char* screen;
    const char* file;
    std::function<void(Cards&)> changes;
    std::function<void(Cards&)> shown;  // with the writes still held
  } cases[] = {
      {"accents, each saved at the delay's end", "title", "screens.json",
       [&](Cards& c) {
         for (const int at : {3, 5}) {
           pick(c, c.row("Accent"), at);
           c.frames(240);
         }
       },
       [](Cards& c) { EXPECT_EQ(c.ringed(c.row("Accent")), std::vector<int>{5}); }},
      {"a reset, then an accent", "title", "screens.json",
       [&](Cards& c) {
         c.ui().fire_action(*c.reset_button());
         pick(c, c.row("Accent"), 3);
         c.frames(240);
       },
       [](Cards& c) {
         EXPECT_EQ(c.ringed(c.row("Accent")), std::vector<int>{3});
         EXPECT_EQ(c.section("title"), (Json{{"accent", "#FFC93D"}}));
       }},
      {"glass accents, then back to default", "glass", "glass.json",
       [&](Cards& c) {
         pick(c, c.column(), 1);
         pick(c, c.column(), 4);
         c.ui().fire_action(c.button("Back to default"));
       },
       [](Cards& c) {
         EXPECT_EQ(c.ringed(c.column()), std::vector<int>{0});
         EXPECT_EQ(c.ui().slider_value(c.slider_of(c.row("Darkness"))), 55);
       }},
      {"glass sliders clicked on their tracks", "glass", "glass.json",
       [](Cards& c) {
         c.ui().set_slider_value(c.slider_of(c.row("Darkness")), 30);
         c.ui().set_slider_value(c.slider_of(c.row("Blur")), 12);
         c.ui().set_slider_value(c.slider_of(c.row("Darkness")), 80);
       },
       [](Cards& c) { EXPECT_EQ(customize_file::glass_int(c.data(), "glass", 0), 80); }},
  };
  for (const auto& w : cases) {
    SCOPED_TRACE(w.name);
    Cards c;
    c.open_on(w.screen, R"({"title": {"accent": "#e0262e", "dim": 10}})", R"({"glass":20,"blur":5})");
    const std::string before = c.stored(w.file);
    {
      testing::HeldWriter held;
      const auto on_ui = dori::thread::mark_ui_thread();
      w.changes(c);
      EXPECT_EQ(dori::testsupport::read_or_empty(c.config(w.file)), before) << "no file written on the UI thread";
      w.shown(c);
    }
    const std::string in_memory = std::string_view(w.file) == "glass.json"
                                      ? customize_file::compact_text(*customize_file::glass_document(c.data()))
                                      : customize_file::pretty_text(*customize_file::screens_document(c.data()));
    EXPECT_NE(in_memory, before);
    EXPECT_EQ(c.stored(w.file), in_memory);
  }
}

// The player's texts of each screen in the column's window tree.
TEST(CustomizeCards, ExactTextsOfEachScreen) {
  const struct {
    const char* screen;
    const char* screens_json;
    Lines texts;
  } cases[] = {
      {"title", R"({"title": {"background": "image"}})",
       {"Picture or GIF", "PNG, JPG or animated GIF", "Play button, highlights, hover edges", "Dori scene",
        "Your picture", "Minecraft", "Button words and the logo", "Reset this screen"}},
      {"pause", nullptr,
       {"Over the game", "100 % is Dori's default", "The colour the game fades to", "Behind the glass panels",
        "Back to Game and highlights", "Default", "100%"}},
      {"loading", R"({"loading": {"background": "image"}})",
       {"Logo and words", "Line under the logo", "Progress bar", "PNG or JPG (a GIF shows its first frame)", "40%",
        "25%", "Line", "Thick", "Hidden", "Choose..."}},
      {"lists", nullptr,
       {"See-through", "Cards come in", "Selection and partner stripe", "Minecraft's", "Outline", "Minimal", "Grow",
        "At once", "9"}},
      {"glass", nullptr,
       {"How much of the game shows through", "Behind every glass panel", "Back to default", "Clear", "Dark", "Sharp",
        "Soft", "Square", "Round"}},
  };
  for (const auto& w : cases) {
    Cards c;
    c.open_on(w.screen, w.screens_json);
    const auto tree = testing::describe_subtree(c.ui(), c.column());
    for (const std::string& text : w.texts) {
      const bool found = std::any_of(tree.begin(), tree.end(), [&](const auto& r) {
        return r.contains("text") && r["text"].template get<std::string>() == text;
      });
      EXPECT_TRUE(found) << w.screen << ": " << text;
    }
  }
  Cards c;
  c.open_on("title", R"({"title": {"background": "image"}})");
  EXPECT_EQ(*c.ui().node(c.row("Picture or GIF"))->tooltip->text,
            "Covers the whole screen - cropped evenly, never stretched. GIFs play in the game too.");
}

}  // namespace
}  // namespace dori_launcher::screens::customize
