/*
 * Chooses fixes that go together and predicts their effect without touching a file. The Planner
 * keeps its claims, chosen fixes and unsolved issues over all passes. In each pass run lets it
 * choose, applies the chosen fixes to a copy of the inventory and checks that copy for the issues
 * of the next pass. This ends when no issue is left, nothing new is chosen, a state repeats or the
 * pass limit is reached.
 */
#include "dori/doctor/fix_runner/plan.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "dori/doctor/checks/mod_files.hpp"
#include "overloaded.hpp"

namespace dori_doctor::fix_runner {
namespace {

namespace fs = std::filesystem;
using diagnosis::Fix;
using diagnosis::Issue;
using diagnosis::Severity;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

// An update and turning the same file on go together; any other two
// different actions on one target clash.
bool compatible(const std::string& a, const std::string& b) {
  // Both orders are spelled out, as either action may have claimed the target first.
  return a == b || (a.starts_with("update:") && b.starts_with("enable:")) ||
         (a.starts_with("enable:") && b.starts_with("update:"));
}

// The fix with each action once: the same action on the same target, met
// again, is the same change.
Fix without_repeats(const Fix& fix) {
  Fix out = fix;
  out.actions.clear();
  std::set<std::pair<std::string, std::string>> seen;
  for (const Action& action : fix.actions) {
    // emplace reports false for a pair already seen, so the first occurrence stays and the order
    // is kept.
    if (seen.emplace(action_target(action), action_key(action)).second) out.actions.push_back(action);
  }
  return out;
}

// The state of one planning call.
class Planner {
 public:
  // Keeps a reference, so the set has to outlive the planner.
  Planner(const std::set<std::string>& excluded) : excluded_(excluded) {}

  // Chooses for the issues; true when a new fix was chosen.
  bool choose(const std::vector<Issue>& issues) {
    bool chose = false;
    // Earlier issues claim their targets first, so the order of the list decides which side gives
    // way in a clash.
    for (const Issue& issue : issues) {
      // A tip is neither fixed nor listed as unsolved.
      if (issue.severity == Severity::Tip) continue;
      std::vector<Fix> options;
      for (const Fix& fix : issue.fixes) options.push_back(without_repeats(fix));
      // Points into options, which ends with this round; what is kept has to be copied.
      const Fix* fitting = first_fitting(options);
      if (fitting == nullptr) {
        mark_unsolved(issue);
        continue;
      }
      const std::string key = fix_key(fitting->actions);
      const auto same_key = [&](const Fix& f) { return fix_key(f.actions) == key; };
      // The same fix, perhaps chosen for another issue, already covers this one.
      if (std::any_of(chosen_.begin(), chosen_.end(), same_key)) continue;
      // Actions already planned are left out; nothing left: the issue is
      // covered.
      Fix taken = *fitting;
      // If disabling A is already planned, a fix that disables A and installs B adds only the
      // install.
      std::erase_if(taken.actions, [&](const Action& action) { return planned(action); });
      if (taken.actions.empty()) continue;
      // Each target holds one key, so when an update and an enable meet on a file, the later one's
      // key stands.
      for (const Action& action : taken.actions) claims_[action_target(action)] = action_key(action);
      chosen_.push_back(std::move(taken));
      // An issue listed as unsolved in an earlier pass is struck off once a fix for it is chosen.
      std::erase_if(unsolved_, [&](const Issue& u) { return u.id == issue.id; });
      chose = true;
    }
    return chose;
  }

  const std::vector<Fix>& chosen() const { return chosen_; }
  Plan result() const { return Plan{chosen_, unsolved_}; }

 private:
  // The same action on the same target is in a chosen fix.
  bool planned(const Action& action) const {
    const auto claim = claims_.find(action_target(action));
    return claim != claims_.end() && claim->second == action_key(action);
  }

  // Fixes are tried in the order the issue gives them, and the first that is neither excluded nor
  // in a clash is taken. The result points into the list passed in.
  const Fix* first_fitting(const std::vector<Fix>& fixes) const {
    for (const Fix& fix : fixes) {
      // The key covers the whole fix, including actions that are already planned and will be left
      // out later.
      if (excluded_.contains(fix_key(fix.actions))) continue;
      const bool clash = std::any_of(fix.actions.begin(), fix.actions.end(), [&](const Action& action) {
        const auto claim = claims_.find(action_target(action));
        return claim != claims_.end() && !compatible(claim->second, action_key(action));
      });
      if (!clash) return &fix;
    }
    return nullptr;
  }

  void mark_unsolved(const Issue& issue) {
    // Compared by id, since the same issue can come back in a later pass.
    const bool listed = std::any_of(unsolved_.begin(), unsolved_.end(), [&](const Issue& u) { return u.id == issue.id; });
    if (!listed) unsolved_.push_back(issue);
  }

  const std::set<std::string>& excluded_;
  std::vector<Fix> chosen_;
  std::map<std::string, std::string> claims_;
  std::vector<Issue> unsolved_;
};

// What the chosen actions do to files, in action order.
struct FileEffects {
  std::vector<std::pair<fs::path, bool>> enabled;  // the last entry for a path wins
  std::vector<fs::path> removed;
  std::vector<fs::path> updated;
  // Points into the fixes given to simulate, which have to stay unchanged while these effects are
  // in use.
  std::vector<const action::Install*> installs;

  // Searches from the back, so a disable followed by an enable gives true; nullopt means that no
  // action switched the path.
  std::optional<bool> state_of(const fs::path& path) const {
    for (auto it = enabled.rbegin(); it != enabled.rend(); ++it)
      if (it->first == path) return it->second;
    return std::nullopt;
  }
  static bool holds(const std::vector<fs::path>& paths, const fs::path& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }
};

ModInfoPtr simulated_mod(const ModInfoPtr& mod, const FileEffects& effects) {
  const std::optional<bool> state = effects.state_of(mod->path);
  const bool updated = FileEffects::holds(effects.updated, mod->path);
  // An unaffected mod keeps its shared pointer. A changed one is copied, because writing through
  // the pointer would alter the original inventory as well.
  if (!updated && (!state || *state == mod->enabled)) return mod;
  auto copy = std::make_shared<ModInfo>(*mod);
  if (state) copy->enabled = *state;
  // The new file's metadata isn't known at this point, so "*" stands for its version, and empty
  // relations keep the old file's demands from being held against it.
  if (updated) {
    copy->version = "*";
    copy->depends = dori_core::Json::object();
    copy->breaks = dori_core::Json::object();
    copy->conflicts = dori_core::Json::object();
  }
  return copy;
}

// Stands in for a mod that has no file yet; its path is a label, not a place on disk.
ModInfoPtr planned_install(const action::Install& install) {
  auto mod = std::make_shared<ModInfo>(ModInfo::empty("(install) " + install.project, true, MetadataKind::Fabric));
  mod->id = install.id;
  mod->name = install.name;
  mod->version = "*";
  return mod;
}

}  // namespace

// Gathers the effects of all fixes before applying them, so a removed file is gone even if another
// action enables it, whatever their order.
Inventory simulate(const Inventory& inventory, const std::vector<Fix>& fixes) {
  Inventory out = inventory;
  FileEffects effects;
  for (const Fix& fix : fixes) {
    for (const Action& action : fix.actions) {
      std::visit(Overloaded{
                     [&](const action::Disable& a) { effects.enabled.emplace_back(a.file, false); },
                     [&](const action::Enable& a) { effects.enabled.emplace_back(a.file, true); },
                     [&](const action::Remove& a) { effects.removed.push_back(a.file); },
                     [&](const action::Install& a) { effects.installs.push_back(&a); },
                     [&](const action::Update& a) { effects.updated.push_back(a.file); },
                     [&](const action::Graphics& a) { out.renderer = a.renderer; },
                     [&](const action::Memory& a) {
                       // Zero empties the limit, while 4096 is stored as 4096.
                       out.ram_max_mb = a.mb == 0 ? std::nullopt : std::optional(static_cast<std::uint32_t>(a.mb));
                     },
                     [&](const action::Loader& a) {
                       // Without a version the loader stays as it was.
                       if (a.version) out.fabric_loader = *a.version;
                     },
                     [](const auto&) {},
                 },
                 action);
    }
  }
  out.mods.clear();
  for (const ModInfoPtr& mod : inventory.mods) {
    if (!FileEffects::holds(effects.removed, mod->path)) out.mods.push_back(simulated_mod(mod, effects));
  }
  for (const action::Install* install : effects.installs) out.mods.push_back(planned_install(*install));
  out.resource_packs.clear();
  for (const ResourcePack& pack : inventory.resource_packs) {
    if (FileEffects::holds(effects.removed, pack.path)) continue;
    ResourcePack copy = pack;
    copy.enabled = effects.state_of(pack.path).value_or(pack.enabled);
    // In the simulated state a pack that is off no longer counts as broken.
    if (!copy.enabled) copy.broken = false;
    out.resource_packs.push_back(std::move(copy));
  }
  return out;
}

Plan run(const Context& context, const Inventory& inventory, const std::vector<Issue>& issues,
         const std::set<std::string>& excluded) {
  Planner planner(excluded);
  std::vector<Issue> working = issues;
  std::set<std::string> seen;
  Inventory simulated = inventory;
  for (int pass = 0;;) {
    // The number of chosen fixes is part of the key, so a further fix that leaves the fingerprint
    // unchanged still makes a new state.
    const std::string pass_key = fingerprint(simulated) + "|" + std::to_string(planner.chosen().size());
    if (!seen.insert(pass_key).second || working.empty()) break;
    ++pass;
    if (!planner.choose(working)) break;
    // Starts from the original inventory with all fixes chosen so far, so no effect is applied on
    // top of an earlier simulation.
    simulated = simulate(inventory, planner.chosen());
    // This replaces the caller's issues: from the second pass on, only what the mod file check
    // finds is considered.
    working = checks::mod_files(context, simulated);
    // The counter was raised before choosing, so with a limit of 3 the third pass still chooses
    // and is the last.
    if (pass == kMostPlanPasses) break;
  }
  return planner.result();
}

}  // namespace dori_doctor::fix_runner
