#pragma once
// The colour field every free-colour choice shows: a swatch with the
// colour's name and an arrow button. Its popup picks a colour on a
// saturation-brightness area and a hue strip, by hex text or from twelve
// ready dots. The field follows a drag live; owners hear only committed
// colours (a release, a dot, the old colour, an accepted hex text).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/color.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

using dori_ui::color::Color;
using dori_ui::node::NodeId;

// Hue in degrees, saturation and brightness from 0 to 1.
struct Hsb {
  double hue = 0;
  double saturation = 0;
  double brightness = 0;
};
// From 0xRRGGBB; red wins a tie for the largest channel, then green.
Hsb to_hsb(std::uint32_t rgb);
// The opaque colour of a hue (wrapped into 0 ... 360), saturation and
// brightness.
Color from_hsb(const Hsb &hsb);
// Red, green and blue fractions (0 to 1) as 0xRRGGBB: each floor(c x 255 +
// 0.5) held within 0 ... 255, NaN as 0.
std::uint32_t packed_rgb(double red, double green, double blue);
// The colour's 8-bit red, green and blue as 0xRRGGBB.
std::uint32_t rgb_of(const Color &color);
// "#" and six upper-case hex digits; the opacity is not written.
std::string hex_text(const Color &color);
// "-fx-background-color: #RRGGBB;".
std::string swatch_style(const Color &color);

using ColorListener = std::function<void(dori_ui::ui::Ui &, const Color &)>;

// The popup's nodes, built on the first opening and kept while the root
// lives.
struct PopupNodes {
  NodeId root;
  NodeId area;      // saturation-brightness, 216 x 140
  NodeId hue_strip; // 216 x 12
  NodeId new_swatch;
  NodeId old_swatch;
  NodeId hex_input;
};

// One per field, held by the field and by every popup handler.
struct PickerState {
  Hsb hsb;
  Color old_color{1, 1, 1, 1};
  std::vector<std::shared_ptr<const ColorListener>> listeners;
  std::optional<std::uint64_t> popup;
  // The area picture and the hue it was made for.
  std::optional<std::pair<double, dori_ui::image::Image>> image_cache;
  NodeId field;
  std::optional<PopupNodes> nodes;
};
using PickerStatePtr = std::shared_ptr<PickerState>;

// The field showing `color`; callers add their own classes and sizes.
NodeId color_field(dori_ui::ui::Ui &ui, const Color &color);
// The field's state; null for a node that is not a colour field.
PickerStatePtr picker_state(const dori_ui::ui::Ui &ui, NodeId field);
// Calls `listener` with every committed colour (opacity 1), after the
// listeners added before it.
void add_listener(dori_ui::ui::Ui &ui, NodeId field, ColorListener listener);

// The field's open hook: shows the popup under the field (above it when
// there is no room below); nothing for a field in no window.
void open_popup(const PickerStatePtr &state, dori_ui::ui::Ui &ui);
// Puts the current hue, saturation and brightness on the field and tells
// the listeners.
void apply(dori_ui::ui::Ui &ui, const PickerStatePtr &state);
// Redraws the popup from the state; `live` also puts the colour on the field.
void refresh(dori_ui::ui::Ui &ui, const PickerStatePtr &state, bool live);
void set_from_color(dori_ui::ui::Ui &ui, const PickerStatePtr &state,
                    const Color &color);
// Takes the hex input's text ("#RRGGBB" or six hex digits): a new colour is
// applied, anything else puts the current colour's text back.
void commit_hex(dori_ui::ui::Ui &ui, const PickerStatePtr &state);

} // namespace dori_launcher::screens::dori_color_picker
