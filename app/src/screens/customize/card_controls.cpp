// The controls of the Customize cards: segment bars, colour swatches, whole
// number sliders, the font buttons, the pause blur strength, the loading
// screen's logo, caption and caption font, and the glass menus' accent
// circles and reset.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dori/ascii.hpp"
#include "dori/launcher/screens/customize/cards.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/edits.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/screens/customize/preview_sketch.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace look = customize_file;

namespace {

// The views point at string literals, which live as long as the program, so click handlers can
// capture a colour without copying it.
constexpr std::array<std::string_view, 10> kSwatchColours = {"#FFFFFF", "#E0262E", "#FF8A3D", "#FFC93D", "#4CD07D",
                                                             "#3DD6D0", "#4C9AFF", "#7C6BFF", "#C266FF", "#FF5FA8"};

struct GlassAccent {
  std::string_view name;
  std::uint32_t argb;
};
// All entries are fully opaque. glass_accents relies on that when it compares them with the stored
// value, whose alpha it forces to FF.
constexpr std::array<GlassAccent, 10> kGlassAccents = {{
    {"White", 0xFFFFFFFF},
    {"Red", 0xFFE5373E},
    {"Orange", 0xFFFF8A3D},
    {"Yellow", 0xFFFFC93D},
    {"Green", 0xFF4CD07D},
    {"Teal", 0xFF3DD6D0},
    {"Blue", 0xFF4C9AFF},
    {"Indigo", 0xFF7C6BFF},
    {"Purple", 0xFFC266FF},
    {"Pink", 0xFFFF5FA8},
}};

// The fonts of the title's buttons and the loading screen's words.
constexpr std::array<std::string_view, 8> kGameFonts = {"Archivo",       "Sora", "Inter",     "Poppins",
                                                        "Space Grotesk", "Mono", "Audiowide", "Minecraft"};

// A choice that changes the column: the key is written, the file follows
// after the save delay and the column is built again.
void choice_made(Ui& ui, const PagePtr& page) {
  restart_save_delay(ui, page);
  cards(ui, page);
}

// A continuous change: the column stays, only the preview is drawn again.
void value_moved(Ui& ui, const PagePtr& page) {
  content(ui, page);
  restart_save_delay(ui, page);
}

// The ring round a swatch or accent circle: white, bold on the current one.
void ring_swatch(Ui& ui, NodeId circle, bool current) {
  ui.set_stroke(circle, current ? kWhite : at(kWhite, 0.18));
  ui.node(circle)->style.edit().stroke_width = current ? 2.5 : 1;
  ui.restyle(circle);
}

// A filled circle in a clickable holder.
NodeId swatch_holder(Ui& ui, double radius, const Color& fill, bool current) {
  const NodeId circle = ui.circle(radius);
  ui.set_fill(circle, fill);
  ring_swatch(ui, circle, current);
  const NodeId holder = ui.stack_pane({circle});
  ui.add_class(holder, "customize-swatch");
  return holder;
}

std::string whole_label(std::int32_t value, std::string_view suffix) {
  return std::to_string(value).append(suffix);
}

}  // namespace

void set_screen(std::string_view key) { selected_screen() = std::string(key); }

// Cuts UTF-8 text to a number of UTF-16 units and never splits a character. With units 2, "a"
// followed by an emoji gives "a": the letter takes one unit and the emoji would need two more. The
// result is a view into the argument and must not outlive it.
std::string_view utf16_prefix(std::string_view text, std::size_t units) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    // A lead byte of F0 or above starts a four-byte character, which is a surrogate pair in
    // UTF-16.
    const std::size_t width = c >= 0xF0 ? 2 : 1;
    if (taken + width > units) return text.substr(0, i);
    taken += width;
  }
  return text;
}

// The active class is set only while building. A click doesn't restyle the bar; it stores the
// value and has the column built again, which then marks the new choice. The fallback is marked
// when the key isn't stored.
RowControl segment_bar(Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                       std::span<const Option> options, std::string_view fallback) {
  const std::string current = look::get_text(look::section(page->data_dir, section_name), key, fallback);
  const NodeId bar = ui.hbox({}, 0);
  ui.add_class(bar, "segment-bar");
  for (const Option& option : options) {
    const NodeId button = ui.button(option.label);
    ui.add_class(button, "segmented-button");
    if (option.value == current) ui.add_class(button, "segmented-button-active");
    ui.set_style(button, "-fx-padding: 5 9 5 9; -fx-font-size: 12px;");
    // Section, key and value arrive as views, but the handler runs long after this call has
    // returned, so it keeps its own strings.
    widgets::on_action(ui, button,
                       [page, section = std::string(section_name), key = std::string(key),
                        value = std::string(option.value)](Ui& u) {
                         look::set(page->data_dir, section, key, Json(value));
                         choice_made(u, page);
                       });
    ui.insert_child(bar, Ui::kEnd, button);
  }
  return RowControl::under(bar);
}

// The fallback colour is represented by the absence of the key. With a fallback of "#FFFFFF",
// clicking white removes the key; the rebuilt row then reads an empty text, takes the fallback and
// rings white again.
RowControl swatches(Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                    std::string_view fallback) {
  std::string current = look::get_text(look::section(page->data_dir, section_name), key, "");
  // A stored empty text is treated like a missing key.
  if (current.empty()) current = fallback;
  const NodeId flow = ui.flow_pane({}, 7, 7);
  for (const std::string_view colour : kSwatchColours) {
    // The comparison ignores case, so a stored "#ff8a3d" still rings the swatch "#FF8A3D".
    const NodeId holder =
        swatch_holder(ui, 11, Color::parse(colour), dori::ascii::equal_ignoring_case(colour, current));
    widgets::on_click(ui, holder,
                      [page, section = std::string(section_name), key = std::string(key), colour,
                       fallback = std::string(fallback)](Ui& u) {
                        if (dori::ascii::equal_ignoring_case(colour, fallback)) {
                          look::remove(page->data_dir, section, key);
                        } else {
                          look::set(page->data_dir, section, key, Json(std::string(colour)));
                        }
                        choice_made(u, page);
                      });
    ui.insert_child(flow, Ui::kEnd, holder);
  }
  // The field also covers colours that have no swatch. If the stored text can't be parsed, the
  // field starts at the fallback while no swatch is ringed.
  const NodeId field = color_field(ui, page, section_name, key,
                                   parse_color(current).value_or(Color::parse(fallback)), std::nullopt);
  ui.set_pref_width(field, 96);
  ui.insert_child(flow, Ui::kEnd, field);
  return RowControl::under(flow);
}

// Every change of the slider updates the key, the label and the preview at once, and only the save
// waits. The column is not rebuilt, as that would replace the slider in the middle of a drag.
RowControl slider_row(Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                      std::int32_t max, std::int32_t fallback, std::string_view suffix) {
  const std::int32_t value = look::get_int(look::section(page->data_dir, section_name), key, fallback);
  const NodeId slider = ui.slider(0, max, value);
  ui.set_pref_width(slider, 130);
  const NodeId label = value_label(ui, whole_label(value, suffix), 44);
  ui.on(slider, dori_ui::event::kValueChanged,
        [page, section = std::string(section_name), key = std::string(key), suffix = std::string(suffix),
         label](Ui& u, NodeId s) {
          // The slider works in doubles; the same rounded number goes into the setting and the
          // label, so the two can't disagree.
          const std::int32_t v = whole_value(u.slider_value(s));
          look::set(page->data_dir, section, key, Json(v));
          u.set_text(label, whole_label(v, suffix));
          value_moved(u, page);
        });
  return RowControl::line(ui.hbox({slider, label}, 8), slider);
}

RowControl font_buttons(Ui& ui, const PagePtr& page) {
  const std::string current = look::get_text(look::section(page->data_dir, "title"), "font", "Archivo");
  const NodeId flow = ui.flow_pane({}, 6, 6);
  for (const std::string_view font : kGameFonts) {
    // The button for "Archivo" is labelled "Dori" and drawn in Inter, but the value compared and
    // stored remains "Archivo".
    const bool dori = font == "Archivo";
    const NodeId button = ui.button(dori ? "Dori" : font);
    ui.add_class(button, "segmented-button");
    if (font == current) ui.add_class(button, "segmented-button-active");
    // The face goes in the inline style, which the shared button rules'
    // font does not override.
    const dori_ui::css::Font face = font_face(dori ? "Inter" : font, 12.5);
    ui.set_style(button,
                 "-fx-padding: 6 11 6 11; -fx-background-radius: 9; -fx-border-color: -dori-hairline; "
                 "-fx-border-radius: 9; -fx-font-family: \"" +
                     *face.family + "\"; -fx-font-size: 12.5px;");
    // The captured font is a view of a literal in kGameFonts, so it stays valid for as long as the
    // button exists.
    widgets::on_action(ui, button, [page, font](Ui& u) {
      look::set(page->data_dir, "title", "font", Json(std::string(font)));
      choice_made(u, page);
    });
    ui.insert_child(flow, Ui::kEnd, button);
  }
  return RowControl::under(flow);
}

// Zero on the slider means no stored strength. Dragging to 3 stores 3 and shows "3"; going back to
// 0 removes the key and shows "Default". On the next build the missing key reads as -1, which is
// clamped to 0 for the slider and again shown as "Default".
RowControl blur_strength(Ui& ui, const PagePtr& page) {
  const std::int32_t stored = look::get_int(look::section(page->data_dir, "pause"), "blur", -1);
  const auto shown = [](std::int32_t v) { return v > 0 ? std::to_string(v) : std::string("Default"); };
  const NodeId slider = ui.slider(0, 10, std::max(stored, 0));
  ui.set_pref_width(slider, 130);
  const NodeId label = value_label(ui, shown(stored), 54);
  ui.on(slider, dori_ui::event::kValueChanged, [page, label, shown](Ui& u, NodeId s) {
    const std::int32_t v = whole_value(u.slider_value(s));
    if (v > 0) {
      look::set(page->data_dir, "pause", "blur", Json(v));
    } else {
      look::remove(page->data_dir, "pause", "blur");
    }
    u.set_text(label, shown(v));
    value_moved(u, page);
  });
  return RowControl::line(ui.hbox({slider, label}, 8), slider);
}

RowControl logo_check(Ui& ui, const PagePtr& page) {
  const NodeId box = ui.check_box("");
  ui.set_selected(box, look::logo_shown(look::section(page->data_dir, "loading")));
  // The box is read when the action fires, so the stored flag is its state at that moment, not the
  // one it was built with.
  widgets::on_action(ui, box, [page, box](Ui& u) {
    look::set(page->data_dir, "loading", "logo", Json(widgets::is_selected(u, box)));
    value_moved(u, page);
  });
  return RowControl::beside(box);
}

// Only the stored caption is limited to 80 UTF-16 units; the handler leaves the text in the field
// as typed. After 79 plain letters an emoji no longer fits, since it needs two units, so the
// stored caption ends at the letters.
RowControl caption_field(Ui& ui, const PagePtr& page) {
  const std::string caption = look::get_text(look::section(page->data_dir, "loading"), "caption", "");
  const NodeId field = ui.text_field(caption, false, "text-field", "TextField");
  ui.set_input_prompt(field, "Your own words (optional)");
  ui.set_pref_width(field, 200);
  ui.on(field, dori_ui::event::kTextChanged, [page](Ui& u, NodeId f) {
    const std::string typed = u.text(f);
    look::set(page->data_dir, "loading", "caption", Json(std::string(utf16_prefix(typed, 80))));
    value_moved(u, page);
  });
  return RowControl::under(field);
}

RowControl caption_font(Ui& ui, const PagePtr& page) {
  const NodeId combo = ui.combo_box(std::vector<std::string>(kGameFonts.begin(), kGameFonts.end()));
  ui.set_pref_width(combo, 160);
  // With nothing stored, the caption shows "Inter", whereas the title's buttons fall back to
  // "Archivo".
  ui.set_combo_value(combo, look::get_text(look::section(page->data_dir, "loading"), "captionFont", "Inter"));
  widgets::on_action(ui, combo, [page, combo](Ui& u) {
    const auto chosen = u.combo_value(combo);
    // Without a chosen value, the stored font is left as it is.
    if (!chosen) return;
    look::set(page->data_dir, "loading", "captionFont", Json(std::string(*chosen)));
    value_moved(u, page);
  });
  return RowControl::under(combo);
}

// These settings live in the glass document, not in the sections used by the other controls. A
// click therefore saves that document directly and rebuilds the column, without the save delay.
NodeId glass_accents(Ui& ui, const PagePtr& page) {
  // An unset accent reads as -1, which is 0xFFFFFFFF as unsigned, so White is ringed. Forcing the
  // alpha bits lets a stored 0x00E5373E match Red as well.
  const auto stored = static_cast<std::uint32_t>(look::glass_int(page->data_dir, "accent", -1)) | 0xFF000000u;
  const NodeId flow = ui.flow_pane({}, 8, 8);
  for (const GlassAccent& accent : kGlassAccents) {
    const NodeId holder =
        swatch_holder(ui, 13, argb_color(accent.argb, (accent.argb >> 24) / 255.0), accent.argb == stored);
    ui.set_tooltip(holder, dori_ui::ui::Tooltip::make(std::string(accent.name)));
    widgets::on_click(ui, holder, [page, argb = accent.argb](Ui& u) {
      // The opaque colours exceed the signed range and are stored as negative numbers, White as
      // -1. The cast to unsigned on reading restores the same bits.
      look::set_glass_int(page->data_dir, "accent", static_cast<std::int32_t>(argb));
      look::save_glass(page->data_dir);
      cards(u, page);
    });
    ui.insert_child(flow, Ui::kEnd, holder);
  }
  return flow;
}

// Empties the whole glass document, so every glass setting is dropped along with the accent. The
// document is changed in place, then saved, and the rebuilt column shows the defaults.
RowControl glass_reset(Ui& ui, const PagePtr& page) {
  const NodeId button = ui.button("Back to default");
  ui.add_class(button, "ghost-button");
  widgets::on_action(ui, button, [page](Ui& u) {
    *look::glass_document(page->data_dir) = Json::object();
    look::save_glass(page->data_dir);
    cards(u, page);
  });
  return RowControl::beside(button);
}

}  // namespace dori_launcher::screens::customize
