// arcade.json: what a save applies, the text it writes, and its failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/save_file.hpp"

namespace dori_world::arcade::save_cases {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder.
struct Folder {
  // The process id and a clock value in the name keep tests running at the same time out of each
  // other's folders.
  Folder() {
    path = fs::temp_directory_path() /
           ("dori-arcade-" + std::to_string(::getpid()) + "-" + std::to_string(clock_seed()));
    fs::create_directories(path);
  }
  // Some tests take away the right to write, and a folder without it can't be emptied, so the
  // rights come back first. Both calls report through an error code because a destructor must not
  // throw.
  ~Folder() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
  // Reads the bytes as they are. A file that can't be opened gives an empty string, the same as an
  // empty file.
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path path;
};

struct Save : ::testing::Test {
  // Declared before the arcade, so it exists when the arcade is built and goes only after the
  // arcade is destroyed.
  Folder folder;
  // Never started: the audio stays silent, its settings still count.
  Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
  void load(std::string_view text) {
    // Stands in for a finished read, so that the arcade counts as loaded without going through
    // `save_reader`.
    a.loaded = true;
    a.load_save(text);
  }
};

TEST_F(Save, WhatTheSaveApplies) {
  struct Case {
    const char* json;
    float music;
    float sounds;
    bool music_on;
    bool sounds_on;
    std::uint64_t game;
    const char* logged;  // after "Arcade save unreadable, starting fresh: ", or null
  };
  // A sound switched off without a volume in the file reads as 0, and a volume as small as 0.0005
  // switches its sound off. An unknown game name gives the world, and a world of version 1 is
  // passed over without a log line.
  const Case cases[] = {
      {R"({"music":false})", 0, 0.5F, false, true, kWorld, nullptr},
      {R"({"sounds":false,"game":"blocks"})", 0.35F, 0, true, false, kBlocks, nullptr},
      {R"({"musicVolume":0.0005,"soundVolume":0.8})", 0.0005F, 0.8F, false, true, kWorld, nullptr},
      {R"({"musicVolume":"x"})", 0.35F, 0.5F, true, true, kSnake, "not a number: x"},
      {R"({"world":3,"game":"blocks"})", 0.35F, 0.5F, true, true, kSnake, "not an object: "},
      {R"({"game":"snake","world":{"v":1}})", 0.35F, 0.5F, true, true, kSnake, nullptr},
      {R"({"game":"chess"})", 0.35F, 0.5F, true, true, kWorld, nullptr},
      {R"({"music": )", 0.35F, 0.5F, true, true, kSnake, ""},
  };
  for (const Case& c : cases) {
    Arcade fresh{folder.path, 0xFF121015, 0xFFD7262D, false};
    // A game the defaults don't give, so the result tells whether the game was reached at all: it
    // stays at snake when something before it failed. An empty `logged` accepts any reason.
    fresh.game = kSnake;
    fresh.loaded = true;
    dori::testsupport::capture_stderr();
    fresh.load_save(c.json);
    // The log is written elsewhere, so without the flush the captured text could be read before
    // the line arrives.
    dori_core::flush_log();  // the console copies are written
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fresh.shared.audio.music_volume(), c.music) << c.json;
    EXPECT_EQ(fresh.shared.audio.sound_volume(), c.sounds) << c.json;
    EXPECT_EQ(fresh.shared.audio.music_enabled(), c.music_on) << c.json;
    EXPECT_EQ(fresh.shared.audio.sounds_enabled(), c.sounds_on) << c.json;
    EXPECT_EQ(fresh.game, c.game) << c.json;
    if (c.logged) {
      EXPECT_NE(err.find(std::string("[INFO] Arcade save unreadable, starting fresh: ") + c.logged), std::string::npos)
          << c.json << ": " << err;
    } else {
      EXPECT_EQ(err.find("Arcade save unreadable"), std::string::npos) << c.json << ": " << err;
    }
  }
}

TEST_F(Save, BestScoresAreReadAndAFailureKeepsWhatCameBefore) {
  // The failing best score comes after the volume and the snake's best in the order of reading, so
  // those two keep their values. The game is applied last, although "snake" is valid.
  load(R"({"musicVolume":0.2,"snakeBest":12,"blocksBest":"y","game":"snake"})");
  EXPECT_EQ(a.snake.snake_best, 12);
  EXPECT_EQ(a.blocks.blocks_best, 0);
  EXPECT_EQ(a.shared.audio.music_volume(), 0.2F);
  EXPECT_EQ(a.game, kWorld) << "the game comes after the failure";
}

// The record of a fresh world of seed 5 standing at (px, py).
std::string fresh_world(const char* px, const char* py) {
  std::string inventory;
  for (int i = 0; i < 72; ++i) inventory += i == 0 ? "0" : ",0";
  return std::string(R"({"v":2,"seed":5,"level":"world","px":)") + px + R"(,"py":)" + py +
         R"(,"rx":0.0,"ry":0.0,"health":10,"maxHealth":10,"armor":0,"selected":0,"friendlyFire":false,)"
         R"("hintSeen":false,"inventory":[)" +
         inventory + R"(],"edits":[],"cleared":[0,0,0],"dungeons":[{},{},{}]})";
}

TEST_F(Save, TheTextKeepsItsMemberOrderAndJavasNumbers) {
  a.world.reset(5);
  a.loaded = true;
  a.game = kBlocks;
  a.shared.audio.set_music_volume(0.35F);
  a.shared.audio.set_sound_volume(0.1F);
  a.shared.audio.set_sounds_enabled(false);
  a.snake.snake_best = 3;
  // The score of the running round is above the best, so the text carries 7 and not 3.
  a.snake.score = 7;
  a.blocks.blocks_best = 40;
  EXPECT_EQ(a.save_text(),
            R"({"game":"blocks","music":true,"sounds":false,"musicVolume":0.35,"soundVolume":0.1,"world":)" +
                fresh_world("0.5", "44.0") + R"(,"snakeBest":7,"blocksBest":40})");
  a.save();
  // A save is only handed over by `save`; the flush waits until it is on disk. Reading the file
  // without it would race with the writer.
  a.flush_saves();
  const std::string first = folder.read("arcade.json");
  EXPECT_EQ(first, a.save_text());
  a.save();
  a.flush_saves();
  EXPECT_EQ(folder.read("arcade.json"), first) << "the same bytes again";
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1) << "no temporary left";
  Arcade again{folder.path, 0xFF121015, 0xFFD7262D, false};
  again.loaded = true;
  again.load_save(first);
  EXPECT_EQ(again.game, kBlocks);
  EXPECT_EQ(again.shared.audio.sound_volume(), 0.1F);
  EXPECT_EQ(again.snake.snake_best, 7);
}

TEST_F(Save, TheWorldReadIsTheWorldWritten) {
  // Only the seed and the position are given. The members left out take the values of a fresh
  // world, which is why the whole record can be compared.
  load(R"({"game":"snake","world":{"v":2,"seed":5,"px":3.5,"py":20},"snakeBest":1})");
  EXPECT_EQ(a.save_text(),
            R"({"game":"snake","music":true,"sounds":true,"musicVolume":0.35,"soundVolume":0.5,"world":)" +
                fresh_world("3.5", "20.0") + R"(,"snakeBest":1,"blocksBest":0})");
}

TEST_F(Save, AFolderThatCannotBeMadeLogsOnce) {
  {
    // A file stands where a folder is needed, so creating the folder below it fails for any user,
    // root included.
    std::ofstream(folder.path / "blocker") << "a file";
  }
  Arcade below{folder.path / "blocker" / "data", 0xFF121015, 0xFFD7262D, false};
  below.loaded = true;
  dori::testsupport::capture_stderr();
  below.save();
  below.flush_saves();
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[INFO] Arcade save failed: "), std::string::npos) << err;
  // The first and the last find meet at the same place only if the message appears once; the check
  // before makes sure that it appears at all.
  EXPECT_EQ(err.find("Arcade save failed: "), err.rfind("Arcade save failed: ")) << err;
}

TEST_F(Save, AnUnwritableFolderLogsOnceAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  {
    std::ofstream(folder.path / "arcade.json") << "old";
  }
  // The folder can still be listed and entered, but nothing can be created, renamed or removed in
  // it.
  fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
  a.loaded = true;
  dori::testsupport::capture_stderr();
  a.save();
  a.flush_saves();
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Arcade save failed: "), err.rfind("Arcade save failed: ")) << err;
  EXPECT_NE(err.find("[INFO] Arcade save failed: "), std::string::npos) << err;
  fs::permissions(folder.path, fs::perms::owner_all);
  EXPECT_EQ(folder.read("arcade.json"), "old");
}

TEST_F(Save, NothingIsWrittenBeforeLoadingAfterStopOrWhenQuiet) {
  // A save before loading would put a fresh world over the player's file, so nothing is written
  // until the read has answered.
  a.save();
  a.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "not loaded";
  Arcade quiet{folder.path, 0xFF121015, 0xFFD7262D, true};
  quiet.show();
  quiet.load_save(R"({"musicVolume":0.9})");
  EXPECT_EQ(quiet.shared.audio.music_volume(), 0.35F) << "quiet never reads";
  quiet.save();
  // Leaving asks for a save too, so this covers the second way in which a quiet arcade might
  // write.
  quiet.deactivate();
  quiet.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "nor writes";
  a.loaded = true;
  a.stop();
  a.flush_saves();
  EXPECT_TRUE(fs::exists(folder.path / "arcade.json")) << "stop saves once loaded";
  // Removed so that the file can only be there again if the save after `stop` wrote it.
  fs::remove(folder.path / "arcade.json");
  a.save();
  a.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "then never again";
}

TEST_F(Save, ASliderChangeSavesHalfASecondLater) {
  a.resize(800, 600);
  a.show();
  // The three parts of loading in a row: `save_reader` hands out the job, calling it reads the
  // file, and `take_save` applies the result on the arcade's side.
  a.take_save(a.save_reader()());  // what the card's worker does
  a.shared.progress = -1;
  a.shared.save_in = 0.5;
  std::uint64_t now = 1;
  // The first step counts 1/60 s and the others 40 ms, so 0.5 s is used up after 14 steps. The
  // limit of 20 ends the loop if the delay never runs down.
  for (int i = 0; i < 20 && a.shared.save_in > 0; ++i) a.step(now += 40'000'000);
  a.flush_saves();
  EXPECT_TRUE(fs::exists(folder.path / "arcade.json"));
  a.stop();
}

// The names in the folder that start with `prefix`.
std::vector<std::string> named(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) out.push_back(name);
  }
  return out;
}

// The search goes on one character after each find, so overlapping finds count as well.
std::size_t times(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The save table: whatever stood at arcade.json and could not be used
// survives, moved aside and named once; the arcade then saves beside it.
TEST(SaveKept, AFileThatCannotBeUsedIsKeptAsideAndNeverWrittenOver) {
  // The padding alone is as long as the cap, so the rest of the text puts the file over it
  // although it is valid JSON.
  const std::string big = R"({"snakeBest":1,"pad":")" + std::string(kSaveCap, 'x') + R"("})";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool unreadable_line;  // the reader's own "Arcade save unreadable" line too
  } cases[] = {
      {"over the cap", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << big; }, false},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
      {"a folder", [](const fs::path& f) {
         fs::create_directory(f);
         std::ofstream(f / "inside") << "kept";
       }, false},
      {"a link", [](const fs::path& f) {
         std::ofstream(f.parent_path() / "elsewhere") << R"({"snakeBest":4})";
         fs::create_symlink(f.parent_path() / "elsewhere", f);
       }, false},
      {"not JSON", [](const fs::path& f) { std::ofstream(f) << R"({"music": )"; }, true},
      {"a world that fails", [](const fs::path& f) {
         std::ofstream(f) << R"({"snakeBest":3,"world":{"v":2,"seed":5,"px":1,"py":2,"cleared":[1,1]}})";
       }, true},
  };
  for (const auto& c : cases) {
    Folder folder;
    const fs::path file = folder.path / "arcade.json";
    c.make(file);
    // Looks at the link itself and not at its target, so a link that was followed and copied would
    // show as another type below.
    const fs::file_status was = fs::symlink_status(file);
    // Only a regular file has bytes to compare. For the other cases the string stays empty and the
    // comparisons are skipped.
    const std::string bytes = fs::is_regular_file(was) ? folder.read("arcade.json") : std::string();
    Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
    a.show();
    std::function<LoadedSave()> read = a.save_reader();
    ASSERT_TRUE(read) << c.what;
    dori::testsupport::capture_stderr();
    // The reader itself moves the file aside; `take_save` only receives the result.
    LoadedSave loaded = read();
    EXPECT_EQ(loaded.file, LoadedSave::File::SetAside) << c.what;
    a.take_save(std::move(loaded));
    dori_core::flush_log();  // the console copies are written
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> aside = named(folder.path, "arcade.json.broken-");
    ASSERT_EQ(aside.size(), 1U) << c.what;
    EXPECT_EQ(times(err, aside[0]), 1U) << c.what << ": " << err;
    EXPECT_EQ(times(err, "Arcade save unreadable, starting fresh: "), c.unreadable_line ? 1U : 0U) << c.what << ": " << err;
    EXPECT_EQ(fs::symlink_status(folder.path / aside[0]).type(), was.type()) << c.what;
    if (!bytes.empty()) {
      EXPECT_EQ(folder.read(aside[0]), bytes) << c.what << ": the old bytes survive";
    }

    // The new save needs the old name, so it must neither fail on what stood there nor touch what
    // was moved aside.
    a.save();
    a.flush_saves();
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what << ": a new save beside it";
    EXPECT_EQ(folder.read("arcade.json"), a.save_text()) << c.what;
    if (!bytes.empty()) {
      EXPECT_EQ(folder.read(aside[0]), bytes) << c.what;
    }
    if (c.what == std::string_view("a link")) {
      // Writing through the link would have replaced the target's text.
      EXPECT_EQ(folder.read("elsewhere"), R"({"snakeBest":4})");
    }
  }
}

TEST(SaveKept, AFileThatCanNeitherBeUsedNorMovedIsNeverWrittenOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root moves files anywhere";
  Folder folder;
  std::ofstream(folder.path / "arcade.json") << R"({"music": )";
  // Reading still works, but moving a file needs the right to write in its folder.
  fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
  Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
  a.show();
  LoadedSave loaded = a.save_reader()();
  EXPECT_EQ(loaded.file, LoadedSave::File::Stuck);
  a.take_save(std::move(loaded));
  // The folder is writable again before the save, so only the arcade's memory of the stuck file
  // can hold the write back, not the file system.
  fs::permissions(folder.path, fs::perms::owner_all);
  a.save();
  a.flush_saves();
  EXPECT_EQ(folder.read("arcade.json"), R"({"music": )");
}

// The save table's early save: asked for while the read runs, it waits for
// the read and writes what the file held, not a fresh world.
TEST(SaveKept, ASaveAskedForBeforeTheReadAnsweredWaitsForIt) {
  Folder folder;
  const std::string file = R"({"game":"snake","world":{"v":2,"seed":5,"px":3.5,"py":20},"snakeBest":9})";
  std::ofstream(folder.path / "arcade.json") << file;
  Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
  a.show();
  std::function<LoadedSave()> read = a.save_reader();
  ASSERT_TRUE(read);
  EXPECT_FALSE(a.save_reader()) << "handed out once";
  // Neither call may write yet, as the arcade still holds a fresh world. The wish to save is kept
  // and carried out by `take_save`.
  a.save();
  a.deactivate();
  a.flush_saves();
  EXPECT_EQ(folder.read("arcade.json"), file) << "nothing written before the read answered";
  a.take_save(read());
  a.flush_saves();
  const std::string saved = folder.read("arcade.json");
  EXPECT_NE(saved, file) << "the save asked for is made now";
  // Read back through the real reader, since the saved text has members that the original left out
  // and can't be compared with it.
  const LoadedSave back = read_save_text(saved);
  ASSERT_FALSE(back.failure);
  EXPECT_EQ(back.snake_best, 9);
  EXPECT_EQ(back.game, kSnake);
  ASSERT_TRUE(back.world && back.world->overworld);
  EXPECT_EQ(back.world->overworld->seed, 5) << "the player's world, not a fresh one";
}

TEST(SaveKept, AMissingFileStartsFreshAndSaves) {
  Folder folder;
  // Even the folder is missing. The read answers Missing, which is no failure, and the save later
  // creates the folder.
  Arcade a{folder.path / "not-yet", 0xFF121015, 0xFFD7262D, false};
  a.show();
  LoadedSave loaded = a.save_reader()();
  EXPECT_EQ(loaded.file, LoadedSave::File::Missing);
  a.take_save(std::move(loaded));
  a.save();
  a.flush_saves();
  EXPECT_TRUE(fs::exists(folder.path / "not-yet" / "arcade.json"));
}

// A world whose edits would pass the cap keeps the ones nearest the player
// and reads back whole.
TEST(SaveKept, ASaveThatWouldPassTheCapLeavesOutTheFarthestEdits) {
  Folder folder;
  Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
  a.world.reset(5);
  a.world.px = 0.5;
  // One edit for each column from -300 to 300 in row 40, 601 in all, with the player standing at
  // 0.5 in the middle.
  for (std::int32_t x = -300; x <= 300; ++x) a.world.overworld.edits_map.put(jmap::cell_key(x, 40), 3);
  const SaveCopy copy = a.save_copy();
  // No limit, to learn the full length. A cap 2000 bytes below it forces some edits out but leaves
  // room for most of the row.
  const std::string whole = save_text_of(copy, std::string::npos);
  const std::size_t cap = whole.size() - 2000;
  ::testing::internal::CaptureStderr();
  const std::string text = save_text_of(copy, cap);
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(text.size(), cap);
  EXPECT_EQ(times(err, "left out to keep the save within"), 1U) << err;
  const LoadedSave back = read_save_text(text);
  ASSERT_FALSE(back.failure);
  ASSERT_TRUE(back.world && back.world->overworld);
  const jmap::EditMap& kept = back.world->overworld->edits();
  // The player stands in the middle, so the edits are dropped from both ends: those at 0 and 100
  // to either side stay, while those at 300 go.
  EXPECT_TRUE(kept.get(jmap::cell_key(0, 40)) && kept.get(jmap::cell_key(-100, 40)) && kept.get(jmap::cell_key(100, 40)));
  EXPECT_FALSE(kept.get(jmap::cell_key(300, 40)) || kept.get(jmap::cell_key(-300, 40))) << "the farthest went";
  // The edits are left out of the text only. The copy and the running world must not lose them
  // because a save was too long.
  EXPECT_EQ(a.world.overworld.edits().size(), 601U) << "the world in play keeps them all";
}

}  // namespace
}  // namespace dori_world::arcade::save_cases
