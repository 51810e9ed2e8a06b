/*
 * Fills a "What's new" box for the version picked in a combo. show puts a heading and a skeleton
 * into the host and sends a request to a worker, where between fetches the project's versions and
 * pick_between narrows them to those the player hasn't got yet. The reply returns to fill, which
 * swaps the skeleton for a header and a body of notes per version. Notes are plain text made from
 * Markdown: lines_of splits them, list_item_text and clean_inline strip the markup, and preview
 * runs the same helpers to make one short string.
 */
#include "dori/launcher/screens/profile/changelog.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/regex.hpp"
#include "dori/system/platform.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::changelog {

namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Patterns {
  dori::regex::Pattern image{R"(!\[[^\]]*\]\([^)]*\))"};
  dori::regex::Pattern link{R"(\[([^\]]+)\]\([^)]*\))"};
  dori::regex::Pattern tag{R"(<[^>]+>)"};
  // Whitespace must follow the marker, so "- Fix" and "1. Fix" are list items, while "-5" and
  // "**Fix**" are not.
  dori::regex::Pattern list_item{R"(^([-*+]|\d+\.)\s+)"};
  // Anchored at both ends: "---" is a rule, "--" and "--- text" are not.
  dori::regex::Pattern rule{R"(^[-*_]{3,}$)"};
};

// Compiled once for the process; searched from any thread.
const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

// Takes a trimmed line, since a leading space would stop the loop at once. "## Fixes" gives
// "Fixes", and a line of hashes alone gives an empty view. The result points into the argument's
// text.
std::string_view without_hashes(std::string_view line) {
  while (!line.empty() && line.front() == '#') line.remove_prefix(1);
  return dori::unicode_space::trim(line);
}

using widgets::text_label;

// Returns a box that isn't attached yet; fill inserts it. Missing and blank notes both give the
// same muted line, so the box is never left empty for them.
NodeId version_body(Ui& ui, const std::optional<std::string>& notes) {
  const NodeId body = ui.vbox({}, 3);
  if (!notes || dori::unicode_space::is_blank(*notes)) {
    ui.insert_child(body, UINT64_MAX, text_label(ui, "t-muted", "No notes from the author for this version.", true));
    return body;
  }
  std::size_t shown = 0;
  for (const std::string_view raw : lines_of(*notes)) {
    const std::string_view line = dori::unicode_space::trim(raw);
    if (line.empty() || patterns().rule.find(line)) continue;
    // Tested after blank lines and rules are skipped, so they don't count towards the limit, and
    // "…" appears only when another line with content really follows.
    if (shown == kLinesPerVersion) {
      ui.insert_child(body, UINT64_MAX, text_label(ui, "t-muted", "…", true));
      break;
    }
    NodeId label;
    if (line.front() == '#') {
      label = text_label(ui, "changelog-subheading", clean_inline(without_hashes(line)), true);
    } else if (const auto rest = list_item_text(line)) {
      // The bullet replaces whatever marker the line had, so numbered items lose their number.
      label = text_label(ui, "changelog-line", "•  " + clean_inline(*rest), true);
    } else {
      label = text_label(ui, "changelog-line", clean_inline(line), true);
    }
    ui.insert_child(body, UINT64_MAX, label);
    ++shown;
  }
  return body;
}

}  // namespace

void show(const ViewState& state, Ui& ui) {
  const std::optional<std::size_t> index = ui.selected_index(state.combo);
  // The host is left untouched when nothing is selected, no versions are loaded, or the selection
  // lies past the end of the list.
  if (!index || !state.versions || *index >= state.versions->size()) return;
  const ProjectVersion& target = (*state.versions)[*index];
  const NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"label", "changelog-heading"}, "What's new");
  const NodeId placeholder = skeleton::list(ui, 2);
  const NodeId box = ui.vbox({heading, placeholder}, 8);
  ui.add_class(box, "changelog");
  Request request{target.project_id, state.profile.mc_version.value_or(""), state.project_type, target,
                  state.installed_id};
  // The worker is given the request alone and never touches the Ui; the nodes are changed in the
  // second callback, which receives a Ui of its own.
  widgets::background(ui, [request = std::move(request)] { return between(request); },
                      [found = Box{box, placeholder, heading}](Ui& u, std::vector<ProjectVersion> versions) {
                        fill(u, found, versions);
                      });
  ui.replace_children(state.host, {box});
}

// Dates are compared as text, which follows time as long as they share one format. Undated
// versions go last, and the stable sort keeps them, and versions with equal dates, in their given
// order.
void sort_newest_first(std::vector<ProjectVersion>& versions) {
  std::stable_sort(versions.begin(), versions.end(), [](const ProjectVersion& a, const ProjectVersion& b) {
    if (!a.date_published || !b.date_published) return a.date_published.has_value() && !b.date_published;
    return *a.date_published > *b.date_published;
  });
}

// Keeps versions newer than the installed one, up to and including the target. With versions dated
// 1 to 4 May, 2 May installed and 4 May as target, the result is 4 May, then 3 May. The target
// stands alone when the installed version is unknown or undated, or when nothing falls in the
// range, as on a downgrade.
std::vector<ProjectVersion> pick_between(std::vector<ProjectVersion> versions, const Request& request) {
  sort_newest_first(versions);
  const auto target_alone = [&] {
    const auto entry = std::find_if(versions.begin(), versions.end(),
                                    [&](const ProjectVersion& v) { return v.id == request.target.id; });
    return std::vector<ProjectVersion>{entry != versions.end() ? *entry : request.target};
  };
  std::optional<std::string> installed_date;
  if (request.installed_id) {
    const auto installed = std::find_if(versions.begin(), versions.end(),
                                        [&](const ProjectVersion& v) { return v.id == *request.installed_id; });
    if (installed != versions.end()) installed_date = installed->date_published;
  }
  if (!installed_date) return target_alone();
  std::vector<ProjectVersion> taken;
  if (request.target.date_published) {
    const std::string& until = *request.target.date_published;
    for (const ProjectVersion& v : versions) {
      // The lower bound is strict to leave out the installed version itself; the upper one is
      // inclusive to keep the target.
      if (v.date_published && *v.date_published > *installed_date && *v.date_published <= until) taken.push_back(v);
    }
  }
  if (taken.empty()) return target_alone();
  return taken;
}

std::vector<ProjectVersion> between(const Request& request) {
  auto fetched = dori_core::modrinth::project_versions(request.project_id, request.game_version,
                                                       request.project_type, "fabric");
  // A failed fetch still leaves the target's own notes to show.
  if (!fetched) return {request.target};
  return pick_between(std::move(*fetched), request);
}

void fill(Ui& ui, const Box& box, const std::vector<ProjectVersion>& versions) {
  // The box may be gone by the time the worker answers; such a reply is dropped.
  if (!ui.live(box.box)) return;
  ui.destroy(box.placeholder);
  // The number counts every version found, also those cut off below; a single version keeps the
  // plain heading.
  if (versions.size() >= 2) {
    ui.set_text(box.heading, "What's new - " + std::to_string(versions.size()) + " versions since yours");
  }
  for (std::size_t i = 0; i < versions.size() && i < kShownVersions; ++i) {
    const ProjectVersion& v = versions[i];
    const std::string header = v.version_number.value_or("") + "  ·  " + relative_date(v.date_published);
    ui.insert_child(box.box, UINT64_MAX,
                    ui.label(dori_ui::node::kLabel, "Label", {"label", "changelog-version"}, header));
    ui.insert_child(box.box, UINT64_MAX, version_body(ui, v.changelog));
  }
  // The list is sorted newest first, so the versions left out are the oldest. Were the limit 5, 7
  // versions would end in "…and 2 older versions".
  if (versions.size() > kShownVersions) {
    const std::string more = "…and " + std::to_string(versions.size() - kShownVersions) + " older versions";
    ui.insert_child(box.box, UINT64_MAX, ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, more));
  }
}

// The search resumes where text was just removed, so "****" loses both pairs. The sought text must
// not be empty, as that would match in the same place forever.
void erase_all(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Yields at least one line, even for empty text: "a\r\nb\n" gives "a", "b" and "". The views point
// into the argument, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

std::string relative_date(const std::optional<std::string>& published) {
  // 19 characters is the length of a date and time to the second, so index 10, the separator,
  // exists below.
  if (!published || published->size() < 19) return {};
  std::string text = *published;
  if (text[10] == ' ') text[10] = 'T';
  const std::optional<std::int64_t> at = dori_system::platform::parse_rfc3339_millis(text);
  if (!at) return {};
  const std::int64_t s = (dori::clock::now_millis() - *at) / 1000;
  const std::int64_t days = s / 86'400;
  // A date in the future makes the seconds negative and also reads "today".
  if (s < 86'400) return "today";
  if (s <= 172'799) return "yesterday";
  if (s <= 2'591'999) return std::to_string(days) + " days ago";
  // Months are 30 days and years 365: 59 days is "1 month ago", 364 days "12 months ago", 729 days
  // "1 year ago" and 730 days "2 years ago".
  if (s >= 31'536'000) return std::to_string(days / 365) + (days < 730 ? " year ago" : " years ago");
  return std::to_string(days / 30) + (days < 60 ? " month ago" : " months ago");
}

std::optional<std::string> list_item_text(std::string_view line) {
  const auto match = patterns().list_item.find(line);
  if (!match || match->begin() != 0) return std::nullopt;
  return std::string(line.substr(match->end()));
}

std::string clean_inline(std::string_view text) {
  // Images must go before links: the link pattern also fits the bracketed part of an image and
  // would leave "!" and its alt text behind.
  std::string out = patterns().image.replace_all(text);
  out = patterns().link.replace_all(out, 1);
  out = patterns().tag.replace_all(out);
  // Only doubled markers go, so a single underscore, as in max_width, survives.
  erase_all(out, "**");
  erase_all(out, "__");
  erase_all(out, "`");
  return std::string(dori::unicode_space::trim(out));
}

std::string preview(const std::optional<std::string>& changelog) {
  if (!changelog) return {};
  std::string joined;
  for (const std::string_view raw : lines_of(*changelog)) {
    const std::string_view line = without_hashes(dori::unicode_space::trim(raw));
    const auto rest = list_item_text(line);
    const std::string kept = rest ? clean_inline("• " + *rest) : clean_inline(line);
    // Lines that clean to nothing, such as one holding just an image, add no empty row to the
    // preview.
    if (kept.empty()) continue;
    if (!joined.empty()) joined.push_back('\n');
    joined += kept;
  }
  return dori::utf8::shorten(dori::unicode_space::trim(joined), kPreviewChars);
}

}  // namespace dori_launcher::screens::instance::changelog
