#pragma once
// The Customize page's setting cards: for the selected screen a fixed set of
// titled cards whose rows each bind one control to one key of the look
// documents, and the controls those cards are made of. A choice writes its
// key and rebuilds the column (which redraws the preview); a continuous
// control writes its key and redraws only the preview, so a drag or a typed
// text keeps its state. UI thread.

#include <cstdint>
#include <span>
#include <string_view>

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::customize {

// A choice of a segment bar: the stored value and the label shown.
struct Option {
  std::string_view value;
  std::string_view label;
};

// Makes a copy of the key the selected screen; the caller rebuilds the cards.
void set_screen(std::string_view key);

// One button per option ("segmented-button", the current one also
// "segmented-button-active"; the current value is the key's text, else the
// fallback, compared exactly). A click stores the option's value and
// rebuilds the column.
RowControl segment_bar(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                       std::span<const Option> options, std::string_view fallback);

// The ten colour swatches, the current one ringed (case ignored), then a
// colour field of the current colour. A swatch stores its colour text (or
// removes the key when that is the fallback) and rebuilds the column; the
// field stores a pick and redraws the preview only.
RowControl swatches(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                    std::string_view fallback);

// A 0 to `max` slider of a whole-number key with its value label (the
// value and the suffix); each move stores the whole value and redraws the
// preview.
RowControl slider_row(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view section_name, std::string_view key,
                      std::int32_t max, std::int32_t fallback, std::string_view suffix);

// The title's button font choice: one button per font, each in its own
// face ("Archivo" reads "Dori" in Inter's); a click stores the font name and
// rebuilds the column.
RowControl font_buttons(dori_ui::ui::Ui& ui, const PagePtr& page);

// The pause menu's blur strength: 1 to 10 stored, 0 removes the key and
// reads "Default".
RowControl blur_strength(dori_ui::ui::Ui& ui, const PagePtr& page);

// The loading screen's logo check box, caption field (at most 80 UTF-16
// units stored) and caption font combo box.
RowControl logo_check(dori_ui::ui::Ui& ui, const PagePtr& page);
RowControl caption_field(dori_ui::ui::Ui& ui, const PagePtr& page);
RowControl caption_font(dori_ui::ui::Ui& ui, const PagePtr& page);

// The glass menus' ten accent circles: a click stores the colour's ARGB
// bits, writes the glass file and rebuilds the column.
dori_ui::node::NodeId glass_accents(dori_ui::ui::Ui& ui, const PagePtr& page);
// "Back to default": empties the glass document, writes it and rebuilds.
RowControl glass_reset(dori_ui::ui::Ui& ui, const PagePtr& page);

// The text cut to its first `units` UTF-16 units, never inside a character.
std::string_view utf16_prefix(std::string_view text, std::size_t units);

}  // namespace dori_launcher::screens::customize
