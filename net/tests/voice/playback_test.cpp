// Decoding the other members' audio with real Opus packets: concealment,
// late and restarted frames, the jitter rules and the bounds of the table.

#include <gtest/gtest.h>
#include <opus.h>

#include <cmath>
#include <numbers>

#include "dori/net/voice/connection.hpp"
#include "dori/testsupport/fake_clock.hpp"

namespace dori_net::voice::connection {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const std::string kMember = "00112233445566778899aabbccddeeff";

// Opus frames of a 440 Hz tone, 20 ms each, with in-band redundancy.
class ToneEncoder {
 public:
  // Opus writes its in-band redundancy only when it is both switched on and told to expect packet
  // loss, so the cases that rebuild a lost frame from its successor depend on the last two
  // settings together.
  ToneEncoder() {
    int error = 0;
    encoder_ = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(32000));
    opus_encoder_ctl(encoder_, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(encoder_, OPUS_SET_PACKET_LOSS_PERC(8));
  }
  ~ToneEncoder() { opus_encoder_destroy(encoder_); }
  // The encoder is a raw handle destroyed by the destructor, so a copy would free it twice.
  ToneEncoder(const ToneEncoder&) = delete;
  ToneEncoder& operator=(const ToneEncoder&) = delete;

  // `t_` and the encoder state carry over between calls, so successive packets form one continuous
  // tone: 960 samples at 48 kHz are 20 ms. A failed encode gives an empty packet.
  Bytes next() {
    std::array<opus_int16, 960> pcm{};
    for (auto& s : pcm) {
      s = static_cast<opus_int16>(9000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(t_++) / 48000));
    }
    Bytes out(1000);
    const int n = opus_encode(encoder_, pcm.data(), 960, out.data(), 1000);
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
  }

 private:
  OpusEncoder* encoder_ = nullptr;
  long t_ = 0;
};

class Playback : public ::testing::Test {
 protected:
  Playback() {
    hooks_.members = table_;
    // Asked through `this` at call time, so a test can flip `deafened_` between two packets.
    hooks_.deafened = [this] { return deafened_; };
    hooks_.set_status = [this](std::string text) { statuses_.push_back(std::move(text)); };
    for (int i = 0; i < 40; ++i) packets_.push_back(encoder_.next());
  }

  // Frame numbers wrap over the 40 prepared packets, so frame 2000 carries packet 0; the number
  // still reaches the code under test unwrapped.
  void play(std::uint32_t frame, bool end = false, const std::string& member = kMember) {
    Audio audio;
    audio.member = member;
    audio.frame = frame;
    audio.end = end;
    audio.opus = packets_[frame % packets_.size()];
    play_member_audio(hooks_, audio);
  }
  // Looked up afresh on each call, because handling a packet or clearing the table can remove the
  // entry; null when the member is absent.
  MemberPlayback* member(const std::string& id = kMember) {
    auto it = table_->members.find(id);
    return it == table_->members.end() ? nullptr : &it->second;
  }
  std::size_t queued() { return member() ? member()->queue.size() : 0; }

  dori::testsupport::FakeClock clock_;
  ToneEncoder encoder_;
  std::vector<Bytes> packets_;
  // Shared with `hooks_`, so tests inspect and alter the very state that `play_member_audio` works
  // on.
  std::shared_ptr<MemberTable> table_ = std::make_shared<MemberTable>();
  PlaybackHooks hooks_;
  bool deafened_ = false;
  std::vector<std::string> statuses_;
};

TEST_F(Playback, ConcealsUpToThreeLostFramesAndDropsLateOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, bool>> frames;  // number, end flag
    std::size_t samples;
    std::optional<std::uint32_t> expected;
  };
  // `samples` counts decoded and concealed frames alike. With 10 then 14, frame 11 was expected:
  // 11 and 12 are concealed, 13 is rebuilt from packet 14 and 14 is decoded, giving 5 * 960 with
  // 15 expected next.
  const Case cases[] = {
      {"in order", {{10, false}, {11, false}, {12, false}}, 3 * 960, 13},
      {"one lost: one frame rebuilt from the redundancy", {{10, false}, {12, false}}, 3 * 960, 13},
      {"three lost: two concealed, one rebuilt", {{10, false}, {14, false}}, 5 * 960, 15},
      {"four lost: nothing concealed", {{10, false}, {15, false}}, 2 * 960, 16},
      {"a duplicate after its successor", {{10, false}, {11, false}, {10, false}}, 2 * 960, 12},
      {"far below: the sender restarted", {{2000, false}, {5, false}}, 2 * 960, 6},
      {"an end flag: not decoded, the next spurt not concealed", {{10, true}, {14, false}}, 960, 15},
      {"only the end", {{10, false}, {11, true}}, 960, std::nullopt},
  };
  for (const Case& c : cases) {
    // Without this, the expected frame left by one case would make the next case's frame 10 look
    // late.
    table_->members.clear();
    for (const auto& [frame, end] : c.frames) play(frame, end);
    ASSERT_NE(member(), nullptr) << c.name;
    EXPECT_EQ(queued(), c.samples) << c.name;
    EXPECT_EQ(member()->expected_frame, c.expected) << c.name;
  }
}

TEST_F(Playback, SamplesAreTheDecodersScaledBy2ToTheMinus15) {
  play(0);
  play(1);
  // A decoder keeps state between packets, so the reference starts fresh and takes the same two in
  // the same order. Exact equality holds because a 16-bit sample divided by 32768 fits a float
  // without rounding.
  OpusDecoder* reference = opus_decoder_create(48000, 1, nullptr);
  std::vector<float> expected;
  for (std::uint32_t f : {0U, 1U}) {
    std::array<opus_int16, 5760> pcm{};
    const int n = opus_decode(reference, packets_[f].data(), static_cast<opus_int32>(packets_[f].size()), pcm.data(),
                              5760, 0);
    ASSERT_EQ(n, 960);
    for (int i = 0; i < n; ++i) expected.push_back(static_cast<float>(pcm[static_cast<std::size_t>(i)]) / 32768.0F);
  }
  opus_decoder_destroy(reference);
  const std::vector<float> got(member()->queue.begin(), member()->queue.end());
  EXPECT_EQ(got, expected);
  const auto loudest = *std::max_element(got.begin(), got.end());
  // Rules out two equal but silent results; the tone peaks near 9000 / 32768, about 0.27.
  EXPECT_GT(loudest, 0.1F);
}

TEST_F(Playback, PlaysFrom40MillisecondsOrAnEndAndTrimsLongQueues) {
  play(10);
  EXPECT_FALSE(member()->playing) << "20 ms";
  play(11);
  EXPECT_TRUE(member()->playing) << "40 ms";

  table_->members.clear();
  play(10);
  play(11, true);
  EXPECT_TRUE(member()->playing) << "a short burst ends";

  // 960 decoded, then 9601 marked samples, then 960 decoded: 11,521.
  table_->members.clear();
  play(10);
  // Each marker holds its own index, so the front value tells how much was cut. Keeping the newest
  // 3840 of 11521 drops 7681: the 960 decoded samples and markers 0 to 6720, leaving 6721 in
  // front.
  for (int k = 0; k < 9601; ++k) member()->queue.push_back(static_cast<float>(k));
  // Cleared so that the final check proves the next packet turned playback on.
  member()->playing = false;
  play(11);
  ASSERT_EQ(queued(), 3840u);
  EXPECT_EQ(member()->queue.front(), 11521.0F - 3840 - 960);
  EXPECT_TRUE(member()->playing);
}

TEST_F(Playback, DeafenedDropsEverything) {
  play(10);
  const auto heard = member()->last_heard;
  // Time has to move, or a wrongly refreshed `last_heard` would go unnoticed.
  clock_.advance(1s);
  deafened_ = true;
  play(11);
  play(5, false, "ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(table_->members.size(), 1u);
  EXPECT_EQ(queued(), 960u);
  EXPECT_EQ(member()->last_heard, heard);
}

TEST_F(Playback, ForgetsMembersSilentFor30SecondsAndKeepsAtMost16) {
  const auto id = [](int i) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", i);
    return std::string(text);
  };
  for (int i = 0; i < 16; ++i) play(1, false, id(i));
  play(1, false, id(16));
  EXPECT_EQ(table_->members.size(), 16u);
  EXPECT_EQ(member(id(16)), nullptr) << "a 17th member";

  clock_.advance(29s);
  // Heard at 29 s, member 0 has been silent for only 1 s when the newcomer arrives at 30 s, so it
  // keeps its place.
  play(2, false, id(0));
  clock_.advance(1s);
  // Members 1 to 15 have been silent for 30 s: the newcomer takes a place.
  play(1, false, id(16));
  EXPECT_EQ(table_->members.size(), 2u);
  EXPECT_NE(member(id(0)), nullptr);
  EXPECT_NE(member(id(16)), nullptr);

  // Now at 60 s: member 0 was last heard 31 s ago and goes, while the packet from member 16 leaves
  // that one in the table.
  clock_.advance(30s);
  play(3, false, id(16));
  EXPECT_EQ(table_->members.size(), 1u) << "forgotten at the end of a handled packet";
}

// `Ended` goes through the same entry point as audio, but only reports a status and adds no
// member.
TEST_F(Playback, TheEndOfTheSessionShowsItsReason) {
  play_member_audio(hooks_, Ended{"Kicked"});
  play_member_audio(hooks_, Ended{""});
  EXPECT_EQ(statuses_, (std::vector<std::string>{"Kicked", "Removed from voice chat"}));
  EXPECT_TRUE(table_->members.empty());
}

}  // namespace
}  // namespace dori_net::voice::connection
