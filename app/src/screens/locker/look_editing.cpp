// The wing look card's value texts, live push, save and reset, and the aura
// look push.

#include "dori/launcher/screens/locker/look_editing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/ui/aura_fx/prewarm.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace key = dori_ui::event::key;

// Half up for a value that is not negative, with a nudge for the binary
// fractions just under a half.
double round_up(double x) { return std::floor(x + 0.5 + 0.000000001); }

std::string whole_text(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", x);
  return text;
}

bool moves_slider(std::uint8_t k) {
  return k == key::kLeft || k == key::kRight || k == key::kUp || k == key::kDown || k == key::kPageUp ||
         k == key::kPageDown || k == key::kHome || k == key::kEnd;
}

}  // namespace

std::string value_text(double value, ValueText mode) {
  const std::string sign = value < 0 ? "-" : "";
  const double magnitude = std::fabs(value);
  switch (mode) {
    case ValueText::Percent:
      return sign + whole_text(round_up(magnitude * 100)) + "%";
    case ValueText::Signed: {
      char text[48];
      std::snprintf(text, sizeof text, "%.2f", round_up(magnitude * 100) / 100);
      const std::string shown = sign + text;
      return shown.starts_with("-") ? shown : "+" + shown;
    }
    case ValueText::Degrees:
      return sign + whole_text(round_up(magnitude)) + "\u00B0";
  }
  return "";
}

std::string colour_text(double value) {
  if (value >= 361.5) return "Rainbow";
  if (value >= 360.5) return "White";
  if (value < 0.5) return "Own";
  return whole_text(std::round(value - 1)) + "\u00B0";
}

std::int32_t colour_value(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::round(value), kLow, kHigh));
}

void write_row(WingLook& look, std::size_t row, double value) {
  const float v = static_cast<float>(value);
  switch (row) {
    case 0: look.scale = v; break;
    case 1: look.offset_y = -v; break;
    case 2: look.offset_z = v; break;
    case 3: look.spread = v; break;
    case 4: look.flap_speed = v; break;
    case 5: look.flap_strength = v; break;
    default: look.color = colour_value(value); break;
  }
}

double row_value(const WingLook& look, std::size_t row) {
  switch (row) {
    case 0: return look.scale;
    case 1: return -look.offset_y;
    case 2: return look.offset_z;
    case 3: return look.spread;
    case 4: return look.flap_speed;
    case 5: return look.flap_strength;
    default: return look.color <= 0 ? 361 : look.color;
  }
}

void push_look(const WingLook& look) {
  std::shared_ptr<LiveWings> live;
  {
    auto s = state();
    live = std::static_pointer_cast<LiveWings>(s->live_wings);
  }
  if (!live || !live->viewer || live->viewer->borrowed()) return;
  live->viewer->borrow()->look = look;
}

void push_aura_look(const data::auras::AuraLook& look) {
  std::shared_ptr<LiveAura> live;
  {
    auto s = state();
    live = std::static_pointer_cast<LiveAura>(s->live_aura);
  }
  if (live) *live = look;
}

namespace {

// The look's values as text: the write's value in the line, so that a look
// let go of twice is written once.
std::string look_key(const WingLook& look) {
  char text[160];
  std::snprintf(text, sizeof text, "%a %a %a %a %a %a %d", look.scale, look.offset_y, look.offset_z, look.spread,
                look.flap_speed, look.flap_strength, look.color);
  return text;
}

// Writes the pair's look (none: the default) beside the UI thread, the kept
// read changed at once; `done` runs once it landed.
void write_look(Ui& ui, const std::string& wing_id, const std::optional<WingLook>& look,
                std::function<void(Ui&)> done) {
  const WingLook shown = look.value_or(WingLook{});
  WornWrite what{"wing-look:" + wing_id, look_key(shown), [wing_id, shown](WornFiles& files) {
                   if (shown.is_default()) files.wing_looks.erase(wing_id);
                   else files.wing_looks.insert_or_assign(wing_id, shown);
                 }};
  write_worn_then_read(
      ui, std::move(what),
      [wing_id, look](const dori_core::Env& env) { return static_cast<bool>(data::wings::set_look(env, wing_id, look)); },
      [done = std::move(done)](Ui& u, bool) {
        if (done) done(u);
      });
}

}  // namespace

const WingLook& saved_look(const std::string& wing_id) {
  static const WingLook kDefault{};
  const auto& looks = worn_kept().wing_looks;
  const auto it = looks.find(wing_id);
  return it == looks.end() ? kDefault : it->second;
}

void save_look(Ui& ui, const std::string& wing_id, const WingLook& look) { write_look(ui, wing_id, look, {}); }

Action reset_look(NodeId page, std::string wing_id) {
  return std::make_shared<const std::function<void(Ui&)>>([page, wing_id = std::move(wing_id)](Ui& ui) {
    // The page is built again once the look is gone from the file: the
    // viewer it makes reads the wings' look there.
    write_look(ui, wing_id, std::nullopt, [page](Ui& u) { rebuild(u, page); });
  });
}

void prewarm_wings(const std::string& wing_id) { dori_ui::aura_fx::prewarm(cosmetics(), wing_id); }

void save_on_release(Ui& ui, NodeId slider, std::string wing_id, LookCell look) {
  auto save = [wing_id = std::move(wing_id), look = std::move(look)](Ui& u) { save_look(u, wing_id, *look); };
  ui.add_event_handler(slider, EventType::Released, [save](Ui& u, InputEvent&) { save(u); });
  ui.add_event_handler(slider, EventType::KeyReleased, [save](Ui& u, InputEvent& event) {
    if (moves_slider(event.key)) save(u);
  });
}

}  // namespace dori_launcher::screens::locker::view
