/*
 * Checks the mod files of a profile and gathers what would stop or disturb the game into one list
 * of issues with fixes. mod_files first works out which mods are active, which ids they provide
 * and how many mods depend on each id, then runs the file, duplicate, per-mod and profile rules in
 * that order. ModCheck carries references to those shared results, so they must be complete before
 * its first check and outlive it. Relations between mods go two ways: a dependency fails when the
 * installed version is not accepted, while a breaks or conflicts entry fires when it is.
 */
#include "dori/doctor/checks/mod_files.hpp"

#include <algorithm>

#include "checks/content_rules.hpp"
#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/doctor/compat/requirements.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/fixes.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/java.hpp"
#include "dori/doctor/json.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::checks {

namespace ca = crash_analyzer;
using diagnosis::Fix;
using diagnosis::Issue;
using diagnosis::Severity;
using dori_core::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// The name is used for display and in issue keys, so bytes that aren't valid UTF-8 may be
// replaced. Actions carry mod.path as well, which still names the exact file.
std::string file_name(const ModInfo& mod) { return dori::utf8::lossy(dori_core::files::file_name_string(mod.path)); }

// With disable_if_none set, the action turns the mod off when no fitting version is found. Callers
// set it where the present version can't stay in use.
Fix update_of(const ModInfo& mod, std::optional<std::string> detail, bool disable_if_none) {
  return Fix::make("Update " + mod.display_name(), std::move(detail),
                   {update_action(mod, mod.display_name(), disable_if_none)});
}

// Walks the whole inventory instead of the active list and skips disabled files itself. Keys use
// the file name, because a damaged or foreign file may have no mod id to offer.
void file_kind_issues(const Inventory& inv, std::vector<Issue>& issues) {
  for (const ModInfoPtr& mod : inv.mods) {
    if (!mod->enabled) continue;
    const std::string file = file_name(*mod);
    const Fix turn_it_off = Fix::make("Turn it off", std::nullopt, {action::Disable{mod->path, file}});
    switch (mod->kind) {
      case MetadataKind::Fabric:
        break;
      case MetadataKind::Unreadable:
        issues.push_back(Issue::make(
            "broken:" + file, file + " is damaged",
            "It isn't a readable mod file (a download that broke off, most likely). The game can't start with it.",
            {Fix::make("Remove it", "Moved to the profile's backups", {action::Remove{mod->path, file}})}));
        break;
      case MetadataKind::Forge:
      case MetadataKind::NeoForge:
        issues.push_back(Issue::make(
            "wrong-loader:" + file,
            file + " is a " + (mod->kind == MetadataKind::Forge ? "Forge" : "NeoForge") + " mod",
            "Dori profiles run Fabric - this mod needs a different loader and stops the game from starting. Look "
            "for its Fabric version on Modrinth.",
            {turn_it_off, Fix::make("Remove it", std::nullopt, {action::Remove{mod->path, file}})}));
        break;
      case MetadataKind::Quilt:
        issues.push_back(Issue::make("wrong-loader:" + file, file + " only works on Quilt",
                                     "Dori profiles run Fabric. This mod needs Quilt and stops the game from starting.",
                                     {turn_it_off}));
        break;
      // Fabric passes over such a file, so unlike the other kinds it doesn't block the start and
      // ranks as a Tip.
      case MetadataKind::NoMetadata:
        issues.push_back(Issue::make("not-a-mod:" + file, file + " isn't a Fabric mod",
                                     "Fabric ignores it, so it does nothing here.", {turn_it_off}, Severity::Tip));
        break;
    }
  }
}

// Groups active mods by id and offers one "keep this copy" fix per copy. Mods without an id can't
// be compared and platform ids are left out.
void duplicate_issues(const std::vector<ModInfoPtr>& active, std::vector<Issue>& issues) {
  std::vector<std::pair<std::string, std::vector<ModInfoPtr>>> groups;
  std::unordered_map<std::string, std::size_t> index;
  for (const ModInfoPtr& mod : active) {
    if (!mod->id || is_platform_id(*mod->id)) continue;
    // The index maps an id to its position in groups, and try_emplace leaves an existing position
    // alone. Keeping the groups in a vector makes the issues come out in the order the ids were
    // first seen, which iterating the hash map would not guarantee.
    auto [it, added] = index.try_emplace(*mod->id, groups.size());
    if (added) groups.push_back({*mod->id, {}});
    groups[it->second].second.push_back(mod);
  }
  for (auto& [id, copies] : groups) {
    if (copies.size() < 2) continue;
    // Newest first, because the loop below labels position 0 as the newest. A missing version
    // sorts as "0", and copies with equal versions keep their inventory order.
    std::stable_sort(copies.begin(), copies.end(), [](const ModInfoPtr& a, const ModInfoPtr& b) {
      return dori_core::mods::compare_mod_versions(a->version.value_or("0"), b->version.value_or("0")) > 0;
    });
    std::vector<Fix> fixes;
    // Each fix turns off all copies but one. With versions 2.0, 1.0 and none, the labels are "Keep
    // the newest (v2.0)", "Keep v1.0" and "Keep vnull", and each holds two Disable actions.
    for (std::size_t keep = 0; keep < copies.size(); ++keep) {
      std::vector<Action> actions;
      for (std::size_t other = 0; other < copies.size(); ++other) {
        if (other != keep) actions.push_back(action::Disable{copies[other]->path, file_name(*copies[other])});
      }
      const std::string version = "v" + copies[keep]->version.value_or("null");
      fixes.push_back(Fix::make(keep == 0 ? "Keep the newest (" + version + ")" : "Keep " + version,
                                "The other copies are turned off", std::move(actions)));
    }
    issues.push_back(Issue::make(
        "duplicate:" + id, copies.front()->display_name() + " is installed " + std::to_string(copies.size()) + " times",
        "Two copies of one mod stop the game from starting. Keep one.", std::move(fixes)));
  }
}

// The lowest version named in the requirement that is above the profile's
// loader and accepted by the requirement.
std::optional<std::string> loader_choice(const Json& requirement, const std::string& current) {
  std::optional<std::string> chosen;
  // Searching the dumped JSON covers a single string and an array alike. Take loader 0.15.0: for
  // ">=0.16.5" the candidate 0.16.5 is newer and accepted, so it is chosen; for ">0.16.5" the
  // requirement rejects its own bound and the result stays empty.
  ca::builtin(ca::Builtin::LoaderVersion).each(requirement.dump(), [&](const ca::Match& m) {
    const std::string candidate(m.text());
    if (dori_core::launch::compare_loader_versions(candidate, current) > 0 &&
        compat::accepts(&requirement, candidate) &&
        (!chosen || dori_core::launch::compare_loader_versions(candidate, *chosen) < 0)) {
      chosen = candidate;
    }
    return true;
  });
  return chosen;
}

// Holds references only, so it must not outlive the call that created it. New issues go directly
// into the caller's list.
struct ModCheck {
  const Inventory& inv;
  const std::vector<ModInfoPtr>& active;
  const ProvidedMods& provided;
  const DependantCounts& dependants;
  std::vector<Issue>& issues;

  // Called when dep is present in version v but r rejects it. The id is dereferenced without a
  // test, which relies on mod_files passing on just the mods that have one.
  void version_issue(const ModInfo& mod, const std::string& dep, const Json& r, const std::string& v) {
    const std::string id = *mod.id;
    const std::string name = mod.display_name();
    const std::string mc = inv.mc_version();
    const std::string wanted = requirement_text(r);
    if (dep == "java") {
      issues.push_back(Issue::make("wrong-java:" + id, name + " needs Java " + wanted,
                                   "Minecraft " + mc + " runs on Java " + std::to_string(inv.java_major) + ".",
                                   {update_of(mod, std::nullopt, true), ca::turn_off_fix(mod)}));
    } else if (dep == "minecraft") {
      issues.push_back(Issue::make(
          "wrong-mc:" + id, name + " is made for Minecraft " + wanted,
          "This profile is Minecraft " + mc + " - this version of " + name + " won't start on it.",
          {update_of(mod, "Switches to its version for " + mc + " (or turns it off if there's none yet)", true),
           ca::turn_off_fix(mod)}));
    } else if (dep == "fabricloader" || dep == "fabric-loader") {
      std::vector<Fix> fixes;
      // Moving the loader is offered first when the requirement names a usable version. In that
      // case the mod can stay as it is, so its update doesn't disable it on failure; without such
      // a version, !loader makes the update fall back to turning it off.
      const auto loader = loader_choice(r, inv.fabric_loader);
      if (loader) {
        fixes.push_back(Fix::make("Use Fabric Loader " + *loader,
                                  "Instead of " + inv.fabric_loader + " - only for this profile",
                                  {action::Loader{*loader}}));
      }
      fixes.push_back(update_of(mod, std::nullopt, !loader));
      fixes.push_back(ca::turn_off_fix(mod));
      issues.push_back(Issue::make(
          "wrong-loader-version:" + id, name + " needs Fabric Loader " + wanted,
          "This profile runs Fabric Loader " + inv.fabric_loader + " - this version of the mod expects another one.",
          std::move(fixes)));
    } else {
      // An id can be provided without an active mod answering to it. The raw id then stands in for
      // the name, and the fix that updates the provider is left out, as there is no file to act
      // on.
      const ModInfoPtr provider = ca::active_answering(active, dep);
      const std::string shown = provider ? provider->display_name() : dep;
      std::vector<Fix> fixes;
      if (provider) {
        fixes.push_back(Fix::make("Update " + shown, "Gets the newest " + shown + " for " + mc,
                                  {action::Update{provider->path, shown, dep, std::nullopt, false}}));
      }
      fixes.push_back(update_of(mod, std::nullopt, false));
      fixes.push_back(ca::turn_off_fix(mod));
      issues.push_back(Issue::make("dep-version:" + id + ":" + dep, name + " needs " + shown + " " + wanted,
                                   "You have " + shown + " " + v + ". The game won't start until they fit together.",
                                   std::move(fixes)));
    }
  }

  // Separates a dependency that is in the folder but turned off from one that has to be installed.
  // The first case needs just a switch, so it returns before an install is offered.
  void missing_issue(const ModInfo& mod, const std::string& dep, const Json& r) {
    const std::string id = *mod.id;
    const std::string name = mod.display_name();
    std::vector<ModInfoPtr> providers = mods_providing(inv.mods, dep);
    // Legacy builds don't count as providers here: turning one on would only lead to the
    // wrong-loader issue from check.
    std::erase_if(providers, [&](const ModInfoPtr& p) { return ca::is_legacy_build(inv.profile, *p); });
    if (!providers.empty()) {
      const ModInfo& provider = *providers.front();
      issues.push_back(Issue::make("dep-disabled:" + id + ":" + dep,
                                   name + " needs " + provider.display_name() + ", which is turned off",
                                   "Without it the game can't start.",
                                   {Fix::make("Turn " + provider.display_name() + " on", std::nullopt,
                                              {action::Enable{provider.path, provider.display_name()}}),
                                    ca::turn_off_fix(mod)}));
      return;
    }
    const std::string readable = ca::title_from_id(dep);
    std::optional<std::string> version = json_text(r);
    // A blank or "*" requirement accepts whatever is there, so the install is left without a
    // version instead of searching for one by that text.
    if (version && (is_blank(*version) || *version == "*")) version.reset();
    issues.push_back(Issue::make("dep-missing:" + id + ":" + dep,
                                 name + " needs " + readable + ", which isn't installed",
                                 "Without it the game can't start.",
                                 {Fix::make("Install " + readable, "From Modrinth, the version for " + inv.mc_version(),
                                            {action::Install{dep, readable, dep, version}}),
                                  ca::turn_off_fix(mod)}));
  }

  void dependencies(const ModInfo& mod) {
    for (const auto& [dep, requirement] : java::hash_map_order(mod.depends)) {
      if (is_platform_id(*dep)) continue;
      // Tested before the version is compared, since a placeholder such as ${loader_version} is no
      // version and would yield a misleading issue. One hit ends the loop, as the same build error
      // usually affects further entries; issues already added for earlier ones stay.
      if (requirement->dump().find("${") != std::string::npos) {
        issues.push_back(
            Issue::make("unbuilt:" + *mod.id, mod.display_name() + " was built wrong",
                        "Its file still has unfilled placeholders (like ${loader_version}), so Fabric "
                        "can't load it. A newer loader won't help - whoever made it has to build it again.",
                        {ca::turn_off_fix(mod)}));
        return;
      }
      // Three outcomes: not provided means missing, provided but rejected means a wrong version,
      // and an accepted version adds nothing.
      const auto have = provided.find(*dep);
      if (have == provided.end()) {
        missing_issue(mod, *dep, *requirement);
      } else if (!compat::accepts(requirement, have->second)) {
        version_issue(mod, *dep, *requirement, have->second);
      }
    }
  }

  // Expects a mod with an id. A legacy build returns at once, because its dependencies and clashes
  // don't matter while it can't run here at all. A server-only mod still goes through the
  // remaining checks.
  void check(const ModInfoPtr& mod) {
    if (ca::is_legacy_build(inv.profile, *mod)) {
      // The lookup can come back empty for a version outside the table, and the text then falls
      // back to "Fabric".
      const auto row = dori_core::launch::SupportedVersion::lookup(inv.mc_version());
      issues.push_back(
          Issue::make("wrong-loader:" + file_name(*mod), mod->display_name() + " is made for another mod loader",
                      "This is its Legacy Fabric build - it doesn't work on " +
                          std::string(row && row->legacy ? "Ornithe" : "Fabric") + " and stops the game from starting.",
                      {ca::turn_off_fix(*mod)}));
      return;
    }
    if (mod->environment == "server") {
      issues.push_back(Issue::make("server-only:" + *mod->id, mod->display_name() + " only works on servers",
                                   "It's made for a server, not for playing - it can stop the game from starting.",
                                   {ca::turn_off_fix(*mod)}, Severity::Problem));
    }
    dependencies(*mod);
    for (const auto& [other, requirement] : java::hash_map_order(mod->breaks)) {
      check_relation(issues, active, provided, dependants, mod, *other, *requirement, "breaks");
    }
    for (const auto& [other, requirement] : java::hash_map_order(mod->conflicts)) {
      check_relation(issues, active, provided, dependants, mod, *other, *requirement, "conflicts");
    }
    client_rules(*mod, issues);
  }
};

}  // namespace

// Ids that belong to the platform are left out of the duplicate, dependency and per-mod checks.
// The prefix test needs the hyphen, so "fabricloader" is not caught and its version requirement is
// still checked. The Kotlin adapter is exempted because it is an ordinary mod that can be missing
// or outdated.
bool is_platform_id(std::string_view id) {
  return id == "fabric" || (id.starts_with("fabric-") && id != "fabric-language-kotlin") || id == "dado-divovu" ||
         id == "veru-rozoze";
}

// Makes a requirement readable for titles: [">=0.5"] loses its brackets and quotes and becomes
// "0.5 or newer", and "^1.2" becomes "1.2". The result is for display and can't be parsed back.
std::string requirement_text(const Json& requirement) {
  std::string text = json_text(requirement).value_or(requirement.dump());
  std::erase_if(text, [](char c) { return c == '"' || c == '[' || c == ']'; });
  std::string_view trimmed = dori_core::unicode_space::trim(text);
  if (trimmed.starts_with(">=")) return std::string(trimmed.substr(2)) + " or newer";
  // trimmed is a view into the local text, so shortening it copies nothing, but it has to be
  // turned into a string before returning.
  if (trimmed.starts_with("^") || trimmed.starts_with("~")) trimmed.remove_prefix(1);
  return std::string(trimmed);
}

action::Update update_action(const ModInfo& mod, std::string name, bool disable_if_none) {
  return action::Update{mod.path, std::move(name), mod.id, std::nullopt, disable_if_none};
}

// Raises one issue when the versions named in requirement include the installed one. Here
// acceptance means trouble, the reverse of a dependency. The kind becomes part of the key and
// chooses severity and wording.
void check_relation(std::vector<Issue>& issues, const std::vector<ModInfoPtr>& active, const ProvidedMods& provided,
                    const DependantCounts& dependants, const ModInfoPtr& mod, const std::string& other,
                    const Json& requirement, std::string_view kind) {
  const auto have = provided.find(other);
  const ModInfoPtr found = ca::active_answering(active, other);
  if (!found) return;
  // A version of "*" can't be compared with a range, so no clash is claimed. The found == mod test
  // covers a mod that itself answers to the id it lists, which would otherwise clash with itself.
  if (have == provided.end() || have->second == "*" || found == mod || !compat::accepts(&requirement, have->second))
    return;
  const std::string& v = have->second;

  const auto count = [&](const std::string& id) {
    const auto it = dependants.find(id);
    return it == dependants.end() ? std::size_t{0} : it->second;
  };
  std::vector<Fix> turn_offs = {ca::turn_off_fix(*mod), ca::turn_off_fix(*found)};
  // The first fix should harm the fewest other mods. If nobody depends on other but three mods
  // depend on mod, turning off found comes first; on a tie mod stays first.
  if (!dependants.empty() && count(other) < count(mod->id.value_or(""))) std::swap(turn_offs[0], turn_offs[1]);

  // A one-element array is unwrapped so that its text can be inverted like a plain string. Longer
  // arrays are passed on as they are.
  const Json& single = requirement.is_array() && requirement.size() == 1 ? requirement.front() : requirement;
  std::optional<std::string> fixed;
  if (const auto text = json_text(single); text && !is_blank(*text) && *text != "*") {
    fixed = java::invert_upper_bound(*text);
  }

  const bool breaks = kind == "breaks";
  Issue issue = Issue::make(
      std::string(kind) + ":" + mod->id.value_or("null") + ":" + other,
      mod->display_name() + " doesn't work with " + found->display_name() + (breaks ? "" : " " + v), "", {});
  issue.severity = breaks ? Severity::Crash : Severity::Problem;
  // Without an inverted bound, no version is known to end the clash and turning one side off is
  // all that is offered. With one, say ">=0.6", the explanation asks for "0.6 or newer" and the
  // update comes ahead of the turn-offs.
  if (!fixed) {
    issue.explanation = breaks ? "Its author says the game breaks with both installed. Keep one."
                               : "Its author says they clash - expect bugs with both.";
    issue.fixes = std::move(turn_offs);
  } else {
    // Wrapping the string as JSON lets requirement_text word it the same way as requirements read
    // from a mod.
    const std::string wanted = requirement_text(Json(*fixed));
    issue.explanation =
        mod->display_name() + " needs " + found->display_name() + " " + wanted + " - you have " + v + ".";
    issue.fixes.push_back(Fix::make("Update " + found->display_name(), "To " + wanted + " - then both work",
                                    {action::Update{found->path, found->display_name(), other, *fixed, false}}));
    for (Fix& f : turn_offs) issue.fixes.push_back(std::move(f));
  }
  issues.push_back(std::move(issue));
}

std::vector<Issue> mod_files(const Context& context, const Inventory& inv) {
  std::vector<Issue> issues;
  const ProvidedMods provided = provided_mods(inv, context);
  std::vector<ModInfoPtr> active;
  for (const ModInfoPtr& mod : inv.mods)
    if (ca::is_active(*mod)) active.push_back(mod);

  file_kind_issues(inv, issues);
  duplicate_issues(active, issues);
  // Counts must be finished before any mod is checked, since check_relation compares them to order
  // its fixes. Object keys are unique, so a mod adds one per dependency; a depends value that
  // isn't an object has no ids as keys and is skipped.
  DependantCounts dependants;
  for (const ModInfoPtr& mod : active) {
    if (!mod->depends.is_object()) continue;
    for (const auto& entry : mod->depends.items()) ++dependants[entry.key()];
  }
  ModCheck checks{inv, active, provided, dependants, issues};
  for (const ModInfoPtr& mod : active) {
    // This filter is what lets ModCheck dereference the id freely. Mods left out here still count
    // for profile_rules, which receives the full active list.
    if (mod->id && !is_platform_id(*mod->id)) checks.check(mod);
  }
  profile_rules(context, inv, active, issues);
  return issues;
}

}  // namespace dori_doctor::checks
