// Rules 19 to 25 of the crash-log table: a missing class, the mod to blame,
// Hydrogen's scaling, shader crashes, the culprit issue and resource packs.

#include <array>

#include "crash_analyzer/builtin_patterns.hpp"
#include "crash_analyzer/crash_facts.hpp"
#include "dori/ascii.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/fixes.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor::crash_analyzer {

using diagnosis::Fix;
using diagnosis::Issue;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// Ties a Java package to the project to install and to the mod id that shows the library is
// already active. `prefix` has no trailing dot, because is_under checks for the dot itself.
struct Library {
  std::string_view prefix;
  std::string_view project;
  std::string_view name;
  std::string_view mod_id;
};

// missing_class takes the first row that fits, so a narrower package must stand above a wider one
// that contains it. A library with two packages gets two rows. The 18 has to grow with each added
// row, or the table won't compile.
constexpr std::array<Library, 18> kLibraries = {{
    {"me.shedaniel.clothconfig", "cloth-config", "Cloth Config", "cloth-config"},
    {"me.shedaniel.autoconfig", "cloth-config", "Cloth Config", "cloth-config"},
    {"dev.isxander.yacl", "yacl", "YetAnotherConfigLib", "yet_another_config_lib_v3"},
    {"com.terraformersmc.modmenu", "modmenu", "Mod Menu", "modmenu"},
    {"dev.architectury", "architectury-api", "Architectury API", "architectury"},
    {"software.bernie.geckolib", "geckolib", "GeckoLib", "geckolib"},
    {"eu.midnightdust.lib", "midnightlib", "MidnightLib", "midnightlib"},
    {"fuzs.forgeconfigapiport", "forge-config-api-port", "Forge Config API Port", "forgeconfigapiport"},
    {"net.fabricmc.language.kotlin", "fabric-language-kotlin", "Fabric Language Kotlin", "fabric-language-kotlin"},
    {"kotlin", "fabric-language-kotlin", "Fabric Language Kotlin", "fabric-language-kotlin"},
    {"com.llamalad7.mixinextras", "mixinextras", "MixinExtras", "mixinextras"},
    {"net.caffeinemc.mods.sodium", "sodium", "Sodium", "sodium"},
    {"me.jellysquid.mods.sodium", "sodium", "Sodium", "sodium"},
    {"net.irisshaders.iris", "iris", "Iris", "iris"},
    {"dev.emi.emi", "emi", "EMI", "emi"},
    {"mezz.jei", "jei", "JEI", "jei"},
    {"com.mrcrayfish.framework", "framework", "Framework", "framework"},
    {"team.reborn.energy", "tech-reborn-energy", "Energy", "team_reborn_energy"},
}};

// The trailing dots matter because in_system_package is a plain prefix test: "java." covers
// java.util.List but not javax.swing.JFrame. The size must equal the number of rows, since a
// leftover empty entry would be a prefix of every class name and no frame would be traced by its
// class.
constexpr std::array<std::string_view, 16> kSystemPackages = {"java.",
                                                              "jdk.",
                                                              "sun.",
                                                              "cpw.",
                                                              "com.sun.",
                                                              "io.netty.",
                                                              "it.unimi.",
                                                              "org.lwjgl.",
                                                              "com.mojang.",
                                                              "com.google.",
                                                              "org.apache.",
                                                              "net.minecraft.",
                                                              "org.objectweb.",
                                                              "org.spongepowered.",
                                                              "net.fabricmc.loader.",
                                                              "com.llamalad7.mixinextras."};

// Frames of system packages count towards this limit too, so a pass ends after its 40th frame even
// when no mod's class has come up yet.
constexpr std::size_t kFramesPerPass = 40;

// True only for names strictly inside the package: with "kotlin", kotlin.Unit passes while
// kotlinx.coroutines.Job and kotlin itself don't. The size test comes first so that the index in
// the last test stays within `cls`.
bool is_under(std::string_view cls, std::string_view prefix) {
  return cls.size() > prefix.size() && cls.starts_with(prefix) && cls[prefix.size()] == '.';
}

bool in_system_package(std::string_view cls) {
  for (std::string_view p : kSystemPackages)
    if (cls.starts_with(p)) return true;
  return false;
}

// Compares the config's exact name with the mod's own list and with those of its directly nested
// mods. Mods nested deeper aren't looked at.
bool lists_mixin(const ModInfo& mod, std::string_view config) {
  const auto listed = [&](const ModInfo& m) {
    return std::find(m.mixins.begin(), m.mixins.end(), config) != m.mixins.end();
  };
  return listed(mod) || std::any_of(mod.nested.begin(), mod.nested.end(), listed);
}

// The mod a mixin handler method name (handler$abc$modid$...) names.
ModInfoPtr handler_owner(const CrashFacts& f, std::string_view method) {
  // Gives null when the name doesn't fit the pattern, when no active mod answers to the id in it,
  // and when that mod is one of Fabric's own libraries, so that callers go on searching.
  const auto handler = builtin(Builtin::MixinHandler).find(method);
  if (!handler) return nullptr;
  const ModInfoPtr mod = active_answering(f.mods(), handler->text(1));
  return mod && !is_fabric_library_id(mod->id) ? mod : nullptr;
}

// Rule 19.
void missing_class(CrashFacts& f) {
  // Java prints the root cause below the exceptions that wrap it, so the last match is the one to
  // explain.
  const auto missing = builtin(Builtin::MissingClass).find_last(f.e);
  if (!missing) return;
  std::string cls(missing->text(1));
  // The JVM may write class names with slashes. The prefixes use dots, so dev/emi/emi/api/X has to
  // become dev.emi.emi.api.X before it can match.
  std::replace(cls.begin(), cls.end(), '/', '.');
  for (const ModInfoPtr& mod : f.mods()) {
    // Only Fabric mods that are turned off are of interest here. This search runs before the
    // library table, so a copy that is already installed gets turned on instead of downloaded
    // again.
    if (mod->enabled || mod->kind != MetadataKind::Fabric) continue;
    for (const std::string& prefix : mod->packages) {
      if (!is_under(cls, prefix)) continue;
      const std::string name = mod->display_name();
      f.emit(Issue::make("missing-class-off:" + mod->id.value_or("null"),
                         name + " is turned off, but another mod needs it",
                         "A mod tried to use " + name + " and the game crashed.",
                         {Fix::make("Turn " + name + " on", std::nullopt, {action::Enable{mod->path, name}})}));
      return;
    }
  }
  for (const Library& row : kLibraries) {
    if (!is_under(cls, row.prefix)) continue;
    // The library is active, so the class is missing for some other reason and installing it
    // wouldn't help. The rule ends without an issue.
    if (active_answering(f.mods(), row.mod_id)) return;
    const std::string name(row.name);
    f.emit(Issue::make(
        "missing-lib:" + std::string(row.mod_id), "A mod needs " + name + ", which isn't installed",
        "The game crashed looking for it.",
        {Fix::make("Install " + name, std::nullopt,
                   {action::Install{std::string(row.project), name, std::string(row.mod_id), std::nullopt}})}));
    return;
  }
}

// The first mod a pattern's matches name, by `pick`.
template <class Pick>
ModInfoPtr first_named(std::string_view text, Builtin pattern, Pick pick) {
  ModInfoPtr found;
  // `pick` may turn a match down by returning null, and the scan then moves on to the next one.
  // The first mod it accepts ends the scan.
  builtin(pattern).each(text, [&](const Match& m) {
    found = pick(m);
    return !found;
  });
  return found;
}

ModInfoPtr by_mixin_config(const CrashFacts& f) {
  // Each config name is tried in two ways before the next match is read: first by the lists in the
  // mods' metadata, then by the part of the file name before its first dot.
  return first_named(f.e, Builtin::MixinConfig, [&](const Match& m) -> ModInfoPtr {
    const std::string_view config = m.text(1);
    for (const ModInfoPtr& mod : f.mods()) {
      if (is_active(*mod) && lists_mixin(*mod, config)) return mod;
    }
    // For example.mixins.json this leaves "example", to be compared with the mods' ids in the same
    // normalized form. A name without a dot is used whole.
    const std::string prefix = normalize_id(config.substr(0, config.find('.')));
    // Three characters or fewer are too weak a hint to blame a mod by its file name alone.
    if (prefix.size() <= 3) return nullptr;
    for (const ModInfoPtr& mod : f.mods()) {
      if (is_active(*mod) && mod->id && normalize_id(*mod->id) == prefix && !is_fabric_library_id(mod->id)) return mod;
    }
    return nullptr;
  });
}

// The whole text is searched for failed mixin applications before any injection failure is
// considered, so the former wins even when it stands further down.
ModInfoPtr by_mixin_failures(const CrashFacts& f, std::string_view text) {
  if (auto mod = first_named(text, Builtin::MixinApplyFailed, [&](const Match& m) { return blamed_mod(f.mods(), m); }))
    return mod;
  return first_named(text, Builtin::InjectionFailure, [&](const Match& m) { return blamed_mod(f.mods(), m); });
}

ModInfoPtr by_stack_frames(const CrashFacts& f) {
  std::vector<std::string_view> passes;
  // The part from the last "Caused by:" gets its own pass first, because a mod in the root cause
  // is better evidence than one in the wrapping exceptions. The second pass covers the whole text,
  // and is the only one when there is no such line.
  if (const std::size_t caused = f.e.rfind("Caused by:"); caused != std::string::npos) {
    passes.push_back(std::string_view(f.e).substr(caused));
  }
  passes.push_back(f.e);
  for (std::string_view pass : passes) {
    ModInfoPtr found;
    std::size_t seen = 0;
    builtin(Builtin::StackFrame).each(pass, [&](const Match& frame) {
      // The method name is checked before the package filter. Mixin merges handlers into the class
      // they target, so a frame in net.minecraft can still name the mod its handler came from.
      found = handler_owner(f, frame.text(2));
      if (!found && !in_system_package(frame.text(1))) found = owner_of_class(f.owners, frame.text(1));
      return !found && ++seen < kFramesPerPass;
    });
    if (found) return found;
  }
  return nullptr;
}

// Rule 20: the one mod to blame.
ModInfoPtr culprit_search(const CrashFacts& f) {
  // The searches run from explicit evidence to circumstantial, and each later one runs only while
  // no mod is found. Stack frames come last, since a mod can be on the stack without being at
  // fault.
  ModInfoPtr culprit = by_mixin_config(f);
  if (!culprit) {
    culprit = first_named(f.e, Builtin::EntrypointFailure,
                          [&](const Match& m) { return active_answering(f.mods(), m.text(1)); });
  }
  if (!culprit) {
    culprit =
        first_named(f.e, Builtin::ModFailed, [&](const Match& m) { return active_answering(f.mods(), m.text(1)); });
  }
  if (!culprit) {
    if (const auto verify = builtin(Builtin::VerifyErrorMethod).find(f.e)) culprit = handler_owner(f, verify->text(1));
  }
  const bool both = f.report && f.log;
  // The line break keeps the report's last line from running into the log's first. The string
  // stays empty unless both exist, and it must outlive the view taken of it below.
  const std::string joined = both ? std::string(*f.report) + "\n" + std::string(*f.log) : std::string();
  // When Dori's own mod is the suspect and both texts exist, a mixin failure that names a mod
  // takes precedence. Without such a failure the first suspect stays, and the stack frames aren't
  // consulted.
  if (culprit && is_own_mod_id(culprit->id) && both) {
    if (ModInfoPtr other = by_mixin_failures(f, joined)) culprit = other;
  } else if (!culprit) {
    culprit = by_mixin_failures(f, both ? std::string_view(joined) : f.t);
  }
  if (!culprit) culprit = by_stack_frames(f);
  return culprit;
}

// Rule 23: true when the crash is a shader crash (its issues emitted).
bool shader_crash(CrashFacts& f, const ModInfoPtr& culprit) {
  std::string_view s = f.e;
  if (f.report) {
    s = *f.report;
    const std::size_t walkthrough = s.find("A detailed walkthrough of the error");
    // Cutting at the heading keeps a mention of Iris further down the report from counting as
    // evidence. A heading at position 0 would leave no text at all, so the report is then kept
    // whole.
    if (walkthrough != std::string_view::npos && walkthrough > 0) s = s.substr(0, walkthrough);
  }
  // Iris being involved isn't enough: the word "shader" must also appear, in upper or lower case.
  const bool mention = (culprit && culprit->id == "iris") || s.find("net.irisshaders") != std::string_view::npos;
  const bool shader = mention && dori::ascii::lower(s).find("shader") != std::string::npos;
  const ModInfoPtr iris = active_answering(f.mods(), "iris");
  // Catches crashes that don't pass the test above but carry one of two render pass messages.
  // These count only when Iris is active and shaders are on, as the messages don't name a shader
  // pack themselves.
  const bool open_pass = iris && !shader && shaders_enabled(f.context.data_dir(), f.inv.profile) &&
                         (s.find("Render pass had debug groups left open") != std::string_view::npos ||
                          s.find("Close the existing render pass before creating a new one") != std::string_view::npos);
  if (!shader && !open_pass) return false;
  // This issue is added ahead of the general one below and doesn't replace it, so the player can
  // either switch to OpenGL or turn shaders off.
  if (f.vulkan_capable() && f.r != "opengl") {
    f.emit(Issue::make("iris-vulkan", "Shaders need OpenGL",
                       "Iris shader packs run on OpenGL. With Vulkan its passes clash with the game's and it crashes.",
                       {Fix::make("Switch to OpenGL", "Shaders keep working - applies on the next start",
                                  {action::Graphics{"opengl"}})}));
  }
  std::vector<Fix> fixes = {Fix::make("Turn shaders off", "The shader pack stays installed", {action::ShadersOff{}})};
  // The text may mention Iris while no active mod answers to that id, and then there is nothing to
  // turn off.
  if (iris) fixes.push_back(turn_off_fix(*iris));
  f.emit(Issue::make("shader-crash", "The shader pack crashed the game",
                     "Iris couldn't run the selected shader pack - it may not support this Minecraft version or your "
                     "graphics card.",
                     std::move(fixes)));
  return true;
}

// Rule 24.
void culprit_issue(CrashFacts& f, const ModInfo& mod) {
  // The branches go from the most specific explanation to the general one. Only the last offers an
  // update, and Dori's own mod gets no fix but a request for the report. A mod without an id
  // yields the key "culprit:null".
  const std::string id = mod.id.value_or("null");
  const std::string name = mod.display_name();
  if (is_own_mod_id(mod.id)) {
    f.emit(Issue::make("culprit-dori", "Dori Client crashed",
                       "This one is on us. Send the report below so we can fix it - it includes everything we need.",
                       {}));
  } else if (f.inv.profile.mc_version && !f.v.starts_with("1.") && builtin(Builtin::IntermediaryClass).found_in(f.e)) {
    f.emit(Issue::make("culprit-oldmc:" + id, name + " is made for an older Minecraft",
                       name + " was built for Minecraft 1.21 or older and can't run on " + f.v +
                           ". Turn it off, or look for a version made for " + f.v + ".",
                       {turn_off_fix(mod)}));
  } else if (is_legacy_build(f.inv.profile, mod)) {
    f.emit(Issue::make("culprit:" + id, name + " is made for another mod loader",
                       "This is its Legacy Fabric build - it can't run on this profile. Turn it off.",
                       {turn_off_fix(mod)}));
  } else {
    f.emit(
        Issue::make("culprit:" + id, name + " crashed the game",
                    "The crash happened inside " + name + ". A newer version usually fixes it; otherwise turn it off.",
                    {update_fix(mod, true), turn_off_fix(mod)}));
  }
}

// Rule 25.
void resource_packs(CrashFacts& f) {
  // A reload is routine, so it counts only together with an exception. Each of the other three
  // messages is enough by itself.
  const bool reloading = f.has("Reloading ResourceManager") && f.e_has("Exception");
  if (!reloading && !f.has("Caught error loading resourcepacks") && !f.has("Error loading resource pack") &&
      !f.has("Pack declares support for version newer than")) {
    return;
  }
  std::vector<Action> actions;
  for (const ResourcePack& pack : f.inv.resource_packs)
    if (pack.enabled) actions.push_back(action::Disable{pack.path, pack.name});
  // With no pack enabled there is nothing to turn off, so no issue is raised.
  if (actions.empty()) return;
  // Counted before `actions` is moved into the fix. Three enabled packs and one disabled give a
  // single fix with three actions, labelled "3 packs".
  const std::string count = std::to_string(actions.size());
  f.emit(Issue::make(
      "packs-crash", "A resource pack broke the game while loading", "Minecraft crashed while loading resource packs.",
      {Fix::make("Turn resource packs off", count + " packs - turn them back on one by one to find the bad one",
                 std::move(actions))}));
}

}  // namespace

void culprit_rules(CrashFacts& f) {
  missing_class(f);
  ModInfoPtr culprit = culprit_search(f);
  if (f.has("Depth texture: size does not match expected attachment size")) {
    // This doesn't end the rules: the culprit found above can still get an issue of its own.
    if (const ModInfoPtr hydrogen = active_answering(f.mods(), "hydrogen")) {
      f.emit(Issue::make("hydrogen-resolution", hydrogen->display_name() + "'s resolution scaling crashed the game",
                         "It draws the world at a lower resolution when frames get slow, and Minecraft's own passes "
                         "then get textures of two different sizes. Turn it off.",
                         {turn_off_fix(*hydrogen)}));
    }
  }
  // Running out of memory or of inotify instances can hit whichever mod happens to be running, so
  // the suspect is dropped. This must precede shader_crash, which also takes the culprit as
  // evidence.
  if (f.has("java.lang.OutOfMemoryError") || f.has("inotify instances")) culprit.reset();
  // A shader crash ends the rules here, so Iris isn't blamed a second time as the culprit.
  if (shader_crash(f, culprit)) return;
  if (culprit) culprit_issue(f, *culprit);
  // A last resort, used only while no issue at all is recorded, including any added to these facts
  // before this call.
  if (f.issues.empty()) resource_packs(f);
}

}  // namespace dori_doctor::crash_analyzer
