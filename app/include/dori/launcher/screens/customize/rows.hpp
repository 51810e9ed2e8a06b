#pragma once
// The rows the Customize page's setting cards are made of: the row builder,
// "Reset this screen", colour rows, glass sliders and size rows, with the
// callbacks that change the documents. A change to the Customize document
// goes into memory at once, redraws the preview (or rebuilds the cards) and
// restarts the page's save delay; a glass value is written by its control.
// UI thread.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::customize {

// What a control builder hands the row builder.
struct RowControl {
  // 0: laid out beside the title by the Settings page's row builder; 1: under
  // the title; 2: a control line under the title whose slider is widened.
  std::uint8_t tag = 0;
  dori_ui::node::NodeId node{};
  dori_ui::node::NodeId slider{};  // tag 2 only

  static RowControl beside(dori_ui::node::NodeId node) { return {0, node, {}}; }
  static RowControl under(dori_ui::node::NodeId node) { return {1, node, {}}; }
  static RowControl line(dori_ui::node::NodeId line, dori_ui::node::NodeId slider) { return {2, line, slider}; }
};

// Appends one row to the parent: the title, the hint when it holds more than
// white space and the control as its tag says; the tooltip over the row.
void settings_row(dori_ui::ui::Ui& ui, dori_ui::node::NodeId parent, std::string_view title,
                  std::optional<std::string_view> hint, const RowControl& control,
                  std::optional<std::string_view> tooltip);

// A small "t-muted" label at a slider's end.
dori_ui::node::NodeId end_label(dori_ui::ui::Ui& ui, std::string_view text);
// The label beside a slider that reads its value, at least that wide.
dori_ui::node::NodeId value_label(dori_ui::ui::Ui& ui, std::string_view text, double min_width);

// Starts the page's 220 ms save delay again, so the document is written once
// the changes stop.
void restart_save_delay(dori_ui::ui::Ui& ui, const PagePtr& page);

// "Reset this screen": empties the screen's section, writes the document at
// once and rebuilds the cards.
dori_ui::node::NodeId reset_screen_row(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name);

// A colour text of a document: "#" or "0x" with 3, 4, 6 or 8 hex digits,
// else any CSS colour (case ignored); nothing when it is none.
std::optional<dori_ui::color::Color> parse_color(std::string_view text);
// The key's colour in a section copy, else the default.
dori_ui::color::Color section_color(const dori_core::Json& section, std::string_view key,
                                    const dori_ui::color::Color& fallback);
// "#" and the colour's red, green and blue as upper-case hex digits.
std::string color_text(const dori_ui::color::Color& color);

// The colour field of a row: a pick (a changed 8-bit colour) stores its text
// under the key, shows the Default button, redraws the preview and restarts
// the save delay.
dori_ui::node::NodeId color_field(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name,
                                  std::string_view key, const dori_ui::color::Color& color,
                                  std::optional<dori_ui::node::NodeId> default_button);
// The field and its "Default" button (shown while the key is set); `fallback`
// is a "#RRGGBB" text.
RowControl color_row(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                     std::string_view fallback);

// A 0 to 100 slider of a glass document key between its end words: each step
// stores and redraws; the file is written on a change that is no drag and at
// the pointer's release.
RowControl glass_slider_row(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view key, std::int32_t fallback,
                            std::string_view low, std::string_view high);
// A percent slider (50 to `max_percent`, steps of 5) of a "loading" factor
// key, stored as percent / 100, with its "{}%" label.
RowControl size_row(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view key, std::int32_t max_percent);

// A slider value as a whole number: halves away from zero, saturating,
// not-a-number 0.
std::int32_t whole_value(double value);

}  // namespace dori_launcher::screens::customize
