/*
 * Works out why a game run ended badly and which fixes to offer. crash_diagnosis takes the
 * profile's inventory, merges learned and analysed issues, and falls back to two guesses when
 * those say too little: a sudden exit without an error, and the mods that came in since the last
 * good run. Issues found in the profile's mod files are resolved apart from the crash's own and
 * joined with them in the final assembly. crash_recheck wraps the same work so that it can be run
 * again later.
 */
#include "dori/launcher/screens/crash/advice.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/mods/vulkan_mod.hpp"
#include "dori/doctor/checks/mod_files.hpp"
#include "dori/doctor/compat/fitting.hpp"
#include "dori/doctor/crash_analyzer/analyze.hpp"
#include "dori/doctor/crash_analyzer/learned.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/json.hpp"
#include "dori/regex.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

namespace diagnosis = dori_doctor::diagnosis;
namespace action = dori_doctor::action;
using diagnosis::Fix;
using diagnosis::Issue;

// The limit counts as low: 9999 MB gets the memory advice, 10000 MB does not.
constexpr std::int64_t kLowRamMb = 9999;
constexpr std::int32_t kLowRenderDistance = 8;

// Whether the kept (error) lines name an exception or an error.
bool left_an_error(const std::string& text) {
  // Needs at least one word character before the suffix, so "NullPointerException" and
  // "OutOfMemoryError" match while a bare "Error" does not. Static, so the pattern is built once.
  static const dori::regex::Pattern pattern(R"(\b\w+(Exception|Error)\b)");
  return pattern.find(dori_doctor::crash_analyzer::error_lines(text)).has_value();
}

// Offers the graphics API the profile is not using, or nothing when its Minecraft version has no
// choice between the two.
std::optional<Fix> renderer_option(const CrashInputs& in, const dori_doctor::Inventory& inv) {
  const std::string mc = in.profile.mc_version.value_or("null");
  const bool late = dori_core::launch::is_version_26_2_or_later(mc);
  if (!late && mc != "1.21.11" && mc != "26.1") return std::nullopt;
  // Any renderer value other than "opengl" is treated as Vulkan and gets the switch to OpenGL.
  const bool to_vulkan = inv.renderer == "opengl";
  // Before 26.2, going to Vulkan depends on a VulkanMod patch for this exact version. Going back
  // to OpenGL has no such condition.
  if (to_vulkan && !late && !dori_core::mods::vulkan_mod_patch(*in.doctor.env, mc)) return std::nullopt;
  return Fix::make(to_vulkan ? "Switch to Vulkan" : "Switch to OpenGL",
                   "The other graphics API often avoids a driver problem",
                   {action::Graphics{to_vulkan ? "vulkan" : "opengl"}});
}

// The order of the options matters, because the panel preselects the first fix of an issue and
// marks it as recommended.
Issue sudden_exit(const CrashInputs& in, const dori_doctor::Inventory& inv) {
  const std::int64_t ram_mb = in.doctor.system->total_memory_mb().total_mb;
  const bool low_ram = ram_mb <= kLowRamMb;
  std::vector<Fix> options;
  if (auto renderer = renderer_option(in, inv)) options.push_back(std::move(*renderer));
  const std::int64_t rd = dori_core::memory::render_distance(
      dori_core::instance::dir(in.doctor.data_dir(), in.profile.id.value_or("")));
  // Goes in front of the renderer switch. With 8192 MB and 12 chunks it becomes the first option;
  // at 8 chunks or fewer there is nothing to lower and it is left out.
  if (low_ram && rd > kLowRenderDistance) {
    options.insert(options.begin(),
                   Fix::make("Lower the render distance to " + std::to_string(kLowRenderDistance),
                             "From " + std::to_string(rd) + " chunks - far less memory and work",
                             {action::RenderDistance{kLowRenderDistance}}));
  }
  // Makes sense just for a profile with a fixed maximum; without one the memory is not set by
  // hand.
  if (inv.ram_max_mb && low_ram) {
    options.push_back(Fix::make("Use automatic memory", "A fixed amount can be too much or too little for your PC",
                                {action::Memory{0}}));
  }
  return Issue::make("sudden-exit", "Minecraft closed without an error",
                     "No crash report (exit code " + std::to_string(in.exit_code) +
                         "). That's almost always the graphics driver or memory - update the graphics driver "
                         "(NVIDIA / AMD / Intel website); lowering the render distance helps too.",
                     std::move(options));
}

// Files with these prefixes are left out of the "added since" suspects.
bool never_blamed(const std::string& file) {
  return file.starts_with("dado-divovu-") || file.starts_with("veru-rozoze-") || file.starts_with("fabric-api-");
}

// Compares the enabled Fabric mods of now with the list kept from the last good run. Returns
// nothing without such a run or when no mod is new.
std::optional<Issue> since_last_good(const dori_doctor::Inventory& inv, const dori_doctor::history::Data& history) {
  if (!history.last_good) return std::nullopt;
  std::map<std::string, bool> known;
  for (const dori_core::Json& mod : history.last_good->mods) {
    const auto file = mod.is_object() && mod.contains("file") ? dori_doctor::json_text(mod["file"]) : std::nullopt;
    const bool enabled = mod.is_object() && mod.contains("enabled") && mod["enabled"].is_boolean() &&
                         mod["enabled"].get<bool>();
    // Keyed by file name, so an updated mod whose file name changed counts as a new one.
    known[file.value_or("null")] = enabled;
  }
  std::vector<action::Disable> added;
  std::vector<std::string> names;
  for (const auto& mod : inv.mods) {
    if (!mod->enabled || mod->kind != dori_core::modinfo::MetadataKind::Fabric) continue;
    const std::string file = mod->path.filename().string();
    if (never_blamed(file)) continue;
    const auto it = known.find(file);
    // A mod that was there but switched off at the last good run, and is on now, is a suspect too.
    if (it != known.end() && it->second) continue;
    names.push_back(mod->display_name());
    added.push_back(action::Disable{mod->path, names.back()});
  }
  if (added.empty()) return std::nullopt;
  const std::size_t n = added.size();
  const std::string subject = n == 1 ? names.front() : std::to_string(n) + " mods";
  const std::string label_subject = n == 1 ? names.front() : "those " + std::to_string(n) + " mods";
  std::string listed;
  // Names at most four mods: with six suspects the text reads "A, B, C, D and more", while the fix
  // still turns off all six.
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 4); ++i) listed += (i ? ", " : "") + names[i];
  if (n > 4) listed += " and more";
  std::vector<dori_doctor::Action> actions(added.begin(), added.end());
  return Issue::make("since-last-good", "It crashed after you added " + subject,
                     "We couldn't pin it on one mod, but it worked before " + listed + " came in.",
                     {Fix::make("Turn " + label_subject + " off", "Turn them back on one by one to find the bad one",
                                std::move(actions))});
}

}  // namespace

// Reads files and may take a while, so the dialog runs it on a worker. Returns the inventory's
// error when the profile can't be read.
Checked crash_diagnosis(const CrashInputs& in) {
  auto inv = dori_doctor::inventory(*in.doctor.env, in.profile);
  if (!inv) return inv.error();
  const dori_doctor::history::Data history = dori_doctor::history::load(in.doctor, in.profile.id.value_or("null"));
  dori_doctor::crash_analyzer::Analysis analysis =
      dori_doctor::crash_analyzer::analyze(in.doctor, *inv, in.crash_text, in.log_tail);
  // Learned issues go in front of the analyser's. The crash text is preferred, and the log tail
  // stands in when there is none.
  std::vector<Issue> issues = dori_doctor::crash_analyzer::learned_issues(
      in.doctor, *inv, analysis.signature, in.crash_text ? in.crash_text : in.log_tail);
  for (Issue& issue : analysis.issues) issues.push_back(std::move(issue));

  // Exit code 0 does not count as a sudden exit, and any issue already found rules this guess out.
  if (in.exit_code != 0 && issues.empty()) {
    const std::optional<std::string>& text = in.crash_text ? in.crash_text : in.log_tail;
    // No text at all is treated like text without an exception: both mean the game went away
    // silently.
    if (!text || !left_an_error(*text)) issues.push_back(sudden_exit(in, *inv));
  }
  // Blaming recent mods is a last resort, for when nothing better than the sudden exit guess is on
  // the list. It also needs a crash signature.
  const bool only_sudden = issues.empty() || (issues.size() == 1 && issues.front().id == "sudden-exit");
  if (only_sudden && analysis.signature) {
    if (auto added = since_last_good(*inv, history)) issues.push_back(std::move(*added));
  }

  auto profile_issues =
      dori_doctor::compat::resolve_relations(in.doctor, *inv, dori_doctor::checks::mod_files(in.doctor, *inv));
  auto crash_issues = dori_doctor::compat::resolve_relations(in.doctor, *inv, std::move(issues));
  // The signature is moved out here, so the steps above that read it have to stay before this
  // line.
  return diagnosis::assemble(history, std::move(profile_issues), std::move(analysis.signature),
                             std::move(analysis.cause), std::move(crash_issues));
}

// The returned function shares ownership of the inputs and can outlive the dialog. Each call takes
// a new inventory but judges the same crash text and log tail.
RecheckAction crash_recheck(CrashInputsPtr inputs) {
  return std::make_shared<const std::function<Checked()>>(
      [inputs = std::move(inputs)]() -> Checked { return crash_diagnosis(*inputs); });
}

}  // namespace dori_launcher::screens::crash_report
