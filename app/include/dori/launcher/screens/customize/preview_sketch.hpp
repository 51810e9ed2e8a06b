#pragma once
// How the screen previews draw into the 480 x 270 preview pane: shapes,
// texts and pictures placed at absolute positions, appended in paint order
// (a later node over an earlier one). Strokes are 0.8 wide.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::customize {

using dori_ui::color::Color;

// A colour text of the previews' own ("#0C0B0F").
Color hex(std::string_view text);
// The colour at that opacity ("white at 15 %" is at(white, 0.15)).
Color at(Color colour, double opacity);
// The colour with its own opacity multiplied by k, clamped to 0..1.
Color times(Color colour, double k);
double clamp01(double value);
// The colour of a 0xAARRGGBB number, its opacity replaced.
Color argb_color(std::uint32_t argb, double opacity);

// Whether the colour is light and nearly grey: its largest channel byte
// (of 255) above `light` and the spread of its bytes below `spread` of it.
bool light_grey(const Color& colour, double light, double spread);

inline const Color kWhite{1, 1, 1, 1};
inline const Color kBlack{0, 0, 0, 1};

// A top-to-bottom gradient of two colours.
dori_ui::css::Paint vertical(Color top, Color bottom);

class Sketch {
 public:
  Sketch(dori_ui::ui::Ui& ui, dori_ui::node::NodeId pane) : ui_(ui), pane_(pane) {}

  dori_ui::ui::Ui& ui() { return ui_; }
  // Appends the node to the pane.
  dori_ui::node::NodeId add(dori_ui::node::NodeId node);
  // A rectangle with equal corner arcs; no fill or no stroke when none.
  dori_ui::node::NodeId rect(double x, double y, double width, double height, double corner,
                             std::optional<dori_ui::css::Paint> fill, std::optional<Color> stroke = std::nullopt);
  dori_ui::node::NodeId circle(double center_x, double center_y, double radius, Color fill);
  // A placed text (baseline at y).
  dori_ui::node::NodeId text(std::string_view words, const dori_ui::css::Font& font, Color colour, double x, double y);
  // A placed text centred in the span from x of that width.
  dori_ui::node::NodeId centred(std::string_view words, const dori_ui::css::Font& font, Color colour, double x,
                                double span, double y);
  // The width of the words as laid out in the font.
  static double width(std::string_view words, const dori_ui::css::Font& font);
  // The whole pane in black at that opacity.
  void darken(double opacity);
  // The launcher's logo asked at `asked` pixels, shown at `size` units.
  dori_ui::node::NodeId logo(double asked, double size, double x, double y);

 private:
  dori_ui::ui::Ui& ui_;
  dori_ui::node::NodeId pane_;
};

// The previews of the screens, each drawn into the emptied preview pane.
void draw_title(dori_ui::ui::Ui& ui, const PagePtr& page);
void draw_pause(dori_ui::ui::Ui& ui, const PagePtr& page);
void draw_loading(dori_ui::ui::Ui& ui, const PagePtr& page);
void draw_lists(dori_ui::ui::Ui& ui, const PagePtr& page);
void draw_glass(dori_ui::ui::Ui& ui, const PagePtr& page);

}  // namespace dori_launcher::screens::customize
