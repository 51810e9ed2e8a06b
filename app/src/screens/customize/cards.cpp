// The settings column of the selected screen: its cards in order, each a
// title over its rows, then "Reset this screen" (not on the glass menus,
// whose "Back to default" is a row of their own); the preview is drawn
// last.

#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/customize/cards.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/picture_chooser.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace look = customize_file;

namespace {

// Stands in for both optional texts of a settings_row: the hint before the control and the tip
// after it.
constexpr std::nullopt_t kNoText = std::nullopt;

// In each pair the first text is the stored value and the second the words shown. background_card
// compares the stored one with "image" and "color", so a changed first text no longer matches
// documents already saved.
constexpr Option kTitleBackgrounds[] = {{"dori", "Dori scene"}, {"image", "Your picture"}, {"vanilla", "Minecraft"}};
constexpr Option kLoadingBackgrounds[] = {{"dori", "Dori"}, {"image", "Your picture"}, {"color", "Colour"}};
constexpr Option kListsBackgrounds[] = {{"dori", "Dori"}, {"game", "Minecraft's"}, {"image", "Your picture"}};
constexpr Option kBarStyles[] = {{"line", "Line"}, {"thick", "Thick"}, {"hidden", "Hidden"}};
constexpr Option kCardStyles[] = {{"glass", "Glass"}, {"solid", "Solid"}, {"outline", "Outline"}, {"minimal", "Minimal"}};
// The stored value and its label may differ, as "fade" does from "Grow": a label can be reworded
// freely, a value can't.
constexpr Option kListEntrances[] = {{"rise", "Rise"}, {"slide", "Slide"}, {"fade", "Grow"}, {"none", "At once"}};

// A card appended to the column: its title, then the rows added to it.
NodeId card_in(Ui& ui, const PagePtr& page, std::string_view title) {
  // The title is the box's first child, so rows added later through the returned id fall below it.
  // The card joins the column at once, which makes the order of card_in calls the order on the
  // page.
  const NodeId card = ui.vbox({widgets::text_label(ui, "settings-card-title", title)}, 2);
  ui.add_class(card, "settings-card");
  ui.insert_child(page->column, Ui::kEnd, card);
  return card;
}

// What the Background cards of the title, loading and lists screens differ in.
struct BackgroundCard {
  // The texts and the choices are only viewed, not owned. The callers pass literals and the
  // constant tables above, which outlast the call. This name is also the document section that the
  // card's rows work on.
  std::string_view section;
  std::span<const Option> choices;
  std::string_view picture_title;
  std::string_view picture_hint;
  std::optional<std::string_view> picture_tip;
  std::int32_t blur;  // the defaults
  std::int32_t dim;
};

// The background choice; the own colour (loading only), picture and blur
// while that background is chosen; the darkening.
void background_card(Ui& ui, const PagePtr& page, const BackgroundCard& b) {
  // get_text returns a string of its own, so it outlives the temporary section copy it was read
  // from. A missing background reads as "dori", the same default the segment bar is given below.
  const std::string chosen = look::get_text(look::section(page->data_dir, b.section), "background", "dori");
  const NodeId card = card_in(ui, page, "Background");
  settings_row(ui, card, "Background", kNoText, segment_bar(ui, page, b.section, "background", b.choices, "dori"),
               kNoText);
  // Of the three choice tables only the loading one offers "color". The section test keeps the row
  // away when another section's stored text happens to say "color".
  if (b.section == "loading" && chosen == "color") {
    settings_row(ui, card, "Colour", kNoText, color_row(ui, page, b.section, "color", "#0B0B10"), kNoText);
  }
  // Decided once, while the card is built: after the background changes, these rows come or go
  // only when the column is built again.
  if (chosen == "image") {
    settings_row(ui, card, b.picture_title, b.picture_hint, picture_buttons(ui, page, b.section), b.picture_tip);
    settings_row(ui, card, "Blur", kNoText, slider_row(ui, page, b.section, "blur", 100, b.blur, "%"), kNoText);
  }
  settings_row(ui, card, "Darken", kNoText, slider_row(ui, page, b.section, "dim", 100, b.dim, "%"), kNoText);
}

void title_cards(Ui& ui, const PagePtr& page) {
  // Filled by position: section, choices, picture title, hint, tip, blur, dim. The last two are
  // both plain numbers, so swapping them would still compile.
  background_card(ui, page,
                  {"title", kTitleBackgrounds, "Picture or GIF", "PNG, JPG or animated GIF",
                   "Covers the whole screen - cropped evenly, never stretched. GIFs play in the game too.", 0, 0});
  const NodeId colours = card_in(ui, page, "Colours");
  settings_row(ui, colours, "Accent", "Play button, highlights, hover edges",
               swatches(ui, page, "title", "accent", "#E0262E"), kNoText);
  settings_row(ui, colours, "Text", "Button words and the logo", swatches(ui, page, "title", "color", "#FFFFFF"),
               kNoText);
  settings_row(ui, card_in(ui, page, "Font"), "Button font", kNoText, font_buttons(ui, page), kNoText);
}

void pause_cards(Ui& ui, const PagePtr& page) {
  const NodeId over = card_in(ui, page, "Over the game");
  // The range ends at 200 with the default at 100, so the game can be made lighter as well as
  // darker than by default.
  settings_row(ui, over, "Darken", "100 % is Dori's default", slider_row(ui, page, "pause", "dim", 200, 100, "%"),
               kNoText);
  settings_row(ui, over, "Tint", "The colour the game fades to", swatches(ui, page, "pause", "tint", "#08080B"),
               kNoText);
  // Unlike its neighbours this row is given no section or key: blur_strength settles by itself
  // which value it works on.
  settings_row(ui, over, "Blur strength", "Behind the glass panels", blur_strength(ui, page), kNoText);
  const NodeId colours = card_in(ui, page, "Colours");
  settings_row(ui, colours, "Accent", "Back to Game and highlights", swatches(ui, page, "pause", "accent", "#E0262E"),
               kNoText);
  settings_row(ui, colours, "Text", kNoText, swatches(ui, page, "pause", "color", "#E4E4E8"), kNoText);
}

void loading_cards(Ui& ui, const PagePtr& page) {
  // Blur 40 and darkening 25 are the defaults here, where title and lists have 0 for both. The 40
  // shows only with "image" chosen, the 25 with any background.
  background_card(ui, page,
                  {"loading", kLoadingBackgrounds, "Picture", "PNG or JPG (a GIF shows its first frame)", kNoText, 40,
                   25});
  const NodeId logo = card_in(ui, page, "Logo and words");
  settings_row(ui, logo, "Logo", kNoText, logo_check(ui, page), kNoText);
  settings_row(ui, logo, "Logo size", kNoText, size_row(ui, page, "logoSize", 200), kNoText);
  settings_row(ui, logo, "Line under the logo", kNoText, caption_field(ui, page), kNoText);
  settings_row(ui, logo, "Font", kNoText, caption_font(ui, page), kNoText);
  settings_row(ui, logo, "Size", kNoText, size_row(ui, page, "captionSize", 300), kNoText);
  settings_row(ui, logo, "Colour", kNoText, color_row(ui, page, "loading", "captionColor", "#FFFFFF"), kNoText);
  const NodeId bar = card_in(ui, page, "Progress bar");
  settings_row(ui, bar, "Style", kNoText, segment_bar(ui, page, "loading", "bar", kBarStyles, "line"), kNoText);
  settings_row(ui, bar, "Colour", kNoText, color_row(ui, page, "loading", "barColor", "#FFFFFF"), kNoText);
}

void lists_cards(Ui& ui, const PagePtr& page) {
  background_card(ui, page, {"lists", kListsBackgrounds, "Picture", "PNG, JPG or GIF", kNoText, 0, 0});
  const NodeId list_cards = card_in(ui, page, "Cards");
  settings_row(ui, list_cards, "Style", kNoText, segment_bar(ui, page, "lists", "cards", kCardStyles, "glass"),
               kNoText);
  settings_row(ui, list_cards, "See-through", kNoText, slider_row(ui, page, "lists", "clear", 100, 0, "%"), kNoText);
  // Not a percentage: the range ends at 16, the default is 9, and the empty unit leaves the number
  // bare.
  settings_row(ui, list_cards, "Corners", kNoText, slider_row(ui, page, "lists", "radius", 16, 9, ""), kNoText);
  // Each section keeps an accent of its own under the same key, and the default here differs from
  // the "#E0262E" of title and pause.
  settings_row(ui, list_cards, "Accent", "Selection and partner stripe",
               color_row(ui, page, "lists", "accent", "#E5484D"), kNoText);
  settings_row(ui, card_in(ui, page, "Opening"), "Cards come in", kNoText,
               segment_bar(ui, page, "lists", "enter", kListEntrances, "rise"), kNoText);
}

void glass_cards(Ui& ui, const PagePtr& page) {
  // Put straight into the card without a settings_row, so the card's title is its only heading.
  ui.insert_child(card_in(ui, page, "Accent"), Ui::kEnd, glass_accents(ui, page));
  const NodeId glass = card_in(ui, page, "Glass");
  // The glass rows name a key but no section, as glass_int and set_glass_int work on members at
  // the top of their document. The number is the default and the two words label the slider's
  // ends.
  settings_row(ui, glass, "Darkness", "How much of the game shows through",
               glass_slider_row(ui, page, "glass", 55, "Clear", "Dark"), kNoText);
  settings_row(ui, glass, "Blur", "Behind every glass panel", glass_slider_row(ui, page, "blur", 70, "Sharp", "Soft"),
               kNoText);
  settings_row(ui, glass, "Corners", kNoText, glass_slider_row(ui, page, "corners", 60, "Square", "Round"), kNoText);
  // This card carries its own reset because cards() adds no reset row when the section is empty.
  settings_row(ui, glass, "Reset", kNoText, glass_reset(ui, page), kNoText);
}

}  // namespace

// Rebuilds the column from nothing on each call: the old children go first, then the chosen
// screen's cards are appended, then the reset row, then the preview is drawn. Everything is added
// at the end, so the order of the steps is the order on the page.
void cards(Ui& ui, const PagePtr& page) {
  clear_children(ui, page->column);
  // A background or a picture chosen: the screen's picture is looked for
  // again, beside the UI thread.
  look_again_for_pictures(*page);
  const std::string screen = selected_screen();
  // Goes with the last branch: a screen name that matches none of the tests gets the title cards,
  // and its reset row must then be for "title" too.
  std::string_view section = "title";
  if (screen == "loading") {
    section = "loading";
    loading_cards(ui, page);
  } else if (screen == "glass") {
    // Empty means no reset row below, since these settings are not a section of the screens
    // document.
    section = {};
    glass_cards(ui, page);
  } else if (screen == "pause") {
    section = "pause";
    pause_cards(ui, page);
  } else if (screen == "lists") {
    section = "lists";
    lists_cards(ui, page);
  } else {
    title_cards(ui, page);
  }
  // Has to follow the branches: the row is inserted at the end and would otherwise stand above the
  // cards.
  if (!section.empty()) ui.insert_child(page->column, Ui::kEnd, reset_screen_row(ui, page, section));
  content(ui, page);
}

}  // namespace dori_launcher::screens::customize
