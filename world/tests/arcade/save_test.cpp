// arcade.json: what a save applies, the text it writes, and its failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dori/world/arcade/arcade.hpp"

namespace dori_world::arcade::save_cases {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder.
struct Folder {
  Folder() {
    path = fs::temp_directory_path() /
           ("dori-arcade-" + std::to_string(::getpid()) + "-" + std::to_string(clock_seed()));
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path path;
};

struct Save : ::testing::Test {
  Folder folder;
  // Never started: the audio stays silent, its settings still count.
  Arcade a{folder.path, 0xFF121015, 0xFFD7262D, false};
  void load(std::string_view text) {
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
    fresh.game = kSnake;
    fresh.loaded = true;
    ::testing::internal::CaptureStderr();
    fresh.load_save(c.json);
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
  a.snake.score = 7;
  a.blocks.blocks_best = 40;
  EXPECT_EQ(a.save_text(),
            R"({"game":"blocks","music":true,"sounds":false,"musicVolume":0.35,"soundVolume":0.1,"world":)" +
                fresh_world("0.5", "44.0") + R"(,"snakeBest":7,"blocksBest":40})");
  a.save();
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
  load(R"({"game":"snake","world":{"v":2,"seed":5,"px":3.5,"py":20},"snakeBest":1})");
  EXPECT_EQ(a.save_text(),
            R"({"game":"snake","music":true,"sounds":true,"musicVolume":0.35,"soundVolume":0.5,"world":)" +
                fresh_world("3.5", "20.0") + R"(,"snakeBest":1,"blocksBest":0})");
}

TEST_F(Save, AFolderThatCannotBeMadeLogsOnce) {
  {
    std::ofstream(folder.path / "blocker") << "a file";
  }
  Arcade below{folder.path / "blocker" / "data", 0xFF121015, 0xFFD7262D, false};
  below.loaded = true;
  ::testing::internal::CaptureStderr();
  below.save();
  below.flush_saves();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[INFO] Arcade save failed: "), std::string::npos) << err;
  EXPECT_EQ(err.find("Arcade save failed: "), err.rfind("Arcade save failed: ")) << err;
}

TEST_F(Save, AnUnwritableFolderLogsOnceAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  {
    std::ofstream(folder.path / "arcade.json") << "old";
  }
  fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
  a.loaded = true;
  ::testing::internal::CaptureStderr();
  a.save();
  a.flush_saves();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Arcade save failed: "), err.rfind("Arcade save failed: ")) << err;
  EXPECT_NE(err.find("[INFO] Arcade save failed: "), std::string::npos) << err;
  fs::permissions(folder.path, fs::perms::owner_all);
  EXPECT_EQ(folder.read("arcade.json"), "old");
}

TEST_F(Save, NothingIsWrittenBeforeLoadingAfterStopOrWhenQuiet) {
  a.save();
  a.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "not loaded";
  Arcade quiet{folder.path, 0xFF121015, 0xFFD7262D, true};
  quiet.show();
  quiet.load_save(R"({"musicVolume":0.9})");
  EXPECT_EQ(quiet.shared.audio.music_volume(), 0.35F) << "quiet never reads";
  quiet.save();
  quiet.deactivate();
  quiet.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "nor writes";
  a.loaded = true;
  a.stop();
  a.flush_saves();
  EXPECT_TRUE(fs::exists(folder.path / "arcade.json")) << "stop saves once loaded";
  fs::remove(folder.path / "arcade.json");
  a.save();
  a.flush_saves();
  EXPECT_FALSE(fs::exists(folder.path / "arcade.json")) << "then never again";
}

TEST_F(Save, ASliderChangeSavesHalfASecondLater) {
  a.resize(800, 600);
  a.show();
  a.take_save(a.save_reader()());  // what the card's worker does
  a.shared.progress = -1;
  a.shared.save_in = 0.5;
  std::uint64_t now = 1;
  for (int i = 0; i < 20 && a.shared.save_in > 0; ++i) a.step(now += 40'000'000);
  a.flush_saves();
  EXPECT_TRUE(fs::exists(folder.path / "arcade.json"));
  a.stop();
}

}  // namespace
}  // namespace dori_world::arcade::save_cases
