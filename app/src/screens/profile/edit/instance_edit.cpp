/*
 * Shows one dialog for creating and for editing a profile and carries the answer to disk. build
 * lays out the form and hands the collected values to a completion, which is what differs between
 * the two uses: create_profile makes a record, save_profile rewrites one. Both completions then go
 * through apply_icon, which brings icon.png in the profile's folder in line with the chosen icon.
 * Disk work is queued on workers and its callbacks return with a Ui, so the widgets are touched
 * there and not in the work itself. Version, custom icon path and tiles sit in shared pointers
 * because handlers use them after build has returned.
 */
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/profiles/loader_jars.hpp"
#include "dori/launcher/profiles/new_profile.hpp"
#include "dori/launcher/profiles/record_writer.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/profile/edit/version_tiles.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance_edit {

using dori_core::instance::Icon;
using dori_core::instance::Instance;
using dori_ui::ui::Ui;
namespace fs = std::filesystem;

namespace {

constexpr double kDialogWidth = 664;
constexpr double kFormWidth = 600;
constexpr double kIconSize = 44;
// An upper bound, not a fixed height: build lowers it to the scroll limit when the window is
// small.
constexpr double kPreferredViewport = 430;
// 8 MiB, the size limit write_icon passes when it reads the chosen image.
constexpr std::size_t kIconBytes = 8u << 20;

NodeId field(Ui& ui, std::string_view caption, NodeId control) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "field-label"}, caption);
  return ui.vbox({label, control}, 6);
}

NodeId icon_tile(Ui& ui, std::uint32_t group, std::string_view text) {
  const NodeId tile = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button"}, text);
  ui.set_toggle_group(tile, group);
  ui.add_class(tile, "icon-picker-tile");
  return tile;
}

// Leaves value unset. chosen_icon fills it in once a file has been picked.
Icon custom_icon() {
  Icon icon;
  icon.kind = "CUSTOM";
  return icon;
}

// Gives nullopt when no window is open, which scroll_limit answers with its fixed height.
std::optional<double> first_window_height(const Ui& ui) {
  for (const dori_ui::ui::Window& w : ui.windows()) {
    if (w.open) return w.height;
  }
  return std::nullopt;
}

// The chosen icon: the first selected tile's, "diamond" when none is; a
// custom one carries the chosen file.
Icon chosen_icon(const Ui& ui, const std::vector<IconTile>& tiles, const CustomIconCell& custom) {
  const auto picked =
      std::find_if(tiles.begin(), tiles.end(), [&](const IconTile& t) { return widgets::is_selected(ui, t.node); });
  Icon icon = picked != tiles.end() ? picked->icon : Icon::builtin("diamond");
  // Without a picked file the icon stays CUSTOM with no new value, and apply_icon then leaves the
  // profile's folder alone.
  if (icon.kind == "CUSTOM" && *custom) icon.value = (*custom)->string();
  return icon;
}

// The Play data are the profiles' files: read on a worker, Home shows the
// new profile chosen once they are.
void show_created(Ui& ui, const std::optional<std::string>& id) {
  // The env is copied into the work when it is queued, so the worker doesn't have to reach for the
  // app.
  widgets::background(
      ui, [env = app::app()->env()] { return app::read_play_data(env); },
      [id](Ui& u, app::PlayData data) {
        const app::AppPtr current = app::app();
        const auto found = std::find_if(data.targets.begin(), data.targets.end(),
                                        [&](const app::PlayTarget& t) { return t.profile.id == id; });
        // An id that isn't among the targets selects the first one. The index has to be worked out
        // before the next step, because data is moved away there and found points into it.
        const std::size_t index =
            found == data.targets.end() ? 0 : static_cast<std::size_t>(found - data.targets.begin());
        current->set_play_data(std::move(data));
        {
          // The inner block gives the mutable borrow back before home::show receives the app.
          auto state = current->state().borrow_mut();
          state->target_index = index;
          state->play_into.reset();
          state->reselect_by_index = true;
        }
        home::show(current, u);
      });
}

}  // namespace

// A name of spaces counts as empty, so "  " gives "Create profile". The text is more than a
// caption: build also looks the button up by it and compares the dialog's result with it.
std::string confirm_text(std::string_view initial_name) {
  return dori::unicode_space::trim(initial_name).empty() ? "Create profile" : "Save";
}

// Leaves 230 of the window's height to what surrounds the form, but never goes below 260: a window
// of 700 gives 470, one of 400 would give 170 and gets 260. Scripted runs, and a missing window,
// get 850 whatever the screen.
double scroll_limit(bool scripted, std::optional<double> window_height) {
  if (scripted || !window_height) return 850;
  return std::max(*window_height - 230, 260.0);
}

// Needs a running app, for the theme and the scripted flag. The dialog is only built here, and
// show puts it on screen. The returned Form shares its tiles and icon cell with the handlers, so a
// change through either is seen by both.
Form build(Ui& ui, std::string_view title, std::string_view initial_name, std::string_view initial_version,
           const std::optional<Icon>& initial_icon, Completion completion) {
  const app::AppPtr owner = app::app();
  const NodeId name_field = ui.text_field(initial_name, false, "text-field", "TextField");
  ui.set_input_prompt(name_field, "Profile name, e.g. Survival Modpack");
  // The version tiles write the clicked version into this cell and the result handler reads it. A
  // starting version that has no tile stays in it until a tile is clicked.
  const VersionCell version = std::make_shared<std::string>(initial_version);
  const auto theme = owner->theme();
  const auto start = widgets::argb_colour(theme.accent_start);
  const auto end = widgets::argb_colour(theme.accent_end);
  const std::uint32_t group = ui.new_toggle_group();
  const NodeId icons = ui.flow_pane({}, 8, 8);
  if (auto* flow = ui.node(icons)->kind.get<dori_ui::node::FlowPaneData>()) flow->pref_wrap_length = kFormWidth;
  // Starts empty even when the profile already has a custom icon. Only the file chooser fills it.
  const CustomIconCell custom = std::make_shared<std::optional<fs::path>>();
  auto tiles = std::make_shared<std::vector<IconTile>>();
  for (const std::string_view name : kBuiltinIcons) {
    const NodeId tile = icon_tile(ui, group, "");
    ui.set_graphic(tile, widgets::builtin_icon(ui, name, start, end, kIconSize));
    if (initial_icon && initial_icon->kind == "BUILTIN" && initial_icon->value == name) ui.set_selected(tile, true);
    ui.insert_child(icons, Ui::kEnd, tile);
    tiles->push_back(IconTile{tile, Icon::builtin(std::string(name))});
  }
  const NodeId custom_tile = icon_tile(ui, group, "Custom...");
  if (initial_icon && initial_icon->kind == "CUSTOM") ui.set_selected(custom_tile, true);
  widgets::on_action(ui, custom_tile, [custom, custom_tile](Ui& u) {
    choose_custom_icon(u, custom, custom_tile);
  });
  ui.insert_child(icons, Ui::kEnd, custom_tile);
  tiles->push_back(IconTile{custom_tile, custom_icon()});
  // Keeps one tile selected from the start, also when there is no initial icon or its built-in
  // name is unknown here. The custom tile has been added by now, so front() exists even if the
  // list of built-in icons were empty.
  if (std::none_of(tiles->begin(), tiles->end(), [&](const IconTile& t) { return widgets::is_selected(ui, t.node); })) {
    ui.set_selected(tiles->front().node, true);
  }

  const NodeId form = ui.vbox({field(ui, "Name", name_field), field(ui, "Minecraft version", version_tiles(ui, version)),
                               field(ui, "Icon", icons)},
                              18);
  ui.set_padding(form, {4, 0, 4, 0});
  ui.set_pref_width(form, kFormWidth);
  const NodeId scroll = ui.scroll_pane(form);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.add_class(scroll, "scroll-pane");
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent;");
  // The limit caps the form's height and, if it is below 430, its preferred height too: a window
  // of 500 gives a limit of 270 and a viewport of 270, one of 900 gives 670 and 430.
  const double limit = scroll_limit(owner->scripted(), first_window_height(ui));
  ui.set_max_height(scroll, limit);
  if (auto* pane = ui.node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()) {
    pane->pref_viewport_width = -1;
    pane->pref_viewport_height = std::min(limit, kPreferredViewport);
  }

  const std::string confirm = confirm_text(initial_name);
  dori_ui::dialog::DialogSpec spec;
  spec.title = std::string(title);
  spec.header = std::string(title);
  spec.custom_content = scroll;
  spec.buttons = {{"Cancel", 'C'}, {confirm, 'O'}};
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  ui.set_min_width(handle.pane, kDialogWidth);
  ui.set_pref_width(handle.pane, kDialogWidth);
  const NodeId confirm_button = handle.button(confirm, 'O').value_or(NodeId{});
  // Tests the raw text, so a name made of spaces leaves the button enabled. The result handler
  // trims it to nothing, and each completion has its own answer to an empty name.
  const auto follow_name = [name_field, confirm_button](Ui& u) {
    u.set_disable(confirm_button, u.text(name_field).empty());
  };
  ui.on(name_field, dori_ui::event::kTextChanged, [follow_name](Ui& u, NodeId) { follow_name(u); });
  // The handler above waits for a change, so the state for the initial text is set by hand. A new
  // profile starts with the button disabled.
  follow_name(ui);

  // The completion runs once: a second confirm finds the slot empty.
  auto slot = std::make_shared<Completion>(std::move(completion));
  *handle.on_result = [slot, tiles, custom, name_field, version, confirm](Ui& u, dori_ui::dialog::DialogResult result) {
    // Cancel carries 'C' and a dismissed dialog may carry no result. Both leave the completion
    // unused and nothing is stored.
    if (!result || result->code != 'O' || result->label != confirm) return;
    FormValues values{std::string(dori::unicode_space::trim(u.text(name_field))), *version,
                      chosen_icon(u, *tiles, custom)};
    // The slot is emptied before the call, so a confirm arriving while the completion is still
    // running finds nothing to run either.
    const Completion run = std::exchange(*slot, nullptr);
    if (run) run(u, values);
  };
  return Form{handle, name_field, confirm_button, scroll, tiles, custom};
}

void show(Ui& ui, std::string_view title, std::string_view initial_name, std::string_view initial_version,
          const std::optional<Icon>& initial_icon, Completion completion) {
  Form form = build(ui, title, initial_name, initial_version, initial_icon, std::move(completion));
  app::show_over_shell(ui, form.dialog);
}

// The empty name is what turns the confirm button into "Create profile".
void create_new(Ui& ui) {
  show(ui, "New Profile", "", kNewestVersion, Icon::builtin("diamond"), create_profile);
}

// The completion holds its own copy of the profile as it was when the dialog opened, so the
// caller's reference need not outlive this call.
void edit(Ui& ui, const Instance& profile) {
  show(ui, "Edit Profile", profile.name.value_or(""), profile.mc_version.value_or(""), profile.icon,
       [profile](Ui& u, const FormValues& values) { save_profile(u, profile, values); });
}

// The record comes first, because the icon's folder is found by the id that make_new gives it. If
// no profile was made, neither the icon nor Home is touched.
void create_profile(Ui& ui, const FormValues& values) {
  const std::string name = values.name.empty() ? std::string("New Profile") : values.name;
  profiles::make_new(ui, {name, values.mc_version, values.icon}, "Couldn't create the profile",
                     [values](Ui& u, std::optional<Instance> made) {
                       if (!made) return;
                       // Passed on as the continuation, so the Play data are read only after the
                       // icon has been dealt with, whether that worked or not.
                       apply_icon(u, *made, values, [id = made->id](Ui& v) { show_created(v, id); });
                     });
}

void save_profile(Ui& ui, const Instance& held, const FormValues& values) {
  struct Saved {
    Instance updated;
    std::optional<std::string> failure;
  };
  // The record as stored now, read and written on the profile records'
  // writer after the changes asked before it: what changed meanwhile (the
  // sandbox switch, memory) stays; only the three values of this dialog are
  // replaced.
  widgets::pooled(
      ui, profiles::record_writer(),
      [root = app::app()->env().data_dir, held, values] {
        // Looks the profile up again by id. The copy from the opening of the dialog serves when it
        // has no id or is no longer found.
        Saved out{held.id ? app::find_profile(root, *held.id).value_or(held) : held, std::nullopt};
        // An emptied name keeps the one the profile had when the dialog opened.
        out.updated.name = values.name.empty() ? held.name.value_or("") : values.name;
        out.updated.mc_version = values.mc_version;
        out.updated.icon = values.icon;
        // The error leaves the worker as text, and the callback below shows it.
        if (auto saved = Instance::save(root, out.updated); !saved) out.failure = saved.error().text();
        return out;
      },
      [values](Ui& u, const Saved& saved) {
        const app::AppPtr owner = app::app();
        if (saved.failure) owner->show_message(u, "Couldn't save the profile", *saved.failure);
        // The launch bar shows the saved version and icon once the Play data
        // are read again.
        apply_icon(u, saved.updated, values, [](Ui& v) { app::app()->refresh_play_data(v); });
        profiles::install_mod_loader_jars(owner, u, saved.updated);
        owner->navigate(u, "home");
      });
}

// Returns the error's text, or nullopt when there is nothing to report, which covers both success
// and having nothing to do. It works on files alone and takes no Ui, so it can run on the writer.
std::optional<std::string> write_icon(const fs::path& data_root, const std::string& profile_id, const Icon& icon) {
  // The id becomes part of a path, so it is checked before any folder is derived from it. An
  // invalid one ends quietly, without a message.
  if (!dori_core::instance::is_valid_id(profile_id)) return std::nullopt;
  const fs::path folder = dori_core::instance::dir(data_root, profile_id);
  if (icon.kind == "CUSTOM" && icon.value) {
    // AT_FDCWD makes a relative path count from the working directory. The image is read whole
    // before anything is written, so an unreadable source leaves the present icon.png as it was.
    auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, *icon.value, kIconBytes);
    if (!bytes) return bytes.error().text();
    if (auto written = dori_core::folder_io::write_beneath(folder, "icon.png", *bytes); !written) {
      return written.error().text();
    }
    return std::nullopt;
  }
  // A built-in icon needs no file, so the icon.png of an earlier custom choice is removed.
  if (icon.kind == "BUILTIN") {
    auto opened = dori_core::folder_io::open_last_step(folder, false);
    if (!opened) {
      // A profile without a folder has no icon.png to remove, so this counts as done and not as a
      // failure.
      return opened.error().code == std::errc::no_such_file_or_directory ? std::nullopt
                                                                          : std::optional(opened.error().text());
    }
    if (auto removed = dori_core::folder_io::remove_at(opened->get(), "icon.png"); !removed) {
      return removed.error().text();
    }
  }
  return std::nullopt;
}

// Calls then on both paths: at once when there is nothing to do, otherwise after the worker has
// finished, even if it failed. Callers can therefore hang their next step on it, but must not
// count on it being delayed.
void apply_icon(Ui& ui, const Instance& profile, const FormValues& values, std::function<void(Ui&)> then) {
  const Icon& icon = values.icon;
  const bool acts = (icon.kind == "CUSTOM" && icon.value) || icon.kind == "BUILTIN";
  if (!acts) {
    then(ui);
    return;
  }
  // Uses the same writer as save_profile, so an icon queued after a record is handled after it.
  widgets::pooled(
      ui, profiles::record_writer(),
      [root = app::app()->env().data_dir, id = profile.id.value_or(""), icon] { return write_icon(root, id, icon); },
      [then = std::move(then)](Ui& u, std::optional<std::string> failure) {
        if (failure) app::app()->show_message(u, "Couldn't save icon", *failure);
        then(u);
      });
}

// Runs when the custom tile is clicked. The choice is only remembered in the cell; the image is
// read when the dialog is confirmed.
void choose_custom_icon(Ui& ui, const CustomIconCell& cell, NodeId custom_tile) {
  dori_ui::filechooser::ChooserSpec spec("Choose a profile icon (PNG)");
  spec.filter("PNG image", {"*.png", "*.PNG"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                               [cell, custom_tile](Ui& u, dori_ui::filechooser::Paths paths) {
                                 if (!paths.empty()) {
                                   *cell = fs::path(paths.front());
                                   // Selected again here, because clicking a toggle that was
                                   // already on may have switched it off.
                                   u.set_selected(custom_tile, true);
                                 } else if (!*cell) {
                                   // Cancelled with no file picked so far: the tile is released,
                                   // and unless another is selected chosen_icon falls back to
                                   // "diamond". If a file was picked earlier, cancelling keeps it.
                                   u.set_selected(custom_tile, false);
                                 }
                               });
}

}  // namespace dori_launcher::screens::instance_edit
