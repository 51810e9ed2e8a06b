/*
 * Parses emote documents built in memory and samples the resulting Emote at chosen positions. The
 * helpers frame(), document() and failure() feed the parsing tests, and indexed() builds an Emote
 * directly, so most sampling tests don't depend on the parser. A frame is a flat run of 36 floats,
 * six for each of six parts, with a part's pivot in the first three and its rotation in the last
 * three. Bend rows are a second, optional track of 20 values a frame, which sample() blends along
 * with the frames and partly returns.
 */
#include "dori/core/data/emotes/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace emotes = dori_core::data::emotes;
using dori_core::Json;
using emotes::Emote;
using emotes::Pose;

// A frame of six parts of six numbers: part p holds base + p * 10 + i.
Json frame(double base) {
  Json parts = Json::array();
  for (int p = 0; p < 6; ++p) {
    Json part = Json::array();
    for (int i = 0; i < 6; ++i) part.push_back(base + p * 10 + i);
    parts.push_back(part);
  }
  return parts;
}

// Keys in more replace those set here, so a case passing {"fps", "fast"} overrides the valid 20.
Json document(Json frames, Json more = Json::object()) {
  Json out{{"frames", std::move(frames)}, {"fps", 20}};
  out.update(more);
  return out;
}

// Success gives the word "parsed", which lets one table hold both the accepted documents and the
// error messages.
std::string failure(const Json& doc) {
  auto parsed = emotes::parse_animation(doc, "x");
  return parsed ? "parsed" : parsed.error().message;
}

// An event counts as an effect as soon as it has an "fx" key, even a null one, and then needs a
// numeric "t". One without "fx" is passed over, so its "soon" does no harm, and neither does a
// stray 7 or a "bends" that is no array.
TEST(EmoteParse, TheFirstProblemNamesItself) {
  // The limits are tried at the edge: kMaxFrames empty frames parse and one more fails. The event
  // limit counts raw entries, as the ones used here have no "fx" and would otherwise be skipped.
  const struct {
    Json doc;
    const char* message;
  } cases[] = {
      {Json::array({frame(0)}), "no frames"},
      {Json{{"fps", 20}}, "no frames"},
      {Json{{"frames", frame(0)}, {"fps", 20}}, "part"},  // a frame's parts are numbers, not arrays
      {document(Json::array({3})), "frame"},
      {document(Json::array({Json::array({Json::array({1, "one"})})})), "number"},
      {document(Json::array({frame(0)}), {{"fps", "fast"}}), "fps"},
      {Json{{"frames", Json::array({frame(0)})}}, "fps"},
      {document(Json::array({frame(0)}), {{"events", {{{"fx", "x"}}}}}), "t"},
      {document(Json::array({frame(0)}), {{"events", {{{"fx", nullptr}, {"t", "soon"}}}}}), "t"},
      {document(Json::array({frame(0)}), {{"events", {{{"t", "soon"}}, 7}}, {"bends", 5}}), "parsed"},
      {document(Json::array()), "parsed"},
      // What the longest emote needs bounds a document before its frames are read.
      {document(Json(std::vector<Json>(emotes::kMaxFrames, Json::array()))), "parsed"},
      {document(Json(std::vector<Json>(emotes::kMaxFrames + 1, Json::array()))), "too many frames"},
      {document(Json::array(), {{"events", std::vector<Json>(emotes::kMaxEvents + 1, Json{{"t", 0}})}}),
       "too many events"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.doc), c.message) << c.doc.dump();
}

// How the numbers are split into parts doesn't matter, as they are read one after another: six
// rows of six and one row of 36 give the same buffer.
TEST(EmoteParse, NumbersFillThirtySixPerFrameWhateverTheParts) {
  Json one_part = Json::array();
  for (int p = 0; p < 6; ++p)
    for (int i = 0; i < 6; ++i) one_part.push_back(p * 10 + i);
  const auto six = emotes::parse_animation(document(Json::array({frame(0), frame(100)})), "six");
  const auto single = emotes::parse_animation(document(Json::array({Json::array({one_part}), frame(100)})), "single");
  ASSERT_TRUE(six && single);
  EXPECT_EQ(six->frames, single->frames);
  EXPECT_EQ(six->frames.size(), 72u);
  EXPECT_EQ(six->frame_count, 2u);
  EXPECT_EQ(single->name, "single");

  // 40 numbers in the first frame spill 4 into the second; the second's last 4 are dropped.
  Json long_part = Json::array();
  // Values 36 to 39 land at indexes 36 to 39, where the second frame begins. Its own numbers
  // therefore start at index 40, and index 71, the last of the buffer, gets 100 + 31 = 131.
  for (int i = 0; i < 40; ++i) long_part.push_back(i);
  Json last = Json::array();
  for (int i = 0; i < 36; ++i) last.push_back(100 + i);
  Json tail = Json::array({" 1.5 ", "x"});  // past the buffer: not even tested
  const auto spilled = emotes::parse_animation(
      document(Json::array({Json::array({long_part}), Json::array({last, tail})})), "spill");
  ASSERT_TRUE(spilled);
  EXPECT_EQ(spilled->frames[36], 36.0f);
  EXPECT_EQ(spilled->frames[39], 39.0f);
  EXPECT_EQ(spilled->frames[40], 100.0f);
  EXPECT_EQ(spilled->frames[71], 131.0f);

  // Numbers may be written as text with spaces around them. A frame with fewer than 36 numbers
  // leaves the rest at 0.
  const auto text = emotes::parse_animation(document(Json::array({Json::array({Json::array({" 1.5 "})})})), "t");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->frames[0], 1.5f);
  EXPECT_EQ(text->frames[1], 0.0f) << "never reached";
}

TEST(EmoteParse, EventsBendsAndLoop) {
  // Loosely typed values are accepted: "TRUE" for a flag, " 12.5 " for a number, 3 for a text. The
  // event without "fx" is dropped, so two of three remain. For shape and color the first entry of
  // a list counts.
  const auto parsed = emotes::parse_animation(
      document(Json::array({frame(0), frame(1)}),
               {{"loop", "TRUE"},
                {"fps", " 12.5 "},
                {"events",
                 {{{"t", 1}},
                  {{"fx", 1}, {"t", "0.5"}, {"speed", 10}, {"radius", 0.5}, {"shape", {"spark", "ring"}},
                   {"color", {"#fff"}}, {"text", 3}, {"at", "head"}, {"count", "7.9"}},
                  {{"fx", 1}, {"t", 2}, {"shape", Json::array()}}}},
                {"bends", {Json::array({1, nullptr, "2"}), "row"}}}),
      "e");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->loop);
  EXPECT_DOUBLE_EQ(parsed->fps, 12.5);
  ASSERT_EQ(parsed->events.size(), 2u);
  const emotes::FxEvent& full = parsed->events[0];
  EXPECT_DOUBLE_EQ(full.t, 0.5);
  EXPECT_DOUBLE_EQ(full.radius, 1.2) << "0.5 + 1.2 is above the cap";
  EXPECT_DOUBLE_EQ(full.speed, 0.4);
  EXPECT_EQ(full.shape, "spark");
  EXPECT_EQ(full.color, "#fff");
  EXPECT_EQ(full.text, "3");
  EXPECT_EQ(full.at, "head");
  // "7.9" loses its fraction and isn't rounded up to 8.
  EXPECT_EQ(full.count, 7u);
  // This event gives no more than fx, t and an empty shape list, so what follows are the defaults;
  // an empty list counts as no shape.
  const emotes::FxEvent& plain = parsed->events[1];
  EXPECT_EQ(plain.shape, "glow");
  EXPECT_EQ(plain.at, "chest");
  EXPECT_EQ(plain.count, 4u);
  EXPECT_DOUBLE_EQ(plain.radius, 0.12);
  EXPECT_DOUBLE_EQ(plain.speed, 0.04);
  EXPECT_EQ(plain.color, std::nullopt);
  // Two frames of 20 values. Values a row doesn't give stay 0, and index 20 is the first of the
  // second row.
  ASSERT_EQ(parsed->bends.size(), 40u);
  EXPECT_EQ(parsed->bends[0], 1.0f);
  EXPECT_EQ(parsed->bends[1], 0.0f) << "null reads as 0";
  EXPECT_EQ(parsed->bends[2], 2.0f);
  EXPECT_EQ(parsed->bends[20], 0.0f) << "a row that is no array";

  const auto short_bends =
      emotes::parse_animation(document(Json::array({frame(0), frame(1)}), {{"bends", {Json::array({1})}}}), "s");
  ASSERT_TRUE(short_bends);
  EXPECT_TRUE(short_bends->bends.empty()) << "one row fewer than frames: no bends";
  EXPECT_FALSE(short_bends->loop);
}

// Five frames whose numbers are the frame index everywhere.
Emote indexed(std::size_t frames, bool with_bends) {
  // With each number equal to its frame's index, a sampled value shows the position it was blended
  // at. Bends grow by 0.1 a frame, which keeps them apart from the frame values.
  Emote e;
  e.frame_count = static_cast<std::uint32_t>(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t k = 0; k < emotes::kPoseValues; ++k) e.frames.push_back(static_cast<float>(f));
    if (with_bends)
      for (std::size_t j = 0; j < emotes::kBendValues; ++j) e.bends.push_back(static_cast<float>(f) * 0.1f);
  }
  return e;
}

// Past the last frame the pose is held, so 7.5 gives 4. Before the first it isn't: -0.5 carries
// the step from frame 0 to frame 1 backwards, 0 + (1 - 0) * -0.5 = -0.5.
TEST(EmoteSample, BlendsBetweenTwoFramesAndHoldsTheLast) {
  const Emote e = indexed(5, false);
  const struct {
    double position;
    float value;
  } cases[] = {{2.25, 2.25f}, {7.5, 4.0f}, {-0.5, -0.5f}, {0.0, 0.0f}, {4.0, 4.0f}, {1e12, 4.0f},
               {std::nan(""), 0.0f}};  // no time reads as the start
  for (const auto& c : cases) {
    Pose pose{};
    EXPECT_EQ(e.sample(c.position, pose), std::nullopt);
    EXPECT_FLOAT_EQ(pose[0], c.value) << c.position;   // a pivot
    EXPECT_FLOAT_EQ(pose[35], c.value) << c.position;  // a rotation, well within half a turn
  }
  Pose pose{};
  // Far outside the range of a 32-bit integer, so the frame index has to be bounded before it is
  // narrowed.
  EXPECT_EQ(e.sample(-3e12, pose), std::nullopt);
  EXPECT_FLOAT_EQ(pose[0], -3e12f) << "frame 0 blended far backwards";
}

// From 3 to -3 the direct way is 6 radians, the way through pi just 2 * pi - 6, about 0.283. Half
// of that added to 3 gives about 3.142. At position 1.0 the stored -3 is expected, not the equal
// angle 3.283.
TEST(EmoteSample, RotationsTakeTheShorterWayRound) {
  Emote e;
  e.frame_count = 2;
  e.frames.assign(72, 0.0f);
  e.frames[3] = 3.0f;        // head rotation x
  e.frames[36 + 3] = -3.0f;
  e.frames[0] = 3.0f;        // head pivot x
  e.frames[36] = -3.0f;
  Pose pose{};
  e.sample(0.5, pose);
  EXPECT_NEAR(pose[3], 3.0 + (2 * M_PI - 6.0) / 2, 1e-6) << "through pi, not through 0";
  EXPECT_FLOAT_EQ(pose[0], 0.0f) << "a pivot moves straight";
  e.sample(1.0, pose);
  EXPECT_FLOAT_EQ(pose[3], -3.0f) << "frame 1 as it is";
}

// Halfway between the frames the frame values would give 0.5 and the bend rows 0.05, so each check
// shows which track a number came from. The tested indexes from 15 on are rotations of the last
// four parts.
TEST(EmoteSample, BendsReplaceTheLimbRotationsAndComeBack) {
  Emote e = indexed(2, true);
  // Blended without regard to the full turn, this would give about 3.19 instead of 0.05.
  e.bends[20 + 2] = 0.1f + 2 * static_cast<float>(M_PI);  // the same angle a turn further
  Pose pose{};
  const auto bends = e.sample(0.5, pose);
  ASSERT_TRUE(bends);
  EXPECT_FLOAT_EQ((*bends)[0], 0.05f);
  EXPECT_FLOAT_EQ((*bends)[7], 0.05f);
  EXPECT_NEAR(pose[15], 0.0 + 0.1 / 2, 1e-5) << "the right arm's x follows its bend row the short way";
  for (std::size_t k : {16u, 17u, 21u, 23u, 27u, 29u, 33u, 35u}) EXPECT_FLOAT_EQ(pose[k], 0.05f) << k;
  EXPECT_FLOAT_EQ(pose[5], 0.5f) << "the head keeps its frames";
  EXPECT_FLOAT_EQ(pose[12], 0.5f) << "a limb's pivot keeps its frames";
}

TEST(EmoteSample, NoFramesGiveAZeroPose) {
  const auto empty = emotes::parse_animation(document(Json::array()), "empty");
  ASSERT_TRUE(empty);
  Pose pose;
  // Filled with 7 first, so a sample() that returned without writing the pose would be noticed.
  pose.fill(7.0f);
  EXPECT_EQ(empty->sample(3.0, pose), std::nullopt);
  for (float v : pose) EXPECT_EQ(v, 0.0f);
}

}  // namespace
