#pragma once
// Colour themes: the built-in presets, the user's custom themes in
// config/custom-themes.json, the chosen theme in config/theme.json, the home
// background picture, and the style-sheet colour variables of a theme.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::theme {

// One colour theme. Colours are ARGB (alpha in the top byte) stored as
// signed 32-bit numbers, so an opaque colour is negative.
struct LauncherTheme {
  std::string name;  // the theme's identity, compared exactly
  std::int32_t background = 0;
  std::int32_t surface = 0;
  std::int32_t accent_start = 0;
  std::int32_t accent_end = 0;
  std::int32_t text = 0;
  std::int32_t corner_radius = 0;
  float blur_intensity = 0.0f;
  float animation_speed = 0.0f;
  float panel_opacity = 0.0f;
  // Every other key of the theme's object, in file order.
  Json extra = Json::object();

  bool operator==(const LauncherTheme&) const = default;
};

// The contents of custom-themes.json.
struct Themes {
  std::vector<LauncherTheme> themes;
};

// The contents of theme.json.
struct Persisted {
  std::optional<std::string> theme_name;
  Json module_color_overrides = Json::object();
};

// The six presets, a new list on every call.
std::vector<LauncherTheme> builtin_themes();

// The custom themes; empty when the file is missing or anything in it is
// unreadable.
std::vector<LauncherTheme> load_custom_themes(const Env& env);
dori::Status save_custom_themes(const Env& env, const std::vector<LauncherTheme>& themes);
// Replaces the first custom theme of the same name; writes nothing when
// there is none.
dori::Status update_custom_theme(const Env& env, const LauncherTheme& theme);
// Removes every custom theme of that name; writes nothing when there is none.
dori::Status delete_custom_theme(const Env& env, std::string_view name);
// The record of theme.json; none when it is missing or unreadable.
std::optional<Persisted> load_theme_choice(const Env& env);
// Remembers the chosen theme in theme.json; a custom theme is first updated
// among the custom themes.
dori::Status save_theme_choice(const Env& env, const LauncherTheme& theme);

// The extensions of the own backdrop picture home.{ext}, in the order they
// are looked for.
inline constexpr std::array<std::string_view, 6> kHomeBackgroundExtensions{"png", "jpg", "jpeg", "gif", "webp", "bmp"};
// {data}/backgrounds/home.{png,jpg,jpeg,gif,webp,bmp}: the first that is a
// regular file.
std::optional<std::filesystem::path> home_background_path(const std::filesystem::path& data_dir);

// "rgba(r,g,b,a)" with the colour's own alpha (alpha byte / 255).
std::string rgba_css(std::uint32_t argb);
// "rgba(r,g,b,a)" with the colour's red, green and blue and the given alpha.
std::string rgba_with_alpha(std::uint32_t color, double alpha);
// The -dori- colour variable declarations of a theme, joined by spaces.
std::string css_variables(const LauncherTheme& theme);
// The WCAG 2.0 relative luminance of a colour's red, green and blue.
double luminance(std::uint32_t argb);
// The WCAG 2.0 contrast ratio of two colours, alpha left out: 1 for the
// same red, green and blue, up to 21 for black against white.
double contrast_ratio(std::uint32_t a, std::uint32_t b);

}  // namespace dori_core::theme
