/*
 * Builds the rows of the customize screens and ties their controls to the stored settings. A
 * builder reads the current value, creates the control and returns it in a RowControl, which
 * settings_row then lays out under a title. When a control changes, its handler stores the value
 * and calls content to refresh the page. Colour and loading size changes then restart a shared
 * save delay, while glass sliders save directly once no drag is under way. Colours pass through
 * parse_color when read and color_text when written.
 */
#include "dori/launcher/screens/customize/rows.hpp"

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/edits.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::customize {

using dori_core::Json;
using dori_ui::color::Color;
using dori_ui::css::Pos;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

using EightBit = std::array<int, 4>;

// floor(c x 255 + 0.5) of each component, within 0 ... 255.
int eight_bit_of(double c) {
  const double v = std::floor(c * 255 + 0.5);
  // Written as a negated test so that NaN, which fails any comparison, also gives 0.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<int>(v);
}

EightBit eight_bit(const Color& c) {
  return {eight_bit_of(c.red), eight_bit_of(c.green), eight_bit_of(c.blue), eight_bit_of(c.alpha)};
}

// An empty text passes, so parse_color checks the digit count first. The cast matters because
// isxdigit is undefined for negative char values.
bool all_hex(std::string_view text) {
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// False also when the node is gone or is not a slider, in which case the caller saves at once.
bool thumb_dragged(const Ui& ui, NodeId slider) {
  const dori_ui::node::Node* n = ui.node(slider);
  const auto* data = n ? n->kind.get<dori_ui::node::SliderData>() : nullptr;
  return data && data->dragging;
}

std::string percent_label(std::int32_t p) { return std::to_string(p) + "%"; }

}  // namespace

// Rounds to the nearest integer, so 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and values beyond
// the 32-bit range stop at its ends, because casting them directly would be undefined.
std::int32_t whole_value(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(r);
}

void settings_row(Ui& ui, NodeId parent, std::string_view title, std::optional<std::string_view> hint,
                  const RowControl& control, std::optional<std::string_view> tooltip) {
  // Tag 0 controls use the ordinary settings row; the other tags get a stacked row with title,
  // hint and control line below each other.
  if (control.tag == 0) {
    settings::row(ui, parent, title, hint, tooltip, {control.node});
    return;
  }
  const NodeId row = ui.vbox({widgets::text_label(ui, "settings-row-label", title)}, 6);
  // A hint made only of white space adds no label, so it leaves no empty gap in the stack.
  if (hint && !dori::unicode_space::trim(*hint).empty()) {
    ui.insert_child(row, Ui::kEnd, widgets::text_label(ui, "settings-row-hint", *hint, true));
  }
  const NodeId line = ui.hbox({control.node}, 8);
  ui.set_alignment(line, Pos::CenterLeft);
  if (control.tag == 2) {
    // Replaces the narrower width given by the slider's builder. Both the slider and the node
    // around it must grow, or the slider could not fill the line.
    ui.set_pref_width(control.slider, 220);
    ui.set_hgrow(control.slider, dori_ui::layout::kGrowAlways);
    ui.set_hgrow(control.node, dori_ui::layout::kGrowAlways);
  }
  ui.insert_child(row, Ui::kEnd, line);
  ui.add_class(row, "settings-row");
  if (tooltip) {
    dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(std::string(*tooltip));
    tip.style = std::make_shared<const std::string>("-fx-max-width: 360px;");
    ui.set_tooltip(row, std::move(tip));
  }
  ui.insert_child(parent, Ui::kEnd, row);
}

NodeId end_label(Ui& ui, std::string_view text) {
  const NodeId label = widgets::text_label(ui, "t-muted", text);
  ui.set_style(label, "-fx-font-size: 11px;");
  return label;
}

// The minimum width keeps the neighbouring control from shifting when the text changes length, as
// from 95% to 100%.
NodeId value_label(Ui& ui, std::string_view text, double min_width) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_min_width(label, min_width);
  return label;
}

// Rewinds the delay before playing it, so a run of quick changes keeps pushing the end of the wait
// back instead of finishing it midway.
void restart_save_delay(Ui& ui, const PagePtr& page) {
  ui.reset_animation(page->save_delay);
  ui.play(page->save_delay);
}

NodeId reset_screen_row(Ui& ui, const PagePtr& page, std::string_view section_name) {
  const NodeId button = ui.button("Reset this screen");
  ui.add_class(button, "ghost-button");
  // The name is copied into a string because the handler outlives the view passed in.
  widgets::on_action(ui, button, [page, name = std::string(section_name)](Ui& u) {
    customize_file::section_mut(*customize_file::screens_document(page->data_dir), name) = Json::object();
    // Saved without the delay: a reset is one deliberate change, not a drag.
    customize_file::save_screens(page->data_dir);
    // The cards are rebuilt so that their controls show the defaults again.
    cards(u, page);
  });
  const NodeId row = ui.hbox({button}, 0);
  ui.set_alignment(row, Pos::CenterRight);
  return row;
}

// Accepts 3, 4, 6 or 8 hex digits, bare or after # or a lower-case 0x: 0xFF8800 becomes #FF8800.
// Any other text, such as a colour name, goes to the general parser in lower case with its prefix
// still on. The result is empty when that parser finds no colour.
std::optional<Color> parse_color(std::string_view text) {
  const std::string_view trimmed = dori_core::files::trim_java(text);
  std::string_view digits = trimmed;
  if (digits.starts_with('#')) {
    digits.remove_prefix(1);
  } else if (digits.size() > 1 && digits.starts_with("0x")) {
    digits.remove_prefix(2);
  }
  const std::size_t n = digits.size();
  if ((n == 3 || n == 4 || n == 6 || n == 8) && all_hex(digits)) {
    return dori_ui::color::parse_hex("#" + std::string(digits));
  }
  return dori_ui::color::parse_color(dori::ascii::lower(trimmed), dori_ui::color::Lookup{});
}

Color section_color(const Json& section, std::string_view key, const Color& fallback) {
  return parse_color(customize_file::get_text(section, key, "")).value_or(fallback);
}

// Writes #RRGGBB and drops alpha. Each component gives two digits, its high four bits first: red
// 1, green 0.5 and blue 0 become 255, 128 and 0, hence #FF8000.
std::string color_text(const Color& color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const EightBit c = eight_bit(color);
  std::string out = "#";
  for (int i = 0; i < 3; ++i) {
    out += kHex[c[i] >> 4];
    out += kHex[c[i] & 15];
  }
  return out;
}

NodeId color_field(Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                   const Color& color, std::optional<NodeId> default_button) {
  const NodeId field = dori_color_picker::color_field(ui, color);
  ui.add_class(field, "button");
  ui.set_max_height(field, -std::numeric_limits<double>::infinity());
  if (const std::vector<NodeId> arrows = ui.lookup_all(field, ".arrow-button"); !arrows.empty()) {
    ui.set_visible(arrows.front(), false);
    ui.set_managed(arrows.front(), false);
  }
  ui.on(field, dori_ui::event::kValueChanged,
        [page, section = std::string(section_name), key = std::string(key), default_button,
         last = std::make_shared<EightBit>(eight_bit(color))](Ui& u, NodeId f) {
          const auto data = u.data_of<dori_ui::pickers::ColorPickerState>(f);
          const Color now = data ? data->color : Color{1, 1, 1, 1};
          const EightBit picked = eight_bit(now);
          // Compares in eight bits, so an event that moves the colour by less than one step
          // neither stores nor refreshes anything.
          if (picked == *last) return;
          *last = picked;
          customize_file::set(page->data_dir, section, key, Json(color_text(now)));
          // The button starts hidden when no colour was stored; now there is one to remove.
          if (default_button) {
            u.set_visible(*default_button, true);
            u.set_managed(*default_button, true);
          }
          content(u, page);
          restart_save_delay(u, page);
        });
  return field;
}

RowControl color_row(Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                     std::string_view fallback) {
  const std::string text = customize_file::get_text(customize_file::section(page->data_dir, section_name), key, "");
  // Created before the field, whose handler needs this button's id to reveal it.
  const NodeId reset = ui.button("Default");
  ui.add_class(reset, "ghost-button");
  ui.set_visible(reset, !text.empty());
  ui.set_managed(reset, !text.empty());
  // Stored text that does not parse shows the fallback, yet the Default button stays visible so
  // the text can be removed.
  const Color shown = parse_color(text).value_or(Color::parse(fallback));
  const NodeId field = color_field(ui, page, section_name, key, shown, reset);
  ui.set_pref_width(field, 120);
  widgets::on_action(ui, reset, [page, section = std::string(section_name), key = std::string(key)](Ui& u) {
    // Removes the key instead of storing the fallback, so the setting counts as unset again and
    // the rebuilt row hides the button.
    customize_file::remove(page->data_dir, section, key);
    restart_save_delay(u, page);
    cards(u, page);
  });
  return RowControl::beside(ui.hbox({field, reset}, 6));
}

RowControl glass_slider_row(Ui& ui, const PagePtr& page, std::string_view key, std::int32_t fallback,
                            std::string_view low, std::string_view high) {
  const NodeId slider = ui.slider(0, 100, customize_file::glass_int(page->data_dir, key, fallback));
  ui.set_pref_width(slider, 120);
  ui.on(slider, dori_ui::event::kValueChanged, [page, key = std::string(key)](Ui& u, NodeId s) {
    customize_file::set_glass_int(page->data_dir, key, whole_value(u.slider_value(s)));
    content(u, page);
    // A drag is written once, at its release.
    if (!thumb_dragged(u, s)) customize_file::save_glass(page->data_dir);
  });
  // Completes the value handler above, which skips saving while the thumb is dragged. Without
  // this, the final position of a drag would not be written here.
  ui.add_event_handler(slider, dori_ui::event::EventType::Released,
                       [page](Ui&, dori_ui::event::InputEvent&) { customize_file::save_glass(page->data_dir); });
  const NodeId line = ui.hbox({end_label(ui, low), slider, end_label(ui, high)}, 6);
  ui.set_alignment(line, Pos::CenterLeft);
  return RowControl::line(line, slider);
}

RowControl size_row(Ui& ui, const PagePtr& page, std::string_view key, std::int32_t max_percent) {
  const double factor = customize_file::get_number(customize_file::section(page->data_dir, "loading"), key);
  const std::int32_t p = whole_value(100 * factor);
  const NodeId slider = ui.slider(50, max_percent, p);
  ui.set_pref_width(slider, 130);
  const NodeId value = value_label(ui, percent_label(p), 44);
  ui.on(slider, dori_ui::event::kValueChanged, [page, key = std::string(key), value](Ui& u, NodeId s) {
    // Snaps to steps of five: 87 / 5 = 17.4 rounds to 17 and gives 85, while 88 gives 17.6, then
    // 18 and 90. The label and the stored factor both use the snapped value.
    const std::int32_t v = whole_value(5.0 * whole_value(u.slider_value(s) / 5));
    customize_file::set(page->data_dir, "loading", key, Json(v / 100.0));
    u.set_text(value, percent_label(v));
    content(u, page);
    restart_save_delay(u, page);
  });
  return RowControl::line(ui.hbox({slider, value}, 8), slider);
}

}  // namespace dori_launcher::screens::customize
