// The saved looks card under the Locker's stage: a chip per saved look (a
// click wears it, a right click updates or deletes it), the worn one lit,
// and "Save current" with its naming dialog.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::view {

namespace {

namespace data = dori_core::data;
using dori_ui::ui::Ui;
using loadouts::Loadout;

constexpr const char* kSuccess = "#3DDC97";
constexpr const char* kFailure = "#E9C65A";

// The newest wear asked for; an older one still queued is skipped, and the
// result of one already under way is not shown.
std::atomic<std::uint64_t> g_latest_wear{0};

template <class T>
bool both_absent_or_equal(const std::optional<T>& a, const std::optional<T>& b) {
  return a == b;
}

// Runs `work` on the looks thread after the record work queued before it,
// and `done` with its result on the UI thread.
template <class F, class G>
void on_looks_thread(Ui& ui, F work, G done) {
  widgets::pooled(ui, loadouts::looks_thread(), std::move(work), std::move(done));
}

// Where a result lands: by the chip or the page it was asked from, or, when
// the page was opened again meanwhile, by the shell (a toast shows on the
// window's root) with the Locker built again while it is still shown.
struct Landing {
  NodeId chip;
  NodeId page;
  app::UiAction back;

  static Landing at(NodeId chip, NodeId page) { return {chip, page, app::app()->state().borrow()->page_action}; }
  NodeId anchor(Ui& ui) const {
    for (NodeId n : {chip, page})
      if (ui.live(n) && ui.window_of(n)) return n;
    const app::AppPtr a = app::app();
    return a->has_shell() ? a->shell() : page;
  }
  void rebuild_page(Ui& ui) const {
    if (ui.live(page)) {
      rebuild(ui, page);
    } else {
      app::app()->reload_page_if(ui, back);
    }
  }
};

void show_failure(Ui& ui, NodeId at, std::string_view context, const dori::Error& failure) {
  log_warn(context, failure);
  widgets::toast(ui, at, "info", kFailure, failure.text());
}

// A rewritten list lands: its toast (the failure's when it was not
// written) and the page built again.
void after_save(Ui& ui, const dori::Status& saved, const Landing& at, const std::string& done) {
  if (!saved) {
    show_failure(ui, at.anchor(ui), "[locker] saved looks not written", saved.error());
  } else if (!done.empty()) {
    widgets::toast(ui, at.anchor(ui), "check", kSuccess, done);
  }
  at.rebuild_page(ui);
}

std::vector<Loadout> with_name_replaced(const std::string& name, const dori_core::Env& env) {
  std::vector<Loadout> looks = loadouts::load(env.data_dir);
  for (Loadout& l : looks)
    if (l.name.value_or("") == name) l = Loadout::capture(env, name);
  return looks;
}

// One skin upload at a time, the SKIN section's or a look's: two at once
// would end in either order. False, with nothing started, while one is on
// its way.
bool start_skin_upload(Ui& ui, const app::AppPtr& app, const data::skin_library::Skin& upload) {
  using dori_net::auth::session::MinecraftSession;
  // Held by the sign-in check and then the upload, as the SKIN section's.
  const std::shared_ptr<const void> busy = start_busy(&LockerState::skin_upload);
  if (!busy) return false;
  app->require_signed_in(
      ui, std::make_shared<const std::function<void(Ui&, const MinecraftSession&)>>(
              [skin = upload, dir = app->env().data_dir, busy](Ui& u, const MinecraftSession& session) {
                widgets::background(
                    u,
                    [skin, dir, token = session.minecraft_access_token.value_or(""), uuid = session.uuid] {
                      return static_cast<bool>(data::skin_library::upload(dir, skin, token, uuid));
                    },
                    [busy](Ui&, bool uploaded) {
                      if (uploaded) cosmetic_ui::clear_card_cache();
                    });
              }));
  return true;
}

// The saved looks as the card shows them, each lit when it is what is worn.
struct ShownLook {
  Loadout look;
  bool worn = false;
};
struct ShownLooks {
  std::filesystem::path data_dir;
  std::vector<ShownLook> looks;
};
// The last read's looks, for the next card of that folder.
thread_local std::shared_ptr<const ShownLooks> t_shown;

bool same_looks(const std::vector<ShownLook>& a, const std::vector<ShownLook>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ShownLook& x, const ShownLook& y) {
    return x.worn == y.worn && loadouts::same_look(x.look, y.look);
  });
}

ShownLooks read_looks(const dori_core::Env& env) {
  ShownLooks out{env.data_dir, {}};
  for (Loadout& look : loadouts::load(env.data_dir)) {
    const bool worn = is_current_look(env, look);
    out.looks.push_back({std::move(look), worn});
  }
  return out;
}

NodeId look_chip(Ui& ui, const ShownLook& shown, NodeId page) {
  const Loadout& look = shown.look;
  const NodeId chip = ui.button(look.name.value_or(""));
  std::vector<std::string> classes{"button", "fchip"};
  if (shown.worn) classes.emplace_back("fchip-active");
  ui.set_classes(chip, std::move(classes));
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make("Wear this look \u00b7 right-click to update or delete");
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(chip, std::move(tip));
  widgets::on_action(ui, chip, [look, chip, page](Ui& u) { wear_look(u, look, chip, page); });
  ui.add_event_handler(chip, dori_ui::event::EventType::ContextMenuRequested,
                       [name = look.name.value_or(""), chip, page](Ui& u, dori_ui::event::InputEvent& e) {
                         if (!u.live(chip)) return;
                         u.show_context_menu(e.window, look_menu_items(name, chip, page), e.scene_x, e.scene_y);
                         e.consumed = true;
                       });
  return chip;
}

// A chip per look, then "Save current".
void fill_chips(Ui& ui, NodeId flow, NodeId page, const std::vector<ShownLook>& looks) {
  std::vector<NodeId> chips;
  for (const ShownLook& shown : looks) chips.push_back(look_chip(ui, shown, page));
  const NodeId save = ui.button("Save current");
  ui.set_classes(save, {"button", "fchip"});
  ui.set_graphic(save, ui.icon("plus", dori_ui::color::Color::parse("#A9A9B3"), 12, 2.4));
  widgets::on_action(ui, save, [page, count = looks.size()](Ui& u) { save_look_dialog(u, page, count); });
  chips.push_back(save);
  ui.replace_children(flow, chips);
}

}  // namespace

bool is_current_look(const dori_core::Env& env, const Loadout& look) {
  const auto& dir = env.data_dir;
  if (!both_absent_or_equal(look.cape, data::cape_library::equipped(dir))) return false;
  if (!both_absent_or_equal(look.wings, data::wings::equipped(dir))) return false;
  if (!both_absent_or_equal(look.aura, data::auras::equipped(dir))) return false;
  if (look.wings && look.wings_settings && !(data::wings::look(dir, *look.wings) == *look.wings_settings)) return false;
  if (look.aura && look.aura_settings && !(data::auras::look(dir, *look.aura) == *look.aura_settings)) return false;
  if (look.name_style_on) {
    if (*look.name_style_on != data::name_style::enabled(dir)) return false;
    if (*look.name_style_on &&
        look.name_style != dori_core::shared::name_style::to_text(data::name_style::style(dir)))
      return false;
  }
  if (look.wear && *look.wear != loadouts::current_wear(dir)) return false;
  if (look.kill_fx && *look.kill_fx != data::kill_fx::equipped(dir).value_or("")) return false;
  if (look.skin) {
    const auto skin = loadouts::equipped_skin(dir);
    if (!skin || *skin != *look.skin) return false;
  }
  if (look.extras) {
    const auto worn = [&](const char* key, const std::optional<std::string>& equipped) {
      const auto it = look.extras->find(key);
      return it == look.extras->end() || it->second == equipped.value_or("");
    };
    if (!worn("pet", data::pets::equipped(dir)) || !worn("shield", data::shields::equipped(dir))) return false;
  }
  return true;
}

void wear_look(Ui& ui, const Loadout& look, NodeId chip, NodeId page) {
  const app::AppPtr app = app::app();
  const std::uint64_t wear = ++g_latest_wear;
  const bool signed_in = app->account().has_value();
  on_looks_thread(
      ui,
      [env = app->env(), look, wear, signed_in]() -> std::optional<std::pair<loadouts::WearOutcome, WornFiles>> {
        if (g_latest_wear != wear) return std::nullopt;
        // The Store writes the same files on the equip files' writer
        // thread: the look's writes wait their turn there.
        loadouts::WearOutcome outcome;
        (void)write_worn_waiting(env.data_dir, nullptr, [&outcome, &env, &look] {
          outcome = loadouts::wear_into_stores(env, look);
          return !outcome.failure;
        });
        // Set before any later sync captures the outfit.
        if (outcome.upload && signed_in) loadouts::set_skin_override(outcome.upload->id);
        // What the page shows as worn once it lands.
        return std::pair{std::move(outcome), read_worn_files(env)};
      },
      [look, at = Landing::at(chip, page), wear, dir = app->env().data_dir](
          Ui& u, std::optional<std::pair<loadouts::WearOutcome, WornFiles>> worn) {
        if (!worn) return;
        keep_written_files(dir, std::move(worn->second));
        // A newer wear shows its own result.
        if (g_latest_wear != wear) return;
        const loadouts::WearOutcome& outcome = worn->first;
        const app::AppPtr a = app::app();
        if (look.name_style_on) name_style_editor::forget_remembered_style();
        // With another upload on its way the look's skin stays off, and the
        // player is told so.
        const bool skin_waits = outcome.upload && a->account() && !start_skin_upload(u, a, *outcome.upload);
        if (outcome.upload && (skin_waits || !a->account())) loadouts::set_skin_override(std::nullopt);
        {
          auto s = state();
          s->chosen_cloak.reset();
          s->chosen_wings.reset();
          s->chosen_aura.reset();
        }
        const std::string name = look.name.value_or("");
        if (outcome.failure) {
          show_failure(u, at.anchor(u), "[locker] look not fully worn",
                       outcome.failure->wrap("Couldn't wear \"" + name + "\""));
        } else {
          widgets::toast(u, at.anchor(u), "check", kSuccess, "\"" + name + "\" equipped");
        }
        if (skin_waits) {
          widgets::toast(u, at.anchor(u), "info", kFailure,
                         "Another skin is still uploading - wear the look again once it's done.");
        }
        at.rebuild_page(u);
      });
}

void save_look(Ui& ui, bool confirmed, NodeId field, NodeId page) {
  std::string name(dori::unicode_space::trim(ui.text(field)));
  if (!confirmed || name.empty()) return;
  on_looks_thread(
      ui,
      [env = app::app()->env(), name] {
        std::vector<Loadout> looks = loadouts::load(env.data_dir);
        const std::string lowered = dori_core::unicode_case::lower(name);
        std::erase_if(looks,
                      [&](const Loadout& l) { return dori_core::unicode_case::lower(l.name.value_or("")) == lowered; });
        looks.push_back(Loadout::capture(env, name));
        // The look becomes the worn one only once it is in the list.
        dori::Status saved = loadouts::save(env.data_dir, looks);
        if (saved) (void)loadouts::set_active(env.data_dir, name);
        return saved;
      },
      [at = Landing::at(page, page)](Ui& u, const dori::Status& saved) { after_save(u, saved, at, ""); });
}

void save_look_dialog(Ui& ui, NodeId page, std::size_t count) {
  namespace dialog = dori_ui::dialog;
  const NodeId field = ui.text_field("Look " + std::to_string(count + 1), false, "text-field", "TextField");
  dialog::DialogSpec form = widgets::alert(ui, 3);
  form.title = "Save loadout";
  // Beside a field of its own the dialog shows its header, not its content text.
  form.header = "Name this look - cloak, wings, aura, bodywear, kill effect, skin and name style, with their colours "
                "and settings";
  form.custom_content = field;
  dialog::DialogHandle handle = dialog::build(ui, form);
  *handle.on_result = [field, page](Ui& u, const dialog::DialogResult& result) {
    save_look(u, result == dialog::DialogButton{"OK", 'O'}, field, page);
  };
  app::show_over_shell(ui, handle);
  ui.focus(field);
}

void update_look(Ui& ui, const std::string& name, NodeId chip, NodeId page) {
  on_looks_thread(
      ui, [env = app::app()->env(), name] { return loadouts::save(env.data_dir, with_name_replaced(name, env)); },
      [name, at = Landing::at(chip, page)](Ui& u, const dori::Status& saved) {
        after_save(u, saved, at, "\"" + name + "\" updated");
      });
}

void delete_look(Ui& ui, const std::string& name, NodeId page) {
  on_looks_thread(
      ui,
      [env = app::app()->env(), name] {
        std::vector<Loadout> looks = loadouts::load(env.data_dir);
        std::erase_if(looks, [&](const Loadout& l) { return l.name.value_or("") == name; });
        return loadouts::save(env.data_dir, looks);
      },
      [at = Landing::at(page, page)](Ui& u, const dori::Status& saved) { after_save(u, saved, at, ""); });
}

std::vector<dori_ui::ui::MenuItem> look_menu_items(const std::string& name, NodeId chip, NodeId page) {
  using dori_ui::ui::MenuItem;
  MenuItem update = MenuItem::make("Update with what I'm wearing now");
  update.action = std::make_shared<const std::function<void(Ui&)>>(
      [name, chip, page](Ui& u) { update_look(u, name, chip, page); });
  MenuItem remove = MenuItem::make("Delete \"" + name + "\"");
  remove.action = std::make_shared<const std::function<void(Ui&)>>([name, page](Ui& u) { delete_look(u, name, page); });
  return {std::move(update), std::move(remove)};
}

NodeId loadout_card(Ui& ui, NodeId page) {
  const NodeId label = widgets::classed_label(ui, {"t-strong"}, "Loadouts");
  const NodeId flow = ui.flow_pane({}, 6, 6);
  const dori_core::Env env = app::app()->env();
  // What the last read of this folder found shows at once; the card's own
  // read on the looks thread replaces it when it differs.
  std::shared_ptr<const ShownLooks> built = t_shown && t_shown->data_dir == env.data_dir ? t_shown : nullptr;
  if (!built) built = std::make_shared<const ShownLooks>(ShownLooks{env.data_dir, {}});
  fill_chips(ui, flow, page, built->looks);
  on_looks_thread(
      ui, [env] { return std::make_shared<const ShownLooks>(read_looks(env)); },
      [flow, page, built](Ui& u, std::shared_ptr<const ShownLooks> read) {
        t_shown = read;
        if (u.live(flow) && !same_looks(built->looks, read->looks)) fill_chips(u, flow, page, read->looks);
      });
  const NodeId card = ui.vbox({label, flow}, 10);
  ui.set_padding(card, {14, 14, 14, 14});
  ui.add_class(card, "card");
  ui.set_min_height(card, dori_ui::layout::kUsePref);
  return card;
}

}  // namespace dori_launcher::screens::locker::view
