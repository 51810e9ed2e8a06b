/*
 * Turns crash rules downloaded from the service into issues, each with one fix made of checked
 * actions. A lookup copies the rules from the context's shared slot, tests them against the crash
 * signature or text and builds the actions that fit the inventory. The slot is filled from a cache
 * file on first use. When its time stamp is too old, a detached thread fetches new rules while the
 * current lookup carries on with the old ones. The slot's lock guards both the rules and the
 * stamp.
 */
#include "dori/doctor/crash_analyzer/learned.hpp"

#include <sys/stat.h>


#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/crash_analyzer/patterns.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/java.hpp"
#include "dori/doctor/json.hpp"
#include "dori/thread.hpp"

namespace dori_doctor::crash_analyzer {

namespace fs = std::filesystem;
using diagnosis::Fix;
using diagnosis::Issue;
using dori_core::Json;
using dori_core::modinfo::ModInfoPtr;

namespace {

constexpr std::int64_t kRefreshAfterMs = 21'600'000;  // six hours
constexpr std::uint32_t kRulesSeconds = 15;
// What a learned value may ask for.
constexpr std::int32_t kLeastMemoryMb = 512;
constexpr std::int32_t kLeastChunks = 2;
constexpr std::int32_t kMostChunks = 32;
constexpr std::size_t kLongestLoaderVersion = 64;

fs::path rules_file(const fs::path& data_dir) { return data_dir / "cache" / "doctor-rules.json"; }

// Keeps the order and drops what exceeds the limit, so the earlier rules survive. Both the cache
// file and the download pass through here.
std::vector<Json> first_rules(const Json& list) {
  std::vector<Json> out;
  for (const Json& rule : list) {
    if (out.size() == kMostLearnedRules) break;
    out.push_back(rule);
  }
  return out;
}

// The rules of the file and its modification time in milliseconds (0 when
// it has none or it lies before 1970).
std::pair<std::vector<Json>, std::int64_t> load_rules(const fs::path& data_dir) {
  const fs::path file = rules_file(data_dir);
  struct stat st {};
  std::int64_t modified = 0;
  if (::stat(file.c_str(), &st) == 0 && st.st_mtim.tv_sec >= 0) {
    // Nanoseconds are cut to whole milliseconds: 12 s and 345,678,901 ns give 12,345.
    modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  }
  const auto bytes = dori_core::files::read_file(file);
  if (!bytes) return {{}, modified};
  const auto value = dori_core::modinfo::parse_json_lenient(*bytes);
  // An unreadable or malformed file still reports its time, so a recent one isn't fetched again
  // until it is old enough.
  if (!value || !value->is_array()) return {{}, modified};
  return {first_rules(*value), modified};
}

std::optional<std::string> member_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : json_text(*it);
}

bool looks_like_version(const std::string& text) {
  // The empty test must come first, because front() needs a character. "0.16.0+build.1" passes,
  // while "latest" fails on its first letter and "1/2" on the slash.
  if (text.empty() || text.size() > kLongestLoaderVersion || text.front() < '0' || text.front() > '9') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-';
  });
}

// One action of a rule, or nothing when its operands fail their checks.
std::optional<Action> learned_action(const Inventory& inv, const Json& element, std::int64_t installed_mb) {
  if (!element.is_object()) return std::nullopt;
  const auto op = member_text(element, "op");
  if (!op) return std::nullopt;
  const auto mod_id = member_text(element, "mod");
  const auto value = member_text(element, "value");
  // Null both when the rule names no mod and when no active mod answers to it. Disable, remove and
  // update then fall through to the empty result at the end.
  const ModInfoPtr mod = mod_id ? active_answering(inv.mods, *mod_id) : nullptr;

  if (*op == "disable" && mod) return action::Disable{mod->path, mod->display_name()};
  if (*op == "remove" && mod) return action::Remove{mod->path, mod->display_name()};
  if (*op == "update" && mod) return action::Update{mod->path, mod->display_name(), mod_id, std::nullopt, true};
  // The mod to enable isn't active, so `mod` can't be used and the providers are searched instead.
  if (*op == "enable" && mod_id) {
    const auto off = mods_providing(inv.mods, *mod_id);
    if (!off.empty()) return action::Enable{off.front()->path, off.front()->display_name()};
  }
  if (*op == "install") {
    const auto project = member_text(element, "project");
    // An install is pointless when the mod is already active, and impossible without a project or
    // a mod id.
    if ((!project && !mod_id) || mod) return std::nullopt;
    const std::optional<std::string> named = member_text(element, "name") ? member_text(element, "name") : mod_id;
    return action::Install{project.value_or(*mod_id), named.value_or("null"), mod_id.value_or(*project), std::nullopt};
  }
  if (*op == "graphics" && value && (*value == "vulkan" || *value == "opengl")) return action::Graphics{*value};
  if (*op == "memory" && value) {
    const auto mb = java::parse_int(*value);
    // 0 is accepted besides the normal range. With 8192 MB installed, 0, 512 and 8192 pass, while
    // 511 and 8193 are refused.
    if (mb && (*mb == 0 || (*mb >= kLeastMemoryMb && *mb <= installed_mb))) return action::Memory{*mb};
  }
  if (*op == "render-distance" && value) {
    const auto chunks = java::parse_int(*value);
    // The two limits work differently: 1 is raised to 2, but 33 is refused instead of being
    // lowered to 32.
    if (chunks && *chunks <= kMostChunks) return action::RenderDistance{std::max(*chunks, kLeastChunks)};
  }
  if (*op == "option" && value) {
    // Splits at the first equals sign, so "key=a=b" gives the key "key" and the setting "a=b".
    const std::size_t eq = value->find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = value->substr(0, eq);
    const std::string setting = value->substr(eq + 1);
    // A line break in the setting could start a second entry in a line-based options file. The
    // explicit length 3 is needed to include the NUL, where the string would otherwise end.
    if (!builtin(Builtin::OptionKey).found_in(key) ||
        setting.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
      return std::nullopt;
    return action::Option{key, setting};
  }
  if (*op == "loader" && value && looks_like_version(*value)) return action::Loader{*value};
  if (*op == "shaders-off") return action::ShadersOff{};
  return std::nullopt;
}

bool rule_matches(const Json& rule, const std::optional<std::string>& signature,
                  const std::optional<std::string_view>& text) {
  // An equal signature is enough, and the pattern isn't tried. A rule without a signature can't
  // match here, since an empty optional never equals a filled one.
  if (signature && member_text(rule, "signature") == signature) return true;
  if (!text) return false;
  const auto pattern = member_text(rule, "pattern");
  // A blank pattern would fit almost any crash, so it counts as no match. The same goes for one
  // that is too long.
  if (!pattern || is_blank(*pattern) || pattern->size() > kMostPatternBytes) return false;
  // Translated like a built-in pattern, but \b is Unicode-aware here.
  auto compiled = Pattern::compile(translate_pattern(*pattern), Pattern::Kind::Learned);
  return compiled && compiled->found_in(*text);
}

// The rules of the slot, loaded on first use; starts a refresh when they are
// more than six hours old.
std::vector<Json> current_rules(const Context& context) {
  LearnedRules& slot = *context.learned_rules;
  std::lock_guard lock(slot.lock);
  if (!slot.rules) {
    auto [rules, modified] = load_rules(context.data_dir());
    slot.rules = std::move(rules);
    slot.refreshed_at = modified;
  }
  // Without a cache file the stamp is 0, so the first lookup starts a fetch at once.
  const std::int64_t now = dori::clock::now_millis();
  if (now - slot.refreshed_at > kRefreshAfterMs) {
    // Set before the fetch and under the lock, so that other lookups don't start a second one. A
    // failed fetch is therefore not repeated until the interval has passed again.
    slot.refreshed_at = now;
    // The thread holds its own copy of the context, so it outlives this call.
    (void)dori::thread::spawn_detached("doctor-rules", [copy = context] { refresh_rules(copy); });
  }
  // Returns a copy, so matching runs without the lock and a refresh may replace the list
  // meanwhile.
  return *slot.rules;
}

}  // namespace

std::vector<Action> learned_actions(const Inventory& inv, const Json& actions, std::int64_t installed_mb) {
  std::vector<Action> out;
  if (!actions.is_array()) return out;
  for (const Json& element : actions) {
    // An action that fails its checks is left out and the rest keep their order, so a fix may do
    // less than its rule lists.
    if (auto action = learned_action(inv, element, installed_mb)) out.push_back(std::move(*action));
  }
  return out;
}

std::vector<Issue> learned_issues(const Context& context, const Inventory& inv,
                                  const std::optional<std::string>& signature,
                                  const std::optional<std::string>& crash_text) {
  if (!signature && !crash_text) return {};
  const std::vector<Json> rules = current_rules(context);
  // Owns the text that the view below points into, so it has to live until the loop over the rules
  // is done.
  std::optional<Utf8Text> valid;
  std::optional<std::string_view> text;
  if (crash_text) text = valid.emplace(*crash_text).view();
  const std::int64_t installed_mb = context.system->total_memory_mb().total_mb;
  std::vector<Issue> out;
  for (const Json& rule : rules) {
    if (!rule.is_object() || !rule_matches(rule, signature, text)) continue;
    const auto actions = rule.find("actions");
    if (actions == rule.end() || !actions->is_array()) continue;
    std::vector<Action> built = learned_actions(inv, *actions, installed_mb);
    // A matching rule without a usable action raises no issue, for example when it only disables a
    // mod that isn't active here.
    if (built.empty()) continue;
    out.push_back(Issue::make(
        "learned:" + member_text(rule, "id").value_or("null"), member_text(rule, "title").value_or("A known crash"),
        member_text(rule, "detail").value_or("Other players had this crash - this is what fixed it for them."),
        {Fix::make(member_text(rule, "fixLabel").value_or("Apply the known fix"), "Approved by the Dori team",
                   std::move(built))}));
  }
  return out;
}

// Any failure before the swap leaves the current rules in use. Without a service address it
// returns without logging.
void refresh_rules(Context context) {
  const auto base = context.service->address().base_url;
  if (!base) return;
  const auto fail = [](const std::string& why) { dori_core::log_info("Doctor rules: " + why); };
  auto body = dori_core::download::fetch(*base + "/v1/doctor/rules", kRulesSeconds);
  if (!body) return fail(body.error().full());
  auto parsed = dori_core::parse_json(*body);
  if (!parsed) return fail(parsed.error().full());
  const Json answer = std::move(*parsed);
  const auto rules = answer.is_object() ? answer.find("rules") : answer.end();
  if (!answer.is_object() || rules == answer.end() || !rules->is_array()) return fail("no rules in the answer");
  std::vector<Json> kept = first_rules(*rules);
  // Has to be filled before `kept` is moved into the slot, or the file would lose its rules.
  Json stored = Json::array();
  for (const Json& rule : kept) stored.push_back(rule);
  {
    // The block releases the slot before the file is written, so lookups don't wait for the disk.
    std::lock_guard lock(context.learned_rules->lock);
    context.learned_rules->rules = std::move(kept);
  }
  // The cache folder is made on the way; the file is replaced whole, one
  // writer at a time.
  const fs::path file = rules_file(context.data_dir());
  dori_core::files::PathLock lock(file);
  // A failed write is only logged, as the new rules are already in the slot. A successful one
  // renews the file's time, from which the next start measures their age.
  if (auto st = dori_core::files::write_atomic(file, stored.dump()); !st) fail(st.error().full());
}

}  // namespace dori_doctor::crash_analyzer
