// The changelog's text clean-up, dates, version range and its box.

#include "dori/launcher/screens/profile/changelog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/ui/ui/ui.hpp"
#include "settle.hpp"

namespace dori_launcher::screens::instance::changelog {
namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

ProjectVersion version(std::string id, std::optional<std::string> date, std::optional<std::string> notes = {}) {
  ProjectVersion v;
  v.id = id;
  v.project_id = "proj";
  v.version_number = "v" + id;
  v.date_published = std::move(date);
  v.changelog = std::move(notes);
  return v;
}

std::vector<std::string> ids(const std::vector<ProjectVersion>& versions) {
  std::vector<std::string> out;
  for (const ProjectVersion& v : versions) out.push_back(v.id);
  return out;
}

// "2025-06-01T12:00:00Z" for a UTC time.
std::string rfc3339(std::chrono::sys_seconds t) {
  const auto days = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day date{days};
  const std::chrono::hh_mm_ss time{t - days};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// Version "N" published on day N of January 2025.
std::string day(int n) { return "2025-01-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "T10:00:00Z"; }

TEST(ChangelogRelativeDate, ByWholeSecondsSinceThen) {
  dori::testsupport::FakeClock clock;
  const auto now = std::chrono::sys_days{std::chrono::year{2025} / 6 / 1} + std::chrono::hours(12);
  clock.set_wall(now);
  const auto ago = [&](std::chrono::seconds s) { return rfc3339(now - s); };
  using std::chrono::hours;
  const struct {
    std::optional<std::string> text;
    const char* want;
  } cases[] = {
      {ago(hours(23)), "today"},
      {ago(hours(24) - std::chrono::seconds(1)), "today"},
      {ago(hours(24)), "yesterday"},
      {ago(hours(36)), "yesterday"},
      {ago(std::chrono::seconds(172'800)), "2 days ago"},
      {ago(hours(24 * 29)), "29 days ago"},
      {ago(hours(24 * 30)), "1 month ago"},
      {ago(hours(24 * 45)), "1 month ago"},
      {ago(hours(24 * 60)), "2 months ago"},
      {ago(hours(24 * 364)), "12 months ago"},
      {ago(hours(24 * 365)), "1 year ago"},
      {ago(hours(24 * 400)), "1 year ago"},
      {ago(hours(24 * 800)), "2 years ago"},
      {ago(-hours(24 * 10)), "today"},  // in the future
      {"2025-06-01 01:00:00+00:00", "today"},
      {"2025-05-31t08:00:00.123456+02:00", "yesterday"},
      {"2025-05-31T12:00", ""},  // shorter than 19 characters
      {"last tuesday at noon", ""},
      {"", ""},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(relative_date(c.text), c.want) << c.text.value_or("none");
}

TEST(ChangelogListItemText, MarkersThenWhiteSpace) {
  const struct {
    const char* line;
    std::optional<std::string> want;
  } cases[] = {
      {"- fixed a crash", "fixed a crash"}, {"* one", "one"},     {"+ two", "two"},
      {"12. twelfth", "twelfth"},           {"1.\tfirst", "first"}, {"-no space", std::nullopt},
      {"1.5 is out", std::nullopt},         {"plain", std::nullopt}, {"--- ", std::nullopt},
      {" - indented", std::nullopt},        {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(list_item_text(c.line), c.want) << c.line;
}

TEST(ChangelogCleanInline, ImagesLinksTagsAndMarkers) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"See [the wiki](https://example.org/wiki) now", "See the wiki now"},
      {"![logo](https://example.org/a.png) Logo", "Logo"},
      {"[![badge](b.png)](https://x)", "[](https://x)"},  // the image goes first; an empty link stays text
      {"**Bold** and __strong__", "Bold and strong"},
      {"`code` <b>tag</b> <br/>", "code tag"},
      {"  spaced  ", "spaced"},
      {"[unclosed](link", "[unclosed](link"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_inline(c.text), c.want) << c.text;
}

TEST(ChangelogPreview, PlainLinesCutAt420Characters) {
  const struct {
    const char* name;
    std::optional<std::string> notes;
    std::string want;
  } cases[] = {
      {"absent", std::nullopt, ""},
      {"headings and items", "## Changes\r\n\n- Fixed **crash**\n1. [Docs](u)\n\n---\nThanks", "Changes\n• Fixed crash\n• Docs\n---\nThanks"},
      {"blank", "  \n\n", ""},
      {"exactly 420", std::string(420, 'a'), std::string(420, 'a')},
      {"500 characters", std::string(500, 'b'), std::string(420, 'b') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(preview(c.notes), c.want) << c.name;
  // Multi-byte characters count once and are never cut in half.
  std::string accents;
  for (int i = 0; i < 500; ++i) accents += "\xC3\xA9";
  const std::string cut = preview(accents);
  std::string want;
  for (int i = 0; i < 420; ++i) want += "\xC3\xA9";
  EXPECT_EQ(cut, want + "…");
}

TEST(ChangelogPickBetween, AfterInstalledUpToTargetNewestFirst) {
  // Seven releases a day apart, catalogue order shuffled, one undated.
  const std::vector<ProjectVersion> catalogue = {version("3", day(3)), version("1", day(1)), version("7", day(7)),
                                                 version("x", std::nullopt),  version("5", day(5)),
                                                 version("2", day(2)), version("6", day(6)), version("4", day(4))};
  const struct {
    const char* name;
    std::string target;
    std::optional<std::string> installed;
    std::vector<std::string> want;
  } cases[] = {
      {"the one just before", "2", "1", {"2"}},
      {"a jump over five", "6", "1", {"6", "5", "4", "3", "2"}},
      {"a fresh install", "7", std::nullopt, {"7"}},
      {"installed not in the list", "7", "gone", {"7"}},
      {"installed undated", "7", "x", {"7"}},
      {"target undated", "x", "1", {"x"}},
      {"back to an older one", "2", "5", {"2"}},
      {"same version", "4", "4", {"4"}},
  };
  for (const auto& c : cases) {
    ProjectVersion target = version(c.target, c.target == "x" ? std::nullopt : std::optional(day(std::stoi(c.target))));
    target.changelog = "from the dialog";
    const Request request{"proj", "1.20.1", "mod", target, c.installed};
    EXPECT_EQ(ids(pick_between(catalogue, request)), c.want) << c.name;
  }
  // Equal dates keep the catalogue's order.
  const std::vector<ProjectVersion> ties = {version("a", day(2)), version("b", day(2)), version("old", day(1))};
  EXPECT_EQ(ids(pick_between(ties, Request{"proj", "", "mod", version("b", day(2)), "old"})),
            (std::vector<std::string>{"a", "b"}));
}

using test_ui::settle;

std::vector<std::pair<std::string, std::string>> lines(Ui& ui, NodeId box) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const NodeId child : ui.children(box)) {
    const auto classes = ui.classes(child);
    if (classes.empty()) {  // a version's body
      for (const NodeId line : ui.children(child)) out.emplace_back(ui.classes(line).back(), ui.text(line));
    } else {
      out.emplace_back(classes.back(), ui.text(child));
    }
  }
  return out;
}

class ChangelogBox : public ::testing::Test {
 protected:
  ChangelogBox() {
    auto e = saved_;
    e.modrinth_api = server.base_url();
    dori_core::endpoints::install(e);
  }
  ~ChangelogBox() override { dori_core::endpoints::install(saved_); }

  dori::testsupport::FixtureServer server;
  Ui ui;

 private:
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
};

TEST_F(ChangelogBox, BodyLinesLimitsAndHeading) {
  std::vector<ProjectVersion> versions;
  std::string long_notes;
  for (int i = 1; i <= 45; ++i) long_notes += "- line " + std::to_string(i) + "\n";
  versions.push_back(version("12", std::nullopt, "## Fixes\n- [Sodium](https://x) support\n3. numbered\n"
                                                 "![shot](s.png)\n**bold** __under__\n"));
  versions.push_back(version("11", std::nullopt, "---\n\n***\n"));
  versions.push_back(version("10", std::nullopt, "   "));
  versions.push_back(version("9", std::nullopt, long_notes));
  for (int i = 8; i >= 1; --i) versions.push_back(version(std::to_string(i), std::nullopt));

  const NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"label", "changelog-heading"}, "What's new");
  const NodeId placeholder = ui.region();
  const NodeId box = ui.vbox({heading, placeholder}, 8);
  fill(ui, Box{box, placeholder, heading}, versions);

  EXPECT_FALSE(ui.live(placeholder));
  EXPECT_EQ(ui.text(heading), "What's new - 12 versions since yours");
  const auto got = lines(ui, box);
  std::vector<std::pair<std::string, std::string>> want = {
      {"changelog-heading", "What's new - 12 versions since yours"},
      {"changelog-version", "v12  ·  "},
      {"changelog-subheading", "Fixes"},
      {"changelog-line", "•  Sodium support"},
      {"changelog-line", "•  numbered"},
      {"changelog-line", ""},
      {"changelog-line", "bold under"},
      {"changelog-version", "v11  ·  "},
      {"changelog-version", "v10  ·  "},
      {"t-muted", "No notes from the author for this version."},
      {"changelog-version", "v9  ·  "},
  };
  for (int i = 1; i <= 41; ++i) want.emplace_back("changelog-line", "•  line " + std::to_string(i));
  want.emplace_back("t-muted", "…");
  for (int i = 8; i >= 5; --i) {
    want.emplace_back("changelog-version", "v" + std::to_string(i) + "  ·  ");
    want.emplace_back("t-muted", "No notes from the author for this version.");
  }
  want.emplace_back("t-muted", "…and 4 older versions");
  EXPECT_EQ(got, want);
}

TEST_F(ChangelogBox, OneVersionKeepsTheHeadingAndAGoneBoxIsLeftAlone) {
  const NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"label", "changelog-heading"}, "What's new");
  const NodeId placeholder = ui.region();
  const NodeId box = ui.vbox({heading, placeholder}, 8);
  fill(ui, Box{box, placeholder, heading}, {version("1", std::nullopt, "Fix")});
  EXPECT_EQ(ui.text(heading), "What's new");

  const NodeId gone = ui.vbox({}, 8);
  ui.destroy(gone);
  fill(ui, Box{gone, placeholder, heading}, {version("1", std::nullopt), version("2", std::nullopt)});
  EXPECT_EQ(ui.text(heading), "What's new");
}

TEST_F(ChangelogBox, ShowAsksTheCatalogueAndFillsTheHost) {
  server.route("GET", "/v2/project/proj/version",
               dori::testsupport::Reply::json(R"([
      {"id":"3","project_id":"proj","version_number":"3.0","date_published":"2025-01-03T00:00:00Z","changelog":"three","files":[]},
      {"id":"2","project_id":"proj","version_number":"2.0","date_published":"2025-01-02T00:00:00Z","changelog":"two","files":[]},
      {"id":"1","project_id":"proj","version_number":"1.0","date_published":"2025-01-01T00:00:00Z","files":[]}])"));
  auto offered = std::make_shared<std::vector<ProjectVersion>>();
  offered->push_back(version("3", "2025-01-03T00:00:00Z", "three"));
  offered->push_back(version("2", "2025-01-02T00:00:00Z", "two"));
  const NodeId combo = ui.combo_box({"3.0", "2.0"});
  const NodeId host = ui.stack_pane({ui.region()});
  dori_core::instance::Instance profile;
  profile.mc_version = "1.20.1";
  const ViewState state{profile, "mod", std::string("1"), offered, combo, host};

  show(state, ui);  // nothing selected: nothing happens
  EXPECT_EQ(server.count("GET", "/v2/project/proj/version"), 0u);

  ui.select(combo, 0);
  show(state, ui);
  ASSERT_EQ(ui.children(host).size(), 1u);
  const NodeId box = ui.children(host)[0];
  EXPECT_TRUE(ui.has_class(box, "changelog"));
  ASSERT_TRUE(settle(ui, [&] { return ui.children(box).size() > 2; }));
  EXPECT_EQ(server.count("GET", "/v2/project/proj/version"), 1u);
  const auto got = lines(ui, box);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().second, "What's new - 2 versions since yours");
  EXPECT_EQ(got.size(), 5u);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::changelog
