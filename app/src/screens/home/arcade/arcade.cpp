#include "dori/launcher/screens/home/arcade/arcade.hpp"

#include <algorithm>
#include <cmath>

namespace dori_launcher::screens::home::arcade {
namespace {

namespace keys = dori_ui::event::key;

ArcadeFactory& factory_slot() {
  static ArcadeFactory slot;
  return slot;
}

double linear(std::uint32_t channel) {
  const double c = static_cast<double>(channel & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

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
  return value < 15 && ((0x7B09u >> value) & 1u) != 0;
}

double tween_value(const Tween& tween, std::uint64_t now_ns) {
  const double elapsed_ms =
      (static_cast<double>(now_ns) - static_cast<double>(tween.start_ns)) / 1'000'000.0;
  const double t = tween.duration_ms > 0 ? std::clamp(elapsed_ms / tween.duration_ms, 0.0, 1.0) : 1.0;
  double eased = 1.25 * t - 0.125;
  if (t < 0.2) eased = 3.125 * t * t;
  if (t > 0.8) eased = -3.125 * t * t + 6.25 * t - 2.125;
  return tween.from + eased * (tween.to - tween.from);
}

bool tween_running(const Tween& tween, std::uint64_t now_ns) {
  return now_ns < tween.start_ns ||
         static_cast<double>(now_ns - tween.start_ns) / 1'000'000.0 < tween.duration_ms;
}

std::uint32_t text_on(std::uint32_t accent) {
  const double luminance =
      0.2126 * linear(accent >> 16) + 0.7152 * linear(accent >> 8) + 0.0722 * linear(accent);
  return 1.05 / (luminance + 0.05) >= 3.0 ? 0xFFFFFFu : 0x15171Cu;
}

const ArcadeFactory& factory() { return factory_slot(); }

void set_factory(ArcadeFactory make) { factory_slot() = std::move(make); }

}  // namespace dori_launcher::screens::home::arcade
