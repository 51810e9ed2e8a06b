#pragma once
// Theme codes: "DORI1:" and the URL-safe Base64 (no padding) of ten
// ";"-separated theme fields, passed between players through the clipboard.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/theme/theme.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

// Pasted text longer than this is no theme code.
inline constexpr std::size_t kMaxCodeBytes = 16 * 1024;
// The characters a pasted theme's name keeps; a longer one is cut there
// and ends in "…".
inline constexpr std::size_t kMostNameChars = 32;
// The least contrast a theme's text keeps against its background and its
// panels (the WCAG ratio; 3 is its floor for large text).
inline constexpr double kLeastTextContrast = 3;

std::string theme_code(const dori_core::theme::LauncherTheme& theme);
// The theme a pasted code carries (white space around it allowed): a code
// is a stranger's file, so its numbers are held to the editor's ranges
// (corners from "Sharp" to "Round", the speed along its slider, the glass
// and panel fractions from 0 to 1) and its name to kMostNameChars. Nothing
// for anything that isn't a code, a float piece that isn't finite or a
// negative corner radius.
std::optional<dori_core::theme::LauncherTheme> read_theme_code(std::string_view text);
// Whether the theme's text can be read on its background and its panels:
// a contrast of kLeastTextContrast at least against both.
bool text_readable(const dori_core::theme::LauncherTheme& theme);

// "Copy theme code": the current theme's code on the clipboard and a toast.
void copy_theme_code(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button);
// "Import theme code": the paste dialog; OK adds and chooses the theme.
void import_theme_code(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button);
// What OK in the paste dialog does with its text.
void import_pasted_code(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, std::string_view text);

}  // namespace dori_launcher::screens::dori_color_picker
