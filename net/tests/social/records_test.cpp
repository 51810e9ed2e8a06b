// The social records decode strictly.

#include "dori/net/social/records.hpp"

#include <gtest/gtest.h>

namespace dori_net::social {
namespace {

// Feeds literal JSON to decode_state and Message::from_json and checks both the values read and
// the inputs refused. Absent and unknown keys are accepted, while a value of the wrong type or
// range fails the whole record. Records may also come as arrays, read by position.
TEST(SocialRecordsTest, StateDecodesByKeyWithDefaults) {
  auto state = decode_state(R"({"me":{"uuid":"u","username":"Alex","invisible":true},
    "friends":[{"uuid":"f","online":true,"activity":{"kind":"game","detail":null},"lastSeen":-5,"unread":3,"x":[1]}],
    "incoming":[["r","Rob",7]],"blocked":[],"seq":9,"unknown":{"a":1}})");
  ASSERT_TRUE(state) << state.error().text();
  ASSERT_TRUE(state->me);
  EXPECT_TRUE(state->me->invisible);
  ASSERT_EQ(state->friends.size(), 1u);
  EXPECT_EQ(state->friends[0].last_seen, -5);
  EXPECT_EQ(state->friends[0].unread, 3);
  ASSERT_TRUE(state->friends[0].activity);
  EXPECT_EQ(state->friends[0].activity->kind, "game");
  EXPECT_FALSE(state->friends[0].activity->detail);
  ASSERT_EQ(state->incoming.size(), 1u);  // read by position
  EXPECT_EQ(state->incoming[0].username, "Rob");
  EXPECT_EQ(state->incoming[0].time, 7);
  EXPECT_TRUE(state->outgoing.empty());
  EXPECT_EQ(state->seq, 9);

  auto empty = decode_state(R"({"me":null})");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->me);
}

TEST(SocialRecordsTest, StrictRulesFailTheWholeRecord) {
  struct Case {
    const char* text;
    const char* failure;  // a part of the failure text
  };
  // 3.0 and 1e3 are whole in value but written as floating-point numbers, so they are refused.
  // 2147483648 is one past the largest 32-bit value. An empty failure text is found in any
  // message, so that case checks only that decoding fails.
  const Case cases[] = {
      {R"({"seq":1,"seq":2})", "duplicate field `seq`"},
      {R"({"seq":3.0})", "expected i64"},
      {R"({"seq":1e3})", "expected i64"},
      {R"({"friends":[{"unread":2147483648}]})", "expected i32"},
      {R"({"friends":null})", "invalid type"},
      {R"({"me":{"uuid":5}})", "invalid type"},
      {R"({"blocked":[["a","b","c"]]})", ""},
      {R"("text")", "expected struct State"},
      {R"(12)", "expected struct State"},
  };
  for (const auto& c : cases) {
    auto state = decode_state(c.text);
    ASSERT_FALSE(state) << c.text;
    EXPECT_NE(state.error().text().find(c.failure), std::string::npos) << c.text << ": " << state.error().text();
  }
  // The largest 32-bit and 64-bit values themselves still fit.
  auto fits = decode_state(R"({"friends":[{"unread":2147483647,"lastSeen":9223372036854775807}]})");
  EXPECT_TRUE(fits);
}

TEST(SocialRecordsTest, MessageKeepsItsWaypointObjectOnly) {
  auto message = Message::from_json(dori_core::Json::parse(
      R"({"id":4,"from":"a","to":"b","text":null,"time":1,"kind":"wp","waypoint":{"x":1,"y":[2]}})"));
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->text);
  ASSERT_TRUE(message->waypoint);
  EXPECT_EQ((*message->waypoint)["y"][0], 2);
  EXPECT_EQ(message->clone().waypoint, message->waypoint);
  // A waypoint that is an array or text fails the message instead of being dropped from it.
  EXPECT_FALSE(Message::from_json(dori_core::Json::parse(R"({"waypoint":[1]})")));
  EXPECT_FALSE(Message::from_json(dori_core::Json::parse(R"({"waypoint":"x"})")));
  // Four values are enough by position: the fields after the text are absent and cause no failure.
  auto positional = Message::from_json(dori_core::Json::parse(R"([1,"a","b","hi"])"));
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->text, "hi");
}

}  // namespace
}  // namespace dori_net::social
