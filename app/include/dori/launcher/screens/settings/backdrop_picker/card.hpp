#pragma once
// The Appearance card of the Settings page: the colour theme (each theme a
// tiny window), the way to the theme editor, the backdrop scene or own
// picture, how dark the glass is, blur and dimming of an own picture and
// whether the background moves. Every control saves at once and changes
// the running window.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/custom_picture.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core::settings {
struct Settings;
}

namespace dori_launcher::screens::backdrop_picker {

struct SceneEntry {
  std::string_view id;
  std::string_view name;
};

// The scenes in tile order, with the names the tiles show.
inline constexpr std::array<SceneEntry, 8> SCENES = {{{"space", "Red space"},
                                                      {"nether", "Crimson Nether"},
                                                      {"sunset", "Pixel sunset"},
                                                      {"ocean", "Blue nebula"},
                                                      {"aurora", "Aurora pines"},
                                                      {"sakura", "Sakura dusk"},
                                                      {"amethyst", "Amethyst depths"},
                                                      {"snow", "Moonlit snow"}}};

// What the scene tiles and backdrop controls of one card share.
struct PickerContext {
  std::string current;  // the scene shown as chosen
  SceneCallback scene;
  std::function<void(dori_ui::ui::Ui&)> custom;
  std::function<void(dori_ui::ui::Ui&, double)> glass;
  std::function<void(dori_ui::ui::Ui&, double, double)> picture_look;
  double glass_start = 0;
  double blur_start = 0;
  double dim_start = 0;
};

// The scene the settings mark as chosen: `backdrop` once picked (and not
// empty), else "sunset".
std::string chosen_scene(const dori_core::settings::Settings& settings);
// The card's themes: the built-in ones in order, an own theme of a taken
// name in that entry's place, the other own themes after them in file order.
std::vector<dori_core::theme::LauncherTheme> theme_list(std::vector<dori_core::theme::LauncherTheme> own);

// Builds the card from the settings the page read.
dori_ui::node::NodeId card(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::settings::Settings& settings);

// A slider from 0 to 1 between its name and its two words; `changed` gets
// each new value once, while dragging or at the release.
dori_ui::node::NodeId slider_row(dori_ui::ui::Ui& ui, std::string_view name, std::string_view low,
                                 std::string_view high, double start,
                                 std::function<void(dori_ui::ui::Ui&, double)> changed);
// A backdrop tile: the 160 x 100 content with rounded corners over the
// name, marked when it is the context's current scene.
dori_ui::node::NodeId scene_tile(dori_ui::ui::Ui& ui, const std::shared_ptr<const PickerContext>& context,
                                 std::string_view id, std::string_view name, dori_ui::node::NodeId content);
// One coloured block of a theme tile's preview.
void theme_swatch(dori_ui::node::NodeId preview, dori_ui::ui::Ui& ui, std::uint32_t argb, int radius,
                  dori_ui::css::Pos alignment, double width, double height, dori_ui::css::Insets margin);

// The controls' actions. Each loads the launcher settings, sets its keys,
// saves (a failure is logged) and applies the change to the window.
void select_theme(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme);
// Also rebuilds the page.
void select_scene(dori_ui::ui::Ui& ui, const std::string& id);
// `value` 0 to 1; stores value x 0.7 + 0.15.
void set_glass(dori_ui::ui::Ui& ui, double value);
void set_picture_look(dori_ui::ui::Ui& ui, double blur, double dim);
// The check box's state (a box that is gone counts as off).
void set_animate(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box);

}  // namespace dori_launcher::screens::backdrop_picker
