/*
 * Turns tables of known mod ids, names and package prefixes into issues for the player, each with
 * at least one fix. client_rules judges a single mod and adds at most one issue; profile_rules
 * judges the active mods together, along with the inventory's renderer, shader packs, resource
 * packs and memory limit. Both append to the caller's list and keep no state between calls apart
 * from the constant tables. Issue keys start with a rule name, and rules that can hit several
 * items add an id or name to keep the keys apart.
 */
#include "checks/content_rules.hpp"

#include <array>
#include <string_view>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/ascii.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/fixes.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor::checks {

using diagnosis::Fix;
using diagnosis::Issue;
using diagnosis::Severity;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// The prefix is compared as plain leading text of a package name, so one row covers the packages
// beneath it. The launcher text is put straight into the issue's title and explanation.
struct ForeignClient {
  std::string_view prefix;
  std::string_view launcher;
};

constexpr std::array<ForeignClient, 3> kForeignClients = {{
    {"net.digitalingot", "Feather"},
    {"com.moonsworth", "Lunar"},
    {"net.badlion", "Badlion"},
}};

// The name completes the title "Dori already has ...", so it must read well there. A feature may
// have rows in both tables or in just one: "Waypoints" is found by id alone, "Item Physics" by
// name alone.
struct Feature {
  std::string_view name;
  std::vector<std::string_view> keys;
};

// Keys are compared for equality with the lower-cased mod id, so they must be whole ids in lower
// case; "zoom" would not catch "zoomify". The function-local static is built on the first call and
// then shared by reference.
const std::vector<Feature>& features_by_id() {
  static const std::vector<Feature> rows = {
      {"World Map & Minimap",
       {"xaeros-world-map", "xaeros-minimap", "journeymap", "voxelmap-updated", "voxelmap", "antique-atlas"}},
      {"Auto Reconnect", {"autoreconnect", "auto-reconnect", "autoreconnect-reforged", "auto-reconnect-mod"}},
      {"Shulker Preview", {"shulkerboxtooltip", "shulker-box-tooltip", "shulker-tooltip"}},
      {"Better F3", {"betterf3"}},
      {"Zoom", {"zoomify", "ok-zoomer", "logical-zoom", "wi-zoom"}},
      {"Free Look", {"freelook", "perspective-mod", "perspective", "f5-fix"}},
      {"Keystrokes & CPS", {"keystrokes", "cps-display", "mouse-buttons"}},
      {"Full Bright", {"fullbright", "gamma-utils", "brightness-slider"}},
      {"Potion Effect Timers", {"statuseffecttimer", "status-effect-timer", "effect-timer"}},
      {"Armor Durability", {"durability-viewer", "armor-hud", "durabilityviewer"}},
      {"Toggle Sprint", {"toggle-sprint-display", "togglesprint"}},
      {"Custom Crosshair", {"custom-crosshair-mod", "dynamic-crosshair"}},
      {"Waypoints", {"waypoints"}},
      {"Hitbox Visualizer", {"hitboxes"}},
      {"Chunk Boundary Overlay", {"chunk-borders"}},
      {"Dori Rewind (replays)", {"replaymod", "flashback"}},
      {"Chat Heads", {"chat-heads"}},
      {"Dynamic FPS (Performance Boost)", {"dynamic-fps"}},
      {"Ping Display", {"better-ping-display"}},
      {"Old Animations", {"animatium"}},
  };
  return rows;
}

// Keys are searched for inside the lower-cased display name, so a key with a capital letter could
// never match, and a key must be distinctive enough not to turn up in unrelated names. Rows are
// tried from the top and the first hit wins. A feature may have several rows, as "Shulker Preview"
// does here.
const std::vector<Feature>& features_by_name() {
  static const std::vector<Feature> rows = {
      {"World Map & Minimap", {"xaero's world map", "xaero's minimap", "journeymap", "voxelmap"}},
      {"Auto Reconnect", {"autoreconnect", "auto reconnect"}},
      {"Shulker Preview", {"shulkerboxtooltip", "shulker box tooltip", "shulker tooltip"}},
      {"Better F3", {"betterf3", "better f3"}},
      {"Zoom", {"zoomify", "ok zoomer"}},
      {"Free Look", {"freelook", "free look"}},
      {"Dori Rewind (replays)", {"replay mod", "flashback"}},
      {"Chat Heads", {"chat heads"}},
      {"Dynamic FPS (Performance Boost)", {"dynamic fps"}},
      {"Ping Display", {"better ping display", "ping display"}},
      {"Old Animations", {"animatium", "old animations", "1.7 animations"}},
      {"Item Physics", {"item physic", "itemphysic"}},
      {"Motion Blur", {"motion blur", "motionblur"}},
      {"Low Fire", {"low fire", "lower fire", "lowfire"}},
      {"Hit Color", {"hit color", "hitcolor"}},
      {"Damage Numbers & Health Indicator",
       {"damage indicator", "damage number", "health indicator", "healthindicator"}},
      {"Totem Pop Counter", {"totem counter", "totem pop"}},
      {"TNT Timer", {"tnt timer", "tnttimer"}},
      {"Chunk Animator", {"chunk animator"}},
      {"Keystrokes & CPS", {"keystrokes", "cps display"}},
      {"FPS Counter", {"fps display", "fps counter", "fps hud"}},
      {"Coordinates", {"coordinates display", "coords hud", "coordinates hud"}},
      {"Time, Weather & Fog", {"no fog", "nofog", "time changer"}},
      {"Light Level Overlay", {"light overlay", "lightoverlay", "light level overlay"}},
      {"Auto GG", {"autogg", "auto gg"}},
      {"Better Tab List", {"better tab", "better tablist"}},
      {"Armor Durability", {"durability viewer", "armor hud", "armorhud"}},
      {"Potion Effect Timers", {"status effect timer", "effect timer", "potion timer"}},
      {"Toggle Sprint", {"toggle sprint", "togglesprint"}},
      {"Shulker Preview", {"shulker preview"}},
  };
  return rows;
}

// The does text follows the mod's display name and is itself followed by " - your Dori cloak", so
// it has to be a verb phrase without a closing full stop.
struct CloakMod {
  std::string_view id;
  std::string_view does;
};

constexpr std::array<CloakMod, 4> kCloakMods = {{
    {"cosmetica", "puts its own cloaks on every player"},
    {"capes", "replaces cloaks with ones from other cloak services"},
    {"minecraftcapes", "replaces cloaks with MinecraftCapes ones"},
    {"cloaksplus", "replaces cloaks with Cloaks+ ones"},
}};

// The order of the two ids matters for output: it sets the issue key, the order of names in the
// title and which turn-off fix comes first. The explanation is shown unchanged, so it must be a
// full sentence.
struct ClashingPair {
  std::string_view first;
  std::string_view second;
  std::string_view explanation;
};

constexpr std::array<ClashingPair, 3> kClashingPairs = {{
    {"optifabric", "sodium", "OptiFine (OptiFabric) and Sodium both replace the renderer - they can't run together."},
    {"optifabric", "iris", "OptiFine (OptiFabric) and Iris both handle shaders - they can't run together."},
    {"canvas", "sodium", "Canvas and Sodium both replace the renderer - they can't run together."},
}};

// Packages are tried before the id, so a mod is recognised even if its id says nothing. The
// returned view points at a string literal and stays valid after the mod is gone.
std::optional<std::string_view> foreign_launcher(const ModInfo& mod) {
  for (const std::string& package : mod.packages) {
    for (const ForeignClient& client : kForeignClients)
      if (package.starts_with(client.prefix)) return client.launcher;
  }
  const std::string id = dori::ascii::lower(mod.id.value_or(""));
  // The hyphen in the prefix test keeps ids that merely begin with the same letters out:
  // "feather-x" matches, "feathery" doesn't.
  if (id == "feather" || id.starts_with("feather-")) return "Feather";
  return std::nullopt;
}

// An exact id match beats a name match, because the whole id table is searched before the name is
// looked at. A mod without an id searches with an empty string, which equals none of the keys, and
// goes on to its name.
std::optional<std::string_view> client_feature(const ModInfo& mod) {
  const std::string id = dori::ascii::lower(mod.id.value_or(""));
  for (const Feature& row : features_by_id()) {
    for (std::string_view key : row.keys)
      if (id == key) return row.name;
  }
  if (!mod.name) return std::nullopt;
  const std::string name = dori::ascii::lower(*mod.name);
  for (const Feature& row : features_by_name()) {
    for (std::string_view key : row.keys)
      if (name.find(key) != std::string::npos) return row.name;
  }
  return std::nullopt;
}

// Handles two opposite cases: Iris is active but the renderer doesn't suit it, or shader packs
// exist with nothing to run them. An active Iris always ends the function in the first branch, so
// the two issues can't appear together.
void iris_rules(const Context& context, const Inventory& inv, const std::vector<ModInfoPtr>& active,
                std::vector<Issue>& issues) {
  const std::string mc = inv.mc_version();
  const bool vulkan_capable = dori_core::launch::renderer_choice_offered(mc);
  if (const ModInfoPtr iris = crash_analyzer::active_answering(active, "iris")) {
    // Without a renderer choice for this Minecraft version there is nothing to switch, so no issue
    // is raised. Otherwise a renderer value other than exactly "opengl" is treated as Vulkan.
    if (!vulkan_capable || inv.renderer == "opengl") return;
    // Enabled shaders decide how serious this is: with them the player loses something visible and
    // gets a Problem, without them just a Tip.
    const bool shaders = crash_analyzer::shaders_enabled(context.data_dir(), inv.profile);
    issues.push_back(
        Issue::make("iris-vulkan", "Iris needs OpenGL",
                    shaders ? "This profile runs on Vulkan, where your shaders can't work."
                            : "This profile runs on Vulkan - Iris does nothing there.",
                    {Fix::make("Switch to OpenGL", "Applies on the next start", {action::Graphics{"opengl"}}),
                     crash_analyzer::turn_off_fix(*iris)},
                    shaders ? Severity::Problem : Severity::Tip));
    return;
  }
  if (inv.shader_packs.empty() || crash_analyzer::active_answering(active, "oculus")) return;
  // Both actions sit in one fix, so a single click installs Iris and selects OpenGL. With the
  // install alone, a profile on Vulkan would run into the iris-vulkan issue above at the next
  // check.
  std::vector<Action> install = {action::Install{"iris", "Iris", "iris", std::nullopt}};
  if (vulkan_capable) install.push_back(action::Graphics{"opengl"});
  issues.push_back(Issue::make("shaders-no-iris", "Shader packs need Iris",
                               "You have shader packs installed, but nothing that can run them.",
                               {Fix::make("Install Iris", std::nullopt, std::move(install))}, Severity::Tip));
}

// Raises at most one memory issue, with the low limit tested first. Without a configured maximum
// there is nothing to judge, and both checks are skipped.
void memory_rules(const Context& context, const Inventory& inv, std::size_t active_count, std::vector<Issue>& issues) {
  if (!inv.ram_max_mb) return;
  const std::uint32_t max = *inv.ram_max_mb;
  // Both conditions must hold: 2047 MB with 31 active mods is reported, while 2048 MB or 30 mods
  // is not.
  if (max <= 2047 && active_count >= 31) {
    issues.push_back(Issue::make(
        "memory-low", "Not enough memory for " + std::to_string(active_count) + " mods",
        "Only " + std::to_string(max) + " MB is set - big mod lists run out and crash.",
        {Fix::make("Use automatic memory", "Dori picks the right amount for your PC and mods", {action::Memory{0}})},
        Severity::Problem));
    return;
  }
  const std::int64_t total = context.system->total_memory_mb().total_mb;
  // A total of zero or less counts as unknown and raises nothing; without that test, any positive
  // limit would look too high. With 16384 MB in the machine the threshold is 13107.2, so 13107
  // passes and 13108 is reported.
  if (total > 0 && static_cast<double>(max) > 0.8 * static_cast<double>(total)) {
    issues.push_back(Issue::make("memory-high", "Memory is set higher than your PC can give",
                                 std::to_string(max) + " MB of " + std::to_string(total) +
                                     " MB - the system starts swapping and the game stutters or crashes.",
                                 {Fix::make("Use automatic memory", std::nullopt, {action::Memory{0}})},
                                 Severity::Problem));
  }
}

}  // namespace

// A mod tied to another launcher gets that issue alone. The return matters, since such a mod could
// also match a feature row and would then be listed a second time with the same turn-off fix.
void client_rules(const ModInfo& mod, std::vector<Issue>& issues) {
  const std::string id = mod.id.value_or("null");
  if (const auto launcher = foreign_launcher(mod)) {
    issues.push_back(Issue::make("foreign-client:" + id,
                                 mod.display_name() + " only works in the " + std::string(*launcher) + " launcher",
                                 "It was copied over from " + std::string(*launcher) +
                                     " and needs that launcher's own files - here it stops the game from starting.",
                                 {crash_analyzer::turn_off_fix(mod)}));
    return;
  }
  if (const auto feature = client_feature(mod)) {
    issues.push_back(Issue::make("dori-has:" + id, "Dori already has " + std::string(*feature),
                                 mod.display_name() + " does what Dori's " + std::string(*feature) +
                                     " already does - running both can double up or clash.",
                                 {crash_analyzer::turn_off_fix(mod)}, Severity::Tip));
  }
}

// The rules run independently, so one profile can collect issues from several of them. Issues are
// appended in the order of the blocks below, and the tables' row order carries through to the
// list.
void profile_rules(const Context& context, const Inventory& inv, const std::vector<ModInfoPtr>& active,
                   std::vector<Issue>& issues) {
  for (const CloakMod& row : kCloakMods) {
    const ModInfoPtr mod = crash_analyzer::active_answering(active, row.id);
    if (!mod) continue;
    issues.push_back(Issue::make("cape-override:" + std::string(row.id), mod->display_name() + " hides your Dori cloak",
                                 mod->display_name() + " " + std::string(row.does) +
                                     " - your Dori cloak (and everyone else's) doesn't show while it's on.",
                                 {crash_analyzer::turn_off_fix(*mod)}, Severity::Problem));
  }
  for (const ClashingPair& row : kClashingPairs) {
    const ModInfoPtr first = crash_analyzer::active_answering(active, row.first);
    const ModInfoPtr second = crash_analyzer::active_answering(active, row.second);
    // Both sides must be active. Turning off either one clears the clash, which is why the issue
    // offers a separate fix for each instead of one fix that does both.
    if (!first || !second) continue;
    issues.push_back(Issue::make("clash:" + std::string(row.first) + ":" + std::string(row.second),
                                 first->display_name() + " and " + second->display_name() + " don't work together",
                                 std::string(row.explanation),
                                 {crash_analyzer::turn_off_fix(*first), crash_analyzer::turn_off_fix(*second)}));
  }
  iris_rules(context, inv, active, issues);
  const crash_analyzer::Pattern& formatting = crash_analyzer::builtin(crash_analyzer::Builtin::FormattingCode);
  for (const ResourcePack& pack : inv.resource_packs) {
    if (!pack.broken) continue;
    // The key keeps the raw pack name, while the title shows it with formatting codes removed. Two
    // packs whose names differ just in those codes therefore still get different keys.
    issues.push_back(Issue::make(
        "pack-broken:" + pack.name, "The resource pack " + formatting.replace_all(pack.name, "") + " is broken",
        "It's empty or has no readable pack.mcmeta, so the game skips it or fails while loading.",
        {Fix::make("Turn it off", std::nullopt, {action::Disable{pack.path, pack.name}})}, Severity::Problem));
  }
  memory_rules(context, inv, active.size(), issues);
}

}  // namespace dori_doctor::checks
