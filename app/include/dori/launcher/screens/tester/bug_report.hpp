#pragma once
// The bug report dialog any player opens (the bug button, Shift+Ctrl+B, the
// doctor, the crash offer): the form, what a report carries besides it (logs,
// crash reports, mods and system information, secrets masked), its upload,
// and the aside listing the player's earlier reports.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/net/social/news.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::bug_report {

using dori_ui::node::NodeId;

// "{name} {version} ({architecture})": "Linux", the kernel release (empty
// when unknown) and the processor architecture.
std::string os_description();

// Opens the dialog: the summary field holds `summary` when given; `context`
// and `doctor` go along with the report unchanged (a doctor value makes its
// area "mods").
void show(dori_ui::ui::Ui& ui, std::optional<std::string> summary = std::nullopt,
          std::optional<dori_core::Json> context = std::nullopt, std::optional<dori_core::Json> doctor = std::nullopt);

// Where a dialog's report is: a dialog sends at most one.
enum class Sending { kNotYet, kOnItsWay, kSent };
using SendingPtr = std::shared_ptr<const Sending>;

// "Send report" is disabled while both the summary and the description are
// empty, and while the dialog's report is on its way or sent; installed on
// the text changes of both, and applied once at once.
void send_rule(dori_ui::ui::Ui& ui, NodeId summary, NodeId description, NodeId send, SendingPtr sending);

// ---- The form's values ----------------------------------------------------

// The six areas in chip order: the key sent and the chip's label.
struct Area {
  const char* key;
  const char* label;
};
inline constexpr Area kAreas[] = {{"launcher", "Launcher"},   {"game", "In-game"},
                                  {"cosmetics", "Cosmetics"}, {"store", "Store & coins"},
                                  {"mods", "Mods & profiles"}, {"other", "Something else"}};

// The report's title from the trimmed summary and description: the summary
// when there is one (whole), else the description's first line (one "\r"
// before its end dropped) or "Bug report", cut to 80 characters plus "...".
std::string title_of(std::string_view summary, std::string_view description);
// The body's first keys in their order: kind, source, title, message, area.
dori_core::Json form_body(std::string_view summary, std::string_view description, std::string_view area);

// ---- Contents and upload (worker threads) ----------------------------------

// A plain log is read from its last 8 MiB, a crash report from its first
// 8 MiB, a gzip log inflated up to 64 MiB: every limit of a report section
// lies well inside them.
inline constexpr std::uint64_t kMostPlainBytes = std::uint64_t{8} << 20;
inline constexpr std::uint64_t kMostInflatedBytes = std::uint64_t{64} << 20;

enum class End { kFirst, kLast };

// The lines of `name` below the opened folder `dir` (a regular file reached
// without a link): the bytes of the end given (at most kMostPlainBytes; from
// the last 8 MiB the first, cut line is dropped), inflated when the name ends
// in ".gz" (at most kMostInflatedBytes), invalid UTF-8 replaced, split at
// line feeds with a "\r" before one dropped and no empty last line after a
// final line feed; at most `count` lines of that end. A failure gives the
// system's text.
dori::Result<std::vector<std::string>> read_lines(int dir, const std::filesystem::path& name, End end = End::kLast,
                                                  std::size_t count = SIZE_MAX);
// The file's last `lines` lines joined with "\n", then its last `chars`
// characters; none when the file is not there; "(couldn't read {}: {})" with
// the file name when it cannot be read.
std::optional<std::string> read_tail(int dir, const std::filesystem::path& name, std::size_t lines,
                                     std::size_t chars);
// The names in the opened folder ending in `suffix` whose regular file was
// modified in the last 7 days, newest first (equal times in listing order),
// at most `count` of them.
std::vector<std::string> recent_files(int dir, std::string_view suffix, std::size_t count);
// The names ending in ".jar" or ".disabled", in byte order.
std::vector<std::string> mod_files(std::vector<std::string> names);
// The time of the profile's logs/latest.log, in nanoseconds since 1970;
// none when it cannot be read.
std::optional<std::int64_t> last_played(const std::filesystem::path& data_dir,
                                        const dori_core::instance::Instance& profile);

// What the report task takes: the form's body and what goes with it.
struct ReportInput {
  dori_core::Json body;
  std::optional<dori_core::Json> context;
  std::optional<dori_core::Json> doctor;
  bool attach = true;
  dori_core::Env env;
  std::optional<dori_net::social::news_api::Client> client;
};

// The whole body as it is posted: with `attach` the mods, modules, system
// information and the redacted log bundle, then the context and doctor
// values. Reads files: worker threads only.
dori_core::Json complete_body(const ReportInput& input);
// The body completed and posted to /v1/reports: the new report's id, or the
// failure's text.
dori::Result<std::string> build_report(ReportInput input);

// ---- The dialog's results (UI thread) --------------------------------------

// "Thanks! Report #{} reached the Dori team." and "Sent" (kept disabled),
// else "Couldn't send it: {}" with the button enabled again. `sending`
// becomes kSent or kNotYet, so the send rule follows.
void show_result(dori_ui::ui::Ui& ui, NodeId status, NodeId send, Sending& sending,
                 const dori::Result<std::string>& result);

// GET `path` from the service: the reply's array `member`, else the
// request's failure or "Couldn't reach the Dori server". Worker threads.
dori::Result<dori_core::Json> get_list(const dori_net::social::news_api::Client& client, std::string_view path,
                                       const char* member);
// Loads the player's earlier reports into the aside's list on a worker.
void your_reports(dori_ui::ui::Ui& ui, NodeId list, std::optional<dori_net::social::news_api::Client> client,
                  bool scripted);
// The list's rows (at most 8) or its one message; nothing when it is gone.
void fill_your_reports(dori_ui::ui::Ui& ui, NodeId list, const dori::Result<dori_core::Json>& reports);
// "Sent {}" with the local "%-d %b" date of "createdAt"; empty without a
// usable time.
std::string sent_date(const dori_core::Json& report);

}  // namespace dori_launcher::screens::bug_report
