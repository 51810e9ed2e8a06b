// The running-game panel's live parts.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/running/viewer.hpp"
#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::running_instance {
namespace {

namespace node = dori_ui::node;
using dori_system::game::RunningGame;
using dori_ui::ui::Ui;

using widgets::text_label;

// The installed mods whose files are in the mods folder and not turned
// off, by title.
std::vector<dori_core::instance::InstalledAsset> active_mods(const std::filesystem::path& data_dir,
                                                             const std::string& profile_id) {
  std::set<std::string> present;
  for (const auto& entry : dori_core::mods::list_folder(dori_core::instance::mods_dir(data_dir, profile_id))) {
    // A mod turned off as tool.jar.disabled puts no tool.jar in the set, so its install record
    // finds no match below and is left out.
    if (!entry.name.ends_with(".disabled")) present.insert(entry.name);
  }
  std::vector<dori_core::instance::InstalledAsset> kept;
  for (auto& record :
       dori_core::instance::read_installed_assets(data_dir, profile_id, dori_core::instance::ContentKind::Mod)) {
    // A record without a filename can't be matched to a file and is dropped too.
    if (record.filename && present.count(*record.filename)) kept.push_back(std::move(record));
  }
  // Titles compare without regard to case. A missing title counts as empty and sorts first, and
  // records with equal titles stay in the order they were read.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return dori_core::unicode_case::lower(a.title.value_or("")) < dori_core::unicode_case::lower(b.title.value_or(""));
  });
  return kept;
}

// The tab's heading and one row per mod.
std::vector<NodeId> mods_rows(Ui& ui, const std::vector<dori_core::instance::InstalledAsset>& mods) {
  std::vector<NodeId> rows{text_label(ui, "run-mods-head", mods_heading(mods.size()))};
  if (mods.empty()) rows.push_back(text_label(ui, "log-empty", "No mods from the browser are active in this profile."));
  for (const auto& mod : mods) {
    const NodeId description = text_label(ui, "run-mod-desc", mod.description.value_or(""));
    ui.set_max_width(description, 700);
    const NodeId texts = ui.vbox({text_label(ui, "run-mod-name", mod.title.value_or("")), description}, 2);
    // The texts take the spare width, which pushes the version to the row's right end.
    ui.set_hgrow(texts, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    const NodeId row = ui.hbox({texts, text_label(ui, "run-mod-version", mod.version_number.value_or(""))}, 12);
    ui.add_class(row, "run-mod-row");
    ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
    rows.push_back(row);
  }
  return rows;
}

// The tab's page: the mods folder and the install records are read on a
// worker, the rows come when they are in.
NodeId mods_page(Ui& ui, const std::filesystem::path& data_dir, const RunningGame& game) {
  // The box starts empty and the pane is returned at once; the worker's answer fills the box
  // later.
  const NodeId box = ui.vbox({}, 6);
  ui.set_padding(box, {2, 2, 2, 2});
  const NodeId pane = ui.scroll_pane(box);
  for (const char* cls : {"card", "log-card", "run-mods"}) ui.add_class(pane, cls);
  // The folder and the profile's id are copied into the job, as it can still be running after this
  // call has returned.
  widgets::background(
      ui, [data_dir, profile_id = game.profile.id.value_or("")] { return active_mods(data_dir, profile_id); },
      [box](Ui& u, const std::vector<dori_core::instance::InstalledAsset>& mods) {
        // The page may have been destroyed while the worker was reading; the rows then have
        // nowhere to go.
        if (u.live(box)) u.replace_children(box, mods_rows(u, mods));
      });
  return pane;
}

// Builds each tab's page on first request and keeps its node, so going back to a tab shows the
// same page with its state. The log viewer writes the shared counts and tick copies them into the
// page's labels.
class RunningView final : public shell::game_window::GameView {
 public:
  void tick(Ui& ui, const RunningGame& game, const shell::game_window::PageNodes& nodes) override {
    ui.set_text(nodes.sub, "for " + duration_text(dori::clock::now_millis() - game.started_at));
    // The state label doubles as the marker that the change to closed was already made, so the
    // block runs once and not on each tick.
    if (!game.is_running() && ui.text(nodes.state) != "Closed") {
      ui.set_text(nodes.state, "Closed");
      ui.add_class(nodes.dot, "run-dot-off");
      ui.set_disable(nodes.stop, true);
      ui.set_text(nodes.stop, "Closed");
    }
    // These stay at zero until log_card has been called, because the viewer it builds does the
    // counting.
    ui.set_text(nodes.warnings, std::to_string(counts_->warnings));
    ui.set_text(nodes.errors, std::to_string(counts_->errors));
  }

  NodeId log_card(Ui& ui, const RunningGame& game) override {
    // A page that was destroyed together with its surroundings leaves a dead id here, so having an
    // id isn't enough to reuse it.
    if (!logs_ || !ui.live(*logs_)) {
      auto source = std::make_shared<const std::function<std::optional<std::filesystem::path>()>>(
          [path = game.log_path]() -> std::optional<std::filesystem::path> { return path; });
      logs_ = running_instance::log_card(ui, std::move(source), counts_);
    }
    return *logs_;
  }

  NodeId mods_list(Ui& ui, const RunningGame& game) override {
    if (!mods_ || !ui.live(*mods_)) mods_ = mods_page(ui, app::app()->env().data_dir, game);
    // The entrance plays each time the tab is asked for, also when the page was built before.
    if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, *mods_);
    return *mods_;
  }

  void release(Ui& ui) override {
    // Both ids are cleared even when their nodes are already gone, so the next request builds a
    // new page.
    for (auto* page : {&logs_, &mods_}) {
      if (*page && ui.live(**page)) ui.destroy(**page);
      page->reset();
    }
  }

 private:
  // Made with the view and not with the log page, so tick can read it before any page exists.
  std::shared_ptr<LogCounts> counts_ = std::make_shared<LogCounts>();
  std::optional<NodeId> logs_;
  std::optional<NodeId> mods_;
};

}  // namespace

std::shared_ptr<shell::game_window::GameView> game_view() { return std::make_shared<RunningView>(); }

}  // namespace dori_launcher::screens::running_instance
