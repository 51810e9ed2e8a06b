#include "dori/ui/aura_fx/settings.hpp"

#include <cstdio>

namespace dori_ui::aura_fx {

std::string to_text(const Settings& s) {
  char text[160];
  std::snprintf(text, sizeof text, "Settings{size=%a, speed=%a, density=%a, color=%d}", static_cast<double>(s.size),
                static_cast<double>(s.speed), static_cast<double>(s.density), s.color);
  return text;
}

}  // namespace dori_ui::aura_fx
