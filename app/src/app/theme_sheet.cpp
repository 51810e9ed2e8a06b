#include "dori/launcher/app/theme_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/regex.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

// A regular expression compiled once, for walking its matches.
class Pattern {
 public:
  explicit Pattern(std::string_view text) : pattern_(text) {}

  // Calls `each` with the groups of every match in order (an unmatched
  // group is empty) and the text between the previous match and this one.
  void for_each(std::string_view subject,
                const std::function<void(std::string_view before, std::span<const std::string_view> groups)>& each,
                std::string_view* rest = nullptr) const {
    std::size_t from = 0;
    std::size_t copied = 0;
    while (const std::optional<dori::regex::Match> match = pattern_.find(subject, from)) {
      std::vector<std::string_view> groups;
      for (std::size_t g = 0; g < match->groups(); ++g) groups.push_back(match->group(g));
      each(subject.substr(copied, match->begin() - copied), groups);
      copied = match->end();
      from = match->end() > match->begin() ? match->end() : match->end() + 1;
    }
    if (rest) *rest = subject.substr(std::min(copied, subject.size()));
  }

 private:
  dori::regex::Pattern pattern_;
};

const Pattern& comments() {
  static const Pattern p("(?s)/\\*.*?\\*/");
  return p;
}
const Pattern& blocks() {
  static const Pattern p("([^{}]+)\\{([^{}]*)\\}");
  return p;
}
const Pattern& radii() {
  static const Pattern p("(-fx-(?:background|border)-radius)[ \\t\\n\\x0B\\x0C\\r]*:[ \\t\\n\\x0B\\x0C\\r]*([^;]+);");
  return p;
}
const Pattern& numbers() {
  static const Pattern p("([0-9]+(?:\\.[0-9]+)?)(px)?");
  return p;
}

std::uint32_t rgb(int red, int green, int blue) {
  return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
         static_cast<std::uint32_t>(blue);
}

int channel(double fraction) { return std::clamp(static_cast<int>(std::round(fraction * 255)), 0, 255); }

// A radius value with each number scaled; 0 and 50 or more stay as they are.
std::string scaled_value(std::string_view value, float scale) {
  std::string out;
  std::string_view rest;
  numbers().for_each(
      value,
      [&](std::string_view before, std::span<const std::string_view> g) {
        out += before;
        double n = std::strtod(std::string(g[1]).c_str(), nullptr);
        if (n != 0 && n < 50) n = std::max(1.0, std::floor(n * static_cast<double>(scale) + 0.5));
        if (n == std::floor(n) && std::abs(n) < 1e15) {
          char buffer[32];
          std::snprintf(buffer, sizeof buffer, "%.0f", n);
          out += buffer;
        } else {
          out += dori_core::gson::double_text(n);
        }
        out += g[2];
      },
      &rest);
  out += rest;
  return out;
}

}  // namespace

std::string theme_variables(const dori_core::theme::LauncherTheme& theme, double glass_darkness, bool plain_mode,
                            const std::array<double, 3>& tint) {
  const int red = plain_mode ? 26 : channel(tint[0]);
  const int green = plain_mode ? 24 : channel(tint[1]);
  const int blue = plain_mode ? 29 : channel(tint[2]);
  const std::uint32_t base = rgb(red, green, blue);
  const std::uint32_t glass = rgb(std::min(red, 249) + 6, std::min(green, 249) + 6, std::min(blue, 247) + 8);
  const double alpha = std::max(std::min(glass_darkness + 0.12, 0.9), 0.3);
  const std::string surface = dori_core::theme::rgba_with_alpha(base, alpha);
  return dori_core::theme::css_variables(theme) + " -dori-surface: " + surface +
         "; -dori-surface-2: rgba(255,255,255,0.07); -dori-surface-3: rgba(255,255,255,0.11);"
         " -dori-hover: rgba(255,255,255,0.12); -dori-glass: " +
         dori_core::theme::rgba_with_alpha(glass, 0.92) + "; -dori-glass-tint: " + surface +
         "; -dori-hairline: rgba(255,255,255,0.10); -dori-hairline-2: rgba(255,255,255,0.16);";
}

std::optional<std::string> corners_sheet(std::string_view sheet, std::int32_t corner_radius) {
  if (corner_radius == 10 || corner_radius <= 0) return std::nullopt;
  const float scale = static_cast<float>(corner_radius) / 10.0f;
  std::string plain;
  std::string_view tail;
  comments().for_each(sheet, [&](std::string_view before, std::span<const std::string_view>) { plain += before; },
                      &tail);
  plain += tail;
  std::string out;
  blocks().for_each(plain, [&](std::string_view, std::span<const std::string_view> block) {
    const std::string_view selector = dori_core::files::trim_java(block[1]);
    if (selector.empty() || selector.front() == '@') return;
    std::string declarations;
    radii().for_each(block[2], [&](std::string_view, std::span<const std::string_view> d) {
      declarations += "\t" + std::string(d[1]) + ": " + scaled_value(dori_core::files::trim_java(d[2]), scale) + ";\n";
    });
    if (!declarations.empty()) out += std::string(selector) + " {\n" + declarations + "}\n";
  });
  return out;
}

void apply_theme_to(dori_ui::ui::Ui& ui, dori_ui::node::NodeId window_root, dori_ui::node::NodeId shell_root,
                    const dori_core::theme::LauncherTheme& theme, const dori_core::settings::Settings& settings,
                    bool plain_mode, const std::array<double, 3>& tint) {
  const std::string variables = theme_variables(theme, settings.glass_darkness, plain_mode, tint);
  ui.set_style(shell_root, variables + " -fx-background-color: transparent;");
  ui.set_style(window_root, variables);

  if (std::optional<std::string> corners = corners_sheet(dori_ui::css::embedded::launcher_css(), theme.corner_radius)) {
    ui.add_stylesheet(kCornersSheet, *corners);
  } else if (std::erase_if(ui.sheet_sources(),
                           [](const dori_ui::css::SheetSource& s) { return s.name == kCornersSheet; }) > 0) {
    ui.reload_stylesheets();
  }
}

}  // namespace dori_launcher::app
