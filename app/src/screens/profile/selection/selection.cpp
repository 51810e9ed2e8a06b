#include "dori/launcher/screens/profile/selection/selection.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::selection {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr std::string_view kSelectedClass = "mod-row-selected";
// On every selectable entry while something is picked: its check box shows
// (else only under the pointer).
constexpr std::string_view kPickingClass = "mod-row-picking";
constexpr std::string_view kToastTint = "#3DDC97";

bool picked(const SelectionState& state, const std::string& key) {
  return std::find(state.selected.begin(), state.selected.end(), key) != state.selected.end();
}

// The keys of the rows shown now, in list order: a search hides the others.
std::vector<std::string> shown_keys(const Ui& ui, const SelectionState& state) {
  std::vector<std::string> keys;
  for (const SelectableRow& row : state.rows) {
    const dori_ui::node::Node* n = ui.node(row.row);
    if (n && n->visible) keys.push_back(row.key);
  }
  return keys;
}

void hand_cursor(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
}

// A check box of the list's look whose pick toggles `key`.
NodeId select_check(const SelectionPtr& state, Ui& ui, const std::string& key) {
  const NodeId box = ui.check_box("");
  ui.add_class(box, "select-check");
  ui.set_selected(box, picked(*state, key));
  std::weak_ptr<SelectionState> weak = state;
  ui.set_event_handler(box, EventType::Action, [weak, key, box](Ui& u, InputEvent&) {
    const SelectionPtr s = weak.lock();
    const dori_ui::node::Node* n = u.node(box);
    const auto* data = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
    if (s && data) toggle(s, u, key, data->selected, false);
  });
  return box;
}

// The click rule of a row or card. An unselectable card runs its action
// only while nothing is picked.
void click_rule(const SelectionPtr& state, Ui& ui, NodeId row, const std::string& key, bool selectable,
                const packs::UiAction& action) {
  std::weak_ptr<SelectionState> weak = state;
  ui.set_event_handler(row, EventType::Clicked, [weak, row, key, selectable, action](Ui& u, InputEvent& event) {
    const SelectionPtr s = weak.lock();
    if (!s || in_control(u, event.target, row)) return;
    const bool shift = event.modifiers.shift;
    if (s->selected.empty() && action && !shift) {
      (*action)(u);
      return;
    }
    if (selectable) toggle(s, u, key, !picked(*s, key), shift);
  });
}

// Opacity 0 and 60 px down to shown, or back and then hidden.
void animate_bar(const SelectionPtr& state, Ui& ui, bool show) {
  const NodeId bar = state->bar.bar;
  if (!ui.live(bar)) return;
  std::size_t together = 0;
  if (show) {
    ui.set_visible(bar, true);
    ui.set_opacity(bar, 0);
    ui.set_translate_y(bar, 60);
    const std::size_t fade = ui.fade(bar, std::nullopt, 1, 220);
    const std::size_t rise = ui.translate_to(bar, {}, {std::nullopt, 0.0}, 320);
    ui.animation(rise)->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.16, 1, 0.3, 1));
    together = ui.animate_together({fade, rise});
  } else {
    const std::size_t fade = ui.fade(bar, std::nullopt, 0, 160);
    const std::size_t sink = ui.translate_to(bar, {}, {std::nullopt, 60.0}, 180);
    ui.animation(sink)->set_interpolator(dori_ui::anim::Interpolator::ease_in());
    together = ui.animate_together({fade, sink});
    std::weak_ptr<SelectionState> weak = state;
    ui.animation(together)->set_on_finished(dori_ui::anim::make_action([weak, bar](Ui& u) {
      const SelectionPtr s = weak.lock();
      if (s && !s->bar_shown) u.set_visible(bar, false);
    }));
  }
  ui.play(together);
}

void toast(const SelectionPtr& state, Ui& ui, const std::string& text) {
  widgets::toast(ui, state->bar.bar, "check", std::string(kToastTint), text);
}

// The data folder that holds the profile's content folder
// ({data}/instances/{id}/{kind folder}).
std::filesystem::path data_dir_of(const SelectionState& state) {
  return state.folder.parent_path().parent_path().parent_path();
}

bool readable(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs `one` for each key under the folder's lock (every switch of its files
// waits for the others) and counts those it did; a failure that throws ends
// the batch with what was done, so its completion still comes.
template <class F>
std::size_t count_done(const std::filesystem::path& folder, const std::vector<std::string>& keys, F one) {
  std::size_t count = 0;
  try {
    dori_core::files::PathLock lock(folder);
    for (const std::string& key : keys) {
      if (one(key)) ++count;
    }
  } catch (const std::exception& e) {
    dori_core::log_warn(std::string("Couldn't finish with the picked files: ") + e.what());
  }
  return count;
}

std::optional<std::filesystem::path> file_in(const std::filesystem::path& folder, const std::string& key) {
  std::filesystem::path on = folder / key;
  if (readable(on)) return on;
  std::filesystem::path off = folder / (key + std::string(dori_core::mods::kDisabledSuffix));
  if (readable(off)) return off;
  return std::nullopt;
}

}  // namespace

std::string key_of(const std::filesystem::path& path) {
  std::string name = dori::utf8::lossy(path.filename().native());
  if (name.ends_with(dori_core::mods::kDisabledSuffix)) name.resize(name.size() - dori_core::mods::kDisabledSuffix.size());
  return name;
}

bool in_control(const Ui& ui, NodeId target, NodeId row) {
  static constexpr std::string_view kControls[] = {"Button",     "CheckBox",    "ComboBox",
                                                   "MenuButton", "RadioButton", "ToggleButton"};
  for (std::optional<NodeId> at = target; at && *at != row;) {
    const dori_ui::node::Node* n = ui.node(*at);
    if (!n) return false;
    if (std::find(std::begin(kControls), std::end(kControls), n->type_name) != std::end(kControls)) return true;
    at = n->parent;
  }
  return false;
}

void set_click_action(Ui& ui, NodeId node, const packs::UiAction& action) {
  ui.set_event_handler(node, EventType::Clicked, [action](Ui& u, InputEvent&) {
    if (action) (*action)(u);
  });
}

void on_row_click(Ui& ui, NodeId row, const packs::UiAction& action) {
  hand_cursor(ui, row);
  ui.set_event_handler(row, EventType::Clicked, [row, action](Ui& u, InputEvent& e) {
    if (action && *action && !in_control(u, e.target, row)) (*action)(u);
  });
}

void add_list_check(const SelectionPtr& state, Ui& ui, NodeId row, const std::filesystem::path& path, bool selectable,
                    const packs::UiAction& action) {
  const std::string key = key_of(path);
  if (!selectable) {
    if (action) {
      hand_cursor(ui, row);
      set_click_action(ui, row, action);
    }
    const NodeId spacer = ui.region();
    ui.set_min_width(spacer, 22);
    ui.insert_child(row, 0, spacer);
    return;
  }
  const NodeId box = select_check(state, ui, key);
  state->rows.push_back({key, row, box});
  ui.insert_child(row, 0, box);
  hand_cursor(ui, row);
  click_rule(state, ui, row, key, true, action);
  ui.toggle_class(row, kSelectedClass, picked(*state, key));
  ui.toggle_class(row, kPickingClass, !state->selected.empty());
}

void add_card_check(const SelectionPtr& state, Ui& ui, NodeId card, NodeId holder, const std::filesystem::path& path,
                    bool selectable, const packs::UiAction& action) {
  const std::string key = key_of(path);
  if (selectable) {
    const NodeId box = select_check(state, ui, key);
    state->rows.push_back({key, card, box});
    ui.insert_child(holder, UINT64_MAX, box);
    ui.toggle_class(card, kSelectedClass, picked(*state, key));
    ui.toggle_class(card, kPickingClass, !state->selected.empty());
  }
  if (selectable || action) {
    hand_cursor(ui, card);
    click_rule(state, ui, card, key, selectable, action);
  }
}

void toggle(const SelectionPtr& state, Ui& ui, const std::string& key, bool select, bool range) {
  // A range spans the shown rows between the anchor and the row.
  const std::vector<std::string> keys = shown_keys(ui, *state);
  const auto position = [&](const std::string& k) -> std::optional<std::size_t> {
    const auto at = std::find(keys.begin(), keys.end(), k);
    if (at == keys.end()) return std::nullopt;
    return static_cast<std::size_t>(at - keys.begin());
  };
  const std::optional<std::size_t> anchor = state->anchor ? position(*state->anchor) : std::nullopt;
  if (range && anchor) {
    const std::size_t i = *anchor;
    const std::size_t j = position(key).value_or(0);
    for (std::size_t at = std::min(i, j); at <= std::max(i, j); ++at) {
      if (!picked(*state, keys[at])) state->selected.push_back(keys[at]);
    }
  } else if (select) {
    if (!picked(*state, key)) state->selected.push_back(key);
  } else {
    std::erase(state->selected, key);
  }
  state->anchor = key;
  apply(state, ui);
}

void apply(const SelectionPtr& state, Ui& ui) {
  const std::vector<SelectableRow> rows = state->rows;
  for (const SelectableRow& row : rows) {
    const bool on = picked(*state, row.key);
    ui.set_selected(row.check, on);
    ui.toggle_class(row.row, kSelectedClass, on);
  }
  refresh_bar(state, ui);
}

void refresh_bar(const SelectionPtr& state, Ui& ui) {
  const std::size_t n = state->selected.size();
  const std::string count = n > 0 ? std::to_string(n) + " selected" : "Pick " + state->kind_name;
  if (ui.text(state->bar.count) != count) ui.set_text(state->bar.count, count);
  ui.set_text(state->bar.select_all, n > 0 && n == shown_keys(ui, *state).size() ? "Select none" : "Select all");
  if ((n > 0) != state->bar_shown) {
    state->bar_shown = n > 0;
    animate_bar(state, ui, state->bar_shown);
  }
  for (const NodeId button : {state->bar.enable, state->bar.disable, state->bar.remove}) ui.set_disable(button, n == 0);
  for (const SelectableRow& row : state->rows) ui.toggle_class(row.row, kPickingClass, n > 0);
}

void select_all(const SelectionPtr& state, Ui& ui) {
  std::vector<std::string> shown = shown_keys(ui, *state);
  if (state->selected.size() == shown.size()) {
    state->selected.clear();
  } else {
    state->selected = std::move(shown);
  }
  apply(state, ui);
}

void clear(const SelectionPtr& state, Ui& ui) {
  state->selected.clear();
  apply(state, ui);
}

void on_key(const SelectionPtr& state, Ui& ui, InputEvent& event) {
  namespace key = dori_ui::event::key;
  if (event.key == key::kA && (event.modifiers.control || event.modifiers.command)) {
    state->selected = shown_keys(ui, *state);
    apply(state, ui);
    event.consumed = true;
  } else if (event.key == key::kEscape && !state->selected.empty()) {
    clear(state, ui);
    event.consumed = true;
  } else if (event.key == key::kDelete && !state->selected.empty()) {
    confirm_delete(state, ui);
    event.consumed = true;
  }
}

void prune(const SelectionPtr& state, Ui& ui) {
  const std::vector<std::string> keys = shown_keys(ui, *state);
  std::erase_if(state->selected,
                [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) == keys.end(); });
  refresh_bar(state, ui);
}

std::optional<std::filesystem::path> current_file(const SelectionState& state, const std::string& key) {
  return file_in(state.folder, key);
}

void set_enabled(const SelectionPtr& state, Ui& ui, bool on) {
  if (state->busy) return;
  state->busy = true;
  const std::vector<std::string> keys = state->selected;
  widgets::background(
      ui,
      [folder = state->folder, keys, on] {
        return count_done(folder, keys, [&](const std::string& key) {
          const auto file = file_in(folder, key);
          if (!file) return false;
          const std::string name = file->filename().native();
          return dori_core::mods::switched_name(name, on) != name &&
                 static_cast<bool>(dori_core::mods::switch_file(folder, name, on));
        });
      },
      [weak = std::weak_ptr<SelectionState>(state), keys, on](Ui& u, std::size_t count) {
        const SelectionPtr s = weak.lock();
        if (!s) return;
        s->busy = false;
        if (!u.node(s->bar.bar)) return;  // the list is gone
        for (const SelectableRow& row : std::vector<SelectableRow>(s->rows)) {
          if (std::find(keys.begin(), keys.end(), row.key) != keys.end() && u.node(row.row)) {
            u.play(u.fade(row.row, std::nullopt, on ? 1.0 : 0.5, 180));
          }
        }
        toast(s, u, std::string(on ? "Enabled" : "Disabled") + " " + std::to_string(count) + " " +
                        noun(s->kind_name, count));
        u.after_delay(200, [weak](Ui& later) {
          if (const SelectionPtr again = weak.lock()) refresh_list(again, later);
        });
      });
}

void confirm_delete(const SelectionPtr& state, Ui& ui) {
  const std::size_t n = state->selected.size();
  if (n == 0 || state->busy) return;
  const std::string question = "Delete " + std::to_string(n) + " " + noun(state->kind_name, n) + "?";
  dori_ui::dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = question;
  spec.header = question;
  spec.content = "They're moved to this profile's backups folder, so you can bring them back if you need them.";
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  *handle.on_result = [state, keys = state->selected](Ui& u, dori_ui::dialog::DialogResult result) {
    delete_to_backups(state, u, keys, result);
  };
  app::show_over_shell(ui, handle);
}

void delete_to_backups(const SelectionPtr& state, Ui& ui, const std::vector<std::string>& keys,
                       const dori_ui::dialog::DialogResult& result) {
  if (!result || result->code != 'O' || result->label != "OK" || state->busy) return;
  state->busy = true;
  widgets::background(
      ui,
      [folder = state->folder, data_dir = data_dir_of(*state), profile = state->profile.id.value_or(""),
       kind = state->kind, keys] {
        return count_done(folder, keys, [&](const std::string& key) {
          const auto file = file_in(folder, key);
          // An older backup of the same name is kept beside it.
          if (!file || !dori_core::mods::move_to_backups(folder, file->filename().native())) return false;
          (void)dori_core::instance::forget_installed_asset(data_dir, profile, kind, key);
          return true;
        });
      },
      [weak = std::weak_ptr<SelectionState>(state)](Ui& u, std::size_t count) {
        const SelectionPtr s = weak.lock();
        if (!s) return;
        s->busy = false;
        s->selected.clear();
        if (!u.node(s->bar.bar)) return;  // the list is gone
        toast(s, u, "Deleted " + std::to_string(count) + " " + noun(s->kind_name, count) + " - kept in backups");
        refresh_list(s, u);
      });
}

void refresh_list(const SelectionPtr& state, Ui& ui) {
  if (const packs::ListRefresh refresh = state->refresh; refresh && *refresh) (*refresh)(ui);
}

std::string noun(std::string_view kind_name, std::size_t count) {
  if (count == 1 && kind_name.ends_with('s')) kind_name.remove_suffix(1);
  return std::string(kind_name);
}

}  // namespace dori_launcher::screens::instance::selection
