// Rules 1 to 18 of the crash-log table: native crashes, game-file caches,
// vanished and loose files, particles, narrator, file watches, application
// control, shader pipelines, memory, name sets, loaders, Java and graphics.

#include <charconv>
#include <cmath>
#include <limits>

#include "crash_analyzer/builtin_patterns.hpp"
#include "crash_analyzer/crash_facts.hpp"
#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/fixes.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::crash_analyzer {

using diagnosis::Fix;
using diagnosis::Issue;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Upper and lower case matter here, and one phrase found is enough.
bool has_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
  for (std::string_view p : phrases)
    if (text.find(p) != std::string_view::npos) return true;
  return false;
}

// A 32-bit integer from a double, saturating; NaN gives 0.
std::int32_t to_int32(double value) {
  // NaN compares false with everything, so without this test it would reach the cast at the end,
  // which is undefined for it.
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined. Values between them lose their fraction.
  if (value >= static_cast<double>(kMaxInt)) return kMaxInt;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t saturating(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), kMaxInt));
}

// An amount of 0 in the memory action stands for automatic, not for a heap of 0 MB.
Fix automatic_memory(std::optional<std::string> detail) {
  return Fix::make("Use automatic memory", std::move(detail), {action::Memory{0}});
}

Fix graphics_fix(std::string label, std::optional<std::string> detail, const char* renderer) {
  return Fix::make(std::move(label), std::move(detail), {action::Graphics{renderer}});
}

// Paths may hold bytes that are not UTF-8, while a pattern search asserts valid UTF-8, so the name
// is repaired before it is lowered and searched.
std::string lower_file_name(const ModInfo& mod) {
  return dori::ascii::lower(dori::utf8::lossy(dori_core::files::file_name_string(mod.path)));
}

// Rule 1: the Java runtime's fatal error file.
void native_crash(CrashFacts& f) {
  // One of these two headings is required before anything else is looked at. After that the causes
  // are tried in order and each branch returns, so this rule reports at most one issue.
  if (!f.has("A fatal error has been detected by the Java Runtime Environment") &&
      !f.has("There is insufficient memory for the Java Runtime")) {
    return;
  }
  // Memory comes before the crashing library: when memory ran out, the library that happened to
  // fail says little about the cause.
  if (has_any(f.t,
              {"There is insufficient memory", "Native memory allocation (malloc) failed", "Out of Memory Error"})) {
    f.emit(Issue::make("native-oom", "Your PC ran out of memory",
                       "Windows / Linux couldn't give Minecraft more memory - close other programs, or let Dori pick a "
                       "smaller amount.",
                       {automatic_memory("Dori picks an amount that fits your free memory")}));
    return;
  }
  // Without a frame line `lib` stays empty. Otherwise it is lowered once here, and the library
  // patterns below search that form.
  const auto frame = builtin(Builtin::ProblematicFrame).find(f.t);
  const std::string lib = frame ? dori::ascii::lower(frame->text(1)) : "";
  // A crash in the JVM library has many possible causes, so the archive frame must be in the text
  // as well before the cache is blamed.
  if (builtin(Builtin::JvmLibrary).found_in(lib) && builtin(Builtin::CdsFrame).found_in(f.t)) {
    f.emit(Issue::make(
        "cds-archive-crash", "Java crashed loading the start-up cache",
        "Java keeps a start-up cache for this profile so the game starts faster. It crashed reading it - "
        "deleting the cache fixes this; the next start builds a new one.",
        {Fix::make("Rebuild the start-up cache", "The next start takes a few seconds longer", {action::ClearCds{}})}));
    return;
  }
  if (!builtin(Builtin::GpuDriverLibrary).found_in(lib)) return;
  // These messages mean that the Vulkan loader itself could not be loaded. Both branches below
  // then hold back the switch to Vulkan, since the game could not start with it.
  const bool loader_missing = f.log && has_any(*f.log, {"Failed to locate library: vulkan-1.dll",
                                                        "libvulkan.so.1: cannot open", "Failed to load Vulkan loader"});
  // This special case must come before the general driver report further down, which would
  // otherwise cover it with less useful advice.
  if (builtin(Builtin::IntelIcd).found_in(lib) && builtin(Builtin::PresentFrame).found_in(f.t)) {
    std::vector<Fix> fixes;
    // The two branches set different options: below 26.3 `fullscreen` is turned off, from 26.3 on
    // it is `exclusiveFullscreen`.
    if (dori_core::mods::compare_versions(f.v, "26.3") < 0) {
      fixes.push_back(Fix::make("Start in a window", "Fullscreen off - Alt+Tab no longer minimizes the game",
                                {action::Option{"fullscreen", "false"}}));
    } else {
      fixes.push_back(Fix::make("Use borderless fullscreen",
                                "Exclusive Fullscreen off - Alt+Tab no longer minimizes the game",
                                {action::Option{"exclusiveFullscreen", "false"}}));
    }
    // An extra fix after the window setting, which is offered either way. All four conditions must
    // hold, so a missing loader is enough to drop it.
    if (!loader_missing && f.vulkan_capable() && f.r == "opengl" && f.vulkan_available()) {
      fixes.push_back(graphics_fix("Switch to Vulkan", "Vulkan doesn't have this driver bug", "vulkan"));
    }
    f.emit(Issue::make("intel-minimized-crash", "The Intel graphics driver crashed on Alt+Tab",
                       "The crash happened inside " + lib +
                           " while the game window was being minimized (Alt+Tab or the Windows key out of fullscreen) "
                           "- a known bug in older Intel graphics drivers. The next Dori update avoids it; until then "
                           "play in borderless fullscreen. Updating the Intel graphics driver helps too.",
                       std::move(fixes)));
    return;
  }
  // The target is the other API: "opengl" leads to Vulkan, and any other value of `f.r` leads to
  // OpenGL.
  const char* target = f.r == "opengl" ? "vulkan" : "opengl";
  const bool to_vulkan = f.r == "opengl";
  std::vector<Fix> fixes;
  // Going to Vulkan needs it to be available and its loader present; going to OpenGL asks for
  // neither. If the test fails, the issue is still reported, with the driver advice and no button.
  if (f.vulkan_capable() && (!to_vulkan || f.vulkan_available()) && !(loader_missing && to_vulkan)) {
    fixes.push_back(other_api_fix(to_vulkan ? "Switch to Vulkan" : "Switch to OpenGL", {action::Graphics{target}}));
  }
  f.emit(Issue::make("gpu-driver-crash", "Your graphics driver crashed",
                     "The crash happened inside " + lib +
                         " - updating the graphics driver (NVIDIA / AMD / Intel website) fixes this almost always.",
                     std::move(fixes)));
}

// Rules 2 to 4: Fabric's remapped jars, Essential's files, a vanished jar.
void game_files(CrashFacts& f) {
  const bool remapped = f.has("remappedJars");
  // The exceptions in this list are common ones, so they count only together with `remappedJars`.
  // The remapping message is specific enough to count without it when it is found in `f.e`.
  if ((remapped && has_any(f.e, {"ZipException", "zip END header", "error remapping game jars", "NoSuchFileException",
                                 "AccessDeniedException"})) ||
      f.e_has("error remapping game jars") || (f.has("error remapping game jars") && remapped)) {
    f.emit(Issue::make(
        "fabric-cache", "Fabric's game files are broken",
        "Fabric couldn't finish preparing Minecraft (low memory or disk space, or an antivirus took its "
        "temporary file). Dori clears them and Fabric builds them again on the next start - add the "
        "DadoDivovu folder to your antivirus exceptions if this keeps happening.",
        {Fix::make("Rebuild Fabric's game files", "Takes a minute on the next start", {action::ClearFabricCache{}})}));
  }
  // A missing or broken zip can belong to many mods, so the name of Essential's loader class must
  // appear too. This check does not depend on the one above, and both may report.
  if (f.has("EssentialLoaderBase") && has_any(f.t, {"NoSuchFileException", "ZipException", "zip END header"}) &&
      f.has("essential")) {
    f.emit(
        Issue::make("essential-files", "Essential's files are incomplete",
                    "Essential couldn't find its own files (a download that broke off, or an antivirus removed one). "
                    "Dori empties Essential's folder and Essential downloads them again on the next start.",
                    {Fix::make("Download Essential's files again", "Takes a moment on the next start",
                               {action::ClearEssentialCache{}})}));
  }
  // Group 2 of the match supplies the name for the title. The issue carries no fix because the
  // remedy, starting again or an antivirus exception, lies outside the profile.
  if (const auto gone = builtin(Builtin::ModJarMissing).find(f.e); gone && f.e_has("ModResolutionException")) {
    f.emit(Issue::make("mod-file-gone", std::string(gone->text(2)) + " disappeared while the game started",
                       "Something removed or locked that mod file right after Fabric found it - usually an antivirus, "
                       "or the mods folder changed while Minecraft was starting. Start again; add the DadoDivovu "
                       "folder to your antivirus exceptions if it happens again.",
                       {}));
  }
}

// Rule 5: a particle another mod changed.
void particles(CrashFacts& f) {
  if (!f.e_has("Ticking Particle") && !f.has("Description: Ticking Particle")) return;
  std::vector<ModInfoPtr> candidates;
  for (const ModInfoPtr& mod : f.mods()) {
    if (!is_active(*mod) || is_own_mod_id(mod->id)) continue;
    // The log text is not used to pick the mod; candidates are active mods with "particle" in
    // their id or display name, in any letter case. It is a guess by name, so the list can hold
    // mods that had no part in the crash.
    const bool named = dori::ascii::lower(mod->id.value_or("")).find("particle") != std::string::npos ||
                       dori::ascii::lower(mod->display_name()).find("particle") != std::string::npos;
    if (named) candidates.push_back(mod);
  }
  // With nobody to name there is nothing useful to say, and the crash is left to other rules.
  if (candidates.empty()) return;
  std::string list;
  std::vector<Action> actions;
  for (const ModInfoPtr& mod : candidates) {
    if (!list.empty()) list += ", ";
    list += mod->display_name();
    // The actions for all candidates go into one fix, so a single click turns them off together.
    actions.push_back(action::Disable{mod->path, mod->display_name()});
  }
  // One candidate is named on the button. Two or more become "particle mods" there, while the text
  // still lists each of them.
  const std::string name = candidates.size() == 1 ? candidates.front()->display_name() : "particle mods";
  f.emit(Issue::make("particle-mod", "A particle mod broke a particle",
                     "Minecraft crashed updating a particle another mod changed or removed - " + list + ".",
                     {Fix::make("Turn " + name + " off", std::nullopt, std::move(actions))}));
}

// Rule 6: library jars copied into the mods folder.
void loose_libraries(CrashFacts& f) {
  const bool mixin = f.has("Mixin") || f.has("mixin");
  // The rule needs a hint of a class clash: a mention of mixins anywhere, or a class error in
  // `f.e`. Just having library jars in the folder is not enough.
  if (!mixin && !builtin(Builtin::ClassError).found_in(f.e)) return;
  bool fabric_api = false;
  std::vector<ModInfoPtr> remapped;
  std::vector<ModInfoPtr> modules;
  for (const ModInfoPtr& mod : f.mods()) {
    if (!is_active(*mod)) continue;
    // The order of these branches matters. Fabric API itself is taken out first, so it can't be
    // listed as a loose library, and a jar that fits both later tests is listed once, as remapped.
    if (mod->id == "fabric" || mod->id == "fabric-api") {
      fabric_api = true;
    } else if (builtin(Builtin::RemappedLibraryJar).found_in(lower_file_name(*mod))) {
      remapped.push_back(mod);
    } else if (mod->id && (*mod->id == "mixinextras" || builtin(Builtin::FabricApiModule).found_in(*mod->id))) {
      modules.push_back(mod);
    }
  }
  const bool has_mixinextras =
      std::any_of(modules.begin(), modules.end(), [](const ModInfoPtr& m) { return m->id == "mixinextras"; });
  // Loose modules are a problem only beside something they can clash with. With mixins mentioned,
  // a lone module such as `fabric-example-v1` is dropped when neither Fabric API nor MixinExtras
  // is active, but stays in the list when either one is.
  if (!mixin || (!fabric_api && !has_mixinextras)) modules.clear();
  // Remapped jars are added after the clearing above, so they are reported whether or not the
  // modules were dropped.
  modules.insert(modules.end(), remapped.begin(), remapped.end());
  if (modules.empty()) return;
  std::vector<Action> actions;
  for (const ModInfoPtr& mod : modules) actions.push_back(action::Disable{mod->path, mod->display_name()});
  const std::size_t count = modules.size();
  f.emit(Issue::make(
      "loose-libraries", "Old library files in your mods folder",
      std::to_string(count) + " file" + (count == 1 ? " is" : "s are") + " a library, not a mod (like " +
          modules.front()->display_name() +
          ") - usually copied over from another client. Fabric already brings newer copies, and these "
          "old ones break other mods.",
      {Fix::make("Turn the old libraries off", "They stay in the folder, turned off", std::move(actions))}));
}

// Rules 7 to 10: the narrator, file watches, application control, pipelines.
void system_limits(CrashFacts& f) {
  // "Invalid memory access" can come from any native call, so the narrator class has to appear
  // with it. The four checks in this function are independent, and one log can trigger several.
  if (f.has("NarratorWindows") && f.has("Invalid memory access")) {
    f.emit(Issue::make("narrator-crash", "The Windows narrator crashed the game",
                       "Minecraft's narrator was reading something aloud and the Windows speech voice crashed. Turning "
                       "the narrator off stops it (Ctrl+B turns it back on in game).",
                       {Fix::make("Turn the narrator off", "Sets Narrator to Off in this profile's options",
                                  {action::Option{"narrator", "0"}})}));
  }
  // The limit belongs to the system and not to the profile, so the text explains what to do and
  // the issue has no fix.
  if (f.has("User limit of inotify instances reached") || f.has("inotify instances reached")) {
    f.emit(Issue::make(
        "inotify-limit", "Linux ran out of file-watch slots",
        "Programs on your PC use up the 128 file-watch slots Linux gives each user, so a mod that watches its config "
        "file couldn't start. It is not a bug in that mod - updating it won't help. Close programs you don't need "
        "(browsers, editors, other game launchers) and start again, or raise the limit once: run \"sudo sysctl "
        "fs.inotify.max_user_instances=512\" (and put fs.inotify.max_user_instances=512 into "
        "/etc/sysctl.d/99-inotify.conf to keep it after a restart).",
        {}));
  }
  if (f.has("error code = 4551") || f.has("error code 4551")) {
    // If the log doesn't name the library, the neutral words "a game library" take its place, so
    // that the title and the text still read as sentences.
    const auto library = builtin(Builtin::FailedLibrary).find(f.t);
    const std::string dll = library ? std::string(library->text(1)) : "a game library";
    f.emit(Issue::make("app-control-blocked", "Windows blocked " + dll,
                       "Windows Smart App Control (or your organisation's App Control policy) stopped Minecraft from "
                       "loading " +
                           dll +
                           ". Open Windows Security > App & browser control > Smart App Control and turn it off, or "
                           "ask your admin to allow the DadoDivovu folder. Then start again.",
                       {}));
  }
  if (f.has("Pipeline is not valid (may contain invalid shaders?)") || f.has("Couldn't compile pipeline")) {
    f.emit(Issue::make("invalid-pipeline", "A shader didn't build on Vulkan",
                       "Usually a resource pack that brings its own core shaders made for an older Minecraft. Turn "
                       "packs off one by one (start with ones that change the look of the world, glass or the sky), or "
                       "switch to OpenGL.",
                       {graphics_fix("Use OpenGL", "Older packs' shaders still build on OpenGL", "opengl")}));
  }
}

// Rule 11: Java could not reserve the heap.
void heap_reserve(CrashFacts& f, const System::Memory& memory) {
  if (!has_any(f.t, {"Could not reserve enough space for", "Invalid maximum heap size", "Invalid initial heap size",
                     "The specified size exceeds the maximum representable size"})) {
    return;
  }
  // Half of the total, at most 80% of what is free, at least 1024 MB, rounded down to a multiple
  // of 256. With 16384 MB in total and 5000 MB free: 8192, then 4000, then 3840. A free amount of
  // 0 is treated as unknown, so the second step is skipped.
  double s = static_cast<double>(memory.total_mb) * 0.5;
  if (memory.free_mb > 0) s = std::min(s, static_cast<double>(memory.free_mb) * 0.8);
  s = std::max(s, 1024.0);
  const std::int32_t suggested = to_int32(s) / 256 * 256;
  const auto& ram = f.inv.ram_max_mb;
  std::vector<Fix> fixes = {automatic_memory("Dori picks an amount that fits your PC and learns what it needs")};
  // The figure is offered only when it lowers a limit that was set: 3840 is offered against 8192,
  // but not against 2048. Without a set limit the automatic choice is the only fix.
  if (ram && static_cast<std::int64_t>(suggested) < static_cast<std::int64_t>(*ram)) {
    fixes.push_back(Fix::make("Use " + std::to_string(suggested) + " MB", "Down from " + std::to_string(*ram) + " MB",
                              {action::Memory{suggested}}));
  }
  f.emit(Issue::make(
      "heap-reserve", "Too much memory set for this PC",
      "Java couldn't reserve " + (ram ? std::to_string(*ram) + " MB" : std::string("the memory")) + " for Minecraft" +
          (memory.free_mb > 0 ? " - only about " + std::to_string(memory.free_mb) + " MB are free right now"
                              : std::string()) +
          ", so the game couldn't start.",
      std::move(fixes)));
}

// Rules 12 and 13: a mod for the other name set, RRLS on Vulkan.
void mod_builds(CrashFacts& f) {
  if (const auto tweaker = builtin(Builtin::ClassTweakerNamespace).find(f.t)) {
    const std::string id(tweaker->text(1));
    // Group 2 tells which names the mod's files use; "named" belongs to 26.x, and anything else is
    // described as 1.21 and older.
    const std::string ns = tweaker->text(2) == "named" ? "Minecraft 26.x" : "Minecraft 1.21 and older";
    // The id comes from the log and may match no active mod. The title then shows the bare id, and
    // there are no fixes, because both of them need a mod to act on.
    const ModInfoPtr mod = active_answering(f.mods(), id);
    std::vector<Fix> fixes;
    if (mod) fixes = {update_fix(*mod, true), turn_off_fix(*mod)};
    // The id is part of the issue key, which keeps reports about different mods apart.
    f.emit(Issue::make("tweaker-namespace:" + id,
                       (mod ? mod->display_name() : id) + " is built for another Minecraft version",
                       "Its files use the names of " + ns + ", this profile is " + f.v + ". Get the build for " + f.v +
                           " or turn it off.",
                       std::move(fixes)));
  }
  // This phrase is shorter than the one `system_limits` looks for, so a log that triggers the
  // general pipeline issue can reach this one too. The mention of `rrls` must also be backed by an
  // active mod.
  if (f.has("Pipeline is not valid") && f.has("rrls")) {
    if (const ModInfoPtr rrls = active_answering(f.mods(), "rrls")) {
      std::vector<Fix> fixes = {turn_off_fix(*rrls)};
      if (f.vulkan_capable() && f.r != "opengl")
        fixes.push_back(graphics_fix("Switch to OpenGL", "RRLS works there", "opengl"));
      f.emit(Issue::make("rrls-vulkan", "Remove Reloading Screen doesn't work with Vulkan",
                         "RRLS reloads textures at a moment Vulkan isn't ready for and the game crashes.",
                         std::move(fixes)));
    }
  }
}

// Rules 14 and 15: out of memory, with ZGC or at all.
void out_of_memory(CrashFacts& f, const System::Memory& memory) {
  const bool heap_oom = f.has("java.lang.OutOfMemoryError");
  const bool zgc = f.has("-XX:+UseZGC") || f.has("Z Garbage Collector");
  // Native failures matter here just for the ZGC advice. Without ZGC they are left to
  // `native_crash`, and this function stops at the `heap_oom` test.
  const bool native =
      has_any(f.t, {"There is insufficient memory for the Java Runtime Environment",
                    "Native memory allocation (mmap) failed", "Native memory allocation (malloc) failed"});
  // There is no return after this, so a Java heap error under ZGC gets both this advice and the
  // general one below.
  if (zgc && (native || heap_oom)) {
    f.emit(Issue::make("oom-zgc", "Minecraft ran out of memory with ZGC",
                       "Dori used the ZGC garbage collector for smoother frames, but it needs more memory than this PC "
                       "had free. G1 uses noticeably less - frames stay smooth enough and the game fits.",
                       {Fix::make("Use the G1 garbage collector", "Less memory, all profiles (Settings > Memory)",
                                  {action::UseG1{}})}));
  }
  if (!heap_oom) return;
  std::int32_t had = 0;
  // `had` is the limit set for the profile or, if none is set, the amount the memory planner gives
  // for this PC now. That second figure is worked out afresh, not read from the log.
  if (f.inv.ram_max_mb) {
    had = saturating(*f.inv.ram_max_mb);
  } else {
    const auto settings = dori_core::settings::Settings::load(f.context.data_dir());
    had = saturating(
        dori_core::memory::plan(f.context.data_dir(), &f.inv.profile, settings, memory.total_mb, memory.free_mb)
            .heap_mb);
  }
  // Adds 2048 MB but stays within 70% of the PC's memory. On 16384 MB, 4096 grows to 6144. On 8192
  // MB, 6144 would become 5734, which is less than it had. The sum is made in 64 bits, so a very
  // large limit can't overflow before it is clamped.
  const std::int32_t more =
      std::min(saturating(static_cast<std::int64_t>(had) + 2048), to_int32(static_cast<double>(memory.total_mb) * 0.7));
  std::vector<Fix> fixes;
  // When the cap leaves no room to grow, as in the second case above, the button is left out and
  // the automatic choice remains.
  if (more > had) {
    fixes.push_back(Fix::make("Give it " + std::to_string(more) + " MB", "Up from " + std::to_string(had) + " MB",
                              {action::Memory{more}}));
  }
  fixes.push_back(automatic_memory(std::nullopt));
  f.emit(Issue::make("oom", "Minecraft ran out of memory",
                     "It had " + std::to_string(had) +
                         " MB and needed more - big mod lists, high render distance and shaders all add up.",
                     std::move(fixes)));
}

// Rules 16 and 17: an old loader's MixinExtras, a mod for a newer Java.
void loader_and_java(CrashFacts& f) {
  const auto named = builtin(Builtin::FabricLoaderVersion).find(f.t);
  // The version printed in the log is preferred, as it is the loader that really ran; the
  // inventory is the fallback.
  const std::string loader = named ? std::string(named->text(1)) : f.inv.fabric_loader;
  // All three signs are needed: MixinExtras and a cast error in `f.e`, and a loader older than the
  // version the fix installs. At 0.19.5 or later, the offered change would bring nothing.
  if (f.e_has("com.llamalad7.mixinextras") && f.e_has("ClassCastException") &&
      dori_core::launch::compare_loader_versions(loader, "0.19.5") < 0) {
    f.emit(
        Issue::make("mixinextras-loader", "This Fabric Loader is too old for your mods",
                    "Fabric Loader " + loader + " ships a MixinExtras that breaks on some mods' code. 0.19.5 fixes it.",
                    {Fix::make("Use Fabric Loader 0.19.5", "Dori's tested version", {action::Loader{"0.19.5"}})}));
  }
  const auto newer = builtin(Builtin::NewerClassVersion).find(f.e);
  if (!newer) return;
  const std::string_view digits = newer->text(2);
  std::int64_t class_version = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), class_version);
  // The whole group has to be a number that fits 64 bits. Leftover characters or an overflow end
  // the rule quietly, so no made-up Java version is shown.
  if (ec != std::errc() || end != digits.data() + digits.size()) return;
  std::string cls(newer->text(1));
  // The JVM writes class names with slashes, but `owner_of_class` splits at dots; unconverted, the
  // name would be a single piece and find no owner.
  std::replace(cls.begin(), cls.end(), '/', '.');
  const ModInfoPtr mod = owner_of_class(f.owners, cls);
  if (!mod) return;
  // Class file versions run 44 ahead of the Java release, so 65 gives Java 21 and 69 gives Java
  // 25.
  f.emit(Issue::make("culprit-java:" + mod->id.value_or("null"),
                     mod->display_name() + " needs Java " + std::to_string(class_version - 44),
                     "Minecraft " + f.v + " runs on Java " + std::to_string(f.inv.java_major) +
                         " - this version of the mod was built for a newer one.",
                     {update_fix(*mod, true), turn_off_fix(*mod)}));
}

// Rule 18: the graphics API failed.
void graphics_api(CrashFacts& f) {
  // The missing-context message alone doesn't point to Vulkan, so it counts only when the log also
  // shows that Dori's Vulkan renderer was in use.
  const bool own = builtin(Builtin::OwnVulkanError).found_in(f.e) ||
                   (f.has("Rendering with Dori's Vulkan renderer") && f.has("No context is current"));
  const bool vulkan = builtin(Builtin::VulkanError).found_in(f.t);
  // Vulkan errors are reported only while `f.r` is something other than "opengl". If it is
  // "opengl", the branch is skipped and the OpenGL check still gets its turn.
  if ((own || vulkan) && f.vulkan_capable() && f.r != "opengl") {
    f.emit(Issue::make("vulkan-crash", "Vulkan failed on your graphics card",
                       "The graphics driver stopped working with Vulkan. OpenGL usually runs fine on the same PC.",
                       {graphics_fix("Switch to OpenGL", "Applies on the next start", "opengl")}));
  } else if (builtin(Builtin::OpenglError).found_in(f.t)) {
    std::vector<Fix> fixes;
    // The switch is offered only from OpenGL to an available Vulkan. Otherwise the issue has no
    // button and relies on the driver advice.
    if (f.r == "opengl" && f.vulkan_available())
      fixes.push_back(graphics_fix("Switch to Vulkan", std::nullopt, "vulkan"));
    f.emit(Issue::make("opengl-driver", "Your graphics driver can't run Minecraft",
                       "Minecraft couldn't get OpenGL from the graphics driver. Updating the driver (NVIDIA / AMD / "
                       "Intel website) almost always fixes this.",
                       std::move(fixes)));
  }
}

}  // namespace

void native_rules(CrashFacts& f) {
  // Read once, so that `heap_reserve` and `out_of_memory` work from the same figures even if free
  // memory changes meanwhile. `f.context.system` must be set, as it is used without a check.
  const System::Memory memory = f.context.system->total_memory_mb();
  // The rules run in the order of their numbers, and none sees whether an earlier one reported
  // something. A return inside a rule ends that rule alone, so several issues can come from one
  // log.
  native_crash(f);
  game_files(f);
  particles(f);
  loose_libraries(f);
  system_limits(f);
  heap_reserve(f, memory);
  mod_builds(f);
  out_of_memory(f, memory);
  loader_and_java(f);
  graphics_api(f);
}

}  // namespace dori_doctor::crash_analyzer
