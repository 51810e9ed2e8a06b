// The look editing panels of the item pages: the swatch row, the aura look
// panel, the kill-effect colour panel and the wear colour and height panels,
// against the signed-in account's real cosmetics files in a temp home.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "held_look_writer.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
using dori_ui::event::EventType;

// Pins the pure functions that turn stored codes and slider values into colours and text. The
// panels below rely on the same rules, so a change in code ranges or rounding shows up here first.
TEST(LookPanelValues, CodesColoursAndTexts) {
  // Codes 0 to 10 pass as they are. Above that, bit 24 (0x1000000) marks a free colour: higher
  // bits are dropped and the low 24 bits kept, so 0x3000005 reads as 0x1000005. Without that bit
  // the code reads as 0, as 11 and 0x800000 do.
  const struct {
    std::uint32_t code, read;
  } codes[] = {{0, 0}, {10, 10}, {11, 0}, {0x7fffffff, 0x1ffffff}, {0x800000, 0}, {0x1ff00aa, 0x1ff00aa}, {0x3000005, 0x1000005}};
  for (const auto& c : codes) EXPECT_EQ(item_pages::effect_code(c.code), c.read) << c.code;

  // Wear codes 1 to 360 are a hue plus one, so 121 is hue 120, and 0x1000000 to 0x1ffffff carry an
  // RGB value. Zero and negatives have no colour. Other positive codes are shown as hue 359 yet
  // stored as 0. Unlike effect codes, high bits are not masked off: 0x3000005 is out of range
  // here.
  const struct {
    std::int32_t code;
    const char* shown;  // "" for none
    std::int32_t stored;
  } wear[] = {{0, "", 0},          {-4, "", 0},          {121, "#26ff26", 121}, {1, "#ff2626", 1},
              {500, "#ff262a", 0}, {360, "#ff262a", 360}, {0x1d62e3a, "#d62e3a", 0x1d62e3a},
              {0x2000001, "#ff262a", 0},   {0x3000005, "#ff262a", 0}, {0x7fd62e3a, "#ff262a", 0}};
  for (const auto& c : wear) {
    const auto colour = item_pages::wear_colour(c.code);
    EXPECT_EQ(colour ? item_pages::hex_colour(*colour) : "", c.shown) << c.code;
    EXPECT_EQ(item_pages::wear_code(c.code), c.stored) << c.code;
  }

  // A step is a quarter pixel, so -5 steps give -1.25 px. The text carries an explicit plus sign
  // and drops trailing zeros, and zero gets words instead of a number.
  const struct {
    double steps;
    const char* text;
  } offsets[] = {{0, "As made"}, {1, "+0.25 px"}, {2, "+0.5 px"}, {-5, "-1.25 px"}, {8, "+2 px"}, {-8, "-2 px"}};
  for (const auto& c : offsets) EXPECT_EQ(item_pages::offset_text(c.steps), c.text);

  EXPECT_EQ(item_pages::look_row_text("Size", 1.6f), "Size  160%");
  // The percentage is rounded, not cut: 0.255 is 25.5 percent and shows as 26.
  EXPECT_EQ(item_pages::look_row_text("Speed", 0.255), "Speed  26%");
  EXPECT_EQ(item_pages::look_row_text("Density", 0.5), "Density  50%");

  // orbit #7cc8ff #b47cff at 0.7 / 0.3; phoenix #ffe17a #ff4a1c at 0.3 / 0.7.
  EXPECT_EQ(item_pages::hex_colour(item_pages::aura_own_colour("orbit")), "#8db1ff");
  // The own colour is a weighted mix by channel, rounded. For phoenix, green is 225 * 0.3 + 74 *
  // 0.7 = 119.3, which gives 0x77, and blue is 122 * 0.3 + 28 * 0.7 = 56.2, which gives 0x38.
  EXPECT_EQ(item_pages::hex_colour(item_pages::kill_fx_own_colour("phoenix")), "#ff7738");
  // An unknown id yields white rather than an error, so a swatch still has a colour to paint.
  EXPECT_EQ(item_pages::aura_own_colour("made_up"), 0xffffffu);
  EXPECT_EQ(item_pages::kill_fx_own_colour("free_burst"), 0xffffffu);
}

// Adds to the item page world what the panel tests share: input sent through the real dispatch,
// lookups of swatches and their borders, and reads of the account's files. Tests act on a panel
// with click, send or choose, wait with looks_written, and then compare the files with what the
// panel shows.
struct PanelWorld : ItemWorld {
  const dori_core::Env& env() { return shell.app->env(); }
  std::filesystem::path data_dir() { return env().data_dir; }

  // Sends one primary-button event through the same entry point as real input, so handlers run
  // before this returns and a test may check their effects on the next line. Key events go through
  // here too, with the mouse fields still filled in.
  void send(NodeId target, EventType type) {
    dori_ui::event::InputEvent e;
    e.type = type;
    e.button = dori_ui::event::MouseButton::Primary;
    e.click_count = 1;
    e.target = target;
    dori_ui::textinput::handle_input(ui(), target, std::move(e));
  }
  void click(NodeId target) { send(target, EventType::Clicked); }

  // The panel as an item page's editor.
  void show(NodeId panel) {
    // Text checks with find come after this call, since it puts the panel into an opened page.
    // Tests that look at nodes directly can leave the panel unmounted.
    auto spec = page_spec();
    spec.editor = panel;
    open(std::move(spec), purchase());
  }
  // Swatches are told apart from other regions by having a tooltip. Tests index the result by
  // position, so a new region with a tooltip inside a panel would shift those indices.
  std::vector<NodeId> swatches(NodeId panel) {
    std::vector<NodeId> out;
    for (const NodeId n : ui().lookup_all(panel, "Region")) {
      if (ui().node(n)->tooltip) out.push_back(n);
    }
    return out;
  }
  // Needs a node that has a tooltip with text. Nodes from swatches() have the tooltip; others
  // would be dereferenced unchecked.
  std::string tooltip(NodeId n) { return *ui().node(n)->tooltip->text; }
  bool bordered(NodeId n) {
    const auto& style = ui().node(n)->inline_style;
    // The selection is visible only in the inline style, so this matches its ending. The border
    // colour must therefore stay the last declaration, with this exact spelling; the space before
    // it may vary, as it does between the two swatch rows tested below.
    return style && style->ends_with("-fx-border-color: white;");
  }
  std::vector<NodeId> bordered_swatches(NodeId panel) {
    std::vector<NodeId> out;
    for (const NodeId s : swatches(panel)) {
      if (bordered(s)) out.push_back(s);
    }
    return out;
  }
  NodeId field(NodeId panel) { return ui().lookup_all(panel, ".color-picker").at(0); }
  // Commits a colour as a user of the field would: the picker's state is set first, then applied.
  // Channels are scaled to 0..1, so 0x40c080 becomes 64/255, 192/255 and 128/255 with full
  // opacity. A failed ASSERT here leaves this helper only, and the calling test goes on.
  void choose(NodeId field, std::uint32_t rgb) {
    const auto state = screens::dori_color_picker::picker_state(ui(), field);
    ASSERT_TRUE(state);
    screens::dori_color_picker::set_from_color(
        ui(), state, {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1});
    screens::dori_color_picker::apply(ui(), state);
  }
  dori_core::Json file(const char* name) { return data::equip_file::read(data_dir(), name); }
};

TEST(ColorSwatches, ElevenSwatchesAPickAndTheColourField) {
  PanelWorld w;
  std::vector<std::uint32_t> picks;
  // The arguments are the item's own colour, the code selected at the start and the callback that
  // gets the picked code.
  const NodeId row = item_pages::color_swatches(w.ui(), 0x123456, 3, [&](std::uint32_t c) { picks.push_back(c); });
  const auto swatches = w.swatches(row);
  // Positions equal codes: index 0 is the own colours and index 10 the rainbow, so the start code
  // 3 borders swatches[3].
  ASSERT_EQ(swatches.size(), 11u);
  EXPECT_EQ(w.tooltip(swatches[0]), "Its own colours");
  EXPECT_EQ(w.tooltip(swatches[10]), "Rainbow");
  // The own-colours swatch is filled with the colour passed in. The whole string is compared,
  // which also fixes the border colour as the last declaration.
  EXPECT_EQ(*w.ui().node(swatches[0])->inline_style,
            "-fx-background-color: #123456; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; "
            "-fx-cursor: hand;-fx-border-color: transparent;");
  EXPECT_EQ(w.bordered_swatches(row), std::vector<NodeId>{swatches[3]});
  EXPECT_EQ(w.ui().node(swatches[3])->tooltip->show_delay_ms, 1000u);
  EXPECT_EQ(w.ui().node(swatches[3])->tooltip->hide_delay_ms, 200u);

  w.click(swatches[10]);
  EXPECT_EQ(picks, std::vector<std::uint32_t>{10});
  // The row moves its border by itself; the callback here only records the code.
  EXPECT_EQ(w.bordered_swatches(row), std::vector<NodeId>{swatches[10]});

  w.choose(w.field(row), 0x40c080);
  ASSERT_EQ(picks.size(), 2u);
  // A colour from the field is reported with the free-colour flag added, here 0x140c080, so it
  // cannot be confused with codes 0 to 10.
  EXPECT_EQ(picks[1], 0x1000000u + 0x40c080u);
  EXPECT_TRUE(w.bordered_swatches(row).empty()) << "a free colour borders no swatch";
}

TEST(AuraLookPanel, StartsWithinRangeMovesLiveSavesOnReleaseAndOnPick) {
  PanelWorld w;
  data::auras::AuraLook stored;
  // Lies above the slider's range on purpose: the panel must start at 1.6, not at 3.
  stored.size = 3.0f;
  stored.color = 4;
  ASSERT_TRUE(data::auras::save_look(w.env(), "orbit", stored));
  // A panel starts from the last read of the equip files, made off the UI
  // thread.
  w.read_worn();
  std::vector<data::auras::AuraLook> heard;
  const NodeId panel =
      item_pages::aura_look_panel(w.ui(), "orbit", [&](const data::auras::AuraLook& l) { heard.push_back(l); });
  w.show(panel);
  const auto sliders = w.ui().lookup_all(panel, "Slider");
  ASSERT_EQ(sliders.size(), 3u);
  EXPECT_FLOAT_EQ(static_cast<float>(w.ui().slider_value(sliders[0])), 1.6f);
  EXPECT_TRUE(w.find("Size  160%"));
  EXPECT_TRUE(w.find("Speed  100%"));
  EXPECT_EQ(w.bordered_swatches(panel), std::vector<NodeId>{w.swatches(panel).at(4)});

  // Moving a slider hands the preview the complete look, not just the changed value. The size in
  // it is the clamped 1.6 and the colour is the stored 4.
  w.ui().set_slider_value(sliders[1], 2.0);
  EXPECT_TRUE(w.find("Speed  200%"));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FLOAT_EQ(heard[0].speed, 2.0f);
  EXPECT_FLOAT_EQ(heard[0].size, 1.6f);
  EXPECT_EQ(heard[0].color, 4);
  EXPECT_FLOAT_EQ(data::auras::look(w.data_dir(), "orbit").speed, 1.0f) << "a move alone saves nothing";

  // The release is what queues the save. The write happens on another thread, so the file may be
  // read only after looks_written.
  w.send(sliders[1], EventType::Released);
  ASSERT_TRUE(w.looks_written());
  const auto saved = data::auras::look(w.data_dir(), "orbit");
  EXPECT_FLOAT_EQ(saved.speed, 2.0f);
  // The whole look is saved, so changing the speed also writes the size as the panel holds it.
  EXPECT_FLOAT_EQ(saved.size, 1.6f);

  w.click(w.swatches(panel).at(10));
  // One call for the move and one for the pick: the release in between saved without calling the
  // preview again.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].color, 10);
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(data::auras::look(w.data_dir(), "orbit").color, 10) << "a pick saves at once";
}

TEST(KillFxColorPanel, PicksAreStoredAndThePreviewGetsTheStoredCode) {
  PanelWorld w;
  std::vector<data::auras::AuraLook> heard;
  const NodeId panel =
      item_pages::kill_fx_color_panel(w.ui(), "phoenix", [&](const data::auras::AuraLook& l) { heard.push_back(l); });
  w.show(panel);
  EXPECT_TRUE(w.find("Saved for the game - it picks it up the next time it starts."));
  // With no stored colour, the first swatch is painted in the mixed colour of the effect itself.
  EXPECT_NE(w.ui().node(w.swatches(panel).at(0))->inline_style->find("#ff7738"), std::string::npos);

  w.click(w.swatches(panel).at(3));
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(w.file("cosmetics-killfx.json")["colors"]["phoenix"], 3);
  ASSERT_EQ(heard.size(), 1u);
  // A kill effect has just a colour to choose, so the other values of the look stay at 1.
  EXPECT_EQ(heard[0], (data::auras::AuraLook{1.0f, 1.0f, 1.0f, 3}));
  // Built with an empty callback and never put on a page, so it has to be destroyed by hand below.
  const NodeId again = item_pages::kill_fx_color_panel(w.ui(), "phoenix", {});
  EXPECT_EQ(w.bordered_swatches(again), std::vector<NodeId>{w.swatches(again).at(3)})
      << "a panel built again shows the stored code, with no read of its own";
  w.ui().destroy(again);

  w.click(w.swatches(panel).at(0));
  ASSERT_TRUE(w.looks_written());
  EXPECT_FALSE(w.file("cosmetics-killfx.json")["colors"].contains("phoenix")) << "own colours remove the entry";
  EXPECT_EQ(heard.at(1).color, 0);

  // Permission bits do not stop root, so the failing save cannot be produced. The checks above
  // have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  // Puts a known code in the file first, so the failed save of 7 has something different to fall
  // back to.
  w.click(w.swatches(panel).at(5));
  ASSERT_TRUE(w.looks_written());
  const std::filesystem::path folder = data::equip_file::path(w.data_dir(), "cosmetics-killfx.json").parent_path();
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  w.click(w.swatches(panel).at(7));
  // The result is kept and the folder made writable again before the assert, because an early
  // return would leave a read-only folder in the temp home.
  const bool written = w.looks_written();
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(written);
  // The four calls carry 3, 0, 5 and 5 again. The last comes from the failed save of 7, so a
  // failure still reports back.
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[3].color, 5) << "after a failed save the preview shows what is stored";
  EXPECT_EQ(w.bordered_swatches(panel), std::vector<NodeId>{w.swatches(panel).at(7)}) << "the choice stays";
}

// What a stored code shows: the label, and which swatches carry the white
// border (indices into the panel's fifteen, the own colours first).
TEST(WearColorPanel, StoredCodesShowTheirColourAndBorderTheirSwatch) {
  // Hue codes and free colours border nothing unless their RGB equals a swatch's. 0x1d62e3a
  // matches the swatch at index 4, while hue 0 gives #FF2626, which matches none of the fifteen.
  const struct {
    const char* name;
    std::optional<std::int32_t> stored;  // none: no entry
    const char* label;
    std::vector<std::size_t> bordered;
  } cases[] = {
      {"no entry", std::nullopt, "Its own colours", {0}},
      {"code 0", 0, "Its own colours", {0}},
      {"negative", -4, "Its own colours", {0}},
      {"hue 0", 1, "#FF2626", {}},
      {"hue 120", 121, "#26FF26", {}},
      {"hue 359", 360, "#FF262A", {}},
      {"hand-edited 500 reads as hue 359", 500, "#FF262A", {}},
      {"the Red swatch's colour", 0x1000000 + 0xd62e3a, "#D62E3A", {4}},
      {"a free colour", 0x1102030, "#102030", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case gives it its own files, so an entry from the case before cannot
    // leak in.
    PanelWorld w;
    if (c.stored) {
      auto s = data::wear::load_settings(w.data_dir());
      // Stored as a hand edit would: the value as it stands, 0 included.
      s.colors.emplace_back("wear_cap", *c.stored);
      ASSERT_TRUE(data::wear::save_settings(w.data_dir(), s));
      w.read_worn();
    }
    const NodeId panel = item_pages::wear_color_panel(w.ui(), "wear_cap");
    const auto swatches = w.swatches(panel);
    ASSERT_EQ(swatches.size(), 15u);
    EXPECT_EQ(w.tooltip(swatches.at(0)), "Its own colours");
    // The label is found by position, as the second child of the panel's first child. Reordering
    // that row breaks this lookup even when the panel works.
    EXPECT_EQ(w.ui().text(w.ui().children(w.ui().children(panel).at(0)).at(1)), c.label);
    std::vector<NodeId> bordered;
    for (const std::size_t i : c.bordered) bordered.push_back(swatches.at(i));
    EXPECT_EQ(w.bordered_swatches(panel), bordered);
  }
}

// Swatches and field commits store valid codes through the writer and the
// panel shows what was stored; a hand-edited code stays until a pick.
TEST(WearColorPanel, PicksStoreTheirCodeAndThePanelShowsIt) {
  PanelWorld w;
  // Loads the settings anew on each call, so it tells what was written rather than what the panel
  // holds.
  const auto code = [&] {
    return data::wear::WearSettings::color_of(data::wear::load_settings(w.data_dir()).colors, "wear_cap");
  };
  auto s = data::wear::load_settings(w.data_dir());
  data::wear::WearSettings::set(s.colors, "wear_cap", 500);
  ASSERT_TRUE(data::wear::save_settings(w.data_dir(), s));
  w.read_worn();
  const NodeId panel = item_pages::wear_color_panel(w.ui(), "wear_cap");
  w.show(panel);
  EXPECT_TRUE(w.find("#FF262A"));
  EXPECT_EQ(code(), 500) << "replaced only when the player picks";
  // These ids are used until the end of the test, which works because picks restyle the swatches
  // in place instead of building new ones.
  const auto swatches = w.swatches(panel);
  EXPECT_EQ(w.tooltip(swatches.at(4)), "Red");
  w.click(swatches.at(4));
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(code(), 0x1000000 + 0xd62e3a);
  EXPECT_TRUE(w.find("#D62E3A"));
  EXPECT_EQ(w.bordered_swatches(panel), std::vector<NodeId>{swatches.at(4)});

  // White gives 0x1ffffff, the highest valid wear code, so this also covers the upper end of the
  // range.
  w.choose(w.field(panel), 0xffffff);
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(code(), 0x1ffffff) << "a committed #FFFFFF";
  EXPECT_TRUE(w.find("#FFFFFF"));
  EXPECT_TRUE(w.bordered_swatches(panel).empty()) << "the row's White is #f2f2f2";

  w.click(swatches.at(0));
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(code(), std::nullopt) << "own colours store 0, which is no entry";
  EXPECT_TRUE(w.find("Its own colours"));
  EXPECT_EQ(w.bordered_swatches(panel), std::vector<NodeId>{swatches.at(0)});
}

// The two operations on a row of the caller's own: a white swatch is marked
// by a stored white, codes are sanitised before they are stored, and after a
// failed save the row shows what the file holds.
TEST(WearColourRow, SetStoresSanitisedCodesAndRefreshShowsTheFile) {
  PanelWorld w;
  const NodeId label = w.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  // Each entry holds the node, the fill as style text and the colour to compare with the stored
  // one. The entry without a colour stands for the own colours and is marked when nothing is
  // stored.
  const std::vector<item_pages::WearSwatch> row = {{w.ui().region(), "red", std::nullopt},
                                                   {w.ui().region(), "#FFFFFF", 0xffffff},
                                                   {w.ui().region(), "#FF2626", 0xff2626}};
  std::vector<std::optional<std::int32_t>> refreshed;
  // Waits for the write before returning, so refreshed.back() belongs to the code just set.
  const auto set = [&](std::int32_t code) {
    item_pages::set_wear_colour(w.ui(), "wear_cap", code, [&](Ui& u, std::optional<std::int32_t> stored) {
      refreshed.push_back(stored);
      item_pages::refresh_wear_colour(u, row, label, stored);
    });
    ASSERT_TRUE(w.looks_written());
  };
  const auto marked = [&] {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (w.bordered(row[i].node)) out.push_back(i);
    }
    return out;
  };

  set(0x1ffffff);
  EXPECT_EQ(refreshed.back(), 0x1ffffff);
  EXPECT_EQ(w.ui().text(label), "#FFFFFF");
  EXPECT_EQ(marked(), std::vector<std::size_t>{1});
  // Refreshing rewrites the whole inline style, and the fill text is taken over from the row entry
  // as written.
  EXPECT_EQ(*w.ui().node(row[1].node)->inline_style,
            "-fx-background-color: #FFFFFF; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; "
            "-fx-cursor: hand; -fx-border-color: white;");
  set(1);
  EXPECT_EQ(w.ui().text(label), "#FF2626");
  EXPECT_EQ(marked(), std::vector<std::size_t>{2}) << "compared by colour: hue 0 is the #FF2626 swatch";
  // One code from each side of the valid ranges: below zero, between the hues and the free
  // colours, and above the free colours. The first of them also removes the hue code stored just
  // before.
  for (const std::int32_t bad : {-7, 500, 0x2000001}) {
    set(bad);
    EXPECT_EQ(refreshed.back(), std::nullopt) << bad << " is stored as 0";
    EXPECT_EQ(w.ui().text(label), "Its own colours") << bad;
    EXPECT_EQ(marked(), std::vector<std::size_t>{0}) << bad;
  }
  EXPECT_EQ(refreshed.size(), 5u) << "one refresh a set";

  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  set(0x1ffffff);
  const std::filesystem::path folder = data::equip_file::path(w.data_dir(), "cosmetics-wear.json").parent_path();
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // The swatch for code 1 exists in the row, so a mark on it would show that the request was
  // displayed instead of the file's content.
  item_pages::set_wear_colour(w.ui(), "wear_cap", 1, [&](Ui& u, std::optional<std::int32_t> stored) {
    refreshed.push_back(stored);
    item_pages::refresh_wear_colour(u, row, label, stored);
  });
  const bool written = w.looks_written();
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(written);
  EXPECT_EQ(refreshed.back(), 0x1ffffff) << "the failed save leaves the file as it was";
  EXPECT_EQ(w.ui().text(label), "#FFFFFF");
  // The mark returns to the stored white. The kill-effect panel differs: after a failed save its
  // border stays on the choice.
  EXPECT_EQ(marked(), std::vector<std::size_t>{1});
}

TEST(WearHeightPanel, FaceItemsGetADistanceRowAndAReleaseSavesBoth) {
  PanelWorld w;
  data::wear::WearItem cap;
  cap.key = "wear_cap";
  cap.slot = "hat";
  data::wear::WearItem mask = cap;
  mask.key = "wear_mask";
  mask.slot = "mask";
  auto s = data::wear::load_settings(w.data_dir());
  // The offset's sign is reversed on the slider: a stored 2 starts it at -2. The depth keeps its
  // sign, so 3 stays 3.
  data::wear::WearSettings::set(s.offsets, "wear_mask", 2);
  data::wear::WearSettings::set(s.depths, "wear_mask", 3);
  // A leftover depth on an item whose panel has no distance slider; the save below must clear it.
  data::wear::WearSettings::set(s.depths, "wear_cap", 5);
  ASSERT_TRUE(data::wear::save_settings(w.data_dir(), s));
  w.read_worn();

  const NodeId masked = item_pages::wear_height_panel(w.ui(), mask);
  const auto mask_sliders = w.ui().lookup_all(masked, "Slider");
  ASSERT_EQ(mask_sliders.size(), 2u);
  EXPECT_EQ(w.ui().slider_value(mask_sliders[0]), -2);
  EXPECT_EQ(w.ui().slider_value(mask_sliders[1]), 3);

  const NodeId panel = item_pages::wear_height_panel(w.ui(), cap);
  w.show(panel);
  const auto sliders = w.ui().lookup_all(panel, "Slider");
  ASSERT_EQ(sliders.size(), 1u) << "a hat has no distance row";
  EXPECT_FALSE(w.find("Distance from face"));
  EXPECT_TRUE(w.find("As made"));
  w.ui().set_slider_value(sliders[0], 0.6);
  EXPECT_EQ(w.ui().slider_value(sliders[0]), 1) << "snapped to whole steps";
  EXPECT_TRUE(w.find("+0.25 px"));
  // Moving the slider changes the text but leaves the file without an offset. color_of is used
  // here as a plain lookup by key, for offsets and depths as well as colours.
  EXPECT_EQ(data::wear::WearSettings::color_of(data::wear::load_settings(w.data_dir()).offsets, "wear_cap"),
            std::nullopt);
  // Letting go of a key saves just as a mouse release does, so moving the slider by keyboard is
  // stored too.
  w.send(sliders[0], EventType::KeyReleased);
  ASSERT_TRUE(w.looks_written());
  const auto saved = data::wear::load_settings(w.data_dir());
  // Slider position 1 is stored as -1, the same reversal as on loading.
  EXPECT_EQ(data::wear::WearSettings::color_of(saved.offsets, "wear_cap"), -1);
  // The save writes both values. With no distance row the depth counts as 0, which removes the 5
  // stored earlier.
  EXPECT_EQ(data::wear::WearSettings::color_of(saved.depths, "wear_cap"), std::nullopt) << "a depth of 0";
  const NodeId again = item_pages::wear_height_panel(w.ui(), cap);
  EXPECT_EQ(w.ui().slider_value(w.ui().lookup_all(again, "Slider").at(0)), 1)
      << "a panel built again shows the saved height, with no read of its own";
  w.ui().destroy(again);
  // Saving the cap leaves the mask's entry alone, so a save changes its own key and not the whole
  // list.
  EXPECT_EQ(data::wear::WearSettings::color_of(saved.depths, "wear_mask"), 3);
}

// The panels' saves leave the UI thread: with the writer held, picks in
// the three panels change no file and the preview still follows at once;
// let go, the quick picks land in the order they came, the last one stays.
TEST(LookWriter, TheUiThreadWritesNoFileAndQuickPicksLandInOrder) {
  PanelWorld w;
  std::vector<data::auras::AuraLook> kill_heard;
  std::vector<data::auras::AuraLook> aura_heard;
  const NodeId kill = item_pages::kill_fx_color_panel(
      w.ui(), "phoenix", [&](const data::auras::AuraLook& l) { kill_heard.push_back(l); });
  const NodeId wear = item_pages::wear_color_panel(w.ui(), "wear_cap");
  const NodeId aura =
      item_pages::aura_look_panel(w.ui(), "orbit", [&](const data::auras::AuraLook& l) { aura_heard.push_back(l); });
  // The three panels share one page, so their saves go through the writer in the same run.
  w.show(w.ui().vbox({kill, wear, aura}, 8));
  const auto files = [&] {
    std::vector<std::string> out;
    for (const char* name : {"cosmetics-killfx.json", "cosmetics-wear.json", "cosmetics-aura.json"}) {
      out.push_back(w.file(name).dump());
    }
    return out;
  };
  const std::vector<std::string> before = files();
  {
    // Holds the writer until the end of this block. Everything checked inside must therefore come
    // from the UI thread alone, and the queued saves run once the block is left.
    HeldWriter held;
    w.click(w.swatches(kill).at(3));
    w.click(w.swatches(kill).at(5));
    w.click(w.swatches(wear).at(4));
    // The own colours are picked between two real ones, so a save landing out of order could leave
    // the entry missing or red instead of the last pick.
    w.click(w.swatches(wear).at(0));
    w.click(w.swatches(wear).at(10));
    w.click(w.swatches(aura).at(2));
    w.click(w.swatches(aura).at(9));
    // Queues one more aura save after the two picks. It must carry colour 9 and adds no preview
    // call, which is why the count below is two.
    w.send(w.ui().lookup_all(aura, "Slider").at(0), EventType::Released);
    EXPECT_EQ(files(), before) << "no file written on the UI thread";
    ASSERT_EQ(aura_heard.size(), 2u) << "the aura preview follows at once";
    EXPECT_EQ(aura_heard[1].color, 9);
    EXPECT_TRUE(kill_heard.empty()) << "the kill effect's preview waits for the stored code";
  }
  ASSERT_TRUE(w.looks_written());
  EXPECT_EQ(w.file("cosmetics-killfx.json")["colors"]["phoenix"], 5);
  // Queued saves are not merged for the kill effect: both picks report back, in order, although
  // only the second remains in the file.
  ASSERT_EQ(kill_heard.size(), 2u);
  EXPECT_EQ(kill_heard[0].color, 3);
  EXPECT_EQ(kill_heard[1].color, 5);
  EXPECT_EQ(data::wear::WearSettings::color_of(data::wear::load_settings(w.data_dir()).colors, "wear_cap"),
            0x1000000 + 0x2f6fe0);
  EXPECT_TRUE(w.find("#2F6FE0")) << "the wear panel shows the last pick as stored";
  EXPECT_EQ(w.bordered_swatches(wear), std::vector<NodeId>{w.swatches(wear).at(10)});
  EXPECT_EQ(data::auras::look(w.data_dir(), "orbit").color, 9);
}

// The aura look panel and the wear recolour panel in an item page's editor
// column at scale 1, and their trees.
TEST(LookPanels, TreesAndPictures) {
  PanelWorld w;
  // Animations are brought to rest and the clock is fixed at 0 before painting, so the picture
  // does not depend on when the test runs.
  const auto shoot = [&](const std::string& name) {
    EXPECT_TRUE(w.shell.settle_motion());
    w.ui().set_fixed_clock(0);
    const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::matches_golden(picture, name));
  };
  NodeId panel = item_pages::aura_look_panel(w.ui(), "orbit", {});
  w.show(panel);
  expect_description(describe_subtree(w.ui(), panel), "look_panel_aura");
  shoot("look_panel_aura_x1");

  auto s = data::wear::load_settings(w.data_dir());
  data::wear::WearSettings::set(s.colors, "wear_cap", 0x1000000 + 0x2f6fe0);
  ASSERT_TRUE(data::wear::save_settings(w.data_dir(), s));
  // The panel built next takes its colour from the last read, so without this it would not show
  // the code just saved.
  w.read_worn();
  panel = w.ui().vbox({item_pages::wear_color_panel(w.ui(), "wear_cap")}, 12);
  data::wear::WearItem cap;
  cap.key = "wear_cap";
  cap.slot = "face";
  w.ui().insert_child(panel, Ui::kEnd, item_pages::wear_height_panel(w.ui(), cap));
  w.show(panel);
  expect_description(describe_subtree(w.ui(), panel), "look_panel_wear");
  shoot("look_panel_wear_x1");
}

}  // namespace
}  // namespace dori_launcher::testing
