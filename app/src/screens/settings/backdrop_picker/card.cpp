/*
 * Builds the Appearance card of the settings page and carries out the choices made on it. card()
 * stacks the theme tiles, the editor button, the backdrop tiles with their sliders, and the
 * animation check box. Backdrop tiles and sliders reach their actions through one shared
 * PickerContext, which also carries the values they start from. Those values are a snapshot of the
 * settings, so a newly chosen scene is marked once the page is built again, which select_scene
 * asks for. Scene, blur and dim changes are saved first and shown on the window afterwards.
 */
#include "dori/launcher/screens/settings/backdrop_picker/card.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/thumbs.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/themes/editor.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/launcher/shell/backdrop.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::backdrop_picker {

namespace theme = dori_core::theme;
using dori_core::settings::Settings;
using dori_ui::css::Pos;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

// Stands in until a scene was picked. It has to be an id in SCENES, or no tile would be marked for
// it.
constexpr const char* kDefaultScene = "sunset";
constexpr double kThumbArc = 18;
constexpr double kThemeTileWidth = 150;

NodeId label(Ui& ui, std::string_view cls, std::string_view text) { return widgets::text_label(ui, cls, text); }

NodeId icon(Ui& ui, std::string_view name, const char* colour, double size, double stroke) {
  return ui.icon(name, dori_ui::color::Color::parse(colour), size, stroke);
}

// Draws a small mock-up of the launcher in the theme's own colours. An active theme gets both the
// check icon beside its name and the "theme-tile-active" class.
NodeId theme_tile(Ui& ui, const theme::LauncherTheme& t, bool active) {
  const NodeId preview = ui.stack_pane({});
  ui.set_min_size(preview, kThemeTileWidth, 84);
  ui.set_pref_size(preview, kThemeTileWidth, 84);
  ui.set_style(preview, "-fx-background-color: " + theme::rgba_css(static_cast<std::uint32_t>(t.background)) +
                            "; -fx-background-radius: 9;");
  const auto surface = static_cast<std::uint32_t>(t.surface);
  // The sizes and margins fill the 150 by 84 preview: the top bar has 10 free on each side (150 -
  // 130 = 20), and along the bottom 10 + 62 + 16 + 52 + 10 = 150 leaves a gap of 16 between panel
  // and accent.
  theme_swatch(preview, ui, surface, 3, Pos::TopCenter, 130, 8, {10, 0, 0, 0});
  theme_swatch(preview, ui, surface, 6, Pos::BottomLeft, 62, 40, {0, 0, 10, 10});
  theme_swatch(preview, ui, static_cast<std::uint32_t>(t.accent_start), 5, Pos::BottomRight, 52, 16, {0, 10, 10, 0});
  const NodeId name = label(ui, "t-strong", t.name);
  ui.set_style(name, "-fx-font-size: 12px;");
  const NodeId name_row = ui.hbox({name}, 6);
  ui.set_alignment(name_row, Pos::CenterLeft);
  // A long name ends in "..." under its preview rather than widening the tile.
  ui.set_max_width(name_row, kThemeTileWidth);
  if (active) ui.insert_child(name_row, Ui::kEnd, ui.icon("check", widgets::accent_color(), 13, 2.8));
  const NodeId tile = ui.vbox({preview, name_row}, 8);
  ui.add_class(tile, "theme-tile");
  ui.add_class(tile, "motion-card");
  if (active) ui.add_class(tile, "theme-tile-active");
  // The theme is captured by copy, because the list that theme_tiles loops over is gone by the
  // time of a click.
  widgets::on_click(ui, tile, [t](Ui& u) { select_theme(u, t); });
  return tile;
}

// The tiles of the built-in themes and the own ones the Themes page's
// records hold in memory (the Settings page has them read).
NodeId theme_tiles(const app::AppPtr& app, Ui& ui) {
  const NodeId tiles = ui.flow_pane({}, 12, 12);
  ui.set_padding(tiles, {10, 0, 4, 0});
  const std::string current = app->theme().name;
  // theme_list takes its argument by value, so it moves from a copy and the themes held by the
  // records stay whole. The theme in use is recognised by its name alone.
  for (const theme::LauncherTheme& t : theme_list(dori_color_picker::records::in_memory().own)) {
    ui.insert_child(tiles, Ui::kEnd, theme_tile(ui, t, t.name == current));
  }
  const NodeId create = ui.vbox({icon(ui, "palette", "#C9C9D1", 20, 1.9), widgets::classed_label(ui, {"label"}, "Create a theme")}, 8);
  ui.add_class(create, "dashed-tile");
  ui.set_alignment(create, Pos::Center);
  ui.set_pref_size(create, 162, 120);
  widgets::on_click(ui, create, [](Ui& u) { app::app()->navigate(u, "themes"); });
  ui.insert_child(tiles, Ui::kEnd, create);
  return tiles;
}

// Gathers the start values and actions for the backdrop tiles and sliders. Their handlers share
// ownership of the result, so it lives as long as one of them does, and it is const because
// several hold it at once.
std::shared_ptr<const PickerContext> make_context(const Settings& settings) {
  auto context = std::make_shared<PickerContext>();
  context->current = chosen_scene(settings);
  context->scene = &select_scene;
  // Captures a copy of the scene callback and not the context: a context holding a function that
  // owns the context would never be freed.
  context->custom = [scene = context->scene](Ui& u) { pick_custom_picture(u, scene); };
  context->glass = &set_glass;
  context->picture_look = &set_picture_look;
  // The stored darkness is converted to a slider position here; set_glass converts a moved
  // slider's position back. Blur and dim are stored as the slider shows them and need no
  // conversion.
  context->glass_start = dori_color_picker::glass_slider_value(settings.glass_darkness);
  context->blur_start = settings.custom_blur;
  context->dim_start = settings.custom_dim;
  return context;
}

// Lays out one tile for each entry of SCENES, then the "custom" tile, then the sliders. The image
// views start empty and are collected with their ids, so that scene_thumbs can fill them together.
NodeId backdrop_group(Ui& ui, const std::shared_ptr<const PickerContext>& context) {
  const NodeId scenes = ui.flow_pane({}, 10, 10);
  std::vector<std::pair<std::string, NodeId>> thumbs;
  for (const SceneEntry& scene : SCENES) {
    const NodeId view = ui.image_view(std::nullopt);
    ui.set_fit_width(view, kThumbWidth);
    ui.set_fit_height(view, kThumbHeight);
    ui.set_smooth(view, true);
    thumbs.emplace_back(std::string(scene.id), view);
    ui.insert_child(scenes, Ui::kEnd, scene_tile(ui, context, scene.id, scene.name, view));
  }
  // Runs after the loop so that the thumbnails not yet cached are painted as one batch and not one
  // task for each tile.
  scene_thumbs(ui, std::move(thumbs));
  const NodeId custom = ui.stack_pane({icon(ui, "image", "#E4E4E8", 20, 1.9)});
  ui.add_class(custom, "bg-tile-custom");
  // The player's own picture the backdrop shows: the tile shows it in the
  // icon's place.
  if (context->current == "custom") show_custom_thumb(ui, custom);
  ui.insert_child(scenes, Ui::kEnd, scene_tile(ui, context, "custom", "Custom", custom));

  const NodeId group = ui.vbox({scenes}, 12);
  ui.insert_child(group, Ui::kEnd,
                  slider_row(ui, "Glass", "Clear", "Dark", context->glass_start,
                             [context](Ui& u, double value) { context->glass(u, value); }));
  // Blur and Dim rows exist only while the custom picture is the chosen scene. Picking another
  // scene reloads the page, which is what adds or drops them.
  if (context->current == "custom") {
    // Both sliders change one pair, so each call carries both values.
    auto look = std::make_shared<std::pair<double, double>>(context->blur_start, context->dim_start);
    ui.insert_child(group, Ui::kEnd, slider_row(ui, "Blur", "Sharp", "Soft", context->blur_start,
                                                [context, look](Ui& u, double blur) {
                                                  // The pair is shared with the Dim handler. Starting
                                                  // from blur 0.2 and dim 0.5, moving Blur to 0.6
                                                  // sends (0.6, 0.5), and moving Dim to 0.3 afterwards
                                                  // sends (0.6, 0.3); with the start values alone,
                                                  // that second call would put blur back to 0.2.
                                                  look->first = blur;
                                                  context->picture_look(u, look->first, look->second);
                                                }));
    ui.insert_child(group, Ui::kEnd, slider_row(ui, "Dim", "Bright", "Dark", context->dim_start,
                                                [context, look](Ui& u, double dim) {
                                                  look->second = dim;
                                                  context->picture_look(u, look->first, look->second);
                                                }));
  }
  return group;
}

// The shell's backdrop, once the shell has one.
std::shared_ptr<dori_ui::glass::backdrop::Backdrop> shell_backdrop(const app::AppPtr& app) {
  // Null when there is no shell yet, so a caller has to test the result before using it.
  return app->has_shell() ? app->shell_handles().backdrop : nullptr;
}

}  // namespace

// A stored scene counts only together with backdrop_picked. With backdrop "custom" and
// backdrop_picked false the answer is still "sunset", and the same holds for a picked but empty
// name.
std::string chosen_scene(const Settings& settings) {
  return settings.backdrop_picked && !settings.backdrop.empty() ? settings.backdrop : kDefaultScene;
}

// Built-in themes come first and keep their places. An own theme with a built-in's name replaces
// it there, and the others follow in their order: built-ins A and B with own themes B and C give
// A, own B, C.
std::vector<theme::LauncherTheme> theme_list(std::vector<theme::LauncherTheme> own_themes) {
  std::vector<theme::LauncherTheme> list = theme::builtin_themes();
  for (theme::LauncherTheme& own : own_themes) {
    // The search also covers own themes appended earlier, so of two own themes with one name the
    // later one remains.
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const theme::LauncherTheme& t) { return t.name == own.name; });
    if (same != list.end()) {
      *same = std::move(own);
    } else {
      list.push_back(std::move(own));
    }
  }
  return list;
}

// Builds the card from the settings passed in. The nodes do not follow later changes to them; only
// a new call reads the settings again.
NodeId card(const app::AppPtr& app, Ui& ui, const Settings& settings) {
  const NodeId box = ui.vbox({label(ui, "settings-card-title", "Appearance")}, 2);
  ui.add_class(box, "settings-card");
  ui.insert_child(box, Ui::kEnd, theme_tiles(app, ui));

  const NodeId editor = ui.button("Theme editor");
  ui.set_graphic(editor, icon(ui, "palette", "#E4E4E8", 15, 1.9));
  widgets::on_action(ui, editor, [](Ui& u) { app::app()->navigate(u, "themes"); });
  settings::row(ui, box, "Your own theme", "Accent, text, glass and corners - with a live preview",
                "Make your own colors and share them as a code.", {editor});

  const NodeId background = ui.vbox({label(ui, "t-strong", "Background"),
                                     label(ui, "t-muted", "Animated pixel art behind the whole launcher, or your own "
                                                          "picture or GIF")},
                                    4);
  ui.set_padding(background, {4, 0, 8, 0});
  // A fresh context is made for each card, so the marked tile and the slider positions match these
  // settings.
  ui.insert_child(background, Ui::kEnd, backdrop_group(ui, make_context(settings)));
  ui.insert_child(box, Ui::kEnd, background);

  const NodeId animate = ui.check_box("");
  ui.set_selected(animate, settings.animate_home_background);
  widgets::on_action(ui, animate, [animate](Ui& u) { set_animate(u, animate); });
  settings::row(ui, box, "Animate the background", "Twinkling stars, shooting stars, falling petals and snow",
                "Off shows a still picture and saves a little CPU. It always pauses while the launcher is minimized.",
                {animate});
  return box;
}

// Makes a slider from 0 to 1 between its two end labels. `changed` is called with the new
// position, once for each value that differs from the last one reported, and not for the start
// value.
NodeId slider_row(Ui& ui, std::string_view name, std::string_view low, std::string_view high, double start,
                  std::function<void(Ui&, double)> changed) {
  const NodeId title = label(ui, "t-strong", name);
  ui.set_min_width(title, 54);
  const NodeId slider = ui.slider(0, 1, start);
  ui.set_hgrow(slider, dori_ui::layout::kGrowAlways);
  const NodeId line = ui.hbox({title, label(ui, "t-muted", low), slider, label(ui, "t-muted", high)}, 10);
  ui.set_alignment(line, Pos::CenterLeft);
  ui.set_max_width(line, 560);
  // Whichever of the two listeners sees a new value first reports it.
  const auto report = [last = std::make_shared<double>(start), changed = std::move(changed)](Ui& u, NodeId s) {
    // Both listeners hold a copy of this function, but `last` is a shared pointer, so they compare
    // against the same number. If the change event reports 0.6, a release that also reads 0.6
    // finds no difference and returns, which avoids saving the same setting twice.
    const double value = u.slider_value(s);
    if (std::abs(value - *last) <= 2.220446049250313e-16) return;
    *last = value;
    changed(u, value);
  };
  ui.on(slider, dori_ui::event::kValueChanged, report);
  ui.set_event_handler(slider, EventType::Released, [report, slider](Ui& u, InputEvent&) {
    // The node is looked up at the time of the event and may be missing or of another kind, hence
    // both null checks. While the slider still counts as dragged, the release reports nothing.
    const dori_ui::node::Node* n = u.node(slider);
    const auto* data = n ? n->kind.get<dori_ui::node::SliderData>() : nullptr;
    if (data && !data->dragging) report(u, slider);
  });
  return line;
}

// Builds a clickable tile around `content`, which is an image view for a scene and a pane for the
// custom picture. Whether it is marked is decided once, from context->current.
NodeId scene_tile(Ui& ui, const std::shared_ptr<const PickerContext>& context, std::string_view id,
                  std::string_view name, NodeId content) {
  const NodeId thumb = ui.stack_pane({content});
  ui.set_min_size(thumb, kThumbWidth, kThumbHeight);
  ui.set_max_size(thumb, kThumbWidth, kThumbHeight);
  // The clip has the thumbnail's exact size and cuts its corners round; content that fills the box
  // would otherwise show square corners.
  const NodeId clip = ui.rectangle(kThumbWidth, kThumbHeight);
  ui.set_arc_size(clip, kThumbArc, kThumbArc);
  ui.set_clip(thumb, clip);
  const NodeId tile = ui.vbox({thumb, label(ui, "bg-tile-name", name)}, 6);
  ui.set_padding(tile, {5, 5, 5, 5});
  ui.add_class(tile, "bg-tile");
  ui.add_class(tile, context->current == id ? "bg-tile-on" : "bg-tile-off");
  // The id "custom" is reserved: its click opens the file chooser instead of selecting a scene
  // directly, even when the tile is already marked.
  if (id == "custom") {
    widgets::on_click(ui, tile, [context](Ui& u) { context->custom(u); });
  } else {
    // `id` is a view into the caller's text, so the handler keeps its own string.
    widgets::on_click(ui, tile, [context, scene = std::string(id)](Ui& u) { context->scene(u, scene); });
  }
  return tile;
}

// Adds a coloured rectangle to the preview, placed by its alignment and pushed in from the edges
// by the margin. `argb` is the theme's colour in unsigned form, as rgba_css takes it.
void theme_swatch(NodeId preview, Ui& ui, std::uint32_t argb, int radius, Pos alignment, double width, double height,
                  dori_ui::css::Insets margin) {
  const NodeId swatch = ui.region();
  ui.set_max_size(swatch, width, height);
  ui.set_style(swatch, "-fx-background-color: " + theme::rgba_css(argb) +
                           "; -fx-background-radius: " + std::to_string(radius) + ";");
  ui.set_child_alignment(swatch, alignment);
  widgets::set_margin(ui, swatch, margin.top, margin.right, margin.bottom, margin.left);
  ui.insert_child(preview, Ui::kEnd, swatch);
}

// The theme is chosen before the page is shown, because tiles receive their active mark while they
// are built, by comparing with the app's current theme.
void select_theme(Ui& ui, const theme::LauncherTheme& chosen) {
  dori_color_picker::choose_theme(ui, chosen);
  settings::show(app::app(), ui);
}

namespace {

// The window shows the backdrop the settings hold once the file answered:
// a choice that could not be saved is not shown as made.
void show_saved_backdrop(Ui& ui) {
  // The guard lasts until the function returns, so it covers the whole apply_backdrop call.
  const dori::thread::AllowBlocking small_config_record;
  shell::apply_backdrop(app::app(), ui);
}

}  // namespace

// Saves the scene, then updates the window and reloads the page, so that the marked tile and the
// blur and dim rows fit the new choice.
void select_scene(Ui& ui, const std::string& id) {
  settings::change_settings(
      ui,
      [id](Settings& s) {
        // Both fields belong together: without backdrop_picked, chosen_scene would ignore the new
        // id.
        s.backdrop = id;
        s.backdrop_picked = true;
      },
      [](Ui& u) {
        show_saved_backdrop(u);
        app::app()->reload_page(u);
      });
}

// Takes the slider's position from 0 to 1, not the darkness itself.
void set_glass(Ui& ui, double value) {
  dori_color_picker::apply_glass_darkness(ui, dori_color_picker::glass_darkness_of(value));
}

// Writes blur and dim in one edit, so the two are saved together. It asks for no page reload,
// unlike select_scene, which leaves the slider in use in place.
void set_picture_look(Ui& ui, double blur, double dim) {
  settings::change_settings(
      ui,
      [blur, dim](Settings& s) {
        s.custom_blur = blur;
        s.custom_dim = dim;
      },
      show_saved_backdrop);
}

// Reads the new state from the check box itself, so it has to run after the box has switched.
void set_animate(Ui& ui, NodeId check_box) {
  const bool on = widgets::is_selected(ui, check_box);
  settings::change_settings([on](Settings& s) { s.animate_home_background = on; });
  // The running backdrop is switched directly, with no wait for the settings to be written.
  // Without a shell only the setting changes.
  if (const auto backdrop = shell_backdrop(app::app())) backdrop->set_animated(ui, on);
}

}  // namespace dori_launcher::screens::backdrop_picker
