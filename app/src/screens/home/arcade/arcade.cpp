/*
 * Translates between the launcher and the arcade: toolkit keys become arcade key codes, tweens are
 * evaluated by the arcade's own functions, and a text colour is derived from the accent. It also
 * holds the process-wide factory that creates the arcade.
 */
#include "dori/launcher/screens/home/arcade/arcade.hpp"

#include <cmath>

#include "dori/world/arcade/ui/state.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

namespace keys = dori_ui::event::key;

// Being a local static, the slot is built at first use, so set_factory works even during static
// initialisation.
ArcadeFactory& factory_slot() {
  static ArcadeFactory slot;
  return slot;
}

}  // namespace

// Letters are looked up by their distance from A, so the table must keep alphabetical order with
// 26 entries. Unlisted keys become Other; digits carry their value in the second field.
KeyCode arcade_key(dori_ui::event::Key key) {
  using enum ArcadeKey;
  static constexpr std::array<ArcadeKey, 26> kLetters = {A,     B,     C,     D,     E,     F,     Other, Other, I,
                                                         Other, Other, Other, Other, Other, Other, Other, Q,     Other,
                                                         S,     Other, Other, Other, W,     X,     Other, Other};
  if (key >= keys::kA && key <= keys::kZ) return {kLetters[key - keys::kA], 0};
  if (key >= keys::kDigit0 && key <= keys::kDigit0 + 9) return {Digit, static_cast<std::uint8_t>(key - keys::kDigit0)};
  switch (key) {
    case keys::kF1 + 10: return {F11, 0};
    case keys::kEnter: return {Enter, 0};
    case keys::kEscape: return {Escape, 0};
    case keys::kTab: return {Tab, 0};
    case keys::kSpace: return {Space, 0};
    case keys::kLeft: return {Left, 0};
    case keys::kRight: return {Right, 0};
    case keys::kUp: return {Up, 0};
    case keys::kDown: return {Down, 0};
    default: return {Other, 0};
  }
}

bool opens_arcade(KeyCode code) {
  const auto value = static_cast<unsigned>(code.key);
  // The mask has one bit per ArcadeKey value, here 0, 3, 8, 9 and 11 to 14, so reordering that
  // enum changes which keys open the arcade. The range test also keeps the shift valid.
  return value < 15 && ((0x7B09u >> value) & 1u) != 0;
}

double tween_value(const Tween& tween, std::uint64_t now_ns) {
  return dori_world::arcade::ui::tween_at(tween.from, tween.to, tween.start_ns, tween.duration_ms, now_ns);
}

bool tween_running(const Tween& tween, std::uint64_t now_ns) {
  return dori_world::arcade::ui::tween_moving(tween.start_ns, tween.duration_ms, now_ns);
}

// Returns 0xRRGGBB without alpha.
std::uint32_t text_on(std::uint32_t accent) {
  const dori_world::arcade::ui::Colour text = dori_world::arcade::ui::accent_text(dori_world::shared::unpack(accent));
  const auto channel = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 255.0F)); };
  return channel(text.red) << 16 | channel(text.green) << 8 | channel(text.blue);
}

const ArcadeFactory& factory() { return factory_slot(); }

void set_factory(ArcadeFactory make) { factory_slot() = std::move(make); }

}  // namespace dori_launcher::screens::home::arcade
