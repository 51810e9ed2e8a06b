#pragma once
// How the WINGS card edits a wing's look and the AURAS card an aura's: the
// value texts of the sliders, the live push of a changed look into the
// Locker's wings viewer (or the aura holder), the save on release, the
// reset, and the prewarm of a wing cell. UI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/locker/view.hpp"

namespace dori_ui::wings3d {
class WingsCell;
}

namespace dori_launcher::screens::locker::view {

using dori_core::data::wings::WingLook;
// The look the card's sliders share and change in place.
using LookCell = std::shared_ptr<WingLook>;

// What the page state's `live_wings` points at: the wings viewer's 3-D
// scene and its record, set by the viewer that shows the wings.
struct LiveWings {
  std::shared_ptr<void> scene;
  std::shared_ptr<dori_ui::wings3d::WingsCell> viewer;
};
// What the page state's `live_aura` points at: the look the aura preview
// draws with.
using LiveAura = dori_core::data::auras::AuraLook;

// The value texts: 0 percent ("85%"), 1 a signed number ("+0.25"),
// 2 degrees ("-30°").
enum class ValueText : std::uint8_t { Percent = 0, Signed = 1, Degrees = 2 };
std::string value_text(double value, ValueText mode);
// The colour slider: "Own", a hue "0°" to "359°", "White" or "Rainbow".
std::string colour_text(double value);
// The colour stored for a slider value: rounded half away from zero, kept
// in 32 bits, 0 for a value that is no number.
std::int32_t colour_value(double value);

// The look field the slider of a row writes (the Height row shows offsetY
// negated), and the slider value a look gives that row.
void write_row(WingLook& look, std::size_t row, double value);
double row_value(const WingLook& look, std::size_t row);

// Copies the look into the live wings viewer; without one, or while its
// record is in use, nothing happens.
void push_look(const WingLook& look);
// Copies the aura look into the live aura holder, when there is one.
void push_aura_look(const dori_core::data::auras::AuraLook& look);
// The pair's look in the kept read of the equip files: its saved look, or
// the default look.
const WingLook& saved_look(const std::string& wing_id);
// Stores the look for the wings beside the UI thread, the kept read changed
// at once; a failure is dropped.
void save_look(dori_ui::ui::Ui& ui, const std::string& wing_id, const WingLook& look);
// Removes the wings' stored look beside the UI thread and, once it is
// gone, rebuilds the page.
Action reset_look(NodeId page, std::string wing_id);
// Hands the wings to the background pre-render.
void prewarm_wings(const std::string& wing_id);

// Saves the look when the slider is let go: by the pointer, or by one of
// the keys that move it (arrows, Page Up/Down, Home, End).
void save_on_release(dori_ui::ui::Ui& ui, NodeId slider, std::string wing_id, LookCell look);

}  // namespace dori_launcher::screens::locker::view
