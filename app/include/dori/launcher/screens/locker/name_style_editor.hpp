#pragma once
// The Locker's name-style editor: the editor's nodes, its COLOURS section,
// and the style it edits, kept on the UI thread with its on/off flag and
// saved to the account's name-style.json by a writer thread that writes at
// most every 100 ms and always the newest style.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/shared/name_style.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::name_style_editor {

using dori_core::shared::name_style::Effect;
using dori_core::shared::name_style::NameStyle;
using dori_ui::node::NodeId;
// A step run on the UI thread after a load or a change (the Locker's status
// line, the editor following its COLOURS section).
using Refresh = widgets::UiClosure;

// ---- The cached style ------------------------------------------------------

// Starts reading the active account's style and flag when nothing is cached
// and no read runs; its end fills the cache (unless it was forgotten since)
// and runs `when_loaded`. The file is never read on the UI thread.
void ensure_loaded(dori_ui::ui::Ui& ui, Refresh when_loaded = nullptr);
// Whether the cache holds a style.
bool loaded();
// A copy of the cached style; the default style while none is cached.
NameStyle current();
// Whether the style is switched on (off until the first load).
bool enabled();
void set_enabled(bool on);
// The COLOURS section's colour, kept for the whole run.
std::size_t selected_color();
void set_selected_color(std::size_t index);
// Queues the style with the flag for the file, caches it and, when given,
// runs the refresh action.
void apply(dori_ui::ui::Ui& ui, const NameStyle& style, const Refresh& refresh = nullptr);
// Someone else changed the file (a loadout was put on): the cache is
// emptied and a queued write that has not started is dropped, so the next
// load reads what the file holds now.
void forget_remembered_style();

// What the writer thread runs after every save (the Locker installs the
// loadout sync); none by default.
void set_after_save(std::function<void()> step);
// Writes what is queued at once, without the gap, and waits until it is on
// disk.
void flush_writes();
// Saves finished in this run.
std::size_t writes();

// "On. Every Dori player ..." or "Off. Switch it on ...", by the flag.
std::string status_text();
// A line of game chat: the prefix, the name in the current style, the
// suffix (yellow without a prefix, as in join messages).
NodeId chat_line(dori_ui::ui::Ui& ui, std::string_view prefix, const std::optional<std::string>& name,
                 const std::optional<std::string>& suffix);
// A label in 13 px Geist Mono of the colour ("#RRGGBB").
NodeId mono_label(dori_ui::ui::Ui& ui, std::string_view text, std::string_view colour);

// ---- Colours ----------------------------------------------------------------

// Hue as a fraction of a turn, saturation and value.
struct Hsv {
  double h = 0;
  double s = 0;
  double v = 0;
};
Hsv to_hsv(std::uint32_t rgb);
std::uint32_t to_rgb(const Hsv& hsv);
// "#" and six lower-case hex digits.
std::string hex(std::uint32_t rgb);
// The 18 ready colours, in order.
const std::array<std::uint32_t, 18>& palette();
// The colour halfway to white: what "+" adds after it.
std::uint32_t toward_white(std::uint32_t rgb);
// The line under the colours: what they are for with the effect.
std::string colours_hint(Effect effect);
// The COLOURS section's content: swatches with "+" and the hex field, the
// saturation/value square, the hue bar, the palette and the hint (its last
// node). Selecting,
// adding or removing a colour saves it and runs `refresh`; dragging, the
// palette and the hex field save without it.
NodeId colors(dori_ui::ui::Ui& ui, const Refresh& refresh);

// ---- The editor -------------------------------------------------------------

// The eleven top-level nodes in order: header card, PRESETS, EFFECT,
// COLOURS, MOTION, FONT, ICON, LETTERS, SHOW IT IN, "Reset to default",
// the note. Built once: a card, button or toggle saves the style and the
// nodes show it in place (the COLOURS section made anew), then `changed`
// runs when given; a slider saves without either.
std::vector<NodeId> panel(dori_ui::ui::Ui& ui, const std::string& player_name, const Refresh& changed = nullptr);
// A VBox of the title upper-cased as a caption above the content.
NodeId section(dori_ui::ui::Ui& ui, std::string_view title, NodeId content);

// "Solid" ... "Duo", and the line shown under the effect cards.
std::string_view effect_title(Effect effect);
std::string_view effect_description(Effect effect);
// "Minecraft" ... "Smooth".
std::string_view font_title(std::int32_t font);
// Speed 25 reads "2.5x".
std::string speed_text(std::int32_t speed);
// "Tight" below 5, "Normal" at 5, "Wide" above.
std::string_view spread_text(std::int32_t spread);
bool speed_disabled(Effect effect);
bool spread_disabled(Effect effect);
// The disabled-spread effects as bits over the effect index.
inline constexpr std::uint32_t kSpreadDisabled = 0x1FC5C1;

}  // namespace dori_launcher::screens::locker::name_style_editor
