#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "dori/launcher/screens/home/arcade/arcade.hpp"
#include "dori/launcher/screens/home/arcade/frame.hpp"
#include "dori/launcher/screens/home/arcade/host.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "screens/home/fake_arcade.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

namespace key = dori_ui::event::key;
using testing::FakeArcade;

using testing::kMs;

TEST(ArcadeKey, MapsTheLauncherKeysToTheArcades) {
  struct Case {
    dori_ui::event::Key key;
    KeyCode code;
  };
  const Case cases[] = {
      {key::letter('w'), {ArcadeKey::W, 0}},  {key::letter('a'), {ArcadeKey::A, 0}},
      {key::letter('s'), {ArcadeKey::S, 0}},  {key::letter('d'), {ArcadeKey::D, 0}},
      {key::letter('f'), {ArcadeKey::F, 0}},  {key::letter('i'), {ArcadeKey::I, 0}},
      {key::letter('q'), {ArcadeKey::Q, 0}},  {key::letter('x'), {ArcadeKey::X, 0}},
      {key::letter('g'), {ArcadeKey::Other, 0}}, {key::letter('z'), {ArcadeKey::Other, 0}},
      {key::kDigit0, {ArcadeKey::Digit, 0}},  {key::kDigit0 + 7, {ArcadeKey::Digit, 7}},
      {key::kF1 + 10, {ArcadeKey::F11, 0}},   {key::kF1, {ArcadeKey::Other, 0}},
      {key::kF1 + 11, {ArcadeKey::Other, 0}}, {key::kEnter, {ArcadeKey::Enter, 0}},
      {key::kEscape, {ArcadeKey::Escape, 0}}, {key::kTab, {ArcadeKey::Tab, 0}},
      {key::kSpace, {ArcadeKey::Space, 0}},   {key::kBackspace, {ArcadeKey::Other, 0}},
      {key::kLeft, {ArcadeKey::Left, 0}},     {key::kRight, {ArcadeKey::Right, 0}},
      {key::kUp, {ArcadeKey::Up, 0}},         {key::kDown, {ArcadeKey::Down, 0}},
      {key::kShift, {ArcadeKey::Other, 0}},   {key::kNone, {ArcadeKey::Other, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(arcade_key(c.key), c.code) << int(c.key);
  // The arcade's numbers of W, A, S, D and the arrows; only they open it.
  EXPECT_EQ(int(ArcadeKey::W), 9);
  EXPECT_EQ(int(ArcadeKey::A), 0);
  EXPECT_EQ(int(ArcadeKey::S), 8);
  EXPECT_EQ(int(ArcadeKey::D), 3);
  EXPECT_EQ(int(ArcadeKey::Up), 11);
  EXPECT_EQ(int(ArcadeKey::Right), 14);
  int opening = 0;
  for (int k = 0; k <= int(ArcadeKey::Other); ++k) opening += opens_arcade({ArcadeKey(k), 0}) ? 1 : 0;
  EXPECT_EQ(opening, 8);
  EXPECT_FALSE(opens_arcade(arcade_key(key::letter('f'))));
}

TEST(ArcadeColours, TextOnTheAccentIsWhiteFromAContrastOf3) {
  EXPECT_EQ(text_on(0xD7262D), 0xFFFFFFu) << "the red accent";
  EXPECT_EQ(text_on(0x000000), 0xFFFFFFu);
  EXPECT_EQ(text_on(0x7F7F7F), 0xFFFFFFu) << "contrast about 4";
  EXPECT_EQ(text_on(0xAAAAAA), 0x15171Cu) << "contrast about 2.3";
  EXPECT_EQ(text_on(0xFFFFFF), 0x15171Cu);
  EXPECT_EQ(text_on(0xF5C542), 0x15171Cu) << "a yellow accent";
}

TEST(ArcadeReveal, EasesIn260MsFromWhereItWas) {
  const Tween tween{1000 * kMs, 260, 0.4, 1.0};
  struct Case {
    double ms;
    double eased;
  };
  const Case cases[] = {{-10, 0}, {0, 0}, {26, 0.03125}, {130, 0.5}, {234, 0.96875}, {260, 1}, {900, 1}};
  for (const Case& c : cases) {
    const auto now = static_cast<std::uint64_t>(1000 * kMs + c.ms * kMs);
    EXPECT_NEAR(tween_value(tween, now), 0.4 + 0.6 * c.eased, 1e-9) << c.ms;
  }
  EXPECT_TRUE(tween_running(tween, 1259 * kMs));
  EXPECT_FALSE(tween_running(tween, 1260 * kMs));
}

FakeArcade ticking() {
  FakeArcade a;
  a.state.active = true;
  a.state.ticking = true;
  return a;
}

TEST(ArcadeTick, FirstStepIsOneSixtiethThenTheGapAtMost50Ms) {
  FakeArcade a = ticking();
  tick(a, 5000 * kMs);
  tick(a, 5200 * kMs);
  tick(a, 5210 * kMs);
  ASSERT_EQ(a.dts.size(), 3u);
  EXPECT_DOUBLE_EQ(a.dts[0], 1.0 / 60);
  EXPECT_DOUBLE_EQ(a.dts[1], 0.05);
  EXPECT_NEAR(a.dts[2], 0.01, 1e-12);
  EXPECT_NEAR(a.state.clock, 1.0 / 60 + 0.06, 1e-12);
  EXPECT_EQ(a.frames, 3);
  a.state.ticking = false;
  tick(a, 6000 * kMs);
  EXPECT_EQ(a.dts.size(), 3u) << "no step while not ticking";
  EXPECT_EQ(a.state.now_ns, 6000 * kMs) << "the time is still recorded";
}

TEST(ArcadeTick, ATransitionSwitchesAt1AndEndsAt2ThenTheGameSavesHalfASecondLater) {
  FakeArcade a = ticking();
  a.state.loaded = true;
  a.state.transition = 0;
  a.state.pending = {SwitchKind::StartGame, kSnakeGame};
  std::uint64_t now = 1000 * kMs;
  double switched_clock = -1;
  int frames = 0;
  while (a.state.transition >= 0 && frames < 200) {
    tick(a, now += 16 * kMs);
    ++frames;
    if (switched_clock < 0 && !a.switched_at.empty()) switched_clock = a.state.clock;
  }
  ASSERT_EQ(a.switched_at.size(), 1u) << "the switch runs once";
  EXPECT_GE(a.switched_at[0], 1.0);
  EXPECT_LT(a.switched_at[0], 1.0 + 2 * 0.016 + 1e-9) << "on the frame that reached 1.0";
  EXPECT_NEAR(switched_clock, 0.5, 0.02);
  EXPECT_NEAR(a.state.clock, 1.0, 0.02) << "ends when the value reaches 2";
  EXPECT_EQ(a.state.transition, -1);
  EXPECT_EQ(a.state.game, kSnakeGame);
  EXPECT_EQ(a.themes, std::vector<std::string>{"snake"});
  while (a.saves == 0 && frames < 400) {
    tick(a, now += 16 * kMs);
    ++frames;
  }
  EXPECT_NEAR(a.state.clock - switched_clock, 0.5, 0.02) << "autosave";
}

TEST(ArcadeTick, AClosingTransitionHidesTheArcadeAtItsEnd) {
  FakeArcade a = ticking();
  a.state.shown = true;
  a.state.closing = true;
  a.state.transition = 1.99;
  a.state.particles.push_back({});
  a.state.particles.back().life() = 5;
  tick(a, 1 * kMs);
  EXPECT_FALSE(a.state.shown);
  EXPECT_TRUE(a.state.particles.empty());
  EXPECT_EQ(a.clears, 1);
}

TEST(ArcadeTick, ParticlesMoveAndAgeAndEffectsFade) {
  FakeArcade a = ticking();
  Particle moving;
  moving.values = {10, 20, 60, -60, 0, 600, 1.0, 7, 8};
  Particle dying;
  dying.values = {0, 0, 0, 0, 0, 0, 0.01, 0, 0};
  a.state.particles = {dying, moving};
  a.state.effects = {0.3, 0.5};
  tick(a, 1 * kMs);  // dt 1/60
  ASSERT_EQ(a.state.particles.size(), 1u);
  const auto& v = a.state.particles[0].values;
  EXPECT_NEAR(v[0], 11, 1e-9);
  EXPECT_NEAR(v[1], 19, 1e-9);
  EXPECT_NEAR(v[3], -50, 1e-9);
  EXPECT_NEAR(v[6], 1.0 - 1.0 / 60, 1e-9);
  EXPECT_EQ(v[7], 7);
  EXPECT_EQ(a.state.effects[0], 0) << "30 a second, never below 0";
  EXPECT_NEAR(a.state.effects[1], 0.5 - 2.5 / 60, 1e-12);
}

TEST(ArcadeExit, LeavingDungeon1LandsNearItsEntranceTheSameForASeed) {
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    const double x = exit_x(seed, 1);
    ASSERT_GE(x, 502.5) << seed;
    ASSERT_LE(x, 621.5) << seed;
    ASSERT_EQ(x - std::floor(x), 0.5) << seed;
    ASSERT_EQ(x, exit_x(seed, 1));
  }
  EXPECT_NE(exit_x(1, 1), exit_x(2, 1));
  EXPECT_DOUBLE_EQ(exit_y(64, 1), 64 + 12 + 30 + 1 - 0.001);
  EXPECT_DOUBLE_EQ(exit_y(100, 2), 114 + 1 - 0.001);

  FakeArcade a = ticking();
  a.seed = 99;
  a.state.transition = 0.99;
  a.state.pending = {SwitchKind::ReturnFromDungeon, 1};
  tick(a, 1 * kMs);
  ASSERT_EQ(a.placed.size(), 1u) << "the saved spot (0, 0) is not used";
  EXPECT_EQ(a.placed[0].first, exit_x(99, 1));
  EXPECT_DOUBLE_EQ(a.placed[0].second, exit_y(64, 1));

  FakeArcade kept = ticking();
  kept.overworld = {12.5, 80};
  kept.state.transition = 0.99;
  kept.state.pending = {SwitchKind::ReturnFromDungeon, 1};
  tick(kept, 1 * kMs);
  EXPECT_EQ(kept.placed, (std::vector<std::pair<double, double>>{{12.5, 80}}));
}

TEST(ArcadeResize, ZeroByZeroGivesOneByOneAndTheSurfaceFollowsWholePixels) {
  EXPECT_EQ(canvas_size(0, 0), (std::pair<double, double>{1, 1}));
  EXPECT_EQ(canvas_size(640.5, 0.2), (std::pair<double, double>{640.5, 1}));
  FakeArcade a;
  a.state.shown = true;
  resize(a, 0, 0);
  EXPECT_EQ(a.surface, (std::pair<int, int>{1, 1}));
  EXPECT_EQ(a.frames, 1) << "shown and idle: drawn at once";
  resize(a, 0.7, 0.9);
  EXPECT_EQ(a.frames, 1) << "the same whole-pixel size: no new surface";
  resize(a, 800.9, 600.2);
  EXPECT_EQ(a.surface, (std::pair<int, int>{800, 600}));
  EXPECT_EQ(a.state.width, 800.9);
}

TEST(ArcadeSkin, TheFallbackIsSlimOnlyForExactlyTrue) {
  const std::vector<std::uint8_t> tour{1, 2, 3};
  const SkinBytes loaded{{9}, true};
  EXPECT_EQ(skin_to_use(loaded, tour, "false")->png, loaded.png);
  EXPECT_TRUE(skin_to_use(std::nullopt, tour, "true")->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, tour, "TRUE")->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, tour, std::nullopt)->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, std::nullopt, "true"));
  FakeArcade a;
  a.state.shown = true;
  hand_over_skin(a, *skin_to_use(std::nullopt, tour, "true"));
  EXPECT_EQ(a.skin->png, tour);
  EXPECT_EQ(a.frames, 1);
}

TEST(ArcadeSave, ReadsVolumesWorldAndGameAndLogsABadSave) {
  struct Case {
    const char* name;
    const char* json;
    std::pair<double, double> volumes;
    int game;
    const char* logged;  // after "Arcade save unreadable, starting fresh: ", or null
  };
  const Case cases[] = {
      {"flags", R"({"music": false, "sounds": true})", {0.0, 0.5}, kWorldGame, nullptr},
      {"numbers", R"({"musicVolume": 0.001, "soundVolume": 0.8, "game": "blocks"})", {0.001, 0.8}, kBlocksGame,
       nullptr},
      {"snake", R"({"game": "snake", "snakeBest": 12, "world": {"seed": 5}})", {0.35, 0.5}, kSnakeGame, nullptr},
      {"unknown game", R"({"game": "chess"})", {0.35, 0.5}, kWorldGame, nullptr},
      {"wrong type", R"({"musicVolume": "x"})", {0.35, 0.5}, -1, "musicVolume: expected a number, found string"},
      {"world not an object", R"({"world": 3})", {0.35, 0.5}, -1, "world: expected an object, found number"},
      {"world loader fails", R"({"world": {"broken": 1}})", {0.35, 0.5}, -1, "world: broken"},
      {"syntax", R"({"music": )", {0.35, 0.5}, -1, ""},
      {"not utf-8", "{\"game\": \"\xff\"}", {0.35, 0.5}, -1, "the file is not UTF-8"},
  };
  for (const Case& c : cases) {
    FakeArcade a;
    ::testing::internal::CaptureStderr();
    apply_save(a, c.json);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.volumes, c.volumes) << c.name;
    EXPECT_EQ(a.game_selected, c.game) << c.name;
    if (c.logged) {
      EXPECT_NE(err.find(std::string("Arcade save unreadable, starting fresh: ") + c.logged), std::string::npos)
          << c.name << ": " << err;
    } else {
      EXPECT_EQ(err.find("Arcade save unreadable"), std::string::npos) << c.name << ": " << err;
    }
  }
  FakeArcade a;
  apply_save(a, R"({"snakeBest": 12, "world": {"seed": 5}})");
  EXPECT_EQ(a.snake_best, 12);
  EXPECT_EQ(a.world, dori_core::Json({{"seed", 5}}));
}

TEST(ArcadeSave, AMissingOrUnreadableFileIsNoSave) {
  dori::testsupport::TempDir dir;
  EXPECT_FALSE(read_save(dir.path()));
  std::filesystem::create_directory(dir.path() / "arcade.json");
  EXPECT_FALSE(read_save(dir.path())) << "a folder in its place";
  std::filesystem::remove(dir.path() / "arcade.json");
  dori::testsupport::write_file(dir.path() / "arcade.json", R"({"game":"snake"})");
  EXPECT_EQ(read_save(dir.path()), R"({"game":"snake"})");
}

TEST(ArcadeHost, PartyLeaderAndPlayerName) {
  const auto party = dori_core::Json::parse(
      R"({"leader": "a", "members": [{"uuid": "a"}, 7, {"name": "x"}, {"uuid": 42}, {"uuid": null}, {"uuid": "b"}]})");
  const std::optional<PartyMembers> members = members_of(party);
  ASSERT_TRUE(members);
  EXPECT_EQ(members->members, (std::vector<std::string>{"a", "42", "b"}));
  EXPECT_EQ(members->leader, "a");
  EXPECT_FALSE(members_of(std::nullopt));
  EXPECT_FALSE(members_of(dori_core::Json::parse(R"({"members": []})"))) << "no leader";
  EXPECT_FALSE(members_of(dori_core::Json::parse(R"({"leader": "a", "members": {}})")));
  EXPECT_TRUE(leads(members, std::string("a")));
  EXPECT_FALSE(leads(members, std::string("b"))) << "someone else leads";
  EXPECT_FALSE(leads(members, std::nullopt)) << "no one signed in";
  EXPECT_FALSE(leads(std::nullopt, std::string("a"))) << "no party";
  EXPECT_EQ(name_or_default(std::nullopt), "Player");
  EXPECT_EQ(name_or_default(std::string()), "Player");
  EXPECT_EQ(name_or_default(std::string("Steve")), "Steve");
  LauncherHost host(nullptr);
  EXPECT_EQ(host.player_name(), "Player");
  EXPECT_FALSE(host.is_leader());
}

}  // namespace
}  // namespace dori_launcher::screens::home::arcade
