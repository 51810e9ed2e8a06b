/*
 * Checks how the heap for the game is sized from a profile's files, the launcher settings and the
 * computer's memory, and how the choice is explained in text. Folder lays out a profile on disk,
 * plan turns it into a MemoryPlan, and the tests compare heap, floor, collector, reasons and
 * warning with worked values. Smaller tests cover the measurements behind the plan, number
 * formatting, the recognition of heap options and the status of the memory reserve. Ages of files
 * are relative to kNowMs, so the fake clock has to be set before plan runs; the fixture does this
 * and also replaces the processor count.
 */
#include "dori/core/memory.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::memory;
using dori_core::Json;
using dori_core::instance::Instance;
using dori_core::settings::GarbageCollector;
using dori_core::settings::MemoryMode;
using dori_core::settings::Settings;
using dori::testsupport::FakeClock;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// The fixture sets the wall clock to this moment, and file times are computed back from it, so the
// age limits for reports and statistics give the same result on any day.
constexpr std::int64_t kNowMs = 1772373909000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::uintmax_t kMiB = 1 << 20;

// Splits milliseconds into whole seconds and nanoseconds: 1500 ms becomes 1 s and 500'000'000 ns.
// Access and modification time are set alike. It has to run after the file is written, since a
// write sets the modification time to the real present. A failed assertion here ends only this
// helper, not the calling test.
void set_mtime(const fs::path& path, std::int64_t ms) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ms / 1000;
  times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1'000'000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Grows an empty file to the wanted length without writing content, so a pack of 500 MiB costs
// next to no time and, where the file system supports holes, next to no disk space.
void sparse_file(const fs::path& path, std::uintmax_t size) {
  fs::create_directories(path.parent_path());
  write_file(path, "");
  fs::resize_file(path, size);
}

struct Crash {
  std::string name;
  std::string text;
  std::int64_t age_ms = kDayMs;
};

// What lies in a profile folder.
struct Folder {
  int mods = 0;
  std::string options{};  // options.txt, none when empty
  std::vector<std::pair<std::string, std::uintmax_t>> packs{};
  int shaders = 0;
  std::string stats{};  // dori/memory-stats.json, none when empty
  std::int64_t stats_age_ms = kHourMs;
  std::vector<Crash> crashes{};

  // Creates only what the case asks for: an empty options or stats string leaves that file out,
  // which is a different input from an empty file. Times are set last for each dated file, as
  // kNowMs minus its age.
  void build(const fs::path& dir) const {
    fs::create_directories(dir / "mods");
    for (int i = 0; i < mods; ++i) write_file(dir / "mods" / ("mod" + std::to_string(i) + ".jar"), "");
    if (!options.empty()) write_file(dir / "options.txt", options);
    for (const auto& [name, size] : packs) sparse_file(dir / "resourcepacks" / name, size);
    for (int i = 0; i < shaders; ++i) write_file(dir / "shaderpacks" / ("s" + std::to_string(i) + ".zip"), "x");
    if (!stats.empty()) {
      write_file(dir / "dori/memory-stats.json", stats);
      set_mtime(dir / "dori/memory-stats.json", kNowMs - stats_age_ms);
    }
    for (const auto& c : crashes) {
      write_file(dir / "crash-reports" / c.name, c.text);
      set_mtime(dir / "crash-reports" / c.name, kNowMs - c.age_ms);
    }
  }
};

// The defaults describe the usual automatic G1 plan, so a case names only what differs. Heap and
// floor default to 0 and therefore have to be given in every case.
struct Expected {
  std::int64_t heap = 0;
  std::int64_t floor = 0;
  std::int64_t soft = 1280;
  std::vector<std::string> reasons{};
  std::optional<std::string> warning{};
  bool automatic = true;
  bool zgc = false;
  bool roomier = false;
};

// One call of plan with its surroundings. Leaving id empty passes no profile at all, and then
// folder is not built either. The default free of -1 supplies no free-memory figure, so a plan is
// neither lowered nor made roomier because of it.
struct PlanCase {
  std::string name{};
  std::optional<std::string> id = "p1";  // nothing: no profile at all
  Folder folder{};
  std::optional<std::int32_t> ram_min{};
  std::optional<std::int32_t> ram_max{};
  bool low_memory = false;
  MemoryMode mode = MemoryMode::Auto;
  std::int32_t fixed_mb = 4096;
  GarbageCollector gc = GarbageCollector::G1;
  std::int64_t installed = 8192;
  std::int64_t free = -1;
  long processors = 8;
  Expected expect{};
};

// chosen_processors takes no arguments, so the count reaches it through this global. It must be
// set before plan is called.
long g_processors = 8;
long chosen_processors() { return g_processors; }

class MemoryPlanTest : public testing::Test {
 protected:
  void SetUp() override {
    clock_.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNowMs)));
    // The source is shared by the whole process, so the former one is kept and put back in
    // TearDown; otherwise later tests would go on seeing the chosen count.
    previous_ = set_processor_count_source(&chosen_processors);
  }
  void TearDown() override { set_processor_count_source(previous_); }

  FakeClock clock_;
  ProcessorCountFn previous_ = nullptr;
};

// The words "Java heap space" matter: the Metaspace report among the worked examples is also an
// OutOfMemoryError, yet it leaves the plan unchanged, because a larger heap is no answer to it.
const std::string kOomText = "---- Minecraft Crash Report ----\njava.lang.OutOfMemoryError: Java heap space\n";
const std::string kRoom16 = "Room to spare on this 16 GB PC";
const std::string kZgcLine = "ZGC: smoother frames, enough free memory for it";
// The first options line has no number and is skipped, the second gives 16 in spite of the plus
// sign, spaces and carriage return, and the third comes too late to count. The packs add up to 60
// + 40 = 100 MB, one of them in a subfolder.
const Folder kBusyProfile{.mods = 25,
                          .options = "renderDistance:far\nrenderDistance: +16 \r\nrenderDistance:4\n",
                          .packs = {{"a.zip", 60 * kMiB}, {"sub/b.zip", 40 * kMiB}},
                          .shaders = 1};
// Reasons are compared as a list, so their order is part of the expectation: mods, render
// distance, packs, shaders, and the collector line after them.
const std::vector<std::string> kBusyReasons{"25 mods installed", "Render distance 16", "100 MB of resource packs",
                                            "Shader packs installed"};

// Sizes are in MB, and the reason texts divide by 1024: a peak of 3000.9 reads as 2.9 GB, and 2500
// as 2.4 GB. The collection time of 5.7 percent is cut to 5, not rounded. In the crash example the
// bare -Xmx and the tiny 4096k do not decide the heap and neither does the later 8G: the result of
// 5120 is 4 GB plus a quarter, 4096 + 1024.
TEST_F(MemoryPlanTest, WorkedExamples) {
  // Outside low memory mode the floor in these cases is a third of the heap, held between 1024 and
  // 2048: 4096 gives 1365, 2560 would give 853 and is raised to 1024, and 8192 would give 2730 and
  // is lowered to 2048. Low memory mode has a floor of 384 instead. The caps seen here are 1792 on
  // a 4 GB computer, 6144 on 16 GB and 8192 on 32 GB. A fixed amount is not capped but gets a
  // warning.
  const std::vector<PlanCase> cases = {
      {.name = "no profile, standard setup",
       .id = std::nullopt,
       .gc = GarbageCollector::Auto,
       .expect = {.heap = 2560, .floor = 1024, .reasons = {"Standard setup"}}},
      {.name = "ramMaxMb 4096 alone stays automatic",
       .ram_max = 4096,
       .expect = {.heap = 2560, .floor = 1024, .reasons = {"Standard setup"}}},
      {.name = "ramMaxMb 4096 with ramMinMb 2048 is manual",
       .ram_min = 2048,
       .ram_max = 4096,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {"Set manually for this profile"}, .automatic = false}},
      {.name = "busy profile, G1",
       .folder = kBusyProfile,
       .installed = 16384,
       .expect = {.heap = 4608, .floor = 1536, .reasons = kBusyReasons}},
      {.name = "busy profile, automatic collector picks ZGC",
       .folder = kBusyProfile,
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .expect = {.heap = 4608, .floor = 1536, .reasons = {kBusyReasons[0], kBusyReasons[1], kBusyReasons[2], kBusyReasons[3], kZgcLine}, .zgc = true}},
      {.name = "three processors fall back to G1",
       .folder = kBusyProfile,
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .processors = 3,
       .expect = {.heap = 4608, .floor = 1536, .reasons = kBusyReasons}},
      {.name = "unreadable processor count falls back to G1",
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .processors = -1,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {kRoom16}}},
      {.name = "sessions nearly ran out, capped",
       .folder = {.stats = R"({"peakLiveAfterGcMb": 3000.9, "recentPeakMb": 1200, "nearOom": true})"},
       .installed = 16384,
       .expect = {.heap = 6144,
                  .floor = 2048,
                  .reasons = {"Recent sessions needed up to 2.9 GB and nearly ran out",
                              "Capped to keep your 16 GB PC responsive"}}},
      {.name = "sessions spent long in garbage collection",
       .folder = {.stats = R"({"peakLiveAfterGcMb": 2000, "recentPeakMb": 2500, "gcTimePercent": 5.7})"},
       .installed = 16384,
       .expect = {.heap = 5632,
                  .floor = 1877,
                  .reasons = {"Recent sessions needed up to 2.4 GB and spent 5% of the time collecting garbage"}}},
      {.name = "statistics with a text recentPeakMb are ignored",
       .folder = {.stats = R"({"peakLiveAfterGcMb": 3000, "recentPeakMb": "3000", "nearOom": true})"},
       .installed = 16384,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {kRoom16}}},
      {.name = "out-of-memory crash raises the floor",
       .folder = {.crashes = {{"crash-1.txt", kOomText + "args: -Xmx -Xmx4096k -Xmx4G -Xmx8G\n"}}},
       .installed = 16384,
       .expect = {.heap = 5120, .floor = 1706, .reasons = {kRoom16, "The last start ran out of memory"}}},
      {.name = "old, large, foreign and pre-statistics crash reports are passed over",
       .folder = {.stats = R"({"peakLiveAfterGcMb": 100})",
                  .stats_age_ms = 2 * kHourMs,
                  .crashes = {{"old.txt", kOomText + "-Xmx8G", 15 * kDayMs},
                              {"before-stats.txt", kOomText + "-Xmx8G", 3 * kHourMs},
                              {"big.txt", kOomText + "-Xmx8G" + std::string(4'000'000, ' '), kHourMs},
                              {"crash.log", kOomText + "-Xmx8G", kHourMs},
                              {"latin1.txt", kOomText + "-Xmx8G \xe9", kHourMs},
                              {"other.txt", "java.lang.OutOfMemoryError: Metaspace -Xmx8G", kHourMs}}},
       .installed = 16384,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {kRoom16}}},
      {.name = "4 GB computer, automatic, capped without warning",
       .id = std::nullopt,
       .installed = 4096,
       .expect = {.heap = 1792, .floor = 1024, .reasons = {"Standard setup", "Capped to keep your 4 GB PC responsive"}}},
      {.name = "4 GB computer, fixed 2048 is too much",
       .id = std::nullopt,
       .mode = MemoryMode::Fixed,
       .fixed_mb = 2048,
       .installed = 4096,
       .expect = {.heap = 2048,
                  .floor = 1024,
                  .reasons = {"Fixed amount from launcher settings"},
                  .warning = "2.0 GB for the game is too much for this 4 GB PC - it may freeze when memory runs out. "
                             "Switch to Automatic.",
                  .automatic = false}},
      {.name = "lowered to fit free memory",
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .free = 3000,
       .expect = {.heap = 2048,
                  .floor = 1024,
                  .reasons = {kRoom16, "Lowered from 4.0 GB to fit free memory (2.9 GB free)"},
                  .warning = "Only 2.9 GB is free right now but this profile needs about 4.3 GB (game + safety "
                             "margin) - close other programs (browser, Discord...) before playing."}},
      {.name = "low memory mode overrides the ZGC setting",
       .low_memory = true,
       .gc = GarbageCollector::Zgc,
       .expect = {.heap = 2560, .floor = 384, .reasons = {"Standard setup", "Low memory mode: less RAM, more short stutters"}}},
      {.name = "G1 gets a roomier heap with free memory",
       .id = std::nullopt,
       .installed = 16384,
       .free = 12000,
       .expect = {.heap = 4096,
                  .floor = 1365,
                  .reasons = {kRoom16, "Fewer garbage collections: enough free memory for a roomier heap"},
                  .roomier = true}},
      {.name = "automatic collector with free memory known picks ZGC",
       .id = std::nullopt,
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .free = 12000,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {kRoom16, kZgcLine}, .zgc = true}},
      {.name = "free memory 0 counts as unknown",
       .id = std::nullopt,
       .gc = GarbageCollector::Auto,
       .installed = 16384,
       .free = 0,
       .expect = {.heap = 4096, .floor = 1365, .reasons = {kRoom16, kZgcLine}, .zgc = true}},
      {.name = "many mods on a 32 GB computer",
       .folder = {.mods = 200},
       .installed = 32768,
       .expect = {.heap = 8192,
                  .floor = 2048,
                  .soft = 2224,
                  .reasons = {"200 mods installed", "Capped to keep your 32 GB PC responsive"}}},
      {.name = "an id that is a path reads no files",
       .id = "../elsewhere",
       .folder = kBusyProfile,
       .expect = {.heap = 2560, .floor = 1024, .reasons = {"Standard setup"}}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new data folder for each case keeps the mods, reports and statistics of one case out of
    // the next.
    TempDir data;
    g_processors = c.processors;
    Instance profile;
    profile.id = c.id;
    profile.ram_min_mb = c.ram_min;
    profile.ram_max_mb = c.ram_max;
    // The flag has no field of its own in Instance; it is read from the profile's extra JSON.
    if (c.low_memory) profile.extra["lowMemory"] = true;
    // For the id "../elsewhere" the busy folder is really built where the id points. The expected
    // "Standard setup" thus shows that plan refused to look there, not that nothing was there to
    // find.
    if (c.id) c.folder.build(dori_core::instance::dir(data.path(), *c.id));
    Settings settings;
    settings.memory_mode = c.mode;
    settings.fixed_memory_mb = c.fixed_mb;
    settings.gc = c.gc;

    MemoryPlan p = plan(data.path(), c.id ? &profile : nullptr, settings, c.installed, c.free);
    EXPECT_EQ(p.reasons, c.expect.reasons);
    EXPECT_EQ(p.warning, c.expect.warning);
    EXPECT_EQ(p.heap_mb, c.expect.heap);
    EXPECT_EQ(p.heap_floor_mb, c.expect.floor);
    EXPECT_EQ(p.soft_max_heap_mb, c.expect.soft);
    EXPECT_EQ(p.automatic, c.expect.automatic);
    EXPECT_EQ(p.use_zgc, c.expect.zgc);
    EXPECT_EQ(p.roomier_heap, c.expect.roomier);
    EXPECT_EQ(p.low_memory, c.low_memory);
  }
}

// The linked files would change the plan if they were read: the same peak with nearOom lifts the
// heap to 6144 in the worked examples, and the crash names an 8 GB heap. The expected 4096 and
// single reason are those of a profile without any reports.
TEST_F(MemoryPlanTest, WhatTheGameLeftInPlaceOfItsReportsIsNotRead) {
  TempDir data;
  const fs::path dir = dori_core::instance::dir(data.path(), "p1");
  write_file(data / "oom.txt", kOomText + "-Xmx8G");
  write_file(data / "stats.json", R"({"peakLiveAfterGcMb": 3000.9, "nearOom": true})");
  fs::create_directories(dir / "crash-reports");
  fs::create_directories(dir / "dori");
  fs::create_symlink(data / "oom.txt", dir / "crash-reports" / "linked.txt");
  fs::create_symlink(data / "stats.json", dir / "dori" / "memory-stats.json");
  // Opening a named pipe to read normally waits until something writes to it, so a plan that
  // opened this entry by its .txt name would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir / "crash-reports" / "waiting.txt").c_str(), 0600), 0);
  Instance profile;
  profile.id = "p1";
  Settings settings;
  settings.gc = GarbageCollector::G1;
  const MemoryPlan p = plan(data.path(), &profile, settings, 16384, -1);
  EXPECT_EQ(p.reasons, std::vector<std::string>{kRoom16});
  EXPECT_EQ(p.heap_mb, 4096);
}

TEST_F(MemoryPlanTest, LinksTheGameLeftInItsFoldersCountNothing) {
  // `outside` holds a big pack, 25 jars, a shader pack and a fresh stats
  // file; the profile's links point into it.
  struct Case {
    std::string name;
    std::function<void(const fs::path& dir, const fs::path& outside)> build;
    std::vector<std::string> reasons;
    // 1300 is the estimate for a profile that adds nothing, so a case that keeps this default also
    // states that its links were not counted.
    std::int64_t estimate = 1300;
  };
  const auto with_mods = [](const fs::path& dir, int count) {
    for (int i = 0; i < count; ++i) write_file(dir / "mods" / ("mod" + std::to_string(i) + ".jar"), "");
  };
  // The profile's folder `name` is a link to `target` in `outside`.
  const auto folder_linked = [](std::string target, std::string name) {
    // target and name are captured by value because the returned function runs later, after the
    // parameters of folder_linked are gone. The profile folder has to exist before a link can be
    // placed in it.
    return [target, name](const fs::path& dir, const fs::path& outside) {
      fs::create_directories(dir);
      fs::create_directory_symlink(outside / target, dir / name);
    };
  };
  const std::vector<Case> cases = {
      {"resource packs folder linked", folder_linked("packs", "resourcepacks"), {kRoom16}},
      {"mods folder linked", folder_linked("mods", "mods"), {kRoom16}},
      {"shader packs folder linked", folder_linked("shaders", "shaderpacks"), {kRoom16}},
      {"linked jar beside 21 mods",
       [&](const fs::path& dir, const fs::path& outside) {
         // Real jars count 15 each: 21 of them give 1300 + 315 = 1615. Counting the link as well
         // would make it 22 mods and 1630.
         with_mods(dir, 21);
         fs::create_symlink(outside / "mods/mod0.jar", dir / "mods/linked.jar");
       },
       {"21 mods installed", kRoom16},
       1300 + 15 * 21},
      {"linked shader pack only",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_directories(dir / "shaderpacks");
         fs::create_symlink(outside / "shaders/s.zip", dir / "shaderpacks/s.zip");
       },
       {kRoom16}},
      {"own packs beside a linked one",
       [](const fs::path& dir, const fs::path& outside) {
         // Only the profile's own 40 + 20 MB are added up. Following either link would bring in
         // the 500 MB pack. The estimate stays at 1300, so packs of this size show in the reasons
         // but not in that figure.
         sparse_file(dir / "resourcepacks/a.zip", 40 * kMiB);
         sparse_file(dir / "resourcepacks/sub/b.zip", 20 * kMiB);
         fs::create_symlink(outside / "packs/big.zip", dir / "resourcepacks/big.zip");
         fs::create_directory_symlink(outside / "packs", dir / "resourcepacks/sub/more");
       },
       {"60 MB of resource packs", kRoom16}},
      {"stats file linked to a fresh one",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_directories(dir / "dori");
         fs::create_symlink(outside / "stats.json", dir / "dori/memory-stats.json");
         // The crash is a day old and the linked statistics an hour. Statistics newer than a crash
         // make it count as dealt with, so the crash reason appears only if the link is not
         // followed.
         write_file(dir / "crash-reports/crash.txt", kOomText + "-Xmx3G");
         set_mtime(dir / "crash-reports/crash.txt", kNowMs - kDayMs);
       },
       {kRoom16, "The last start ran out of memory"}},
  };
  for (const Case& c : cases) {
    TempDir data;
    const fs::path outside = data / "outside";
    sparse_file(outside / "packs/big.zip", 500 * kMiB);
    with_mods(outside, 25);
    write_file(outside / "shaders/s.zip", "x");
    write_file(outside / "stats.json", "{}");
    set_mtime(outside / "stats.json", kNowMs - kHourMs);
    c.build(dori_core::instance::dir(data.path(), "p1"), outside);
    Instance profile;
    profile.id = "p1";
    Settings settings;
    settings.gc = GarbageCollector::G1;
    EXPECT_EQ(plan(data.path(), &profile, settings, 16384, -1).reasons, c.reasons) << c.name;
    // The estimate is asked for separately because it measures the folders itself, and a link
    // wrongly counted there need not show in the reasons.
    EXPECT_EQ(profile_estimate(data.path(), &profile), c.estimate) << c.name;
  }
}

// 12 is the answer whenever no line qualifies, including a missing file and a number too large to
// hold. The key must start the line, and the number may have a sign and white space around it,
// even the Unicode space in the case of 7. A line that does not parse is skipped and the search
// goes on, so "x" leads to -3. One byte that is not valid UTF-8 discards the whole file, although
// its line says 5.
TEST(MemoryMeasure, RenderDistanceTakesFirstQualifyingLine) {
  struct Case {
    const char* options;
    std::int64_t expected;
  };
  for (const Case& c : {Case{nullptr, 12}, Case{"renderDistance:8", 8},
                        Case{"graphics:1\nrenderDistance: x\nrenderDistance:\t-3 \nrenderDistance:9\n", -3},
                        Case{"renderDistance:+20\r\n", 20}, Case{"renderDistance:\nrenderDistance:16\n", 16}, Case{"renderDistance: 7\xe3\x80\x80", 7},
                        Case{"renderDistance:1.5\nrenderDistance:--5\nrenderDistance:+\n", 12},
                        Case{"renderDistance:99999999999999999999", 12}, Case{" renderDistance:5", 12},
                        Case{"renderDistance:5\xff", 12}}) {
    TempDir dir;
    if (c.options) write_file(dir / "options.txt", c.options);
    EXPECT_EQ(render_distance(dir.path()), c.expected) << (c.options ? c.options : "<no file>");
  }
}

TEST(MemoryMeasure, CountsAndSizes) {
  TempDir dir;
  // The folder d.jar, made next, is the fifth entry. count_entries takes in all five names, while
  // count_jars accepts three of them. A missing folder gives 0 for both, not an error.
  for (const char* name : {"a.jar", "b.JAR", "c.jar.disabled", ".jar"}) write_file(dir / "mods" / name, "");
  fs::create_directories(dir / "mods/d.jar");
  EXPECT_EQ(count_jars(dir / "mods"), 3u);
  EXPECT_EQ(count_entries(dir / "mods"), 5u);
  EXPECT_EQ(count_jars(dir / "missing"), 0u);
  EXPECT_EQ(count_entries(dir / "missing"), 0u);

  write_file(dir / "packs/one.zip", std::string(10, 'x'));
  write_file(dir / "packs/deep/er/two.zip", std::string(20, 'x'));
  sparse_file(dir / "big/huge.zip", 500 * kMiB);
  fs::create_symlink(dir / "big/huge.zip", dir / "packs/link.zip");
  fs::create_directory_symlink(dir / "big", dir / "packs/linked-folder");
  // 10 + 20 bytes, the second file two folders down. Neither the linked file nor the linked folder
  // adds its 500 MiB.
  EXPECT_EQ(folder_size(dir / "packs"), 30u);
  EXPECT_EQ(folder_size(dir / "missing"), 0u);
}

TEST(MemoryMeasure, ProfileEstimate) {
  TempDir data;
  Instance profile;
  EXPECT_EQ(profile_estimate(data.path(), nullptr), 1300);
  EXPECT_EQ(profile_estimate(data.path(), &profile), 1300);  // no id
  profile.id = "p1";
  Folder{.mods = 2, .shaders = 1}.build(dori_core::instance::dir(data.path(), "p1"));
  // 1300 to start with, 2 mods at 15 each, and 450 for shader packs. Without a profile or without
  // an id no folder can be looked up, so the starting value stands alone.
  EXPECT_EQ(profile_estimate(data.path(), &profile), 1300 + 30 + 450);
}

TEST(MemoryText, FormatNumber) {
  struct Case {
    double value;
    unsigned decimals;
    const char* expected;
  };
  // Halves go away from zero, as 15.5 to 16 and -1.25 to -1.3, and rounding may carry into a new
  // digit, as 9.96 to 10.0. Negative zero loses its sign, but -0.04 keeps it after rounding to
  // -0.0. Large values are written out in full, without an exponent.
  for (const Case& c : {Case{2.45, 1, "2.5"}, Case{0.96, 1, "1.0"}, Case{15.5, 0, "16"}, Case{4.0, 1, "4.0"},
                        Case{3000.0 / 1024, 1, "2.9"}, Case{9.96, 1, "10.0"}, Case{16.0, 0, "16"},
                        Case{-1.25, 1, "-1.3"}, Case{-0.0, 1, "0.0"}, Case{-0.04, 1, "-0.0"}, Case{0.05, 0, "0"},
                        Case{1e21, 0, "1000000000000000000000"}}) {
    EXPECT_EQ(format_number(c.value, c.decimals), c.expected) << c.value << " / " << c.decimals;
  }
}

TEST(MemoryText, IsMemoryOption) {
  // Quote marks before the option are passed over, even several in a row, since extra arguments
  // may be typed with quotes.
  for (const char* yes : {"-Xmx4G", "-Xms512m", "'-Xmn1g", "\"'\"-Xmx2G", "-XX:MaxHeapSize=1g", "-XX:MinHeapSize=1g",
                          "-XX:InitialHeapSize=1g", "-XX:MaxRAM=8g", "-XX:MaxRAMPercentage=50"})
    EXPECT_TRUE(is_memory_option(yes)) << yes;
  // The match is case-sensitive and tied to the start, so a leading space or letter rules an
  // option out. -Xss sets the thread stack, not the heap, and an -XX size without "=" and a value
  // sets nothing.
  for (const char* no : {"", "-Xss1m", "-xmx4g", "-XX:+UseG1GC", "-XX:MaxHeapFreeRatio=70", " -Xmx4G", "x-Xmx4G",
                         "-XX:MaxHeapSize"})
    EXPECT_FALSE(is_memory_option(no)) << no;
}

// The cases fix the order of the checks. The profile's own switch comes first, where low memory
// wins even over reserveMemory true; then heap options in either argument list, then ZGC, then
// installed memory, and free memory last. 8192 MB is turned down as too little, while 11000 MB
// gets past that check. Both flags count only as real JSON booleans: the text "false" does not
// switch the reserve off, and the number 1 does not switch low memory on.
TEST(MemoryReserve, StatusFromProfileArgumentsAndPlan) {
  struct Case {
    const char* name;
    std::optional<std::string> extra_jvm_args;
    Json extra;
    std::vector<std::string> launch_args;
    bool use_zgc;
    std::int64_t installed;
    ReserveStatus expected;
  };
  const Json none = Json::object();
  const std::vector<Case> cases = {
      {"low memory", "-Xmx4G", Json{{"lowMemory", true}, {"reserveMemory", true}}, {}, false, 16384,
       ReserveStatus::OffForProfile},
      {"heap in extra args", "-XX:+UseG1GC  -Xmx6G", none, {}, false, 16384, ReserveStatus::HeapSetByArguments},
      {"heap in extra args, reserve off", "-XX:+UseG1GC -Xmx6G", Json{{"reserveMemory", false}}, {}, false, 16384,
       ReserveStatus::OffForProfile},
      {"heap in extra args, reserve on", "-XX:MaxHeapSize=6g", Json{{"reserveMemory", true}}, {}, true, 16384,
       ReserveStatus::HeapSetByArguments},
      {"heap after a Unicode space", "-XX:+UseG1GC\xe3\x80\x80-Xms1G", none, {}, false, 16384,
       ReserveStatus::HeapSetByArguments},
      {"heap in launch args", std::nullopt, none, {"-XX:InitialHeapSize=1g"}, false, 16384,
       ReserveStatus::HeapSetByArguments},
      {"reserve on with ZGC", "-Xss2m", Json{{"reserveMemory", true}}, {}, true, 16384,
       ReserveStatus::NotNeededWithZgc},
      {"not a boolean counts as absent", std::nullopt, Json{{"reserveMemory", "false"}}, {}, false, 8192,
       ReserveStatus::TooLittleRam},
      {"lowMemory must be JSON true", std::nullopt, Json{{"lowMemory", 1}}, {}, false, 11000,
       ReserveStatus::FreeMemoryUnknown},
  };
  for (const auto& c : cases) {
    Instance profile;
    profile.id = "p1";
    profile.extra_jvm_args = c.extra_jvm_args;
    profile.extra = c.extra;
    MemoryPlan p;
    p.use_zgc = c.use_zgc;
    // The plan is both input and output: use_zgc is read from it and the status is stored in its
    // reserve field.
    reserve_status(p, c.installed, profile, c.launch_args);
    EXPECT_EQ(p.reserve, c.expected) << c.name;
  }
}

// Covers the five statuses reached in the test above. The wording is compared exactly, so a
// changed text has to be changed here too.
TEST(MemoryReserve, Texts) {
  EXPECT_EQ(reserve_status_text(ReserveStatus::OffForProfile), "Off for this profile");
  EXPECT_EQ(reserve_status_text(ReserveStatus::HeapSetByArguments), "Off: the extra JVM args set the heap size");
  EXPECT_EQ(reserve_status_text(ReserveStatus::NotNeededWithZgc), "Not needed with ZGC");
  EXPECT_EQ(reserve_status_text(ReserveStatus::TooLittleRam), "Off on PCs with less than 12 GB of RAM");
  EXPECT_EQ(reserve_status_text(ReserveStatus::FreeMemoryUnknown), "Off: free memory can't be read on this PC");
}

}  // namespace
