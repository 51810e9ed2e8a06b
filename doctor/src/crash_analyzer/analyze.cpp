/*
 * Turns a crash report or game log into a signature, a cause line and a list of issues. analyze
 * converts the texts to valid UTF-8, fills a CrashFacts with everything the rules read, and then
 * runs the rule groups, which add their issues to it. error_lines prepares the text without
 * harmless log lines, and read_crash_text loads a file up to a size limit.
 */
#include "dori/doctor/crash_analyzer/analyze.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crash_analyzer/builtin_patterns.hpp"
#include "crash_analyzer/crash_facts.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/fixes.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/java.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::crash_analyzer {

// Stores references and views, not copies, so the context, inventory and texts must outlive it.
// The crash text, error lines and owners stay empty until analyze fills them in.
CrashFacts::CrashFacts(const Context& c, const Inventory& i, std::optional<std::string_view> crash_report,
                       std::optional<std::string_view> game_log)
    : context(c), inv(i), report(crash_report), log(game_log), v(i.mc_version()), r(i.renderer) {}

bool CrashFacts::vulkan_capable() const { return dori_core::launch::renderer_choice_offered(v); }

// Asked of the launcher once and then kept, so several rules can call it at the cost of one check.
bool CrashFacts::vulkan_available() const {
  if (!vulkan_ready_) vulkan_ready_ = dori_core::launch::vulkan_available(*context.env, v);
  return *vulkan_ready_;
}

const std::vector<dori_core::modinfo::ModInfoPtr>& CrashFacts::mods() const { return inv.mods; }

// Drops log lines of level WARN, INFO, DEBUG or TRACE along with the stack traces right below
// them. For a WARN line, an exception header, an "at" line and then an ERROR line, only the ERROR
// line is left.
std::string error_lines(std::string_view raw) {
  const Utf8Text valid(raw);
  const std::string_view text = valid.view();
  const Pattern& prefix = builtin(Builtin::LogLinePrefix);
  const Pattern& trace = builtin(Builtin::TraceLine);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  builtin(Builtin::LineBreak).each(text, [&](const Match& brk) {
    lines.push_back(text.substr(start, brk.begin() - start));
    start = brk.end();
    return true;
  });
  // The text after the last line break has no break to end it and would otherwise be lost.
  lines.push_back(text.substr(start));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();

  std::string out;
  bool skipping = false;
  for (std::string_view line : lines) {
    if (prefix.found_in(line)) {
      skipping = true;
    } else if (skipping && trace.found_in(line)) {
      // the stack trace of a dropped log line
    } else {
      out.append(line).append("\n");
      // A kept line ends the skipping, so a stack trace that follows it is kept too.
      skipping = false;
    }
  }
  return out;
}

Analysis analyze(const Context& context, const Inventory& inv, const std::optional<std::string>& crash_report,
                 const std::optional<std::string>& game_log) {
  // These own the text that the views in facts point to, so they are declared before it and
  // destroyed after it.
  std::optional<Utf8Text> report;
  std::optional<Utf8Text> log;
  if (crash_report) report.emplace(*crash_report);
  if (game_log) log.emplace(*game_log);
  const auto view = [](const std::optional<Utf8Text>& t) {
    return t ? std::optional<std::string_view>(t->view()) : std::nullopt;
  };
  CrashFacts facts(context, inv, view(report), view(log));
  // The report wins whenever there is one. A blank report gives an empty analysis even if the log
  // has text.
  const std::optional<std::string_view> crash = facts.report ? facts.report : facts.log;
  if (!crash || is_blank(*crash)) return {};
  facts.t = *crash;
  Analysis out;
  out.signature = cause::signature(facts.t);
  out.cause = cause::one_line(crash_report, game_log);
  // The owners and error lines have to be in place before the rule groups run, since those read
  // them from facts.
  facts.owners = owner_map(inv.mods);
  facts.e = error_lines(facts.t);
  incompatible_mods(inv, facts.t, facts.issues);
  native_rules(facts);
  culprit_rules(facts);
  out.issues = std::move(facts.issues);
  return out;
}

std::optional<std::string> read_crash_text(const std::filesystem::path& path, std::uint64_t limit) {
  // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_NONBLOCK
  // keeps it from waiting on a named pipe. The type is then checked on the opened descriptor, so
  // it describes the very file that is read.
  const dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= limit) {
    auto whole = dori_core::folder_io::read_range(fd.get(), 0, size);
    if (!whole) return std::nullopt;
    return std::string(Utf8Text(*whole).view());
  }
  // With a limit of 4, the 8 bytes "aa\nbb\ncc" give the tail "b\ncc", which is cut to "cc".
  auto tail = dori_core::folder_io::read_range(fd.get(), size - limit, limit);
  if (!tail) return std::nullopt;
  // Start at the first whole line of the tail.
  const std::size_t line_end = tail->find('\n');
  // A tail without any line break is kept whole, as cutting would leave nothing. Otherwise the
  // first piece goes, along with any UTF-8 character split by the cut.
  tail->erase(0, line_end == std::string::npos ? 0 : line_end + 1);
  return std::string(Utf8Text(*tail).view());
}

}  // namespace dori_doctor::crash_analyzer
