// The cloak import dialog: built from a read source, kept live by its
// controls (one quiet timer for every change), its preview rendered off the
// UI thread, and its "Add to my cloaks" starting the cloak upload task.

#include "dori/launcher/screens/locker/cape_import/dialog.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/locker/cape_art/normalize.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::cape_import {
namespace {

using dori_ui::image::Image;
using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

constexpr const char* kImportGreen = "#3DDC97";
constexpr const char* kSmallGrey = "-fx-font-size: 11px; -fx-text-fill: #8A8A96;";
constexpr double kSliderWidth = 200;

NodeId import_label(Ui& ui, std::string_view text) { return widgets::classed_label(ui, {"label"}, text); }

// The fixed preferred width gives the placement and cloth sliders equal length, so they line up in
// the grids of form_grid.
NodeId import_slider(Ui& ui, double min, double max, double value) {
  const NodeId slider = ui.slider(min, max, value);
  ui.set_pref_width(slider, kSliderWidth);
  return slider;
}

// The preview's two pictures, made on a worker.
struct Rendered {
  std::optional<Image> cloak;
  std::optional<Image> outside;
};

// Runs on a worker, so it gets its inputs as arguments and touches neither the Ui nor the
// ImportState. It reads source.first alone, so an animated cloak is previewed by its first frame.
Rendered render_work(const ImportSource& source, cape_art::PaintSettings settings, bool convert) {
  // The settings came by value, so this cap stays inside the preview. The upload job built in
  // add_to_cloaks takes the uncapped scale from the state.
  settings.scale = std::min(settings.scale, kPreviewMaxScale);
  const cape_art::Picture texture =
      convert ? cape_art::paint(source.first, settings) : cape_art::normalize(source.first, source.kind, 1024);
  Rendered out;
  const cape_art::RgbaImage rgba = texture.to_rgba();
  out.cloak = dori_ui::scene3d::render_cape_picture({rgba.width, rgba.height, rgba.pixels}, kPreviewWidth,
                                                    kPreviewHeight);
  // The outer face: g columns in, 10 g wide and 16 g tall.
  const std::uint32_t w = texture.width(), h = texture.height();
  // One layout column is a 64th of the texture's width. A texture 1024 wide gives g = 16, so the
  // face starts at (16, 16) and is 160 by 256 pixels. Below 64 wide the division gives 0, which is
  // raised to 1.
  const std::uint32_t g = std::max<std::uint32_t>(1, w / 64);
  // The sizes are unsigned, so w - g and h - g below would wrap round on a texture no larger than
  // one unit. Returning here leaves outside empty, and show_rendered then keeps the picture it
  // has.
  if (w <= g || h <= g) return out;
  // The clamp keeps every texture.at call inside the picture when it is shorter or narrower than
  // the layout expects.
  const std::uint32_t cols = std::min(10 * g, w - g), rows = std::min(16 * g, h - g);
  std::vector<std::uint32_t> face;
  face.reserve(std::size_t{cols} * rows);
  for (std::uint32_t y = g; y < g + rows; ++y) {
    for (std::uint32_t x = g; x < g + cols; ++x) face.push_back(texture.at(x, y));
  }
  out.outside = Image::from_argb(cols, rows, face);
  return out;
}

// A render can end after the dialog has gone, so each target node is tested for life before it is
// touched. The two pictures are independent: one may be missing while the other is still shown.
void show_rendered(Ui& ui, ImportState& state, Rendered rendered) {
  if (rendered.cloak && ui.live(state.preview_pane)) {
    const NodeId view = ui.image_view(std::move(*rendered.cloak));
    ui.replace_children(state.preview_pane, {view});
  }
  if (rendered.outside && ui.live(state.outside_view)) ui.set_image(state.outside_view, std::move(*rendered.outside));
}

// Ties a control to the state: apply writes the control's value into the settings first, then
// changed restarts the quiet timer. The order matters because changed also marks running renders
// as old, and the next render copies the settings as they stand by then.
void on_change(Ui& ui, NodeId node, std::uint8_t kind, const std::shared_ptr<ImportState>& state,
               std::function<void(Ui&, NodeId, ImportState&)> apply) {
  ui.on(node, kind, [state, apply = std::move(apply)](Ui& u, NodeId n) {
    apply(u, n, *state);
    changed(state, u);
  });
}

NodeId placement_row(Ui& ui, const std::shared_ptr<ImportState>& state) {
  struct Choice {
    const char* text;
    const char* tip;
    cape_art::Mode mode;
  };
  constexpr Choice kChoices[3] = {{"Fill", "Crop to fill the cloak", cape_art::Mode::Fill},
                                  {"Fit", "Whole picture, background around it", cape_art::Mode::Fit},
                                  {"Stretch", "Squeeze it in", cape_art::Mode::Stretch}};
  const std::uint32_t group = ui.new_toggle_group();
  std::vector<NodeId> toggles;
  for (const Choice& choice : kChoices) {
    const NodeId toggle = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button", "button-sm"}, choice.text);
    ui.set_toggle_group(toggle, group);
    ui.set_tooltip(toggle, dori_ui::ui::Tooltip::make(choice.tip));
    ui.set_selected(toggle, state->settings.mode == choice.mode);
    // The mode is copied into the handler, since the choice reference ends with the loop while the
    // handler lives on with its toggle.
    widgets::on_action(ui, toggle, [state, mode = choice.mode](Ui& u) {
      state->settings.mode = mode;
      changed(state, u);
    });
    toggles.push_back(toggle);
  }
  const NodeId row = ui.hbox(toggles, 6);
  ui.add_class(row, "cape-import-placement");
  return row;
}

NodeId background_row(Ui& ui, const std::shared_ptr<ImportState>& state) {
  const NodeId automatic = ui.check_box("Auto");
  // The tick is set before on_change attaches its handler, so this starting value doesn't count as
  // a change made by the user.
  ui.set_selected(automatic, true);
  on_change(ui, automatic, dori_ui::event::kSelectedChanged, state, [](Ui& u, NodeId n, ImportState& s) {
    s.auto_background = widgets::is_selected(u, n);
    // The colour field is made further down, after this handler is attached, so it is kept as an
    // optional and tested here.
    if (s.colour_field) u.set_disable(*s.colour_field, s.auto_background);
    s.settings.background = background_of(s);
  });
  // The field starts at the colour the painter would pick, and waits while "Auto".
  const std::uint32_t start = cape_art::auto_background(state->source->first);
  // Splits the packed colour into parts from 0 to 1. For example 0xFF804020 gives red 128 / 255 =
  // 0.50, green 64 / 255 = 0.25 and blue 32 / 255 = 0.13; the top byte is dropped and the colour
  // made fully opaque.
  const dori_ui::color::Color colour{((start >> 16) & 0xFF) / 255.0, ((start >> 8) & 0xFF) / 255.0, (start & 0xFF) / 255.0, 1};
  const NodeId field = dori_color_picker::color_field(ui, colour);
  ui.add_class(field, "button-sm");
  ui.set_disable(field, true);
  state->colour_field = field;
  // Seeding the picked colour means that unticking "Auto" without touching the field paints with
  // the colour the field already shows.
  state->picked_colour = 0xFF000000u | dori_color_picker::rgb_of(colour);
  // The listener holds the state weakly, so it doesn't keep the state alive by itself. A pick is
  // stored even when background_of still answers "Auto", and it then takes effect once the box is
  // unticked.
  dori_color_picker::add_listener(ui, field, [weak = std::weak_ptr<ImportState>(state)](Ui& u, const dori_ui::color::Color& picked) {
    const std::shared_ptr<ImportState> live = weak.lock();
    if (!live) return;
    live->picked_colour = 0xFF000000u | dori_color_picker::rgb_of(picked);
    live->settings.background = background_of(*live);
    changed(live, u);
  });
  const NodeId row = ui.hbox({automatic, field}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

NodeId quality_box(Ui& ui, const std::shared_ptr<ImportState>& state) {
  const NodeId combo = ui.combo_box(std::vector<std::string>(std::begin(kQualities), std::end(kQualities)));
  // quality_index turns the scale into a list position, and the handler below turns a position
  // back into a scale. The two must stay inverse, or the list would show another quality than the
  // one painted.
  ui.select(combo, quality_index(state->settings.scale));
  on_change(ui, combo, dori_ui::event::kValueChanged, state, [](Ui& u, NodeId n, ImportState& s) {
    const std::size_t index = u.selected_index(n).value_or(0);
    // Position n stands for a scale of 2 to the n, so the third entry, index 2, gives 4. No
    // selection counts as index 0, a scale of 1, and the cap keeps the shift within the list.
    s.settings.scale = std::uint64_t{1} << std::min<std::size_t>(index, std::size(kQualities) - 1);
  });
  return combo;
}

NodeId placement_box(Ui& ui, const std::shared_ptr<ImportState>& state) {
  const cape_art::PaintSettings& start = state->settings;
  const NodeId zoom = import_slider(ui, 1, 4, start.zoom);
  const NodeId across = import_slider(ui, -1, 1, start.offset_x);
  const NodeId up = import_slider(ui, -1, 1, start.offset_y);
  // Pairs each slider with the function that writes its value, so one loop wires all three. The
  // sliders already got their start values from the same settings above, before a handler could
  // write to them.
  for (const auto& row : {std::pair{zoom, &cape_art::set_zoom}, std::pair{across, &cape_art::set_offset_x},
                          std::pair{up, &cape_art::set_offset_y}}) {
    on_change(ui, row.first, dori_ui::event::kValueChanged, state,
              [setter = row.second](Ui& u, NodeId n, ImportState& s) { setter(s.settings, u.slider_value(n)); });
  }
  const NodeId grid = form_grid(ui, {{"Placement", placement_row(ui, state)},
                                     {"Zoom", zoom},
                                     {"Left / right", across},
                                     {"Up / down", up},
                                     {"Background", background_row(ui, state)},
                                     {"Quality", quality_box(ui, state)}});
  std::vector<NodeId> items{grid};
  // The table is local, but the handlers copy the setter pointer out of it, so they don't depend
  // on it after this function returns.
  const struct {
    const char* text;
    bool on;
    void (*setter)(cape_art::PaintSettings&, bool);
  } checks[] = {{"Pixel art (sharp, blocky edges)", start.pixel_art, &cape_art::set_pixel_art},
                {"Paint my elytra too", start.elytra, &cape_art::set_elytra},
                {"Art on the inside as well", start.inside, &cape_art::set_inside}};
  for (const auto& check : checks) {
    const NodeId box = ui.check_box(check.text);
    ui.set_selected(box, check.on);
    on_change(ui, box, dori_ui::event::kSelectedChanged, state,
              [setter = check.setter](Ui& u, NodeId n, ImportState& s) { setter(s.settings, widgets::is_selected(u, n)); });
    items.push_back(box);
  }
  return ui.vbox(items, 10);
}

// These sliders get no on_change: cloth values don't alter the two preview pictures, so moving
// them starts no render. They are read once, by physics_of, when the cloak is added.
NodeId physics_pane(Ui& ui, const std::shared_ptr<ImportState>& state) {
  const dori_core::data::cape_library::CapePhysicsPresetData start = view::community_preset();
  // The order is a contract with physics_of, which reads the sliders by position: stiffness,
  // gravity, damping, wind, segments. Insert or move one here and the values go to the wrong
  // fields there.
  state->physics = {import_slider(ui, 0, 1, start.stiffness), import_slider(ui, 0, 3, start.gravity_multiplier),
                    import_slider(ui, 0, 1, start.damping), import_slider(ui, 0, 2, start.wind_responsiveness),
                    import_slider(ui, 2, 16, start.segments)};
  const NodeId segments = state->physics.back();
  if (auto* data = ui.node(segments)->kind.get<dori_ui::node::SliderData>()) data->block_increment = 1;
  // Segments move in quarters.
  ui.on(segments, dori_ui::event::kValueChanged, [](Ui& u, NodeId n) {
    const double value = u.slider_value(n);
    const double quarter = std::round(value * 4) / 4;
    // Setting the value from within its own change handler is harmless to repeat, because a
    // quarter rounds to itself: 7.3 becomes 29 / 4 = 7.25, and a second call finds nothing to
    // correct. Both ends of the range, 2 and 16, are quarters too.
    if (quarter != value) u.set_slider_value(n, quarter);
  });
  const NodeId grid = form_grid(ui, {{"Stiffness", state->physics[0]},
                                     {"Gravity", state->physics[1]},
                                     {"Damping", state->physics[2]},
                                     {"Wind", state->physics[3]},
                                     {"Segments", segments}});
  const NodeId pane = ui.titled_pane("Cloth physics", grid);
  ui.set_expanded(pane, false);
  return pane;
}

// Falls back to 1080 when the shell's window index is out of range or the window has no height
// yet, so the limits taken from it in build_dialog don't turn negative for want of a window.
double main_window_height(Ui& ui) {
  const std::size_t window = app::app()->shell_handles().window;
  if (window < ui.windows().size() && ui.windows()[window].height > 0) return ui.windows()[window].height;
  return 1080;
}

}  // namespace

std::string animated_note(const ImportSource& source) {
  // A still picture adds nothing, so callers can append the result without a test. The text for an
  // animated one begins with a space because it follows a finished sentence.
  if (!source.animated) return {};
  return " Animated: " + std::to_string(source.frames.size()) +
         " frames - every Dori player sees it move. Animated cloaks go up to 1024 x 512 (still ones up to 2K).";
}

// Two things choose the words: convert says what will happen now, and the kind says what the
// reader found. They can disagree once the user follows the link, which is why each branch has one
// wording for a Picture and another for a recognised texture.
InfoTexts info_texts(const ImportSource& source, bool convert) {
  const bool picture = source.kind == Kind::Picture;
  InfoTexts out;
  // The placement controls feed cape_art::paint, which is left out when the texture is used as it
  // is, so update_info hides them in that case.
  out.placement = convert;
  if (!convert) {
    out.badge = "\u2713 Cloak texture";
    out.badge_style =
        "-fx-background-color: #3DDC9733; -fx-text-fill: #3DDC97; -fx-background-radius: 8; -fx-padding: 2 8;";
    out.title = picture ? "Used as a cloak texture" : source.kind_title;
    out.message = (picture ? "Used exactly as it is, as a cloak texture." : source.kind_message) + animated_note(source);
    out.link = picture ? "Back to converting it" : "Not right? Treat it as a picture and convert it instead";
    return out;
  }
  out.badge = "Picture";
  out.badge_style =
      "-fx-background-color: #5ac8ff33; -fx-text-fill: #5ac8ff; -fx-background-radius: 8; -fx-padding: 2 8;";
  out.title = "We'll turn it into a cloak";
  out.message = (picture ? source.kind_message : std::string("Converting it like an ordinary picture.")) +
                " The elytra gets your art too." + animated_note(source);
  out.link = picture ? "It already is a cloak texture? Use it as it is" : "Use it as a cloak texture after all";
  return out;
}

// Builds a two-column grid, with the label in column 0 and the given control in column 1, one row
// for each pair in the order passed.
NodeId form_grid(Ui& ui, const std::vector<std::pair<std::string, NodeId>>& rows) {
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {});
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 10;
  gaps.vgap = 8;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const NodeId label = import_label(ui, rows[row].first);
    for (const auto& [node, column] : {std::pair{label, 0u}, std::pair{rows[row].second, 1u}}) {
      if (dori_ui::node::Node* n = ui.node(node)) {
        // The cell position is written on the node before it is inserted, so the grid never holds
        // a child whose row and column are still unset.
        n->column_index = column;
        n->row_index = static_cast<std::uint32_t>(row);
      }
      ui.insert_child(grid, Ui::kEnd, node);
    }
    ui.set_alignment(label, dori_ui::css::Pos::CenterLeft);
  }
  return grid;
}

std::uint32_t background_of(const ImportState& state) {
  // Zero stands for "Auto". A picked colour can't be mistaken for it, because its alpha byte is
  // forced to 0xFF: even black becomes 0xFF000000.
  return state.auto_background ? 0 : (state.picked_colour | 0xFF000000u);
}

// Brings the texts and the placement controls in line with state->convert, then renders at once.
// Switching with the link is a single step, so it doesn't wait for the quiet timer as slider
// changes do.
void update_info(const std::shared_ptr<ImportState>& state, Ui& ui) {
  if (!state->built) return;
  const InfoTexts texts = info_texts(*state->source, state->convert);
  ui.set_text(state->badge, texts.badge);
  ui.set_style(state->badge, texts.badge_style);
  ui.set_text(state->title, texts.title);
  ui.set_text(state->message, texts.message);
  ui.set_text(state->link, texts.link);
  ui.set_visible(state->placement_box, texts.placement);
  // Hiding alone would leave an empty gap in the column; unmanaged, the box takes no room either.
  ui.set_managed(state->placement_box, texts.placement);
  render_preview(state, ui);
}

// Starts one render from a snapshot of the state. The worker shares the unchanging source and owns
// copies of the settings and the convert flag, so controls moved meanwhile can't alter a picture
// half made.
void render_preview(const std::shared_ptr<ImportState>& state, Ui& ui) {
  if (!state->built) return;
  ++state->renders;
  widgets::background(
      ui,
      [source = state->source, settings = state->settings, convert = state->convert] {
        return render_work(*source, settings, convert);
      },
      [state, generation = state->generation](Ui& u, Rendered rendered) {
        // A newer change renders again; this picture is already old.
        if (generation != state->generation) return;
        show_rendered(u, *state, std::move(rendered));
      });
}

void changed(const std::shared_ptr<ImportState>& state, Ui& ui) {
  // Raised at once and not when the timer ends, so a render still running becomes out of date from
  // the first movement.
  ++state->generation;
  // Stopping and playing the same pause starts its wait anew. A slider dragged without a stop of
  // kQuietMs therefore leads to one render after the last change, and the dialog needs a single
  // animation slot.
  if (state->quiet && ui.animation(*state->quiet)) {
    ui.stop_animation(*state->quiet);
    ui.play(*state->quiet);
    return;
  }
  const std::size_t slot = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kQuietMs);
  state->quiet = slot;
  // The state records the animation's slot, while the animation refers back weakly, so a waiting
  // timer doesn't keep a finished dialog's state alive.
  std::weak_ptr<ImportState> weak = state;
  ui.animation(slot)->set_on_finished(dori_ui::anim::make_action([weak](Ui& u) {
    if (const std::shared_ptr<ImportState> live = weak.lock()) render_preview(live, u);
  }));
  ui.play(slot);
}

dori_core::data::cape_library::CapePhysicsPresetData physics_of(const Ui& ui, const ImportState& state) {
  // A position without a slider reads as 0, so a state whose cloth sliders were never built still
  // gives a result.
  const auto value = [&](std::size_t i) { return i < state.physics.size() ? ui.slider_value(state.physics[i]) : 0.0; };
  // The slider moves in quarters, but the preset needs a whole number, so halves go up: 7.5 + 0.5
  // floors to 8, while 7.25 + 0.5 floors to 7.
  const double segments = std::floor(value(4) + 0.5);
  // The clamp comes before the cast because converting a double outside the range of the integer
  // type is undefined in C++.
  return {static_cast<float>(value(0)), static_cast<float>(value(1)), static_cast<float>(value(2)),
          static_cast<float>(value(3)),
          static_cast<std::int32_t>(std::clamp(segments, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                               static_cast<double>(std::numeric_limits<std::int32_t>::max())))};
}

// A name of nothing but white space is empty after trimming and becomes "Cloak", so the upload
// gets a name in any case.
std::string cloak_name(std::string_view typed) {
  const std::string_view name = dori::unicode_space::trim(typed);
  return name.empty() ? std::string("Cloak") : std::string(name);
}

void add_to_cloaks(const std::shared_ptr<ImportState>& state, Ui& ui, const dialog::DialogResult& result) {
  // Cancel and any other result end here. The added flag, set before the work starts, keeps a
  // second result from the same dialog from uploading the cloak twice.
  if (!(result == dialog::DialogButton{kAdd, 'O'}) || state->added) return;
  state->added = true;
  // The sliders and the name are read now, while the nodes can still be asked; the worker below
  // gets plain values and doesn't need the dialog.
  const auto physics = physics_of(ui, *state);
  const std::string name = cloak_name(ui.live(state->name_field) ? ui.text(state->name_field) : std::string());
  // The last field is the reverse of convert: true means the texture is used as it is. The job
  // shares the source, which keeps its frames alive after the dialog and its state are gone.
  cape_art::TextureJob job{state->source, state->settings, !state->convert};
  widgets::toast(ui, state->page, "check", kImportGreen, "Making your cloak...");
  view::write_then_read_worn(
      ui, {},
      [name, job = std::move(job), physics](const dori_core::Env& env) { return view::upload_cape(env, name, job, physics); },
      [page = state->page, name](Ui& u, dori::Status added) {
        on_cloak_added(u, page, name, added);
      });
}

void on_cloak_added(Ui& ui, NodeId page, const std::string& name, const dori::Status& added) {
  // A failure returns before the tab or the kept uploads are touched, so the Locker stays as the
  // user left it.
  if (!added) {
    app::show_alert(ui, 4, "Upload failed", std::string("Upload failed"), added.error().message);
    return;
  }
  widgets::toast(ui, page, "check", kImportGreen, "\"" + name + "\" added - it's in review for Community");
  {
    // The block ends the life of s before the page is rebuilt below. Clearing uploads drops the
    // kept list, which was filled before this cloak was added.
    auto s = view::state();
    s->cloak_tab = 1;
    s->uploads.reset();
  }
  // The Locker may have been shown again while the dialog was open: the
  // one shown now gets My Uploads.
  if (ui.live(page)) {
    // Three cases: the page the dialog came from still exists and is rebuilt; it is gone but
    // another Locker is shown, which is reloaded; or the user is elsewhere, and the new tab waits
    // in the state.
    view::rebuild(ui, page);
  } else if (app::app()->state().borrow()->page == "locker") {
    app::app()->reload_page(ui);
  }
}

// The order of building matters. Settings and convert are filled first, because the controls take
// their start values from them; then the nodes are made and stored in the state; built is set
// last, and the first update_info fills in the texts and starts the first preview.
ImportDialog build_dialog(Ui& ui, std::shared_ptr<const ImportSource> source, NodeId page) {
  auto state = std::make_shared<ImportState>();
  state->source = source;
  state->page = page;
  state->settings = initial_settings(source->first, source->pixel_art);
  state->convert = source->kind == Kind::Picture;

  state->badge = widgets::classed_label(ui, {"label", "button-sm"}, "");
  state->title = import_label(ui, "");
  ui.set_style(state->title, "-fx-font-size: 15px; -fx-font-weight: bold;");
  const NodeId header = ui.hbox({state->badge, state->title}, 10);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  state->message = widgets::classed_label(ui, {"label", "cape-import-message"}, "", true);
  ui.set_max_width(state->message, 560);
  state->link = ui.label(dori_ui::node::kHyperlink, "Hyperlink", {"hyperlink"}, "");
  // The link belongs to nodes the state knows by id, so its handler keeps a weak pointer and does
  // nothing once the state is gone.
  widgets::on_action(ui, state->link, [weak = std::weak_ptr<ImportState>(state)](Ui& u) {
    const std::shared_ptr<ImportState> live = weak.lock();
    if (!live) return;
    live->convert = !live->convert;
    update_info(live, u);
  });

  state->preview_pane = ui.stack_pane({});
  // Minimum and preferred size equal the rendered picture's size, so the dialog doesn't shift when
  // the first preview arrives from the worker.
  ui.set_min_width(state->preview_pane, kPreviewWidth);
  ui.set_pref_width(state->preview_pane, kPreviewWidth);
  ui.set_min_height(state->preview_pane, kPreviewHeight);
  ui.set_pref_height(state->preview_pane, kPreviewHeight);
  ui.set_style(state->preview_pane,
               "-fx-background-color: radial-gradient(center 50% 60%, radius 70%, #5ac8ff30 0%, transparent 100%), "
               "-dori-surface-2; -fx-background-radius: 12;");
  state->outside_view = ui.image_view(std::nullopt);
  // The face may be only a few pixels wide, so smoothing is off and its pixels stay sharp. With
  // the ratio kept, a full face of 160 by 256 shows as 60 by 96.
  ui.set_smooth(state->outside_view, false);
  ui.set_preserve_ratio(state->outside_view, true);
  ui.set_fit_height(state->outside_view, 96);
  const NodeId outside_text = import_label(ui, "Your cloak's outside");
  ui.set_style(outside_text, kSmallGrey);
  const NodeId outside = ui.hbox({state->outside_view, outside_text}, 10);
  ui.set_alignment(outside, dori_ui::css::Pos::CenterLeft);
  const NodeId preview_column = ui.vbox({state->preview_pane, outside}, 10);

  const NodeId name_text = import_label(ui, "Name");
  ui.set_style(name_text, kSmallGrey);
  state->name_field = ui.text_field(initial_name(file_name(source->path)), false, "text-field", "TextField");
  ui.set_input_prompt(state->name_field, "Cloak name");
  state->placement_box = placement_box(ui, state);
  const NodeId settings =
      ui.vbox({ui.vbox({name_text, state->name_field}, 4), state->placement_box, physics_pane(ui, state)}, 12);
  ui.set_pref_width(settings, 330);

  const NodeId columns = ui.hbox({preview_column, settings}, 18);
  const NodeId body = ui.vbox({header, state->message, state->link, columns}, 12);
  ui.set_padding(body, {18, 18, 18, 18});
  ui.set_pref_width(body, 620);
  const NodeId scroll = ui.scroll_pane(body);
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent;");
  ui.set_hbar_policy(scroll);
  ui.set_fit_to_width(scroll);
  const double window_height = main_window_height(ui);
  // For a window 1080 high the pane may be at most 880 tall and its viewport, set below, at most
  // 860.
  ui.set_max_height(scroll, window_height - 200);
  // The viewport as tall as the content at 620 wide, up to the window's
  // height less 220; measured when the dialog takes the scroll pane into the
  // window, once it is styled there (unstyled, its controls measure far too
  // low).
  ui.on(scroll, dori_ui::event::kSceneChanged, [body, window_height, sized = false](Ui& u, NodeId self) mutable {
    dori_ui::node::Node* n = u.node(self);
    auto* pane = n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
    // The sized flag is set after these tests, so an event that comes before the pane is in a
    // window doesn't use up the one measurement.
    if (sized || !pane || !u.window_of(self)) return;
    sized = true;
    u.apply_css(body);
    pane->pref_viewport_height = std::min(u.compute_size(body, 1, 1, 620), window_height - 220);
    u.request_layout(self);
  });

  dialog::DialogSpec spec;
  spec.title = kTitle;
  spec.custom_content = scroll;
  // The Add entry must equal the DialogButton that add_to_cloaks compares with, in both text and
  // kind; change one alone and the button closes the dialog without adding anything.
  spec.buttons = {{"Cancel", 'C'}, {kAdd, 'O'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  *handle.on_result = [state](Ui& u, const dialog::DialogResult& result) {
    // Runs for Cancel as well as Add. The pending timer is removed so that it starts no render for
    // a closed dialog, and the slot is forgotten because its number no longer stands for this
    // timer.
    if (state->quiet && u.animation(*state->quiet)) u.remove_animation(*state->quiet);
    state->quiet.reset();
    add_to_cloaks(state, u, result);
  };
  // Until this point update_info and render_preview return at once, which keeps them from using
  // node ids that aren't set yet.
  state->built = true;
  update_info(state, ui);
  return ImportDialog{state, std::move(handle), scroll};
}

// The file is decoded on a worker, and the dialog is built in the callback from the finished
// source. If reading fails, the reader's message is shown and no dialog opens.
void show(Ui& ui, const std::filesystem::path& file, NodeId page) {
  // A large GIF takes a while to decode: the window goes on meanwhile.
  widgets::background(
      ui, [file] { return read_source(file); },
      [page](Ui& u, dori::Result<ImportSource> source) {
        if (!source) {
          app::show_error_dialog(u, "Can't read that picture", source.error().message, std::nullopt, std::nullopt);
          return;
        }
        // The source moves into a shared constant object, so previews and the upload can read the
        // same frames without copying or locking them.
        ImportDialog opened = build_dialog(u, std::make_shared<const ImportSource>(std::move(*source)), page);
        app::show_over_shell(u, opened.handle);
        // Focus is given after the dialog is shown, when the name field is part of a window and
        // can take it.
        u.focus(opened.state->name_field);
      });
}

}  // namespace dori_launcher::screens::locker::cape_import
