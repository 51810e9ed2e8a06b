#pragma once
// Where a panel sits on the canvas and which overlay element lies under a
// point. The overlay draws with the same frame the pointer is mapped
// through, so both always agree.

#include <cstdint>
#include <optional>
#include <utility>

#include "dori/world/arcade/ui/layout.hpp"
#include "dori/world/arcade/ui/state.hpp"

namespace dori_world::arcade::ui {

// Element ids.
inline constexpr std::uint8_t kFullscreenCorner = 0;
inline constexpr std::uint8_t kMenuCorner = 1;
inline constexpr std::uint8_t kOutside = 2;
inline constexpr std::uint8_t kInside = 3;
inline constexpr std::uint8_t kTile = 4;
inline constexpr std::uint8_t kResume = 5;
inline constexpr std::uint8_t kFullscreenButton = 6;
inline constexpr std::uint8_t kNewRound = 7;
inline constexpr std::uint8_t kSettings = 8;
inline constexpr std::uint8_t kLeave = 9;
inline constexpr std::uint8_t kFriendlyFire = 10;
inline constexpr std::uint8_t kMusicSlider = 11;
inline constexpr std::uint8_t kSoundSlider = 12;
inline constexpr std::uint8_t kSlot = 13;
inline constexpr std::uint8_t kRecipe = 14;
inline constexpr std::uint8_t kThumb = 15;
inline constexpr std::uint8_t kTrack = 16;
inline constexpr std::uint8_t kBuy = 17;
inline constexpr std::uint8_t kTraderClose = 18;
inline constexpr std::uint8_t kNothing = 255;

// Panel kinds.
inline constexpr std::uint8_t kPausePanel = 0;
inline constexpr std::uint8_t kInventoryPanel = 1;
inline constexpr std::uint8_t kTraderPanel = 2;

// Whether two hover results are the same element.
bool same_element(const Element& a, const Element& b);

// Whether the panel of that kind is open.
bool panel_is_open(const UiState& ui, std::uint8_t kind);
// Whether the panel opened last is open and still pops in at the state's
// time.
bool panel_popping(const UiState& ui);
// The last open kind of the panel stack.
std::optional<std::uint8_t> topmost_panel(const UiState& ui);
// The panel's size (width, height) for its content.
std::pair<double, double> panel_size(const UiState& ui, std::uint8_t kind);

// A panel on a w x h canvas: its centre, its scale, its opening fade.
struct PanelFrame {
  double pw = 0;
  double ph = 0;
  double fit = 1;
  double scale = 1;
  double cx = 0;
  double cy = 0;
  double alpha = 1;
};
PanelFrame panel_frame(const UiState& ui, std::uint8_t kind, double w, double h);
// A canvas point in the panel's own units.
std::pair<double, double> to_panel(const PanelFrame& frame, double x, double y);
// A panel point on the canvas.
std::pair<double, double> from_panel(const PanelFrame& frame, double px, double py);

// The crafting list's scrollbar for n recipes: the content height, the
// thumb's height and its travel.
struct Scrollbar {
  double content = 0;
  double thumb = 0;
  double travel = 0;
  bool shown() const { return content > 250; }
};
Scrollbar scrollbar(std::size_t recipes);

// The element under (x, y) of a w x h canvas.
Element hit_test(const UiState& ui, double w, double h, double x, double y);

// The ease of the panels' fade (0 at 0, 1 at 1) and of their pop, which
// overshoots a little before it settles.
double ease(double t);
double overshoot(double u);

}  // namespace dori_world::arcade::ui
