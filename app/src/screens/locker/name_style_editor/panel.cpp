// The name-style editor: the header with the on/off button, the preset,
// effect and font cards, the motion sliders, the icons, the letter and place
// toggles and the reset, each shown with live previews of the player's
// name. The editor is built once: a card, button or toggle saves the style
// and its marks, labels and values follow it in place, with the COLOURS
// section made anew; the sliders save without more so a drag keeps going.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::name_style_editor {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace model = dori_core::shared::name_style;
using Action = std::function<void(Ui&)>;

constexpr const char* kCaptionStyle =
    "-fx-text-fill: -dori-text-3; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 10px;";
// An effect's number is its index here and in `View::effects`, so the rows of `kEffectTexts` must
// keep the order of the `Effect` values.
constexpr std::size_t kEffects = 21;
constexpr std::int32_t kFonts = 9;
// Icons run from 0 to 20. Number 0 has no glyph of its own: its button shows a dash, and the
// preview cards use it to draw the name without an icon.
constexpr std::int32_t kIcons = 21;

struct EffectText {
  std::string_view title;
  std::string_view description;
};
constexpr std::array<EffectText, kEffects> kEffectTexts = {{
    {"Solid", "One colour, no movement"},
    {"Gradient", "Your colours across the name"},
    {"Wave", "A gradient that flows along"},
    {"Rainbow", "Every colour, always moving"},
    {"Pulse", "Breathes between your colours"},
    {"Shimmer", "A bright shine sweeps across"},
    {"Neon", "Glows and flickers like a sign"},
    {"Sparkle", "Letters twinkle at random"},
    {"Fire", "Flickers like flames"},
    {"Aurora", "Slow northern lights"},
    {"Glitch", "Breaks up now and then"},
    {"Chroma", "Fast colour cycling per letter"},
    {"Stripes", "Candy stripes sliding by"},
    {"Scanner", "A light runs back and forth"},
    {"Heartbeat", "Double pulse, like a heart"},
    {"Strobe", "Hard flashes between colours"},
    {"Lava", "Slow, thick molten glow"},
    {"Electric", "Lightning cracks through"},
    {"Reveal", "Letters light up one by one"},
    {"Matrix", "Falling code over your name"},
    {"Duo", "Letters swap between colours"},
}};

constexpr std::array<std::string_view, kFonts> kFontTitles = {
    "Minecraft", "Sora", "Space Grotesk", "Poppins", "IBM Plex", "JetBrains Mono", "Audiowide", "Inter", "Smooth"};

// The member pointer lets one piece of code read and flip any of the flags, so a new toggle needs
// no more than a row in its table.
struct Toggle {
  std::string_view label;
  bool NameStyle::*field;
};
// The buttons are matched to these rows by position: `toggles` creates them in table order and
// `show_toggles` walks both lists with the same index.
constexpr std::array<Toggle, 4> kLetters = {{{"Bold", &NameStyle::bold},
                                             {"Italic", &NameStyle::italic},
                                             {"Underline", &NameStyle::underline},
                                             {"Glow", &NameStyle::glow}}};
constexpr std::array<Toggle, 3> kPlaces = {
    {{"Chat", &NameStyle::in_chat}, {"Tab list", &NameStyle::in_tab_list}, {"Above your head", &NameStyle::above_head}}};

// Changes the ASCII letters a to z and nothing else. The bytes of a multi-byte UTF-8 character lie
// outside that range and pass through whole.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Both states spell out the complete style, as `mark` and `follow` hand the string over whole when
// a card gains or loses its mark.
std::string card_style(bool selected) {
  return std::string("-fx-background-radius: 10; -fx-border-radius: 10; -fx-cursor: hand; ") +
         (selected ? "-fx-background-color: -dori-accent-soft; -fx-border-color: -dori-accent;"
                   : "-fx-background-color: -dori-surface-2; -fx-border-color: -dori-hairline;");
}

// The editor's previews draw their first frames over the pulses after the
// build, so that opening it holds no frame; a scripted run draws each at once.
name_preview::FirstFrame first_frame() {
  return app::app()->scripted() ? name_preview::FirstFrame::now : name_preview::FirstFrame::spread;
}

// The source owns its copy of the style, so a preset's preview stays the same whatever the player
// edits.
effects::StyleSource fixed(NameStyle style) {
  return std::make_shared<const std::function<std::optional<NameStyle>()>>(
      [style = std::move(style)]() -> std::optional<NameStyle> { return style; });
}

// The nodes of one build that show the style: what follows every change
// in place of a rebuild.
struct View {
  NodeId detail;
  NodeId on_off;
  std::vector<std::pair<NodeId, std::string>> presets;  // a card and its style's text form
  // What the effect cards draw: the style at the build and at every
  // follow, not while a slider or a colour is dragged.
  std::shared_ptr<NameStyle> effect_base = std::make_shared<NameStyle>();
  // The position in this list is the effect's number; `follow` compares it with the style's effect
  // to find the card to mark. `fonts` and `icons` work the same way.
  std::vector<NodeId> effects;
  NodeId description;
  NodeId colours;  // the COLOURS section
  std::string colours_shown;  // the colours its content shows: see `colours_key`
  NodeId colours_hint;        // the content's last line
  // The sliders and their labels are filled in by `slider_row` through references, the reverse
  // button by `motion`.
  NodeId speed, speed_value, spread, spread_value, reverse;
  std::vector<NodeId> fonts;
  std::vector<NodeId> icons;
  std::vector<NodeId> letters, places;
  Refresh changed;  // the caller's, after every change shown
};
using ViewPtr = std::shared_ptr<View>;

NodeId caption(Ui& ui, std::string_view text) {
  const NodeId label = widgets::classed_label(ui, {"label"}, upper(text));
  ui.set_style(label, kCaptionStyle);
  return label;
}

// A card of the preview (and a caption), marked by `follow`; a primary
// click runs the action.
NodeId card(Ui& ui, NodeId preview, std::optional<std::string_view> name, Action action) {
  std::vector<NodeId> children{preview};
  if (name) children.push_back(caption(ui, *name));
  const NodeId box = ui.vbox(children, 4);
  ui.set_padding(box, {8, 10, 8, 10});
  ui.set_pref_width(box, 160);
  ui.add_event_handler(box, EventType::Clicked, [action = std::move(action)](Ui& u, InputEvent& e) {
    if (e.button == dori_ui::event::MouseButton::Primary) action(u);
  });
  return box;
}

// Declared early because `show` and `following` need each other: `show` can rebuild the COLOURS
// section, whose content is given a callback that calls `show` again.
void show(Ui& ui, const ViewPtr& view);

// What the COLOURS section runs after its own changes: the editor follows.
Refresh following(const ViewPtr& view) {
  // The callback shares ownership of the view, which must outlive `panel`: the handlers run long
  // after the build has returned.
  return std::make_shared<const std::function<void(Ui&)>>([view](Ui& u) { show(u, view); });
}

// The action that applies what `chosen` makes of the current style and
// shows it in place.
Action applying(std::function<NameStyle()> chosen, const ViewPtr& view) {
  // `chosen` runs at the click and not at the build, so it starts from the style as it is then,
  // with slider moves made in between.
  return [chosen = std::move(chosen), view](Ui& u) {
    // Must come before `show`, which reads the style back through `current()` and would otherwise
    // display the old one.
    apply(u, chosen());
    show(u, view);
  };
}

// The action that applies the current style with the field set to the
// value, and shows it.
template <class T>
Action setting(T NameStyle::*field, T value, const ViewPtr& view) {
  return applying(
      [field, value] {
        // Copies the whole current style and replaces one field, so the player's other settings
        // survive the click.
        NameStyle next = current();
        next.*field = value;
        return next;
      },
      view);
}

// The on/off state is kept beside the style and not in it, so this asks `enabled()` and takes no
// style.
void show_on_off(Ui& ui, NodeId button) {
  const bool on = enabled();
  ui.set_text(button, on ? "On" : "Off");
  ui.toggle_class(button, "primary-button", on);
  ui.toggle_class(button, "ghost-button", !on);
}

NodeId header(Ui& ui, const ViewPtr& view) {
  const NodeId title = widgets::text_label(ui, "t-strong", "Show my name style");
  view->detail = widgets::text_label(ui, "t-muted", "");
  const NodeId texts = ui.vbox({title, view->detail}, 2);
  ui.set_hgrow(texts, 2);
  const NodeId button = ui.button("");
  view->on_off = button;
  ui.set_min_width(button, 70);
  widgets::on_action(ui, button, applying(
                                     [] {
                                       // The flag has to change before the style is returned:
                                       // `apply` queues the save with the flag as it stands at
                                       // that moment. The style itself goes back unchanged, so the
                                       // click saves the new flag with the same style.
                                       set_enabled(!enabled());
                                       return current();
                                     },
                                     view));
  const NodeId row = ui.hbox({texts, button}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "card");
  ui.set_padding(row, {14, 14, 14, 14});
  return row;
}

std::string icon_style(std::int32_t icon, const NameStyle& style) {
  // Icon 0 gets the muted text colour. The others take the style's first colour, or white when the
  // style has no colours, which also keeps `front()` from being called on an empty list.
  const std::string tint =
      icon == 0 ? std::string("-dori-text-3") : hex(style.colors.empty() ? 0xFFFFFF : style.colors.front());
  const std::string selected = icon == style.icon ? " -fx-border-color: -dori-accent; -fx-border-radius: 8; "
                                                    "-fx-background-color: -dori-accent-soft;"
                                                  : "";
  return "-fx-font-size: 16px; -fx-text-fill: " + tint + ";" + selected;
}

// The state shows twice, as a filled or hollow dot in the text and as the active class, so both
// are set together.
void show_toggle(Ui& ui, NodeId button, std::string_view label, bool on) {
  ui.set_text(button, std::string(on ? "\u25cf " : "\u25cb ") + std::string(label));
  ui.toggle_class(button, "segmented-button-active", on);
}

template <std::size_t N>
void show_toggles(Ui& ui, const std::vector<NodeId>& buttons, const std::array<Toggle, N>& table,
                  const NameStyle& style) {
  // Stops at the shorter of the two lists, so buttons not built yet are skipped instead of read
  // out of range.
  for (std::size_t i = 0; i < N && i < buttons.size(); ++i) {
    show_toggle(ui, buttons[i], table[i].label, style.*table[i].field);
  }
}

// `selected` is asked with each card's index and answers whether that card carries the mark.
template <class Selected>
void mark(Ui& ui, const std::vector<NodeId>& cards, Selected selected) {
  for (std::size_t i = 0; i < cards.size(); ++i) ui.set_style(cards[i], card_style(selected(i)));
}

// Makes every mark, label and value of the build show the style.
void follow(Ui& ui, View& v, const NameStyle& style) {
  // Sets texts, classes and values on nodes that exist already, so the builders must have filled
  // the view first.
  show_on_off(ui, v.on_off);
  ui.set_text(v.detail,
              std::string(effect_title(style.effect)) + " \u00b7 " + std::string(font_title(style.font)));
  const std::string now = model::to_text(style);
  // A preset is marked while its text form equals that of the current style. Changing any field
  // that the text form contains therefore takes the mark off, and changing it back restores it.
  for (const auto& [card, text] : v.presets) ui.set_style(card, card_style(text == now));
  *v.effect_base = style;
  mark(ui, v.effects, [&](std::size_t i) { return i == static_cast<std::size_t>(style.effect); });
  ui.set_text(v.description, effect_description(style.effect));
  ui.set_slider_value(v.speed, style.speed);
  ui.set_text(v.speed_value, speed_text(style.speed));
  // A disabled slider still shows the stored value, and the style keeps it for a later effect that
  // uses it.
  ui.set_disable(v.speed, speed_disabled(style.effect));
  ui.set_slider_value(v.spread, style.spacing);
  ui.set_text(v.spread_value, spread_text(style.spacing));
  ui.set_disable(v.spread, spread_disabled(style.effect));
  show_toggle(ui, v.reverse, "Reverse direction", style.reverse);
  mark(ui, v.fonts, [&](std::size_t i) { return i == static_cast<std::size_t>(style.font); });
  // The icons are restyled one by one and not through `mark`, because their tint follows the first
  // colour as well as the selection.
  for (std::size_t i = 0; i < v.icons.size(); ++i) {
    ui.set_style(v.icons[i], icon_style(static_cast<std::int32_t>(i), style));
  }
  show_toggles(ui, v.letters, kLetters, style);
  show_toggles(ui, v.places, kPlaces, style);
}

// The colours the COLOURS section's content shows, and the selected one.
std::string colours_key(const NameStyle& style) {
  // The selected index leads the key, so picking another colour counts as a change even when the
  // colours stay the same. With the second of two colours selected, the key is "1" followed by two
  // hex values.
  std::string key = std::to_string(selected_color());
  for (const std::uint32_t c : style.colors) {
    key += ' ';
    key += hex(c);
  }
  return key;
}

// The COLOURS section's content for the current style, remembered.
NodeId colours_content(Ui& ui, const ViewPtr& view) {
  const NodeId content = colors(ui, following(view));
  // Remembered with the content just built, so that the next `show` can tell whether it is out of
  // date.
  view->colours_shown = colours_key(current());
  // Relies on `colors` returning a box with at least one child whose last child is the hint label;
  // `show` writes the hint's text there.
  view->colours_hint = ui.children(content).back();
  return content;
}

// The current style shown by every part of the build; the COLOURS section
// is made anew when its colours changed (a colour typed and not yet
// confirmed stays otherwise), else its hint follows the effect.
void show(Ui& ui, const ViewPtr& view) {
  const NameStyle style = current();
  follow(ui, *view, style);
  // The section's first child is its caption and the second its content, as `section` builds them.
  const auto parts = ui.children(view->colours);
  // Choosing another effect alone leaves the key as it was, so the section stays and just its hint
  // is updated. Adding a colour changes the key and rebuilds the content.
  if (!parts.empty() && colours_key(style) != view->colours_shown) {
    // Keeps the caption node and swaps the content. `colours_content` also renews the remembered
    // key and the hint's id, which would otherwise name a node of the replaced content.
    ui.replace_children(view->colours, {parts.front(), colours_content(ui, view)});
  } else {
    ui.set_text(view->colours_hint, colours_hint(style.effect));
  }
  // Runs last, so the caller finds the editor already showing the new style. An empty callback is
  // skipped.
  if (view->changed) (*view->changed)(ui);
}

NodeId presets(Ui& ui, const ViewPtr& view, const std::string& name) {
  std::vector<NodeId> cards;
  for (const model::Preset& preset : model::presets()) {
    const NodeId preview = name_preview::create(ui, name, fixed(preset.style), true, 15, 140, first_frame());
    // The action holds its own copy of the preset's style and applies it as a whole, replacing the
    // player's earlier settings, places included.
    const NodeId box = card(ui, preview, preset.name, applying([chosen = preset.style] { return chosen; }, view));
    view->presets.emplace_back(box, model::to_text(preset.style));
    cards.push_back(box);
  }
  return ui.flow_pane(cards, 8, 8);
}

NodeId effect_cards(Ui& ui, const ViewPtr& view) {
  for (std::size_t i = 0; i < kEffects; ++i) {
    const auto effect = static_cast<Effect>(i);
    auto shown = std::make_shared<const std::function<std::optional<NameStyle>()>>(
        [base = view->effect_base, effect]() -> std::optional<NameStyle> {
          // `base` is the same object that `follow` assigns to, so the cards pick up new colours
          // without being rebuilt. Assigning a new pointer to `effect_base` would cut them off
          // from it.
          NameStyle drawn = *base;
          drawn.effect = effect;
          // The letter settings and the icon are fixed here so that the cards differ from one
          // another by effect alone.
          drawn.bold = true;
          drawn.italic = false;
          drawn.underline = false;
          drawn.icon = 0;
          return drawn;
        });
    // Each card draws the effect's own title in that effect, which is why it gets no caption
    // below.
    const NodeId preview =
        name_preview::create(ui, std::string(effect_title(effect)), std::move(shown), false, 14, 140, first_frame());
    view->effects.push_back(card(ui, preview, std::nullopt, setting(&NameStyle::effect, effect, view)));
  }
  const NodeId flow = ui.flow_pane(view->effects, 8, 8);
  view->description = widgets::text_label(ui, "t-muted", "");
  return ui.vbox({flow, view->description}, 10);
}

std::int32_t whole(double value) {
  // Halves round away from zero: 12.5 becomes 13.
  const double rounded = std::round(value);
  // Clamped before the cast, because converting a double outside the integer's range is undefined
  // behaviour.
  return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
                                              double(std::numeric_limits<std::int32_t>::max())));
}

// A motion row: the name, the slider and its value label. A move updates
// the label and saves a changed value without a rebuild; `snap` puts a
// fractional value back on the whole number first.
NodeId slider_row(Ui& ui, std::string_view name, double max, std::int32_t value, NodeId& slider, NodeId& shown,
                  std::int32_t NameStyle::*field, std::string (*text)(std::int32_t), bool snap) {
  const NodeId title = widgets::text_label(ui, "t-strong", name);
  ui.set_min_width(title, 70);
  // The scale starts at 1, so a drag cannot store 0.
  slider = ui.slider(1, max, value);
  ui.add_class(slider, "name-style-slider");
  ui.set_hgrow(slider, 2);
  shown = widgets::text_label(ui, "t-muted", "");
  ui.set_min_width(shown, 64);
  // The handler captures copies of the two ids, so it does not depend on the references passed in.
  ui.on(slider, dori_ui::event::kValueChanged, [slider, shown, field, text, snap](Ui& u, NodeId) {
    const double raw = u.slider_value(slider);
    const std::int32_t rounded = whole(raw);
    // With `snap`, a thumb at 4.6 jumps to 5. If this raises the event again, the value is whole
    // by then and the correction ends. Without `snap` the thumb rests at 12.4 while the style
    // stores 12.
    if (snap && raw != static_cast<double>(rounded)) u.set_slider_value(slider, rounded);
    u.set_text(shown, text(rounded));
    NameStyle now = current();
    // A drag from 12.1 to 12.3 rounds to the same 12 and queues no further save.
    if (now.*field == rounded) return;
    now.*field = rounded;
    // Applies without `show`, so marks that depend on this value, such as the preset's, wait for
    // the next change that runs it.
    apply(u, now);
  });
  const NodeId row = ui.hbox({title, slider, shown}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

// `slider_row` takes a function that returns a `std::string`, while `spread_text` returns a view;
// this bridges the two.
std::string spread_label(std::int32_t spread) { return std::string(spread_text(spread)); }

NodeId toggle(Ui& ui, std::function<NameStyle()> flipped, const ViewPtr& view) {
  // Left without text here; `follow` gives it its label and dot.
  const NodeId button = ui.button("");
  ui.add_class(button, "segmented-button");
  ui.set_style(button, "-fx-padding: 7 14 7 12;");
  widgets::on_action(ui, button, applying(std::move(flipped), view));
  return button;
}

template <std::size_t N>
NodeId toggles(Ui& ui, std::vector<NodeId>& buttons, const std::array<Toggle, N>& table, const ViewPtr& view) {
  for (const Toggle& t : table) {
    buttons.push_back(toggle(
        ui,
        [field = t.field] {
          // Read at the click, so each press inverts the value the style has by then.
          NameStyle next = current();
          next.*field = !(next.*field);
          return next;
        },
        view));
  }
  return ui.flow_pane(buttons, 8, 8);
}

NodeId motion(Ui& ui, const ViewPtr& view, const NameStyle& style) {
  // The stored speed is in tenths: the range 1 to 40 reads as 0.1x to 4.0x.
  const NodeId speed = slider_row(ui, "Speed", 40, style.speed, view->speed, view->speed_value, &NameStyle::speed,
                                  speed_text, false);
  // The range 1 to 9 has its middle, 5, at "Normal".
  const NodeId spread = slider_row(ui, "Spread", 9, style.spacing, view->spread, view->spread_value,
                                   &NameStyle::spacing, spread_label, true);
  view->reverse = toggle(
      ui,
      [] {
        NameStyle next = current();
        next.reverse = !next.reverse;
        return next;
      },
      view);
  return ui.vbox({speed, spread, ui.flow_pane({view->reverse}, 8, 8)}, 10);
}

NodeId fonts(Ui& ui, const ViewPtr& view, const std::string& name) {
  for (std::int32_t font = 0; font < kFonts; ++font) {
    auto derived = std::make_shared<const std::function<std::optional<NameStyle>()>>(
        [font]() -> std::optional<NameStyle> {
          // Asks for the current style each time it is called, so unlike the effect cards these
          // previews also follow a slider while it is dragged.
          NameStyle shown = current();
          shown.font = font;
          shown.icon = 0;
          return shown;
        });
    const NodeId preview = name_preview::create(ui, name, std::move(derived), true, 15, 140, first_frame());
    view->fonts.push_back(card(ui, preview, font_title(font), setting(&NameStyle::font, font, view)));
  }
  return ui.flow_pane(view->fonts, 8, 8);
}

NodeId icons(Ui& ui, const ViewPtr& view) {
  for (std::int32_t icon = 0; icon < kIcons; ++icon) {
    const NodeId button = ui.button(icon == 0 ? std::string_view("\u2013") : effects::icon_glyph(icon));
    ui.add_class(button, "ghost-button");
    ui.set_min_size(button, 38, 38);
    widgets::on_action(ui, button, setting(&NameStyle::icon, icon, view));
    view->icons.push_back(button);
  }
  return ui.flow_pane(view->icons, 6, 6);
}

}  // namespace

std::string_view effect_title(Effect effect) {
  // A negative number turns into a very large one in this cast, so the single comparison catches
  // both ends and falls back to the first row, "Solid".
  const auto i = static_cast<std::size_t>(effect);
  return i < kEffects ? kEffectTexts[i].title : kEffectTexts[0].title;
}

std::string_view effect_description(Effect effect) {
  const auto i = static_cast<std::size_t>(effect);
  return i < kEffects ? kEffectTexts[i].description : kEffectTexts[0].description;
}

std::string_view font_title(std::int32_t font) {
  // Font -1 or 9 is outside the table and gets the first title, "Minecraft".
  return font >= 0 && font < kFonts ? kFontTitles[static_cast<std::size_t>(font)] : kFontTitles[0];
}

std::string speed_text(std::int32_t speed) {
  char text[32];
  // Speed 12 gives "1.2x". Even the longest 32-bit value fits the buffer, at 13 characters.
  std::snprintf(text, sizeof text, "%.1fx", speed / 10.0);
  return text;
}

std::string_view spread_text(std::int32_t spread) {
  // 4 is "Tight", 5 "Normal" and 6 "Wide".
  if (spread < 5) return "Tight";
  return spread == 5 ? "Normal" : "Wide";
}

bool speed_disabled(Effect effect) { return effect == Effect::Solid || effect == Effect::Gradient; }

bool spread_disabled(Effect effect) {
  const auto i = static_cast<unsigned>(effect);
  // Bit i of the mask stands for effect number i, so effect 3 tests the bit with value 8. The
  // range check comes first because shifting by the type's width or more is undefined.
  return i < 32 && ((kSpreadDisabled >> i) & 1u);
}

// The order matters: `show` keeps the first child as the caption and replaces the one after it.
NodeId section(Ui& ui, std::string_view title, NodeId content) { return ui.vbox({caption(ui, title), content}, 10); }

std::vector<NodeId> panel(Ui& ui, const std::string& player_name, const Refresh& changed) {
  const NameStyle style = current();
  // Shared, as the handlers created below keep it alive after this function returns.
  const auto view = std::make_shared<View>();
  view->changed = changed;
  *view->effect_base = style;
  std::vector<NodeId> out;
  out.push_back(header(ui, view));
  out.push_back(section(ui, "Presets", presets(ui, view, player_name)));
  out.push_back(section(ui, "Effect", effect_cards(ui, view)));
  // The section's own node is kept, since `show` later exchanges the content inside it.
  view->colours = section(ui, "Colours", colours_content(ui, view));
  out.push_back(view->colours);
  out.push_back(section(ui, "Motion", motion(ui, view, style)));
  out.push_back(section(ui, "Font", fonts(ui, view, player_name)));
  out.push_back(section(ui, "Icon", icons(ui, view)));
  out.push_back(section(ui, "Letters", toggles(ui, view->letters, kLetters, view)));
  out.push_back(section(ui, "Show it in", toggles(ui, view->places, kPlaces, view)));
  // Has to follow the builders, which leave texts and marks blank and record the ids used here.
  // `show` is not called instead, so the caller's `changed` does not run for a mere build.
  follow(ui, *view, style);
  const NodeId reset = ui.button("Reset to default");
  ui.add_class(reset, "ghost-button");
  // Resets the style alone: the on/off flag is not part of it and is saved again as it stands.
  widgets::on_action(ui, reset, applying([] { return model::default_style(); }, view));
  out.push_back(reset);
  out.push_back(widgets::text_label(
      ui, "t-muted", "What you see of other players' name styles is set in game: Dori Network settings.", true));
  return out;
}

}  // namespace dori_launcher::screens::locker::name_style_editor
