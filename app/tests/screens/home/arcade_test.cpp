/*
 * Tests the small functions under the arcade card one by one, without a window: key mapping, text
 * colour, tween, tick, canvas size, skin choice and party data. Most take plain values and return
 * plain values, so a case is just an input and its result. Only the tick test needs the fake
 * arcade, to see which calls reach it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dori/canvas/image/skin.hpp"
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
  // The second number matters for digits alone: it is the distance from `kDigit0`, so `kDigit0 +
  // 7` gives 7. Function keys count from `kF1`, which makes `kF1 + 10` F11; its neighbour F12 must
  // fall through to `Other`.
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
  // Walks the codes from 0 up to `Other` instead of testing a list, so a key added to the opening
  // set by mistake changes the count. The eight are W, A, S, D and the four arrows.
  for (int k = 0; k <= int(ArcadeKey::Other); ++k) opening += opens_arcade({ArcadeKey(k), 0}) ? 1 : 0;
  EXPECT_EQ(opening, 8);
  EXPECT_FALSE(opens_arcade(arcade_key(key::letter('f'))));
}

// White on a colour of relative luminance L has the contrast 1.05 / (L + 0.05), so 3 is reached at
// L = 0.3. 0x7F7F7F has L of about 0.21 and gives 4.0, hence white; 0xAAAAAA has about 0.40 and
// gives 2.3, hence the dark text.
TEST(ArcadeColours, TextOnTheAccentIsWhiteFromAContrastOf3) {
  EXPECT_EQ(text_on(0xD7262D), 0xFFFFFFu) << "the red accent";
  EXPECT_EQ(text_on(0x000000), 0xFFFFFFu);
  EXPECT_EQ(text_on(0x7F7F7F), 0xFFFFFFu) << "contrast about 4";
  EXPECT_EQ(text_on(0xAAAAAA), 0x15171Cu) << "contrast about 2.3";
  EXPECT_EQ(text_on(0xFFFFFF), 0x15171Cu);
  EXPECT_EQ(text_on(0xF5C542), 0x15171Cu) << "a yellow accent";
}

TEST(ArcadeReveal, TheCardsTweenIsTheArcadesEase) {
  // Runs from 0.4 to 1.0 over 260 ms, starting at 1000 ms. At 1130 ms half the time is gone and
  // the value is 0.4 + 0.6 * 0.5 = 0.7. Before the start it stays at 0.4, and the end is
  // exclusive: at exactly 1260 ms the tween no longer runs.
  const Tween tween{1000 * kMs, 260, 0.4, 1.0};
  EXPECT_NEAR(tween_value(tween, 1130 * kMs), 0.7, 1e-9) << "halfway";
  EXPECT_EQ(tween_value(tween, 900 * kMs), 0.4);
  EXPECT_TRUE(tween_running(tween, 1259 * kMs));
  EXPECT_FALSE(tween_running(tween, 1260 * kMs));
}

TEST(ArcadeTick, RecordsTheTimeAndStepsTheArcade) {
  FakeArcade a;
  tick(a, 5000 * kMs);
  tick(a, 5200 * kMs);
  EXPECT_EQ(a.steps, (std::vector<std::uint64_t>{5000 * kMs, 5200 * kMs}));
  // The fake's `step` does not touch `now_ns`, so this value can only come from `tick` itself.
  EXPECT_EQ(a.state.now_ns, 5200 * kMs);
}

TEST(ArcadeResize, TheCanvasIsOneByOneAtLeast) {
  EXPECT_EQ(canvas_size(0, 0), (std::pair<double, double>{1, 1}));
  // Each side is raised to 1 on its own and fractions are kept, so 640.5 passes through while 0.2
  // becomes 1.
  EXPECT_EQ(canvas_size(640.5, 0.2), (std::pair<double, double>{640.5, 1}));
}

TEST(ArcadeSkin, TheFallbackIsSlimOnlyForExactlyTrue) {
  const std::vector<std::uint8_t> tour{1, 2, 3};
  const SkinBytes loaded{{9}, true};
  // A loaded skin wins over the fallback bytes, and the flag text is not applied to it. With
  // neither there is no skin at all, whatever the flag says.
  EXPECT_EQ(skin_to_use(loaded, tour, "false")->png, loaded.png);
  EXPECT_TRUE(skin_to_use(std::nullopt, tour, "true")->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, tour, "TRUE")->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, tour, std::nullopt)->slim);
  EXPECT_FALSE(skin_to_use(std::nullopt, std::nullopt, "true"));
  // Three bytes cannot be decoded as a picture, yet the result must still hold usable sprites, so
  // that drawing code needs no case for a broken skin.
  const Sprites sprites = sprites_of(*skin_to_use(std::nullopt, tour, "true"));
  ASSERT_TRUE(sprites);
  ASSERT_TRUE(sprites->head_right) << "bytes that are no skin give the default one";
  EXPECT_EQ(sprites->head_right->width(), 8u);
}

TEST(ArcadeHost, PartyLeaderAndPlayerName) {
  // Mixes good and bad entries: 7 is no object, one member has no uuid and one has null, and these
  // three are skipped. The number 42 is kept as the text "42", and the order of the rest is
  // preserved.
  const auto party = dori_core::Json::parse(
      R"({"leader": "a", "members": [{"uuid": "a"}, 7, {"name": "x"}, {"uuid": 42}, {"uuid": null}, {"uuid": "b"}]})");
  const std::optional<dori_world::coop::PartyInfo> members = members_of(party);
  ASSERT_TRUE(members);
  EXPECT_EQ(members->members, (std::vector<std::string>{"a", "42", "b"}));
  EXPECT_EQ(members->leader, "a");
  EXPECT_FALSE(members_of(std::nullopt));
  EXPECT_FALSE(members_of(dori_core::Json::parse(R"({"members": []})"))) << "no leader";
  // `members` has to be an array; an object in its place makes the whole party absent rather than
  // empty.
  EXPECT_FALSE(members_of(dori_core::Json::parse(R"({"leader": "a", "members": {}})")));
  EXPECT_TRUE(leads(members, std::string("a")));
  EXPECT_FALSE(leads(members, std::string("b"))) << "someone else leads";
  EXPECT_FALSE(leads(members, std::nullopt)) << "no one signed in";
  EXPECT_FALSE(leads(std::nullopt, std::string("a"))) << "no party";
  EXPECT_EQ(name_or_default(std::nullopt), "Player");
  EXPECT_EQ(name_or_default(std::string()), "Player");
  EXPECT_EQ(name_or_default(std::string("Steve")), "Steve");
  // A host without a service context must still answer, with the default name and without leading
  // a party.
  LauncherHost host(nullptr);
  EXPECT_EQ(host.display_name(), "Player");
  EXPECT_FALSE(host.is_leader());
}

}  // namespace
}  // namespace dori_launcher::screens::home::arcade
