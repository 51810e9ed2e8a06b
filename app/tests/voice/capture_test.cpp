// The microphone side sample by sample: format conversion, down-mix and
// resampling into the capture queue, the high-pass, the level and the noise
// gate, and the packets the send step hands to the relay.

#include "dori/launcher/voice/capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "dori/launcher/voice/voice.hpp"
#include "dori/net/voice/connection.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "dori/testsupport/wait.hpp"

namespace dori_launcher::voice {
namespace {

using Frame = std::array<float, kFrameSamples>;

std::vector<float> queue_of(VoiceShared& shared) {
  const std::lock_guard lock(shared.capture_mutex);
  return {shared.capture.begin(), shared.capture.end()};
}

TEST(CaptureCallback, ConvertsEachFormatAndDelaysByTheInterpolation) {
  // At 48 kHz mono each sample comes out one place later, after the
  // interpolation's starting zero.
  auto shared = std::make_shared<VoiceShared>();
  CaptureState floats(shared, 0, 48000, 1);
  capture_callback<float>(floats, std::vector<float>{0.25F, -1.0F, 0.5F});
  CaptureState shorts(shared, 0, 48000, 1);
  capture_callback<std::int16_t>(shorts, std::vector<std::int16_t>{-32768, 16384, 32767, 1});
  CaptureState longs(shared, 0, 48000, 1);
  capture_callback<std::int32_t>(longs, std::vector<std::int32_t>{INT32_MIN, 1 << 30, 0});
  CaptureState unsigned_shorts(shared, 0, 48000, 1);
  capture_callback<std::uint16_t>(unsigned_shorts, std::vector<std::uint16_t>{0, 32768, 65535, 0});
  EXPECT_EQ(queue_of(*shared), (std::vector<float>{0, 0.25F, -1.0F,                    //
                                                   0, -1.0F, 0.5F, 32767.0F / 32768,   //
                                                   0, -1.0F, 0.5F,                     //
                                                   0, -1.0F, 0, 32767.0F / 32768}));
}

TEST(CaptureCallback, DownMixesEveryGroupIncludingAShortLastOne) {
  auto shared = std::make_shared<VoiceShared>();
  CaptureState state(shared, 0, 48000, 3);
  capture_callback<float>(state, std::vector<float>{0.3F, 0.3F, 0.3F, 0.6F, 0.0F, 0.0F, 0.9F, 0.5F});
  // Groups (0.3, 0.3, 0.3), (0.6, 0, 0), (0.9, 0.5) each divided by 3.
  EXPECT_EQ(queue_of(*shared), (std::vector<float>{0, (0.3F + 0.3F + 0.3F) / 3, 0.6F / 3}));
  EXPECT_EQ(state.previous, (0.9F + 0.5F) / 3);
}

TEST(CaptureCallback, Resamples44100StereoSeamlesslyAcrossBuffers) {
  auto shared = std::make_shared<VoiceShared>();
  CaptureState state(shared, 0, 44100, 2);
  EXPECT_DOUBLE_EQ(state.step, 0.91875);
  // Left r and right 3r: a mono ramp of 2r, r = (i + 1) / 10000.
  const auto buffer = [](int from, int count) {
    std::vector<std::int16_t> samples;
    for (int i = from; i < from + count; ++i) {
      samples.push_back(static_cast<std::int16_t>(i + 1));
      samples.push_back(static_cast<std::int16_t>(3 * (i + 1)));
    }
    return samples;
  };
  capture_callback<std::int16_t>(state, buffer(0, 441));
  const std::size_t first = queue_of(*shared).size();
  EXPECT_GE(first, 479u);
  EXPECT_LE(first, 481u);
  capture_callback<std::int16_t>(state, buffer(441, 440));
  const std::vector<float> out = queue_of(*shared);
  // 881 device samples give ceil(881 / 0.91875) = 959 at 48 kHz.
  ASSERT_EQ(out.size(), 959u);
  // Output j stands at j * step device samples after the first one's start.
  for (std::size_t j = 0; j < out.size(); ++j) {
    const double expected = 2.0 * static_cast<double>(j) * 0.91875 / 32768.0;
    ASSERT_NEAR(out[j], expected, 2e-7) << j;
  }
}

TEST(CaptureCallback, KeepsTheNewestHalfSecondWhenTheQueuePassesOneSecond) {
  auto shared = std::make_shared<VoiceShared>();
  std::vector<float> first(47001);
  for (int i = 0; i < 47001; ++i) first[static_cast<std::size_t>(i)] = static_cast<float>(i);
  shared->capture.push(first, kCaptureBound, kCaptureKept);
  CaptureState state(shared, 0, 48000, 1);
  std::vector<float> buffer(1000, -0.5F);
  capture_callback<float>(state, buffer);
  const std::vector<float> out = queue_of(*shared);
  ASSERT_EQ(out.size(), 24000u);
  // 48,001 samples: the first 24,001 went.
  EXPECT_EQ(out.front(), 24001.0F);
  EXPECT_EQ(out.back(), -0.5F);

  // A full queue that stays at 48,000 is left alone.
  shared->capture.clear();
  shared->capture.push(std::vector<float>(47000, 0.0F), kCaptureBound, kCaptureKept);
  capture_callback<float>(state, buffer);
  EXPECT_EQ(queue_of(*shared).size(), 48000u);
}

// The queue hands out frames in the order the buffers came, whatever their
// sizes, and keeps its storage across them.
TEST(SampleQueue, FramesInOrderAcrossBuffersOfAnySize) {
  SampleQueue queue;
  std::vector<float> taken;
  float next = 0;
  std::array<float, 7> out{};
  for (const std::size_t size : {3u, 1u, 10u, 0u, 6u, 100u, 2u, 5000u}) {
    std::vector<float> buffer(size);
    for (float& x : buffer) x = next++;
    queue.push(buffer, kCaptureBound, kCaptureKept);
    while (queue.pop(out)) taken.insert(taken.end(), out.begin(), out.end());
  }
  ASSERT_EQ(taken.size() + queue.size(), static_cast<std::size_t>(next));
  for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], static_cast<float>(i));
  EXPECT_FALSE(queue.pop(out)) << "fewer than a frame wait";
  EXPECT_EQ(queue.size(), static_cast<std::size_t>(next) % 7);
}

// A voice state made at start holds no sample storage until the microphone
// sends; the room taken then stays through pops and pushes that fit it, and
// a first buffer larger than the room is kept whole.
TEST(SampleQueue, TakesItsRoomAtTheFirstPushAndKeepsIt) {
  VoiceShared shared;
  EXPECT_EQ(shared.capture.capacity(), 0u) << "no storage before the first samples";

  SampleQueue queue;
  EXPECT_EQ(queue.capacity(), 0u);
  std::array<float, kFrameSamples> out{};
  queue.push(std::vector<float>(3, 1.0F), kCaptureBound, kCaptureKept);
  const std::size_t room = queue.capacity();
  EXPECT_GE(room, SampleQueue::kRoom);
  for (std::size_t pushed = 0; pushed < 4 * SampleQueue::kRoom; pushed += kFrameSamples) {
    queue.push(std::vector<float>(kFrameSamples, 2.0F), kCaptureBound, kCaptureKept);
    ASSERT_TRUE(queue.pop(out));
  }
  EXPECT_EQ(queue.capacity(), room) << "the storage is reused, never grown";
  EXPECT_EQ(queue.size(), 3u);

  SampleQueue large;
  std::vector<float> buffer(SampleQueue::kRoom + 10);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<float>(i);
  large.push(buffer, buffer.size(), buffer.size());
  ASSERT_EQ(large.size(), buffer.size());
  EXPECT_TRUE(std::equal(large.begin(), large.end(), buffer.begin()));
}

// The send thread sleeps until the capture callback has its frames or its
// wait ends: it takes the frames then and never polls the clock meanwhile;
// the end of the session wakes it.
TEST(SendThread, WaitsForFramesWithoutPolling) {
  dori::testsupport::FakeClock clock;
  auto shared = std::make_shared<VoiceShared>();
  CaptureState capture(shared, 1, 48000, 1);
  shared->generation = 1;
  std::thread sender([shared] { send_thread(shared, 1); });
  const std::thread::id sender_id = sender.get_id();
  const std::vector<float> buffer(kFrameSamples / 2, 0.0F);
  for (int i = 0; i < 5; ++i) {
    capture_callback<float>(capture, buffer);
    capture_callback<float>(capture, buffer);
    EXPECT_TRUE(dori::testsupport::eventually([&] {
      const std::lock_guard lock(shared->capture_mutex);
      return shared->capture.size() == 0;
    })) << i;
  }
  leave(shared, false);
  sender.join();
  EXPECT_TRUE(clock.sleeps_ms(sender_id).empty()) << clock.sleeps_ms(sender_id).size() << " sleeps";
}

TEST(CaptureCallback, DoesNothingForAnOldGenerationOrAfterStop) {
  auto shared = std::make_shared<VoiceShared>();
  CaptureState state(shared, 4, 48000, 1);
  capture_callback<float>(state, std::vector<float>{1, 2, 3});
  shared->generation = 4;
  shared->stop = true;
  capture_callback<float>(state, std::vector<float>{1, 2, 3});
  EXPECT_TRUE(queue_of(*shared).empty());
  EXPECT_EQ(state.previous, 0.0F);
  shared->stop = false;
  capture_callback<float>(state, std::vector<float>{1, 2, 3});
  EXPECT_EQ(queue_of(*shared).size(), 3u);
}

TEST(HighPass, MatchesTheSinglePrecisionFilterSampleBySample) {
  // Computed apart, one rounding to single precision per operation.
  const float input[] = {1.0F, 0.5F, -0.25F, 0.0F, 0.0F, 1.0F, 1.0F, 1.0F};
  const float expected[] = {0.991704166F,   0.479329795F,   -0.272570729F, -0.0203060508F,
                            -0.0201327428F, 0.971744657F,   0.95539552F,   0.939184964F};
  HighPass filter;
  for (std::size_t i = 0; i < std::size(input); ++i) EXPECT_EQ(filter.process(input[i]), expected[i]) << i;

  // A steady level dies away; the fastest wave passes.
  HighPass dc;
  float y = 0;
  for (int i = 0; i < 4800; ++i) y = dc.process(0.5F);
  EXPECT_LT(std::fabs(y), 1e-3F);
  HighPass nyquist;
  for (int i = 0; i < 4800; ++i) y = nyquist.process(i % 2 == 0 ? 0.5F : -0.5F);
  EXPECT_NEAR(std::fabs(y), 0.5F, 1e-3F);
}

GateConfig manual(float threshold) {
  GateConfig config;
  config.auto_sensitivity = false;
  config.threshold = threshold;
  config.high_pass = false;
  return config;
}

GateConfig automatic() {
  GateConfig config;
  config.high_pass = false;
  return config;
}

// A constant frame at the given level.
Frame at_db(double db) {
  Frame f;
  f.fill(static_cast<float>(std::pow(10.0, db / 20.0)));
  return f;
}

TEST(FrameLevel, MeasuresTheMeanSquareDownToMinus90) {
  EXPECT_EQ(frame_level(Frame{}), -90.0F);
  Frame full;
  full.fill(-1.0F);
  EXPECT_EQ(frame_level(full), 0.0F);
  EXPECT_NEAR(frame_level(at_db(-20)), -20.0F, 1e-4F);
}

TEST(NoiseGate, AutomaticThresholdsFollowTheQuietestFrame) {
  struct Case {
    const char* name;
    int silent_frames;  // digital silence first, filling the window
    double level;
    bool opens;
  };
  const Case cases[] = {
      {"fresh window at -60: opens above -50", 0, -49.9, true},
      {"fresh window at -60: -50.1 stays closed", 0, -50.1, false},
      {"silence measured: opens above -62", 100, -61.9, true},
      {"silence measured: -62.1 stays closed", 100, -62.1, false},
  };
  for (const Case& c : cases) {
    SendState state;
    for (int i = 0; i < c.silent_frames; ++i) {
      Frame silent{};
      state.prepare(silent, automatic());
    }
    Frame frame = at_db(c.level);
    state.prepare(frame, automatic());
    EXPECT_EQ(state.open, c.opens) << c.name;
  }

  // Open after silence, it closes only at -66 and below.
  for (const auto& [level, hang] : {std::pair{-65.9, 15U}, std::pair{-66.1, 14U}}) {
    SendState state;
    for (int i = 0; i < 100; ++i) {
      Frame silent{};
      state.prepare(silent, automatic());
    }
    Frame loud = at_db(-40);
    state.prepare(loud, automatic());
    Frame next = at_db(level);
    state.prepare(next, automatic());
    EXPECT_EQ(state.hang, hang) << level;
  }
}

TEST(NoiseGate, AManualThresholdOpensStrictlyAboveAndHoldsFourDecibelsBelow) {
  // A frame exactly at the threshold stays closed.
  Frame exact = at_db(-40);
  const float level = frame_level(exact);
  ASSERT_NEAR(level, -40.0F, 1e-4F);
  SendState at;
  at.prepare(exact, manual(level));
  EXPECT_FALSE(at.open);
  SendState below;
  Frame frame = at_db(-40.1);
  below.prepare(frame, manual(-40));
  EXPECT_FALSE(below.open);

  SendState above;
  frame = at_db(-39.9);
  above.prepare(frame, manual(-40));
  EXPECT_TRUE(above.open);
  EXPECT_EQ(above.hang, 15u);
  frame = at_db(-43.9);
  above.prepare(frame, manual(-40));
  EXPECT_EQ(above.hang, 15u) << "held open above -44";
  frame = at_db(-44.1);
  above.prepare(frame, manual(-40));
  EXPECT_EQ(above.hang, 14u);
  EXPECT_TRUE(above.open);
}

TEST(NoiseGate, ATalkSpurtFadesInOver240Samples) {
  SendState state;
  Frame frame;
  frame.fill(0.5F);
  state.prepare(frame, manual(-40));
  ASSERT_TRUE(state.open);
  EXPECT_EQ(frame[0], 0.0F);
  EXPECT_EQ(frame[120], 0.25F);
  EXPECT_EQ(frame[239], 0.5F * (239.0F / 240.0F));
  EXPECT_EQ(frame[240], 0.5F);
  EXPECT_EQ(frame[959], 0.5F);

  // Gain first, then the clamp to [-1, 1].
  GateConfig loud = manual(-40);
  loud.input_volume = 3.0F;
  SendState gained;
  gained.was_open = true;
  frame.fill(0.5F);
  frame[1] = -0.5F;
  gained.prepare(frame, loud);
  EXPECT_EQ(frame[0], 1.0F);
  EXPECT_EQ(frame[1], -1.0F);
  EXPECT_EQ(to_pcm16(frame[0]), 32767);
  EXPECT_EQ(to_pcm16(frame[1]), -32767);
  EXPECT_EQ(to_pcm16(0.5F), 16383);
  EXPECT_EQ(to_pcm16(-0.00001F), 0);
}

TEST(NoiseGate, TheFilterKeepsItsStateWhileSwitchedOff) {
  GateConfig on = manual(-40);
  on.high_pass = true;
  GateConfig off = manual(-40);
  SendState state;
  HighPass reference;
  Frame frame;
  frame.fill(0.3F);
  state.prepare(frame, on);
  for (int i = 0; i < 960; ++i) reference.process(0.3F);
  frame.fill(0.7F);
  state.prepare(frame, off);
  EXPECT_EQ(state.filter.s1, reference.s1);
  EXPECT_EQ(state.filter.s2, reference.s2);
  frame.fill(0.3F);
  state.was_open = true;  // no fade-in to take into account
  state.prepare(frame, on);
  EXPECT_EQ(frame[0], reference.process(0.3F));
}

// A relay's socket that the send step's packets reach.
class PacketSink {
 public:
  PacketSink() {
    auto sealer = dori_net::voice::crypto::SendCipher::create(kKey, 77);
    auto socket = dori_net::voice::connection::connect_udp("127.0.0.1", udp_.port(), std::chrono::milliseconds(50));
    connection = std::make_shared<dori_net::voice::connection::VoiceConnection>(
        std::move(*sealer), 2000, dori_net::voice::connection::LinkCells{}, std::move(*socket));
  }

  // (frame number, end flag) of every audio packet that arrived.
  std::vector<std::pair<std::uint32_t, int>> audio() {
    std::vector<std::pair<std::uint32_t, int>> out;
    while (const auto datagram = udp_.receive()) {
      const auto plain =
          dori::testsupport::voice_wire::open(kKey, dori::testsupport::voice_wire::kClientToServerPrefix, *datagram);
      if (!plain || plain->size() < 6) continue;
      const std::uint32_t frame = (std::uint32_t{(*plain)[0]} << 24) | (std::uint32_t{(*plain)[1]} << 16) |
                                  (std::uint32_t{(*plain)[2]} << 8) | (*plain)[3];
      out.emplace_back(frame, (*plain)[4]);
    }
    return out;
  }

  std::shared_ptr<dori_net::voice::connection::VoiceConnection> connection;

 private:
  static constexpr dori_net::voice::crypto::Key kKey{1, 2, 3};
  dori::testsupport::LoopbackUdp udp_{std::chrono::milliseconds(100)};
};

TEST(SendFrame, ATalkSpurtEnds15FramesAfterItsLastLoudFrame) {
  PacketSink sink;
  SendState state;
  auto encoder = Encoder::create();
  ASSERT_TRUE(encoder);
  const auto step = [&](Frame frame, const GateConfig& config) {
    state.prepare(frame, config);
    send_frame(state, *encoder, frame, sink.connection.get());
  };
  step(at_db(-20), manual(-40));
  for (int i = 0; i < 20; ++i) step(Frame{}, manual(-40));
  std::vector<std::pair<std::uint32_t, int>> expected;
  for (std::uint32_t f = 0; f < 15; ++f) expected.emplace_back(f, 0);
  expected.emplace_back(15, 1);
  EXPECT_EQ(sink.audio(), expected);
  EXPECT_EQ(state.frame_counter, 16u);

  // Muting mid-spurt: the next frame closes the spurt, then nothing.
  GateConfig muted = manual(-40);
  muted.muted = true;
  step(at_db(-20), manual(-40));
  step(at_db(-20), manual(-40));
  step(at_db(-20), muted);
  step(at_db(-20), muted);
  EXPECT_EQ(sink.audio(), (std::vector<std::pair<std::uint32_t, int>>{{16, 0}, {17, 0}, {18, 1}}));
}

TEST(SendFrame, WithoutAConnectionTheGateMovesButNothingIsCounted) {
  SendState state;
  auto encoder = Encoder::create();
  ASSERT_TRUE(encoder);
  Frame loud = at_db(-20);
  state.prepare(loud, manual(-40));
  send_frame(state, *encoder, loud, nullptr);
  EXPECT_TRUE(state.open);
  EXPECT_FALSE(state.was_open);
  EXPECT_EQ(state.frame_counter, 0u);
  // The next frame with a connection is still the spurt's first: faded in.
  Frame next;
  next.fill(0.5F);
  state.prepare(next, manual(-40));
  EXPECT_EQ(next[0], 0.0F);
}


// Silent, the send thread sleeps through the frames until a batch of them
// or a buffer that may open the gate comes; the frame that opens the gate is
// the talk spurt's first packet and the spurt loses none of its frames.
TEST(SendThread, SleepsThroughSilenceAndSendsTheFrameThatOpensTheGate) {
  using Sample = float (*)(std::size_t);
  struct Case {
    const char* name;
    bool high_pass;
    Sample loud;
  };
  const Case cases[] = {
      {"a steady -20 dB without the high-pass", false, [](std::size_t) { return 0.1F; }},
      {"a 1 kHz tone through the high-pass", true,
       [](std::size_t i) {
         return 0.3F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 48000));
       }},
  };
  const Sample silence = [](std::size_t) { return 0.0F; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketSink sink;
    auto shared = std::make_shared<VoiceShared>();
    shared->generation = 1;
    shared->frame_wait = std::chrono::hours(1);  // woken only by the capture callback and the session's end
    shared->config.auto_sensitivity = false;
    shared->config.threshold = -40;
    shared->config.high_pass = c.high_pass;
    shared->connection = sink.connection;
    CaptureState capture(shared, 1, 48000, 1);
    // Frames of the signal in two device buffers each.
    const auto feed = [&](Sample sample, int frames) {
      std::vector<float> buffer(kFrameSamples / 2);
      for (int b = 0; b < frames * 2; ++b) {
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = sample(b * buffer.size() + i);
        capture_callback<float>(capture, buffer);
      }
    };
    const auto queued_frames = [&] {
      const std::lock_guard lock(shared->capture_mutex);
      return shared->capture.size() / kFrameSamples;
    };
    std::vector<std::pair<std::uint32_t, int>> packets;
    const auto arrived = [&] {
      for (const auto& packet : sink.audio()) packets.push_back(packet);
      return packets;
    };
    std::thread sender([shared] { send_thread(shared, 1); });
    EXPECT_TRUE(dori::testsupport::eventually([&] {
      const std::lock_guard lock(shared->capture_mutex);
      return shared->capture_wake.frames > 1;
    })) << "the shut gate's wait";
    feed(silence, 9);
    EXPECT_EQ(queued_frames(), 9u) << "asleep through the silence";
    feed(silence, 1);
    EXPECT_TRUE(dori::testsupport::eventually([&] { return queued_frames() == 0; })) << "a batch wakes it";
    feed(c.loud, 1);
    EXPECT_TRUE(dori::testsupport::eventually([&] { return !arrived().empty(); })) << "the loud frame wakes it";
    feed(silence, 30);
    EXPECT_TRUE(dori::testsupport::eventually([&] { return !arrived().empty() && packets.back().second == 1; }))
        << "the spurt ends";
    EXPECT_GE(packets.size(), 16u);
    for (std::uint32_t i = 0; i < packets.size(); ++i) {
      EXPECT_EQ(packets[i], (std::pair<std::uint32_t, int>{i, i + 1 == packets.size() ? 1 : 0})) << i;
    }
    leave(shared, false);
    sender.join();
  }
}

}  // namespace
}  // namespace dori_launcher::voice
