// The clips and screenshots found in a real temporary home: which files are
// listed, their side files, their order and times, and what the side
// objects give the cards (titles, badges, the fight recap card).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori::testsupport::write_file;
using dori_core::Json;

// In milliseconds. The listed files get this plus whole seconds, except old.avi, so their order
// doesn't hang on how finely the file system stores times.
constexpr std::int64_t kBase = 1'741'340'460'000;  // 7 Mar 2025, 09:41 UTC

std::string style_of(dori_ui::ui::Ui& ui, NodeId node) {
  const auto& style = ui.node(node)->inline_style;
  // A node without a style gives an empty string, so a search for a colour in it fails the test
  // and doesn't read a missing value.
  return style ? *style : std::string();
}

// Sets the file's (or link's own) modification time in milliseconds.
void set_time(const fs::path& path, std::int64_t millis) {
  struct timespec times[2];
  // Rounds down, also below zero, since the nanoseconds beside it must lie between 0 and
  // 999,999,999. For -5000 this gives -(5999 / 1000) = -5 with no rest; for -1 it gives -1 second
  // and a rest of 999 ms.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(millis >= 0 ? millis / 1000 : -((999 - millis) / 1000));
  const std::int64_t rest = millis - static_cast<std::int64_t>(times[0].tv_sec) * 1000;
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(rest * 1'000'000);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Goes through the program's own save, so that collect() finds the profiles the way it does in a
// real home.
void add_profile(const fs::path& data, const std::string& id, const std::string& name, std::int64_t created) {
  dori_core::instance::Instance p;
  p.id = id;
  p.name = name;
  p.created_at_epoch_millis = created;
  ASSERT_TRUE(dori_core::instance::Instance::save(data, p));
}

// Two profiles of one name; the first one's clips and screenshots, the
// second one's broken side file, and the game's own screenshot folder.
struct Home {
  // The paths below are built from this one while the struct is initialised, so the order of the
  // members matters.
  dori::testsupport::TempHome home;
  fs::path data = home.data_dir();
  fs::path clips = dori_core::instance::dir(data, "one") / "dori-clips";
  fs::path shots = dori_core::instance::dir(data, "one") / "screenshots";
  fs::path second = dori_core::instance::dir(data, "two");

  Home() {
    add_profile(data, "one", "Survival", 100);
    add_profile(data, "two", "Survival", 200);
    // The files that mustn't be listed carry the latest time, so one that slips through would come
    // first in the list. They cover unfinished clips in either case, a thumbnail and a text file.
    const std::pair<const char*, std::int64_t> files[] = {
        {"a.AVI", kBase + 5000},       {"b.Mp4", kBase + 4000},  {"c.tmp.mp4", kBase + 9000},
        {"D.TMP.MP4", kBase + 9000},   {"match.avi", kBase + 3000}, {"match.jpg", kBase + 9000},
        {"notes.txt", kBase + 9000},   {"old.avi", -5000}};
    for (const auto& [name, time] : files) write_file(clips / name, "x");
    write_file(clips / "match.json", R"({"seconds": 29.6, "recap": {"outcome": "WON", "opponent": "Steve"}})");
    // This is the side file of a.AVI, because an ending in capitals isn't taken off. a.json below
    // is a decoy whose object must not turn up on that clip.
    write_file(clips / "a.AVI.json", R"([1, 2])");
    write_file(clips / "a.json", R"({"server": "not mine"})");
    // Times are set once the files are written, as writing would set them to now.
    for (const auto& [name, time] : files) set_time(clips / name, time);
    write_file(shots / "shot.PNG", "x");
    // This ending isn't among the listed ones; the expected names leave the file out.
    write_file(shots / "shot.jpeg", "x");
    write_file(shots / "same.jpg", "x");
    set_time(shots / "shot.PNG", kBase + 3000);
    set_time(shots / "same.jpg", kBase + 1000);
    write_file(second / "dori-clips" / "broken.avi", "x");
    write_file(second / "dori-clips" / "broken.json", "{not json");
    set_time(second / "dori-clips" / "broken.avi", kBase + 1000);
    write_file(home.path() / ".minecraft" / "screenshots" / "mc.png", "x");
    // The same time as same.jpg and broken.avi, so that three files from three folders tie.
    set_time(home.path() / ".minecraft" / "screenshots" / "mc.png", kBase + 1000);
  }
};

std::vector<std::string> names(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& i : items) out.push_back(i.path.filename().string());
  return out;
}

const Item& named(const std::vector<Item>& items, const std::string& name) {
  // On a miss the failure is recorded and the first item is returned, so the test can go on; the
  // list must therefore not be empty. The result points into the list and lives only as long as it
  // does.
  for (const Item& i : items) {
    if (i.path.filename() == name) return i;
  }
  ADD_FAILURE() << name;
  return items.front();
}

TEST(MediaItems, EveryFolderNewestFirst) {
  Home h;
  // Two ties are in play: match.avi and shot.PNG at 3 seconds, and three files at 1 second. A sort
  // that isn't stable could swap them.
  const std::vector<Item> items = collect(h.data);
  // Equal times keep the scan order: profile by profile, clips before
  // screenshots, the game's own folder last.
  EXPECT_EQ(names(items), (std::vector<std::string>{"a.AVI", "b.Mp4", "match.avi", "shot.PNG", "same.jpg",
                                                    "broken.avi", "mc.png", "old.avi"}));
  const Item& a = named(items, "a.AVI");
  EXPECT_TRUE(a.is_clip);
  EXPECT_EQ(a.thumbnail, h.clips / "a.AVI.jpg") << "the ending is taken off only in lower case";
  EXPECT_FALSE(a.meta) << "a side file holding an array is no object";
  EXPECT_EQ(a.modified_ms, kBase + 5000);
  EXPECT_EQ(a.profile, "Survival");
  const Item& match = named(items, "match.avi");
  EXPECT_EQ(match.thumbnail, h.clips / "match.jpg");
  ASSERT_TRUE(match.meta);
  EXPECT_EQ((*match.meta)["seconds"], 29.6);
  EXPECT_FALSE(named(items, "broken.avi").meta) << "text that is no JSON";
  // The file's own time is -5000 ms; it is raised to 0, which still sorts it last.
  EXPECT_EQ(named(items, "old.avi").modified_ms, 0) << "a time before 1970";
  const Item& shot = named(items, "shot.PNG");
  EXPECT_FALSE(shot.is_clip);
  // A screenshot is its own thumbnail, so it needs no side file.
  EXPECT_EQ(shot.thumbnail, shot.path);
  EXPECT_FALSE(shot.meta);
  EXPECT_EQ(named(items, "mc.png").profile, kMinecraftFolder);
}

TEST(MediaItems, TheGameFolderSwitchedOff) {
  Home h;
  write_file(h.data / "config" / "screenshots.json", R"({"folder": "instance"})");
  const std::vector<Item> items = collect(h.data);
  for (const Item& i : items) EXPECT_NE(i.profile, kMinecraftFolder) << i.path;
  // The eight items of the full list without mc.png.
  EXPECT_EQ(items.size(), 7u);
}

// The game's folders may hold links: a clip folder that is a link is not
// listed, nor is a side file read through one.
TEST(MediaItems, LinksAreNotFollowed) {
  Home h;
  const dori::testsupport::TempDir elsewhere;
  write_file(elsewhere / "far.avi", "x");
  write_file(elsewhere / "secret.json", R"({"server": "far away"})");
  // The real folder has to go first, as a link can't be made where something already exists.
  fs::remove_all(h.second / "dori-clips");
  fs::create_directory_symlink(elsewhere.path(), h.second / "dori-clips");
  fs::create_symlink(elsewhere / "secret.json", h.clips / "b.json");
  const std::vector<Item> items = collect(h.data);
  for (const Item& i : items) EXPECT_NE(i.path.filename(), "far.avi");
  EXPECT_FALSE(named(items, "b.Mp4").meta);
  // A folder that doesn't exist gives an empty list and no error, so profiles without clips need
  // no check beforehand.
  EXPECT_TRUE(collect_folder(h.data / "missing", true, "x").empty());
}

TEST(MediaItems, SideFiles) {
  // A lower-case .avi or .mp4 is replaced; behind any other ending the new one is added, so
  // shot.png becomes shot.png.jpg.
  const std::pair<const char*, const char*> cases[] = {{"/f/clip_12.avi", "/f/clip_12.jpg"},
                                                       {"/f/Clip.AVI", "/f/Clip.AVI.jpg"},
                                                       {"/f/match.mp4", "/f/match.jpg"},
                                                       {"/f/shot.png", "/f/shot.png.jpg"}};
  for (const auto& [path, side] : cases) EXPECT_EQ(side_file(path, ".jpg"), fs::path(side)) << path;
}

// Nothing is written at this path: the titles and badges come from the name and the side object
// alone.
Item clip(const char* name, std::optional<Json> meta) {
  Item i;
  i.path = fs::path("/c") / name;
  i.is_clip = true;
  i.meta = std::move(meta);
  return i;
}

// The sources are tried in order: a recap that is an object, then the server, then the file name.
// The outcome must match in capitals, so "won" counts as a plain fight. Missing or null values
// leave the end of the title empty, and a number is written out.
TEST(MediaTexts, Titles) {
  const struct {
    Item item;
    const char* title;
  } cases[] = {
      {clip("m.avi", Json::parse(R"({"recap": {"outcome": "WON", "opponent": "Steve"}})")), "Won vs Steve"},
      {clip("m.avi", Json::parse(R"({"recap": {"outcome": "LOST", "opponent": "Alex"}})")), "Lost vs Alex"},
      {clip("m.avi", Json::parse(R"({"recap": {"outcome": "won", "opponent": "Steve"}})")), "Fight vs Steve"},
      {clip("m.avi", Json::parse(R"({"recap": {}})")), "Fight vs "},
      {clip("m.avi", Json::parse(R"({"recap": "x", "server": "Lobby 3"})")), "Clip on Lobby 3"},
      {clip("m.avi", Json::parse(R"({"server": null})")), "Clip on "},
      {clip("m.avi", Json::parse(R"({"server": 12})")), "Clip on 12"},
      {clip("clip.avi", std::nullopt), "clip"},
      {clip(".hidden", std::nullopt), ""},
      {clip("noext", std::nullopt), "noext"},
  };
  for (const auto& c : cases) EXPECT_EQ(item_title(c.item), c.title) << c.title;
  // Only the part after the last dot is cut, so the dots in the time stay. By the same rule
  // ".hidden" above has an empty title, where the standard library's stem() would keep the name.
  Item shot = clip("2025-03-07_09.41.12.png", Json::parse(R"({"server": "ignored"})"));
  shot.is_clip = false;
  EXPECT_EQ(item_title(shot), "2025-03-07_09.41.12") << "a screenshot has no side object";
}

TEST(MediaTexts, BadgeAndDate) {
  // Seconds are rounded to the nearest whole, halves away from zero: 12.5 gives 13 and -0.6 gives
  // -1. A value that isn't a number falls back to "clip", and one too large stops at the largest
  // 64-bit integer.
  const std::pair<const char*, const char*> badges[] = {
      {R"({"seconds": 29.6})", "30s"}, {R"({"seconds": 12.5})", "13s"}, {R"({"seconds": "30"})", "clip"},
      {R"({})", "clip"},              {R"({"seconds": -0.6})", "-1s"}, {R"({"seconds": 1e300})", "9223372036854775807s"}};
  for (const auto& [meta, badge] : badges) EXPECT_EQ(duration_badge(clip("a.avi", Json::parse(meta))), badge) << meta;
  EXPECT_EQ(duration_badge(clip("a.avi", std::nullopt)), "clip");
  // The time is shown in the local zone, so the zone is fixed to keep the expected texts the same
  // on each machine.
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  EXPECT_EQ(format_time(kBase, "%-d %b %Y, %H:%M"), "7 Mar 2025, 09:41");
  EXPECT_EQ(format_time(0, "%-d %b %Y, %H:%M"), "1 Jan 1970, 00:00") << "an unreadable time still formats";
}

std::vector<std::string> texts(dori_ui::ui::Ui& ui, NodeId node) {
  std::vector<std::string> out;
  // A node's own text comes before those of its children, and empty texts are left out. The fixed
  // indexes used on the recap card count only what is shown.
  if (const std::string t = ui.text(node); !t.empty()) out.push_back(t);
  for (const NodeId child : ui.children(node)) {
    const auto below = texts(ui, child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

TEST(MediaTexts, RecapCard) {
  dori_ui::ui::Ui ui;
  // Counts are cut to whole numbers before use: 7.9 hits are 7, and the accuracy is 7 / 9 = 78%,
  // not the 88% that 7.9 would give. Damage is halved into hearts, so 13 shows as 6.5. A reach of
  // 0 shows as a dash, while the missing damage taken shows as 0.0.
  const Json recap = Json::parse(R"({"outcome": "WON", "opponent": "Steve", "durationMillis": 12345,
      "hitsDealt": 7.9, "attacks": 9, "hitsTaken": 3, "bestCombo": 4, "crits": 2,
      "averageReach": 2.876, "maxReach": 0, "damageDealt": 13})");
  const NodeId card = recap_card(ui, recap);
  EXPECT_EQ(texts(ui, card),
            (std::vector<std::string>{"Victory", "vs Steve", "Duration", "12.3s", "Hits dealt", "7", "Hits taken", "3",
                                      "Best combo", "4", "Crits", "2", "Accuracy", "78%", "Avg reach", "2.88",
                                      "Max reach", "-", "Damage dealt", "6.5 \u2764", "Damage taken", "0.0 \u2764"}));
  EXPECT_NE(style_of(ui, ui.children(card).front()).find("#6FE39A"), std::string::npos);
  EXPECT_TRUE(ui.has_class(card, "settings-card"));

  const struct {
    const char* recap;
    const char* heading;
    const char* colour;
    const char* accuracy;
  } outcomes[] = {{R"({"outcome": "LOST", "hitsDealt": 12, "attacks": 10})", "Defeat", "#FF5555", "100%"},
                  {R"({"outcome": "won", "attacks": 0})", "Fight", "#FFC53D", "-"},
                  {R"("not an object")", "Fight", "#FFC53D", "-"}};
  for (const auto& o : outcomes) {
    const NodeId c = recap_card(ui, Json::parse(o.recap));
    const std::vector<std::string> shown = texts(ui, c);
    // Heading, opponent line and ten pairs of label and value make 22. Missing values still fill
    // their row, so index 13 is the accuracy in each case.
    ASSERT_EQ(shown.size(), 22u) << o.recap;
    EXPECT_EQ(shown[0], o.heading);
    EXPECT_NE(style_of(ui, ui.children(c).front()).find(o.colour), std::string::npos) << o.recap;
    EXPECT_EQ(shown[13], o.accuracy) << o.recap;
  }
}

}  // namespace
}  // namespace dori_launcher::screens::media::view
