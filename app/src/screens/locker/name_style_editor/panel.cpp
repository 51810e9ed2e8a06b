// The name-style editor: the header with the on/off button, the preset,
// effect and font cards, the motion sliders, the icons, the letter and place
// toggles and the reset, each shown with live previews of the player's
// name. Cards, buttons and toggles save and rebuild; the sliders save
// without a rebuild so a drag keeps going.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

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

constexpr const char* kCaptionStyle =
    "-fx-text-fill: -dori-text-3; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 10px;";
constexpr std::size_t kEffects = 21;
constexpr std::int32_t kFonts = 9;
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

struct Toggle {
  std::string_view label;
  bool NameStyle::*field;
};
constexpr std::array<Toggle, 4> kLetters = {{{"Bold", &NameStyle::bold},
                                             {"Italic", &NameStyle::italic},
                                             {"Underline", &NameStyle::underline},
                                             {"Glow", &NameStyle::glow}}};
constexpr std::array<Toggle, 3> kPlaces = {
    {{"Chat", &NameStyle::in_chat}, {"Tab list", &NameStyle::in_tab_list}, {"Above your head", &NameStyle::above_head}}};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string card_style(bool selected) {
  return std::string("-fx-background-radius: 10; -fx-border-radius: 10; -fx-cursor: hand; ") +
         (selected ? "-fx-background-color: -dori-accent-soft; -fx-border-color: -dori-accent;"
                   : "-fx-background-color: -dori-surface-2; -fx-border-color: -dori-hairline;");
}

effects::StyleSource fixed(NameStyle style) {
  return std::make_shared<const std::function<std::optional<NameStyle>()>>(
      [style = std::move(style)]() -> std::optional<NameStyle> { return style; });
}

NodeId caption(Ui& ui, std::string_view text) {
  const NodeId label = widgets::classed_label(ui, {"label"}, upper(text));
  ui.set_style(label, kCaptionStyle);
  return label;
}

// A card of the preview (and a caption), marked when selected; a primary
// click applies what `chosen` makes of the current style.
NodeId card(Ui& ui, NodeId preview, std::optional<std::string_view> name, bool selected,
            std::function<NameStyle()> chosen, const Refresh& refresh) {
  std::vector<NodeId> children{preview};
  if (name) children.push_back(caption(ui, *name));
  const NodeId box = ui.vbox(children, 4);
  ui.set_padding(box, {8, 10, 8, 10});
  ui.set_pref_width(box, 160);
  ui.set_style(box, card_style(selected));
  ui.add_event_handler(box, EventType::Clicked,
                       [chosen = std::move(chosen), refresh](Ui& u, InputEvent& e) {
                         if (e.button != dori_ui::event::MouseButton::Primary) return;
                         apply(u, chosen(), refresh);
                       });
  return box;
}

NodeId header(Ui& ui, const NameStyle& style, const Refresh& refresh) {
  const NodeId title = widgets::text_label(ui, "t-strong", "Show my name style");
  const NodeId detail = widgets::text_label(
      ui, "t-muted", std::string(effect_title(style.effect)) + " \u00b7 " + std::string(font_title(style.font)));
  const NodeId texts = ui.vbox({title, detail}, 2);
  ui.set_hgrow(texts, 2);
  const bool on = enabled();
  const NodeId button = ui.button(on ? "On" : "Off");
  ui.add_class(button, on ? "primary-button" : "ghost-button");
  ui.set_min_width(button, 70);
  widgets::on_action(ui, button, [refresh](Ui& u) {
    set_enabled(!enabled());
    apply(u, current(), refresh);
  });
  const NodeId row = ui.hbox({texts, button}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "card");
  ui.set_padding(row, {14, 14, 14, 14});
  return row;
}

NodeId presets(Ui& ui, const NameStyle& style, const std::string& name, const Refresh& refresh) {
  const std::string now = model::to_text(style);
  std::vector<NodeId> cards;
  for (const model::Preset& preset : model::presets()) {
    const NodeId preview = name_preview::create(ui, name, fixed(preset.style), true, 15, 140);
    cards.push_back(card(ui, preview, preset.name, model::to_text(preset.style) == now,
                         [chosen = preset.style] { return chosen; }, refresh));
  }
  return ui.flow_pane(cards, 8, 8);
}

NodeId effect_cards(Ui& ui, const NameStyle& style, const Refresh& refresh) {
  std::vector<NodeId> cards;
  for (std::size_t i = 0; i < kEffects; ++i) {
    const auto effect = static_cast<Effect>(i);
    NameStyle shown = style;
    shown.effect = effect;
    shown.bold = true;
    shown.italic = false;
    shown.underline = false;
    shown.icon = 0;
    const NodeId preview = name_preview::create(ui, std::string(effect_title(effect)), fixed(shown), false, 14, 140);
    cards.push_back(card(ui, preview, std::nullopt, effect == style.effect,
                         [effect] {
                           NameStyle next = current();
                           next.effect = effect;
                           return next;
                         },
                         refresh));
  }
  const NodeId flow = ui.flow_pane(cards, 8, 8);
  const NodeId description = widgets::text_label(ui, "t-muted", effect_description(style.effect));
  return ui.vbox({flow, description}, 10);
}

std::int32_t whole(double value) {
  const double rounded = std::round(value);
  return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
                                              double(std::numeric_limits<std::int32_t>::max())));
}

// A motion row: the name, the slider and its value label. A move updates
// the label and saves a changed value without a rebuild; `snap` puts a
// fractional value back on the whole number first.
NodeId slider_row(Ui& ui, std::string_view name, double max, std::int32_t value, bool disabled,
                  std::int32_t NameStyle::*field, std::string (*text)(std::int32_t), bool snap) {
  const NodeId title = widgets::text_label(ui, "t-strong", name);
  ui.set_min_width(title, 70);
  const NodeId slider = ui.slider(1, max, value);
  ui.add_class(slider, "name-style-slider");
  ui.set_hgrow(slider, 2);
  ui.set_disable(slider, disabled);
  const NodeId shown = widgets::text_label(ui, "t-muted", text(value));
  ui.set_min_width(shown, 64);
  ui.on(slider, dori_ui::event::kValueChanged, [slider, shown, field, text, snap](Ui& u, NodeId) {
    const double raw = u.slider_value(slider);
    const std::int32_t rounded = whole(raw);
    if (snap && raw != static_cast<double>(rounded)) u.set_slider_value(slider, rounded);
    u.set_text(shown, text(rounded));
    NameStyle now = current();
    if (now.*field == rounded) return;
    now.*field = rounded;
    apply(u, now);
  });
  const NodeId row = ui.hbox({title, slider, shown}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

std::string spread_label(std::int32_t spread) { return std::string(spread_text(spread)); }

NodeId toggle(Ui& ui, std::string_view label, bool on, std::function<NameStyle()> flipped, const Refresh& refresh) {
  const NodeId button = ui.button(std::string(on ? "\u25cf " : "\u25cb ") + std::string(label));
  ui.add_class(button, "segmented-button");
  if (on) ui.add_class(button, "segmented-button-active");
  ui.set_style(button, "-fx-padding: 7 14 7 12;");
  widgets::on_action(ui, button, [flipped = std::move(flipped), refresh](Ui& u) { apply(u, flipped(), refresh); });
  return button;
}

template <std::size_t N>
NodeId toggles(Ui& ui, const NameStyle& style, const std::array<Toggle, N>& table, const Refresh& refresh) {
  std::vector<NodeId> buttons;
  for (const Toggle& t : table) {
    buttons.push_back(toggle(ui, t.label, style.*t.field,
                             [field = t.field] {
                               NameStyle next = current();
                               next.*field = !(next.*field);
                               return next;
                             },
                             refresh));
  }
  return ui.flow_pane(buttons, 8, 8);
}

NodeId motion(Ui& ui, const NameStyle& style, const Refresh& refresh) {
  const NodeId speed =
      slider_row(ui, "Speed", 40, style.speed, speed_disabled(style.effect), &NameStyle::speed, speed_text, false);
  const NodeId spread = slider_row(ui, "Spread", 9, style.spacing, spread_disabled(style.effect),
                                   &NameStyle::spacing, spread_label, true);
  const NodeId reverse = ui.flow_pane({toggle(ui, "Reverse direction", style.reverse,
                                              [] {
                                                NameStyle next = current();
                                                next.reverse = !next.reverse;
                                                return next;
                                              },
                                              refresh)},
                                      8, 8);
  return ui.vbox({speed, spread, reverse}, 10);
}

NodeId fonts(Ui& ui, const std::string& name, const Refresh& refresh) {
  const std::int32_t chosen = current().font;
  std::vector<NodeId> cards;
  for (std::int32_t font = 0; font < kFonts; ++font) {
    auto derived = std::make_shared<const std::function<std::optional<NameStyle>()>>(
        [font]() -> std::optional<NameStyle> {
          NameStyle shown = current();
          shown.font = font;
          shown.icon = 0;
          return shown;
        });
    const NodeId preview = name_preview::create(ui, name, std::move(derived), true, 15, 140);
    cards.push_back(card(ui, preview, font_title(font), font == chosen,
                         [font] {
                           NameStyle next = current();
                           next.font = font;
                           return next;
                         },
                         refresh));
  }
  return ui.flow_pane(cards, 8, 8);
}

NodeId icons(Ui& ui, const NameStyle& style, const Refresh& refresh) {
  const std::string tint = hex(style.colors.empty() ? 0xFFFFFF : style.colors.front());
  std::vector<NodeId> buttons;
  for (std::int32_t icon = 0; icon < kIcons; ++icon) {
    const NodeId button = ui.button(icon == 0 ? std::string_view("\u2013") : effects::icon_glyph(icon));
    ui.add_class(button, "ghost-button");
    ui.set_min_size(button, 38, 38);
    const std::string selected = icon == style.icon ? " -fx-border-color: -dori-accent; -fx-border-radius: 8; "
                                                      "-fx-background-color: -dori-accent-soft;"
                                                    : "";
    ui.set_style(button, "-fx-font-size: 16px; -fx-text-fill: " + (icon == 0 ? std::string("-dori-text-3") : tint) +
                             ";" + selected);
    widgets::on_action(ui, button, [icon, refresh](Ui& u) {
      NameStyle next = current();
      next.icon = icon;
      apply(u, next, refresh);
    });
    buttons.push_back(button);
  }
  return ui.flow_pane(buttons, 6, 6);
}

}  // namespace

std::string_view effect_title(Effect effect) {
  const auto i = static_cast<std::size_t>(effect);
  return i < kEffects ? kEffectTexts[i].title : kEffectTexts[0].title;
}

std::string_view effect_description(Effect effect) {
  const auto i = static_cast<std::size_t>(effect);
  return i < kEffects ? kEffectTexts[i].description : kEffectTexts[0].description;
}

std::string_view font_title(std::int32_t font) {
  return font >= 0 && font < kFonts ? kFontTitles[static_cast<std::size_t>(font)] : kFontTitles[0];
}

std::string speed_text(std::int32_t speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", speed / 10.0);
  return text;
}

std::string_view spread_text(std::int32_t spread) {
  if (spread < 5) return "Tight";
  return spread == 5 ? "Normal" : "Wide";
}

bool speed_disabled(Effect effect) { return effect == Effect::Solid || effect == Effect::Gradient; }

bool spread_disabled(Effect effect) {
  const auto i = static_cast<unsigned>(effect);
  return i < 32 && ((kSpreadDisabled >> i) & 1u);
}

NodeId section(Ui& ui, std::string_view title, NodeId content) { return ui.vbox({caption(ui, title), content}, 10); }

std::vector<NodeId> panel(Ui& ui, const std::string& player_name, const Refresh& refresh) {
  const NameStyle style = current();
  std::vector<NodeId> out;
  out.push_back(header(ui, style, refresh));
  out.push_back(section(ui, "Presets", presets(ui, style, player_name, refresh)));
  out.push_back(section(ui, "Effect", effect_cards(ui, style, refresh)));
  out.push_back(section(ui, "Colours", colors(ui, refresh)));
  out.push_back(section(ui, "Motion", motion(ui, current(), refresh)));
  out.push_back(section(ui, "Font", fonts(ui, player_name, refresh)));
  out.push_back(section(ui, "Icon", icons(ui, current(), refresh)));
  out.push_back(section(ui, "Letters", toggles(ui, current(), kLetters, refresh)));
  out.push_back(section(ui, "Show it in", toggles(ui, current(), kPlaces, refresh)));
  const NodeId reset = ui.button("Reset to default");
  ui.add_class(reset, "ghost-button");
  widgets::on_action(ui, reset, [refresh](Ui& u) { apply(u, model::default_style(), refresh); });
  out.push_back(reset);
  out.push_back(widgets::text_label(
      ui, "t-muted", "What you see of other players' name styles is set in game: Dori Network settings.", true));
  return out;
}

}  // namespace dori_launcher::screens::locker::name_style_editor
