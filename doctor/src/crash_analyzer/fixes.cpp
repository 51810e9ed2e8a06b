// Fabric's mod resolution report, read into issues, and the standard fixes.

#include "dori/doctor/crash_analyzer/fixes.hpp"

#include <unordered_set>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/doctor/compat/requirements.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor::crash_analyzer {

using diagnosis::Fix;
using diagnosis::Issue;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// Counts active mods that list the id directly among their dependencies. Each comparison adds 0 or
// 1, and indirect dependants don't count.
std::size_t dependants_of(const Inventory& inv, const std::string& id) {
  std::size_t n = 0;
  for (const ModInfoPtr& mod : inv.mods) n += is_active(*mod) && mod->depends.is_object() && mod->depends.contains(id);
  return n;
}

// `piece` must not be empty: find would return 0 each time, nothing would be erased and the loop
// would never end.
void erase_all(std::string& text, std::string_view piece) {
  for (std::size_t at; (at = text.find(piece)) != std::string::npos;) text.erase(at, piece.size());
}

// Collects the issues of one crash text. It only refers to the inventory, the text and the
// caller's issue list, so it must not outlive the call that made it.
struct Report {
  const Inventory& inv;
  std::string_view text;
  std::vector<Issue>& issues;
  // The keys start with the kind of problem, so the same two mods can still be reported once as
  // missing, once as a wrong version and once as a clash.
  std::unordered_set<std::string> seen;

  // False when the key was seen before: the line is a repeat.
  bool first_time(std::string key) { return seen.insert(std::move(key)).second; }

  // Offers ways to obtain the dependency first and turning off the mod that needs it last. If
  // neither is possible, the issue still appears, without fixes.
  void missing(const Match& m) {
    const std::string mod_id(m.text(2));
    const std::string dep(m.text(5));
    if (!first_time("missing:" + mod_id + ":" + dep)) return;
    // "fabric" is Fabric API's old id.
    const std::string wanted = dep == "fabric" ? "fabric-api" : dep;
    // The report doesn't always give the dependency's name. A title made from the id then stands
    // in for it.
    const std::string dep_name = m.group(4) ? std::string(*m.group(4)) : title_from_id(wanted);
    const ModInfoPtr requiring = active_answering(inv.mods, mod_id);
    std::vector<Fix> fixes;
    // Searched under the id as the report wrote it, not under `wanted`. A provider that is found
    // gets turned on, which avoids a download.
    const std::vector<ModInfoPtr> providers = mods_providing(inv.mods, dep);
    if (!providers.empty()) {
      const ModInfo& p = *providers.front();
      fixes.push_back(
          Fix::make("Turn " + p.display_name() + " on", std::nullopt, {action::Enable{p.path, p.display_name()}}));
    } else if (dep != "java" && dep != "minecraft") {
      // Java and Minecraft aren't mods and can't be installed this way, so they never get here.
      // The range limits the install to versions the requiring mod accepts.
      const auto range = compat::range_from_fabric_text(m.text(3));
      fixes.push_back(Fix::make("Install " + dep_name, "From Modrinth, a version that fits",
                                {action::Install{wanted, dep_name, wanted, range}}));
    }
    if (requiring) fixes.push_back(turn_off_fix(*requiring));
    issues.push_back(Issue::make("dep-missing:" + mod_id + ":" + dep,
                                 std::string(m.text(1)) + " needs " + dep_name + ", which isn't installed",
                                 "Without it the game can't start.", std::move(fixes)));
  }

  // Picks the fixes by what has the wrong version: Java, Minecraft, the loader or another mod.
  // Only the first line for a given pair of ids produces an issue.
  void wrong_version(const Match& m) {
    const std::string name(m.text(1));
    const std::string mod_id(m.text(2));
    const std::string phrase(m.text(3));
    const std::string dep_name(m.text(4));
    const std::string dep(m.text(5));
    const std::string present(m.text(6));
    if (!first_time("wrong:" + mod_id + ":" + dep)) return;
    const ModInfoPtr requiring = active_answering(inv.mods, mod_id);
    const ModInfoPtr dependency = active_answering(inv.mods, dep);
    std::string shown = phrase;
    // Only the copy for display is shortened: "any version between 1 and 2" is shown as "between 1
    // and 2". `phrase` stays whole for the number search and the range parser.
    erase_all(shown, "any version ");
    const auto first_number = builtin(Builtin::FirstVersionNumber).find(phrase);
    std::vector<Fix> fixes;
    // Called after the more specific fixes are added, so these two come behind them. It adds
    // nothing when no active mod answers to the requiring id.
    const auto update_and_turn_off = [&](bool disable_if_none) {
      if (!requiring) return;
      fixes.push_back(update_fix(*requiring, disable_if_none));
      fixes.push_back(turn_off_fix(*requiring));
    };
    // Has to be tested before the branches by dependency: with a placeholder left in it, the
    // phrase holds no usable version whatever it refers to.
    if (phrase.find("${") != std::string::npos) {
      if (requiring) fixes.push_back(turn_off_fix(*requiring));
      issues.push_back(Issue::make("unbuilt:" + mod_id, name + " was built wrong",
                                   "Its file still has unfilled placeholders (like ${loader_version}), so Fabric can't "
                                   "load it. A newer loader won't help - whoever made it has to build it again.",
                                   std::move(fixes)));
    } else if (dep == "java") {
      // True because this branch has no other remedy to offer: if no newer version exists, the mod
      // is to be turned off. The loader and mod branches pass false, as changing the other side
      // may solve the problem there.
      update_and_turn_off(true);
      issues.push_back(Issue::make(
          "dep-version:" + mod_id + ":java",
          name + " needs Java " + (first_number ? std::string(first_number->text()) : phrase),
          "It only runs on " + shown + " of Java, the game had Java " + present +
              ". Dori starts the next launch with the Java the mod accepts when it can; a newer version of the mod "
              "fixes it for good.",
          std::move(fixes)));
    } else if (dep == "minecraft") {
      update_and_turn_off(true);
      issues.push_back(Issue::make("wrong-mc:" + mod_id, name + " is made for another Minecraft version",
                                   "It needs " + shown + ", this profile is " + inv.mc_version() + ".",
                                   std::move(fixes)));
    } else if (dep == "fabricloader") {
      // A loader can only be offered when the phrase contains a number. If the first one is
      // 0.16.0, the fix sets exactly that version for the profile.
      if (first_number) {
        const std::string version(first_number->text());
        fixes.push_back(Fix::make("Use Fabric Loader " + version, "Instead of " + present + " - only for this profile",
                                  {action::Loader{version}}));
      }
      update_and_turn_off(false);
      issues.push_back(Issue::make("dep-version:" + mod_id + ":fabricloader", name + " needs a newer Fabric Loader",
                                   "It wants " + shown + ", this profile runs " + present + ".", std::move(fixes)));
    } else {
      // The dependency can be switched only if an active mod answers to its id. Otherwise the
      // fixes concern the requiring mod alone.
      if (dependency) {
        fixes.push_back(Fix::make("Get a fitting " + dep_name,
                                  "Switches " + dep_name + " to a version " + name + " accepts",
                                  {action::Update{dependency->path, dependency->display_name(), dep,
                                                  compat::range_from_fabric_text(phrase), false}}));
      }
      update_and_turn_off(false);
      issues.push_back(Issue::make("dep-version:" + mod_id + ":" + dep, name + " needs a different " + dep_name,
                                   "It wants " + shown + ", you have " + present + ".", std::move(fixes)));
    }
  }

  void incompatible(const Match& m) {
    const std::string name(m.text(1));
    const std::string mod_id(m.text(2));
    const std::string other_name(m.text(4));
    const std::string other_id(m.text(5));
    if (!first_time("clash:" + mod_id + ":" + other_id)) return;
    const ModInfoPtr mod = active_answering(inv.mods, mod_id);
    const ModInfoPtr other = active_answering(inv.mods, other_id);
    std::vector<Fix> fixes;
    // Going back a version is offered only when the report itself suggests replacing this mod. At
    // version 2.1.0 the range becomes "<2.1.0". Dori's own mod is never downgraded this way.
    if (mod && mod->version && !is_own_mod_id(mod->id) &&
        text.find("Replace mod '" + name + "' (" + mod_id + ")") != std::string_view::npos) {
      fixes.push_back(
          Fix::make("Use the previous " + mod->display_name(),
                    "Goes back from " + *mod->version + " to the version before it, which works with " + other_name,
                    {action::Update{mod->path, mod->display_name(), mod_id, "<" + *mod->version, false}}));
    }
    if (other && !is_own_mod_id(other->id)) fixes.push_back(update_fix(*other, false));
    if (mod && other) {
      // The mod that fewer others depend on is offered first, since turning it off breaks less.
      // With three dependants against one, `other` leads, and it also leads on a tie because the
      // comparison is strict.
      const bool mod_first = dependants_of(inv, mod_id) < dependants_of(inv, other_id);
      fixes.push_back(turn_off_fix(mod_first ? *mod : *other));
      fixes.push_back(turn_off_fix(mod_first ? *other : *mod));
    } else if (mod || other) {
      // Only one side could be found among the active mods, so it is the only one that can be
      // turned off.
      fixes.push_back(turn_off_fix(mod ? *mod : *other));
    }
    issues.push_back(Issue::make("breaks:" + mod_id + ":" + other_id, name + " doesn't work with " + other_name,
                                 "Fabric won't start with both installed. Keep one.", std::move(fixes)));
  }
};

}  // namespace

// Sets no version range, unlike the updates built in wrong_version and incompatible, which must
// stay within one.
Fix update_fix(const ModInfo& mod, bool disable_if_none) {
  return Fix::make("Update " + mod.display_name(),
                   "Gets the newest version (turns it off if there's none for this Minecraft version)",
                   {action::Update{mod.path, mod.display_name(), mod.id, std::nullopt, disable_if_none}});
}

Fix turn_off_fix(const ModInfo& mod) {
  return Fix::make("Turn " + mod.display_name() + " off", "It stays installed - turn it back on any time",
                   {action::Disable{mod.path, mod.display_name()}});
}

Fix other_api_fix(std::string label, std::vector<Action> actions) {
  return Fix::make(std::move(label), "The other graphics API often avoids the driver bug", std::move(actions));
}

// Does nothing unless one of Fabric's two headings is in the text, so similar wording elsewhere
// isn't read as a resolution report. New issues are appended behind those the caller already has.
void incompatible_mods(const Inventory& inv, std::string_view crash_text, std::vector<Issue>& issues) {
  if (crash_text.find("Incompatible mods found") == std::string_view::npos &&
      crash_text.find("Some of your mods are incompatible") == std::string_view::npos) {
    return;
  }
  // One object serves all three scans, so they share `seen`. The callbacks return true to go
  // through every match, and the issues end up in the order missing, wrong version, clash.
  Report report{inv, crash_text, issues, {}};
  builtin(Builtin::MissingDependency).each(crash_text, [&](const Match& m) {
    report.missing(m);
    return true;
  });
  builtin(Builtin::WrongVersion).each(crash_text, [&](const Match& m) {
    report.wrong_version(m);
    return true;
  });
  builtin(Builtin::IncompatibleMods).each(crash_text, [&](const Match& m) {
    report.incompatible(m);
    return true;
  });
}

}  // namespace dori_doctor::crash_analyzer
