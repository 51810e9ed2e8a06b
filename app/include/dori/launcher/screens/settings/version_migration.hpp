#pragma once
// Moving a profile to another Minecraft version with its mods, packs and
// settings: the card's target list, the catalogue check and its plan, the
// run with its outcome, and the worker that copies or changes the profile.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::version_migration {

// One open card, shared by every closure its screens register. UI thread.
struct State {
  dori_core::instance::Instance profile;        // as it was when the card opened
  std::function<void(dori_ui::ui::Ui&)> close;  // closes the card
  app::UiAction on_changed;                     // after the profile moved
  app::NodeId card;                             // each screen replaces its children
  bool busy = false;                            // the backdrop does not close the card
};
using StatePtr = std::shared_ptr<State>;

// One content file (or pack folder) of the profile and what the target
// offers.
struct PlanItem {
  std::filesystem::path file;                                         // as listed, ".disabled" included
  std::optional<dori_core::instance::InstalledAsset> asset;           // its installed-content record
  std::optional<dori_core::modrinth::ProjectVersion> target_version;  // none: no build found or not asked
  bool disabled = false;                                              // the name ends in ".disabled"
  bool checked = false;                                               // the catalogue answered
  int kind = 0;                                                       // 0 mod, 1 resource pack, 2 shader pack
};

struct Plan {
  std::string target;
  std::vector<PlanItem> items;
  std::vector<dori_core::modrinth::ProjectVersion> dependencies;
};

// Where the run's status goes: a text and a fraction from 0 to 1. Any
// thread; the run screen's reporter posts both to the UI thread.
class MigrationProgress {
 public:
  using Sink = std::function<void(const std::string& status, double fraction)>;
  explicit MigrationProgress(Sink sink) : sink_(std::move(sink)) {}
  void report(const std::string& status, double fraction) const {
    if (sink_) sink_(status, fraction);
  }

 private:
  Sink sink_;
};

// The rank of `version` among the supported versions (0 oldest .. 8
// newest) by exact comparison; -1 when it is none of them.
int version_index(const std::string& version);

// The name a plan row and the progress show: the installed record's title
// (empty when it has none), else the file name without any ".disabled".
std::string item_name(const PlanItem& item);

// The target list: every supported version but the profile's, newest first.
void show(dori_ui::ui::Ui& ui, const StatePtr& state);
// The check screen for `target`; the check runs on a background thread.
void progress(dori_ui::ui::Ui& ui, const StatePtr& state, const std::string& target);

// The catalogue check: every mod, resource pack and shader pack of the
// profile looked up for `target` on six threads, `finished` told the
// fraction done after each (six lookups at a time unless measured with
// fewer); then the new dependencies the moving mods need.
// Worker threads only.
dori::Result<Plan> build_plan(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                              const std::string& target, const std::function<void(double finished)>& finished,
                              int lookup_threads = 6);
// The plan screen (or the check's failure) in place of the check screen,
// whose title and status labels it is given.
void show_plan(dori_ui::ui::Ui& ui, const StatePtr& state, app::NodeId title, app::NodeId status,
               dori::Result<Plan> plan);
// One group of plan rows under "{title}  ·  {count}".
app::NodeId group(dori_ui::ui::Ui& ui, const std::string& title, const std::string& extra_class,
                  const std::string& icon, const std::string& colour, const std::vector<PlanItem>& items,
                  const std::function<std::string(const PlanItem&)>& note);
// The run screen: the copy and worlds choices read from the plan screen's
// radio button and check box, `migrate` on a background thread, its
// reports shown as they come, then the outcome.
void run_step(dori_ui::ui::Ui& ui, const StatePtr& state, Plan plan, app::NodeId copy_button,
              app::NodeId worlds_box);
// The outcome: the done view naming the profile and its new version, or
// the failure with Close.
void show_result(dori_ui::ui::Ui& ui, const StatePtr& state, const Plan& plan, app::NodeId title,
                 app::NodeId status, bool copy, dori::Result<dori_core::instance::Instance> moved);

// Copies `source` to `target` when it is a regular file, not a link; else
// does nothing and succeeds. The folders above `target` are made.
dori::Status copy_file_if_present(const std::filesystem::path& source, const std::filesystem::path& target);
// Copies the folder `source` into `target` recursively: sub-folders and
// regular files; links and anything else are skipped, and folders are made
// only for the files copied into them. A missing source does nothing.
dori::Status copy_dir(const std::filesystem::path& source, const std::filesystem::path& target);

// The file work of a change: a copy of the profile for the target version
// (`copy`), or the profile itself changed. Gives the saved profile or the
// failure that ended the run. Worker threads only.
dori::Result<dori_core::instance::Instance> migrate(const dori_core::Env& env,
                                                    const dori_core::instance::Instance& profile, const Plan& plan,
                                                    bool copy, bool copy_worlds, const MigrationProgress& progress);

}  // namespace dori_launcher::screens::version_migration
