/*
 * Builds the controls that set how an aura, a kill effect or a wear item looks, and saves what the
 * player picks. A choice goes to the kept read of the files through note_worn and to the files
 * through look_writer; aura looks and wear offsets change the kept read at once, while wear and
 * kill effect colours wait for the value read back from disk. Sliders update labels and previews
 * while they move and save on release. Effects and wear items number their colours differently, so
 * each has its own functions for checking codes.
 */
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "dori/core/data/kill_fx.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::css::Pos;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace picker = dori_launcher::screens::dori_color_picker;

constexpr double kSwatch = 22;
// The bit just above the 24 colour bits marks an explicit colour: red 0xd62e3a is kept as
// 0x1d62e3a. Without it, a very dark colour such as 0x000005 could not be told from preset 5.
constexpr std::uint32_t kCustom = 0x1000000;
constexpr std::uint32_t kWhite = 0xffffff;
// The last effect preset: 0 is the effect's own colour, 1 to 9 index kEffectPresets shifted by
// one, and 10 is the rainbow.
constexpr std::uint32_t kRainbow = 10;

constexpr const char* kRainbowPaint = "linear-gradient(to right, #ff4d4d, #ffd84d, #3ff0ff, #a65cff)";

struct WearPreset {
  const char* name;
  std::uint32_t rgb;
};
// Only the rgb is saved, never the name or the position, so the list can be reordered freely.
// Changing an rgb leaves items saved with the old one without a marked swatch.
constexpr std::array<WearPreset, 14> kWearPresets = {{{"Black", 0x1c1c20},
                                                      {"White", 0xf2f2f2},
                                                      {"Grey", 0x8c8c94},
                                                      {"Red", 0xd62e3a},
                                                      {"Orange", 0xf07a1f},
                                                      {"Yellow", 0xf4c21a},
                                                      {"Lime", 0x7fd13b},
                                                      {"Green", 0x2e9e4f},
                                                      {"Teal", 0x1fb5a8},
                                                      {"Blue", 0x2f6fe0},
                                                      {"Purple", 0x8a46d8},
                                                      {"Pink", 0xf06bb0},
                                                      {"Brown", 0x7a4a2a},
                                                      {"Gold", 0xd9a83a}}};
constexpr const char* kWearOwnPaint = "linear-gradient(to bottom, #8c8c94 50%, #d9d9de 50%)";

const dori_core::Env& env() { return app::app()->env(); }

// What the panels start from: the kept read of the equip files. Each save
// changes it too, so a panel built again shows what was chosen.
const locker::view::WornFiles& kept() { return locker::view::worn_kept(); }

// The wear file's entry of the item in that map as kept; 0 without one.
std::int32_t kept_wear_entry(data::wear::OrderedMap<std::int32_t> data::wear::WearSettings::*map,
                             std::string_view item_key) {
  // A stored 0 and a missing entry look the same to the callers.
  return data::wear::WearSettings::color_of(kept().wear_looks.*map, item_key).value_or(0);
}

// Half up, held to one byte.
std::uint32_t channel_byte(double value) {
  // Written as a negated test so that NaN also ends here, before the cast to an integer. Otherwise
  // 127.5 gives 128 and 300 gives 255.
  if (!(value > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(255.0, std::floor(value + 0.5)));
}

// Blends a palette's two colours channel by channel into the one colour shown for "Its own
// colours". With a weight of 0.7, channels 200 and 100 give 0.7 * 200 + 0.3 * 100 = 170. An id
// without a palette gives white.
std::uint32_t mixed(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& palette, double first_weight) {
  if (!palette) return kWhite;
  std::uint32_t rgb = 0;
  for (const int shift : {16, 8, 0}) {
    const double first = (palette->first >> shift) & 0xff;
    const double second = (palette->second >> shift) & 0xff;
    rgb |= channel_byte(first_weight * first + (1 - first_weight) * second) << shift;
  }
  return rgb;
}

// A colour from the colour field as 0xRRGGBB.
std::uint32_t field_rgb(const dori_ui::color::Color& c) {
  // Alpha is dropped, because the codes have no room for it.
  return channel_byte(c.red * 255) << 16 | channel_byte(c.green * 255) << 8 | channel_byte(c.blue * 255);
}

// The inverse of field_rgb: a byte divided by 255 and rounded back is the same byte, so a colour
// shown in the field and committed unchanged stays as it was.
dori_ui::color::Color colour_of(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1};
}

// An empty region has no content to take a size from, so the size is fixed here.
NodeId swatch_region(Ui& ui, std::string_view tooltip) {
  const NodeId swatch = ui.region();
  dori_ui::layout::set_fixed_size(ui, swatch, kSwatch, kSwatch);
  ui.set_tooltip(swatch, dori_ui::ui::Tooltip::make(std::string(tooltip)));
  return swatch;
}

void on_click(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, EventType::Clicked, [action = std::move(action)](Ui& u, InputEvent&) { action(u); });
}

// Calls `released` when a pointer button or a key is let go over the slider
// (a key release reaches it only while it has the focus).
void on_release(Ui& ui, NodeId slider, const std::function<void(Ui&)>& released) {
  // Both handlers are needed, since moving the slider by keys ends without a pointer release. They
  // also run when the value did not change, so `released` must bear being repeated.
  ui.add_event_handler(slider, EventType::Released, [released](Ui& u, InputEvent&) { released(u); });
  ui.add_event_handler(slider, EventType::KeyReleased, [released](Ui& u, InputEvent&) { released(u); });
}

// The colour field of a panel: its preferred width, the "button" class and
// a listener for committed colours.
NodeId panel_field(Ui& ui, std::uint32_t start, double width, std::function<void(Ui&, std::uint32_t)> chosen) {
  // The start colour is set before the listener is added, so it is not reported as a choice.
  const NodeId field = picker::color_field(ui, colour_of(start));
  ui.set_pref_width(field, width);
  ui.set_max_width(field, dori_ui::layout::kUsePref);
  ui.add_class(field, "button");
  picker::add_listener(ui, field, [chosen = std::move(chosen)](Ui& u, const dori_ui::color::Color& c) {
    chosen(u, field_rgb(c));
  });
  return field;
}

// The border is 2 wide whether chosen or not and only changes colour, so marking a swatch does not
// shift its neighbours.
std::string effect_swatch_style(std::string_view paint, bool chosen) {
  return "-fx-background-color: " + std::string(paint) +
         "; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; -fx-cursor: hand;-fx-border-color: " +
         (chosen ? "white" : "transparent") + ";";
}

std::string wear_swatch_style(std::string_view paint, bool chosen) {
  return "-fx-background-color: " + std::string(paint) +
         "; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; -fx-cursor: hand; -fx-border-color: " +
         (chosen ? "white" : "transparent") + ";";
}

// The look with every field in its range, a field that is no number 1.0,
// and the colour code as read.
data::auras::AuraLook held(data::auras::AuraLook look) {
  // std::clamp would let NaN through, so finiteness is tested first. Infinity becomes 1.0 too, not
  // the upper limit, while a finite size of 3 is held to 1.6. The value 1.0 lies within all three
  // ranges.
  const auto limit = [](float v, float low, float high) { return std::isfinite(v) ? std::clamp(v, low, high) : 1.0f; };
  look.size = limit(look.size, 0.5f, 1.6f);
  look.speed = limit(look.speed, 0.25f, 2.5f);
  look.density = limit(look.density, 0.25f, 2.0f);
  look.color = static_cast<std::int32_t>(effect_code(static_cast<std::uint32_t>(look.color)));
  return look;
}

struct LookRow {
  const char* name;
  float low, high;
  float data::auras::AuraLook::*field;
};
// The limits repeat those in held() and must change together with them, or a slider could reach
// values that held() pulls back. The slider handlers keep pointers to these rows, so the array has
// to outlive every panel.
constexpr std::array<LookRow, 3> kLookRows = {{{"Size", 0.5f, 1.6f, &data::auras::AuraLook::size},
                                               {"Speed", 0.25f, 2.5f, &data::auras::AuraLook::speed},
                                               {"Density", 0.25f, 2.0f, &data::auras::AuraLook::density}}};

using LookCell = std::shared_ptr<data::auras::AuraLook>;

// Saving failures are not reported: the panel keeps what the player chose.
// The cards' stills show the look at once, from the kept read.
void save_aura(const std::string& aura_id, const data::auras::AuraLook& look) {
  locker::view::note_worn([&](locker::view::WornFiles& files) {
    // A look equal to the default is kept as no entry at all.
    if (look == data::auras::AuraLook{}) files.aura_looks.erase(aura_id);
    else files.aura_looks.insert_or_assign(aura_id, look);
  });
  // The job carries its own copies, so later moves of the sliders do not change what it writes.
  look_writer::write([env = env(), aura_id, look] { (void)data::auras::save_look(env, aura_id, look); });
}

// Appends the row's label and slider to the panel.
void add_look_row(Ui& ui, NodeId panel, const LookRow* row, const std::string& aura_id, const LookCell& look,
                  const AuraLookChanged& changed) {
  // The pointer to member picks the field, so one function serves size, speed and density.
  const double start = (*look).*row->field;
  const NodeId label = widgets::text_label(ui, "page-subtitle", look_row_text(row->name, start));
  const NodeId slider = ui.slider(row->low, row->high, start);
  ui.set_max_width(slider, dori_ui::layout::kUnbounded);
  ui.on(slider, dori_ui::event::kValueChanged, [row, label, look, changed](Ui& u, NodeId s) {
    const double value = u.slider_value(s);
    u.set_text(label, look_row_text(row->name, value));
    // Works on a copy of the shared look, so a change of one field keeps the other two and the
    // colour.
    data::auras::AuraLook next = *look;
    next.*row->field = static_cast<float>(value);
    *look = held(next);
    // Runs at each change while the slider is dragged; the file is left alone until the release
    // below.
    if (changed) changed(*look);
  });
  // Reads the shared cell at the release, so the whole look is saved, including what the other
  // rows and the colour swatches have set.
  on_release(ui, slider, [aura_id, look](Ui&) { save_aura(aura_id, *look); });
  ui.insert_child(panel, Ui::kEnd, label);
  ui.insert_child(panel, Ui::kEnd, slider);
}

// Shared by the click handlers and the refresh that runs after a save, so it lives as long as any
// of them.
struct WearPanel {
  std::string item_id;
  NodeId value;
  std::vector<WearSwatch> swatches;
};

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits of a
// thousand million keep the cast within 32 bits, and a value that is not finite gives 0.
std::int32_t whole(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(value), -1e9, 1e9));
}

}  // namespace

// Checks an effect's colour code. With the custom bit set, the bit and the 24 colour bits stay and
// anything higher is cut: 0x3ff0000 becomes 0x1ff0000. Without it, 0 to 10 pass and the rest, such
// as 11, become 0, the effect's own colour.
std::uint32_t effect_code(std::uint32_t code) {
  if (code & kCustom) return code & 0x1ffffff;
  return code <= 10 ? code : 0;
}

std::uint32_t aura_own_colour(std::string_view aura_id) { return mixed(data::auras::builtin_colors(aura_id), 0.7); }

// Here the palette's second colour has the greater weight, 0.7; for auras it is the first.
std::uint32_t kill_fx_own_colour(std::string_view effect_id) {
  return mixed(data::kill_fx::builtin_colors(effect_id), 0.3);
}

// The buffer fits exactly "#", six digits and the terminator. The mask keeps it to six digits by
// cutting the custom bit, so 0x1d62e3a gives "#d62e3a".
std::string hex_colour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffff);
  return text;
}

// Reads the file itself, not the kept read, so after a save it tells what really is on disk.
std::optional<std::int32_t> stored_wear_code(const std::filesystem::path& data_dir, std::string_view item_key) {
  const data::wear::WearSettings settings = data::wear::load_settings(data_dir);
  return data::wear::WearSettings::color_of(settings.colors, item_key);
}

// Saves one item's colour and then reports what the file holds. The kept read and `refresh` get
// that value and not the requested one, so after a failed save they go on showing the old colour.
// The key is copied because the view may not outlive the job.
void set_wear_colour(Ui& ui, std::string_view item_key, std::int32_t code, WearRefresh refresh) {
  look_writer::write(
      ui,
      [data_dir = env().data_dir, key = std::string(item_key), code] {
        // The whole file is loaded, changed in one entry and written back within one job, which
        // keeps other items' colours and the offsets.
        data::wear::WearSettings settings = data::wear::load_settings(data_dir);
        data::wear::WearSettings::set(settings.colors, key, wear_code(code));
        (void)data::wear::save_settings(data_dir, settings);
        return stored_wear_code(data_dir, key);
      },
      [key = std::string(item_key), refresh = std::move(refresh)](Ui& u, std::optional<std::int32_t> stored) {
        locker::view::note_worn([&](locker::view::WornFiles& files) {
          data::wear::WearSettings::set(files.wear_looks.colors, key, stored.value_or(0));
        });
        if (refresh) refresh(u, stored);
      });
}

// Swatches are matched by the colour they show, not by code. With no colour stored both sides are
// nullopt, which marks "Its own colours"; a picked colour that is no preset marks none.
void refresh_wear_colour(Ui& ui, const std::vector<WearSwatch>& swatches, NodeId label,
                         std::optional<std::int32_t> code) {
  const std::optional<std::uint32_t> now = wear_colour(code.value_or(0));
  ui.set_text(label, now ? picker::hex_text(colour_of(*now)) : "Its own colours");
  for (const WearSwatch& s : swatches) ui.set_style(s.node, wear_swatch_style(s.paint, s.rgb == now));
}

// Decodes a wear colour code; nullopt means the item's own colours. Codes 1 to 360 are a hue plus
// one, at full brightness and 0.85 saturation: code 1 is hue 0 and gives 0xff2626, code 121 is hue
// 120 and gives 0x26ff26.
std::optional<std::uint32_t> wear_colour(std::int32_t code) {
  if (code <= 0) return std::nullopt;
  // Only a top byte of 1 holds an explicit colour; any other code above 360
  // reads as the last hue.
  const auto bits = static_cast<std::uint32_t>(code);
  if ((bits & 0xff000000u) == kCustom) return bits & 0xffffff;
  // The hue ends at 359, so hue / 60 stays below 6 and the sector is always a valid index.
  const double hue = std::min(code, 360) - 1;
  const double sixth = hue / 60;
  const int sector = static_cast<int>(std::floor(sixth)) % 6;
  const double f = sixth - std::floor(sixth);
  const double p = 0.15, q = 1 - 0.85 * f, t = 1 - 0.85 * (1 - f);
  const std::array<std::array<double, 3>, 6> sectors = {
      {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}}};
  const auto& [r, g, b] = sectors.at(static_cast<std::size_t>(sector));
  return channel_byte(r * 255) << 16 | channel_byte(g * 255) << 8 | channel_byte(b * 255);
}

// Checks a code before it is stored and is stricter than wear_colour: 500 has no custom mark and
// becomes 0 here, while wear_colour would show it as the last hue.
std::int32_t wear_code(std::int32_t code) {
  if (code < 1) return 0;
  if (code > 360 && (static_cast<std::uint32_t>(code) & 0xff000000u) != kCustom) return 0;
  return code;
}

// One step is a quarter of a pixel: 3 gives "+0.75 px" and -8 gives "-2 px". Negative zero, which
// rounding -0.3 leaves, also compares equal to 0 and reads "As made".
std::string offset_text(double steps) {
  const double x = steps * 0.25;
  if (x == 0) return "As made";
  char number[32];
  // std::to_chars writes the shortest exact form with a point in any locale, but no terminator, so
  // the string is made from the end pointer.
  const auto end = std::to_chars(number, number + sizeof number, x).ptr;
  return (x > 0 ? "+" : "") + std::string(number, end) + " px";
}

std::string look_row_text(std::string_view name, double value) {
  char percent[32];
  // Rounded before printing, because printf may take a half to the even number: 0.125 shows as
  // 13%, not 12%.
  std::snprintf(percent, sizeof percent, "%.0f", std::round(value * 100));
  return std::string(name) + "  " + percent + "%";
}

// A row of swatches for codes 0 to 10 and a field for any other colour. It only tracks and marks
// the choice; saving is left to `picked`. A custom code is larger than any index, so it leaves
// every swatch unmarked.
NodeId color_swatches(Ui& ui, std::uint32_t own_colour, std::uint32_t code, CodePicked picked) {
  struct Row {
    std::uint32_t code;
    std::vector<std::pair<NodeId, std::string>> swatches;  // node, paint; index = code
  };
  const auto row = std::make_shared<Row>(Row{code, {}});
  const auto restyle = [row](Ui& u) {
    for (std::size_t i = 0; i < row->swatches.size(); ++i) {
      u.set_style(row->swatches[i].first, effect_swatch_style(row->swatches[i].second, i == row->code));
    }
  };
  // Held by shared pointer so that the swatches and the field use one closure and one chosen code.
  const auto pick = std::make_shared<const std::function<void(Ui&, std::uint32_t)>>(
      [row, restyle, picked = std::move(picked)](Ui& u, std::uint32_t c) {
        row->code = c;
        if (picked) picked(c);
        restyle(u);
      });
  const NodeId box = ui.hbox({}, 6);
  ui.set_alignment(box, Pos::CenterLeft);
  for (std::uint32_t i = 0; i <= kRainbow; ++i) {
    const NodeId swatch = swatch_region(ui, i == 0            ? "Its own colours"
                                            : i == kRainbow ? "Rainbow"
                                                            : kEffectPresets[i - 1].first);
    // Swatches have to be added in the order of their codes, since restyle compares the index with
    // the chosen code.
    row->swatches.emplace_back(swatch, i == 0            ? hex_colour(own_colour)
                                       : i == kRainbow ? std::string(kRainbowPaint)
                                                       : hex_colour(kEffectPresets[i - 1].second));
    on_click(ui, swatch, [pick, i](Ui& u) { (*pick)(u, i); });
    ui.insert_child(box, Ui::kEnd, swatch);
  }
  // The swatches have no paint until this first call, so it must follow the loop.
  restyle(ui);
  // The field opens on the stored colour only when it is a custom one; for a preset or the own
  // colour it shows white. What it commits gets the custom bit added.
  const NodeId field = panel_field(ui, (code & kCustom) ? code & 0xffffff : kWhite, 110,
                                   [pick](Ui& u, std::uint32_t rgb) { (*pick)(u, kCustom + rgb); });
  ui.set_tooltip(field, dori_ui::ui::Tooltip::make("Any colour"));
  ui.insert_child(box, Ui::kEnd, field);
  return box;
}

// The three sliders and the swatches work on one shared look, so each save carries the others'
// latest values.
NodeId aura_look_panel(Ui& ui, std::string_view aura_id, AuraLookChanged changed) {
  const std::string id(aura_id);
  const LookCell look = std::make_shared<data::auras::AuraLook>(worn_state::aura_look(id));
  const NodeId panel = ui.vbox({widgets::text_label(ui, "t-heading", "How you wear it")}, 6);
  // The loop variable must stay a reference: its address is kept by the slider handlers and has to
  // point into kLookRows.
  for (const LookRow& row : kLookRows) add_look_row(ui, panel, &row, id, look, changed);
  ui.insert_child(panel, Ui::kEnd, widgets::text_label(ui, "page-subtitle", "Colour"));
  // A click has no release to wait for, so a colour is previewed and saved at once.
  const auto pick = [id, look, changed](std::uint32_t code) {
    data::auras::AuraLook next = *look;
    next.color = static_cast<std::int32_t>(effect_code(code));
    *look = held(next);
    if (changed) changed(*look);
    save_aura(id, *look);
  };
  ui.insert_child(panel, Ui::kEnd,
                  color_swatches(ui, aura_own_colour(id), static_cast<std::uint32_t>(look->color), pick));
  ui.insert_child(panel, Ui::kEnd,
                  widgets::text_label(ui, "stage-hint",
                                      "Changes show in the game right away - other Dori players see your colour too.",
                                      true));
  return panel;
}

NodeId kill_fx_color_panel(Ui& ui, std::string_view effect_id, AuraLookChanged changed) {
  const std::string id(effect_id);
  // The preview and the kept read get the code as stored, read back by the
  // writer.
  const auto pick = [&ui, id, changed](std::uint32_t code) {
    look_writer::write(
        ui,
        [env = env(), id, code] {
          (void)data::kill_fx::set_color(env, id, code);
          return data::kill_fx::colors(env.data_dir, id);
        },
        [id, changed](Ui&, std::uint32_t stored) {
          locker::view::note_worn([&](locker::view::WornFiles& files) {
            // 0 means the effect's own colour, which the kept read shows by having no entry.
            if (stored == 0) {
              files.kill_colours.erase(id);
            } else {
              files.kill_colours.insert_or_assign(id, stored);
            }
          });
          // The callback takes an AuraLook; size, speed and density keep their defaults and mean
          // nothing here.
          data::auras::AuraLook look;
          look.color = static_cast<std::int32_t>(effect_code(stored));
          if (changed) changed(look);
        });
  };
  const std::uint32_t stored = worn_state::kill_fx_colour(id);
  return ui.vbox({widgets::text_label(ui, "t-heading", "Colour"), color_swatches(ui, kill_fx_own_colour(id), stored, pick),
                  widgets::text_label(ui, "stage-hint", "Saved for the game - it picks it up the next time it starts.",
                                      true)},
                 6);
}

NodeId wear_color_panel(Ui& ui, std::string_view item_id) {
  const auto panel = std::make_shared<WearPanel>();
  panel->item_id = std::string(item_id);
  panel->value = widgets::text_label(ui, "stage-hint", "");
  const NodeId head = ui.hbox({widgets::text_label(ui, "t-heading", "Colour"), panel->value}, 8);
  ui.set_alignment(head, Pos::BaselineLeft);

  // The refresh closure holds the panel itself, so it sees the swatches added further down, after
  // this closure was made.
  const auto store = [panel](Ui& u, std::int32_t code) {
    set_wear_colour(u, panel->item_id, code, [panel](Ui& shown, std::optional<std::int32_t> stored) {
      refresh_wear_colour(shown, panel->swatches, panel->value, stored);
    });
  };
  const NodeId flow = ui.flow_pane({}, 6, 6);
  // `add` captures by reference and is used only within this function; the click handlers it
  // leaves behind own copies of `store` and the code.
  const auto add = [&](std::string_view tooltip, std::string paint, std::optional<std::uint32_t> rgb,
                       std::int32_t code) {
    const NodeId swatch = swatch_region(ui, tooltip);
    on_click(ui, swatch, [store, code](Ui& u) { store(u, code); });
    panel->swatches.push_back({swatch, std::move(paint), rgb});
    ui.insert_child(flow, Ui::kEnd, swatch);
  };
  add("Its own colours", kWearOwnPaint, std::nullopt, 0);
  for (const WearPreset& p : kWearPresets) {
    add(p.name, hex_colour(p.rgb), p.rgb, static_cast<std::int32_t>(kCustom + p.rgb));
  }
  const std::int32_t kept_code = kept_wear_entry(&data::wear::WearSettings::colors, panel->item_id);
  const std::optional<std::int32_t> stored = kept_code ? std::optional(kept_code) : std::nullopt;
  // Gives the label its text and the swatches their paint, so it must come after they have all
  // been added.
  refresh_wear_colour(ui, panel->swatches, panel->value, stored);
  // Starts from the decoded colour, so a hue code also shows as its real colour; an item in its
  // own colours starts at white.
  const NodeId field = panel_field(ui, wear_colour(stored.value_or(0)).value_or(kWhite), 120,
                                   [store](Ui& u, std::uint32_t rgb) { store(u, static_cast<std::int32_t>(kCustom + rgb)); });
  const NodeId hint = widgets::text_label(
      ui, "stage-hint", "Any colour from the picker works too. Saved for the game right away - you can pick it before buying.",
      true);
  return ui.vbox({head, flow, field, hint}, 8);
}

// The stored offset runs opposite to the slider: an entry of -3 puts the slider at 3, shown as
// "+0.75 px". The distance keeps its sign and has a slider only for the face and mask slots.
NodeId wear_height_panel(Ui& ui, const data::wear::WearItem& item) {
  const NodeId panel = ui.vbox({}, 12);
  const NodeId height = offset_row(ui, "Height", -kept_wear_entry(&data::wear::WearSettings::offsets, item.key), panel);
  std::optional<NodeId> distance;
  if (item.slot == "face" || item.slot == "mask") {
    distance = offset_row(ui, "Distance from face", kept_wear_entry(&data::wear::WearSettings::depths, item.key), panel);
  }
  // Reads both sliders back in the file's terms, with the height's sign turned again. Rounding
  // here means the result is whole even if a slider stands between steps; an item without a
  // distance slider gets depth 0.
  const auto values = [height, distance](const Ui& u) {
    return std::pair(-whole(u.slider_value(height)), distance ? whole(u.slider_value(*distance)) : 0);
  };
  // Moves the item on the figure while the slider is dragged, without touching the file.
  const auto live = [id = item.key, values](Ui& u, NodeId) {
    const auto [offset, depth] = values(u);
    dori_ui::skin3d::wear3d::move_worn_item(u, id, offset, depth);
  };
  const auto save = [id = item.key, values](Ui& u) {
    const std::pair<std::int32_t, std::int32_t> moved = values(u);
    // One function changes both the kept read and the file, so the two get the same values. The
    // clamp repeats the slider's range of 8 steps, or 2 px, either way.
    const auto place = [id, offset = std::clamp(moved.first, -8, 8), depth = std::clamp(moved.second, -8, 8)](
                           data::wear::WearSettings& settings) {
      data::wear::WearSettings::set(settings.offsets, id, offset);
      data::wear::WearSettings::set(settings.depths, id, depth);
    };
    locker::view::note_worn([&](locker::view::WornFiles& files) { place(files.wear_looks); });
    look_writer::write([data_dir = env().data_dir, place] {
      // Loaded afresh inside the job, so colours and other items saved in the meantime are not
      // overwritten with older values.
      data::wear::WearSettings now = data::wear::load_settings(data_dir);
      place(now);
      (void)data::wear::save_settings(data_dir, now);
    });
  };
  std::vector<NodeId> sliders{height};
  if (distance) sliders.push_back(*distance);
  for (const NodeId slider : sliders) {
    ui.on(slider, dori_ui::event::kValueChanged, live);
    on_release(ui, slider, save);
  }
  return panel;
}

// Starts from the kept volume and notes the new one there on release, so the row shows it when
// built again.
NodeId volume_row(Ui& ui) {
  return volume_row(ui, kept().kill_volume, [](float volume) {
    locker::view::note_worn([&](locker::view::WornFiles& files) { files.kill_volume = volume; });
  });
}

// The label follows the slider, while the volume is saved only on release. The range goes past
// full, so 1.5 reads "150%". `released` may be empty; a caller with its own copy of the volume
// updates it there.
NodeId volume_row(Ui& ui, double start, std::function<void(float)> released) {
  const NodeId label = widgets::text_label(ui, "page-subtitle", look_row_text("Volume", start));
  const NodeId slider = ui.slider(0.0, 1.5, start);
  ui.set_max_width(slider, dori_ui::layout::kUnbounded);
  ui.on(slider, dori_ui::event::kValueChanged,
        [label](Ui& u, NodeId s) { u.set_text(label, look_row_text("Volume", u.slider_value(s))); });
  on_release(ui, slider, [slider, released = std::move(released)](Ui& u) {
    const auto volume = static_cast<float>(u.slider_value(slider));
    look_writer::write([env = env(), volume] { (void)data::kill_fx::set_volume(env, volume); });
    if (released) released(volume);
  });
  return ui.vbox({label, slider}, 4);
}

// Adds a labelled slider of whole steps from -8 to 8 to `parent` and returns the slider, so the
// caller can read it and add its own handlers.
NodeId offset_row(Ui& ui, std::string_view text, std::int32_t steps, NodeId parent) {
  const NodeId value = widgets::text_label(ui, "stage-hint", offset_text(steps));
  const NodeId head = ui.hbox({widgets::text_label(ui, "t-heading", text), value}, 8);
  ui.set_alignment(head, Pos::BaselineLeft);
  const NodeId slider = ui.slider(-8, 8, steps);
  // The handler below rounds to whole steps, so an increment under half a step would be rounded
  // back to where it began.
  if (auto* data = ui.node(slider)->kind.get<dori_ui::node::SliderData>()) data->block_increment = 1.0;
  ui.set_max_width(slider, 260);
  ui.on(slider, dori_ui::event::kValueChanged, [value](Ui& u, NodeId s) {
    const double raw = u.slider_value(s);
    const double snapped = std::round(raw);
    // Setting the value may run this handler again; the comparison stops it there. 2.6 is set to
    // 3, and at 3 nothing more is set.
    if (snapped != raw) u.set_slider_value(s, snapped);
    u.set_text(value, offset_text(snapped));
  });
  ui.insert_child(parent, Ui::kEnd, ui.vbox({head, slider}, 6));
  return slider;
}

}  // namespace dori_launcher::screens::store::item_pages
