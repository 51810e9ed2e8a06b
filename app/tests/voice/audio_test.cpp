// Choosing and opening the voice devices through a device layer the test
// sets up, and through SDL with drivers that open no real device.

#include "dori/launcher/voice/audio.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dori/launcher/voice/voice.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "voice/fake_audio.hpp"

namespace dori_launcher::voice {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::eventually;
using testing::device;
using testing::FakeAudio;

TEST(FindDevice, TakesTheFirstSavedNameAmongTheListed) {
  const std::vector<AudioDevice> listed = {device("Built-in Microphone"), device("USB Headset Mic"),
                                           device("USB Headset Mic 2"), AudioDevice{std::nullopt, std::nullopt}};
  struct Case {
    std::optional<std::string> wanted;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"OpenAL Soft on usb headset mic", "USB Headset Mic"},
      {"  built-in MICROPHONE ", "Built-in Microphone"},
      {"Headset", "USB Headset Mic"},
      {"Microphone (Built-in Microphone)", "Built-in Microphone"},
      {"Unplugged Mic", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_device(listed, c.wanted);
    EXPECT_EQ(found ? found->name : std::nullopt, c.found) << c.wanted.value_or("(none)");
  }
  EXPECT_FALSE(find_device(std::nullopt, "Headset"));
}

// An audio thread of its own generation over a fake device layer.
class AudioThread : public ::testing::Test {
 protected:
  AudioThread() { shared_->audio = audio_; }
  ~AudioThread() override { finish(); }

  void start() {
    const std::uint64_t generation = ++shared_->generation;
    threads_.emplace_back([shared = shared_, generation] { audio_thread(shared, generation); });
  }
  // Ends the generation and waits for its thread.
  void finish() {
    ++shared_->generation;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  bool opened(std::size_t count) {
    return eventually([&] { return audio_->streams().size() >= count; }, 10s);
  }

  std::shared_ptr<FakeAudio> audio_ = std::make_shared<FakeAudio>();
  std::shared_ptr<VoiceShared> shared_ = std::make_shared<VoiceShared>();
  std::vector<std::thread> threads_;
};

TEST_F(AudioThread, OpensTheSavedDevicesOrTheDefaultsAtTheirOwnConfiguration) {
  const StreamConfig headset{44100, 2, SampleFormat::S16};
  audio_->inputs = std::vector{device("Built-in Mic"), device("Headset Mic", headset)};
  audio_->outputs = std::vector{device("Speakers"), device("Headset", StreamConfig{48000, 2, SampleFormat::U16})};
  audio_->default_input = device("Built-in Mic");
  audio_->default_output = device("Speakers");
  shared_->config.input_device = "Unplugged Mic";  // gone: the default
  shared_->config.output_device = "headset";
  start();
  ASSERT_TRUE(opened(2));
  const auto streams = audio_->streams();
  EXPECT_EQ(streams[0]->device.name, "Built-in Mic");
  EXPECT_EQ(streams[0]->config, StreamConfig{});
  EXPECT_EQ(streams[1]->device.name, "Headset");
  EXPECT_EQ(streams[1]->config, (StreamConfig{48000, 2, SampleFormat::U16}));
  EXPECT_FALSE(shared_->no_microphone);
  finish();
  EXPECT_FALSE(streams[0]->open);
  EXPECT_FALSE(streams[1]->open);

  shared_->config.input_device = "headset mic";
  start();
  ASSERT_TRUE(opened(4));
  EXPECT_EQ(audio_->streams()[2]->config, headset);
}

TEST_F(AudioThread, ADeviceWithoutAConfigurationOpensAt48000MonoFloat) {
  audio_->default_input = AudioDevice{};
  audio_->default_output = AudioDevice{};
  start();
  ASSERT_TRUE(opened(2));
  for (const auto& stream : audio_->streams()) {
    EXPECT_FALSE(stream->device.name);
    EXPECT_EQ(stream->config, (StreamConfig{48000, 1, SampleFormat::F32}));
  }
}

TEST_F(AudioThread, NoMicrophoneAndNoSpeakersAreToldApart) {
  struct Case {
    const char* name;
    std::optional<AudioDevice> input;
    std::optional<AudioDevice> output;
    bool no_microphone;
    std::size_t streams;
    const char* printed;
  };
  const Case cases[] = {
      {"no devices at all", std::nullopt, std::nullopt, true, 0, "[voice] no output device\n"},
      {"odd formats", device("Mic", StreamConfig{48000, 1, SampleFormat::Other}),
       device("Out", StreamConfig{48000, 2, SampleFormat::Other}), true, 0, "[voice] no output device\n"},
      {"speakers only", std::nullopt, device("Out"), true, 1, ""},
      {"microphone only", device("Mic"), std::nullopt, false, 1, "[voice] no output device\n"},
  };
  for (const Case& c : cases) {
    audio_ = std::make_shared<FakeAudio>();
    audio_->default_input = c.input;
    audio_->default_output = c.output;
    shared_->audio = audio_;
    shared_->no_microphone = !c.no_microphone;
    ::testing::internal::CaptureStderr();
    start();
    ASSERT_TRUE(eventually([&] { return shared_->no_microphone == c.no_microphone; })) << c.name;
    finish();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.name;
    EXPECT_EQ(audio_->streams().size(), c.streams) << c.name;
  }
  // Once per start of the thread.
  audio_ = std::make_shared<FakeAudio>();
  shared_->audio = audio_;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    shared_->no_microphone = false;
    start();
    ASSERT_TRUE(eventually([&] { return shared_->no_microphone.load(); }));
    finish();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[voice] no output device\n[voice] no output device\n");
}

TEST_F(AudioThread, AnUnpluggedDeviceIsReportedOnceAndStaysStopped) {
  audio_->default_input = device("Mic");
  audio_->default_output = device("Out");
  ::testing::internal::CaptureStderr();
  start();
  ASSERT_TRUE(opened(2));
  audio_->streams()[0]->lost = true;
  std::this_thread::sleep_for(350ms);  // three polls
  audio_->streams()[1]->lost = true;
  std::this_thread::sleep_for(250ms);
  finish();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[voice] microphone: The requested device is no longer available. For example, it has been unplugged.\n"
            "[voice] speakers: The requested device is no longer available. For example, it has been unplugged.\n");
  EXPECT_EQ(audio_->streams().size(), 2u) << "nothing reopened";
}

TEST_F(AudioThread, TheNextGenerationOpensOnlyOnceThePreviousStreamsAreClosed) {
  audio_->default_input = device("Mic");
  audio_->default_output = device("Out");
  start();
  ASSERT_TRUE(opened(2));
  start();  // a new generation at once, while the first still holds the devices
  ASSERT_TRUE(opened(4));
  EXPECT_EQ(audio_->events(),
            (std::vector<std::string>{"open in Mic", "open out Out", "close out Out", "close in Mic", "open in Mic",
                                      "open out Out"}));
}

TEST_F(AudioThread, TheStreamsFeedTheCaptureQueueAndPlayTheMembers) {
  audio_->default_input = device("Mic", StreamConfig{48000, 2, SampleFormat::S16});
  audio_->default_output = device("Out", StreamConfig{48000, 1, SampleFormat::F32});
  start();
  ASSERT_TRUE(opened(2));
  const auto input = audio_->open_stream(Direction::Input);
  const auto output = audio_->open_stream(Direction::Output);
  std::vector<std::int16_t> stereo = {16384, 16384, -16384, -16384};
  input->data(reinterpret_cast<std::uint8_t*>(stereo.data()), stereo.size() * sizeof(std::int16_t));
  {
    const std::lock_guard lock(shared_->capture_mutex);
    EXPECT_EQ(std::vector<float>(shared_->capture.begin(), shared_->capture.end()), (std::vector<float>{0, 0.5F}));
  }
  {
    const std::lock_guard lock(shared_->members.mutex);
    auto& member = shared_->members.members["m"];
    member.queue.assign(10, 0.5F);
    member.playing = true;
  }
  std::vector<float> speakers(4, 9.0F);
  output->data(reinterpret_cast<std::uint8_t*>(speakers.data()), speakers.size() * sizeof(float));
  EXPECT_EQ(speakers, (std::vector<float>{0, 0, 0.5F, 0.5F}));
}

TEST(SdlAudio, WithoutADriverThereIsNoDeviceAndNoStream) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "none");
  const auto audio = sdl_audio();
  EXPECT_FALSE(audio->devices(Direction::Output));
  EXPECT_FALSE(audio->default_device(Direction::Input));
  EXPECT_FALSE(audio->open(Direction::Output, AudioDevice{}, StreamConfig{}, [](std::uint8_t*, std::size_t) {}));

  auto shared = std::make_shared<VoiceShared>();
  shared->audio = audio;
  shared->generation = 1;
  ::testing::internal::CaptureStderr();
  std::thread thread([shared] { audio_thread(shared, 1); });
  ASSERT_TRUE(eventually([&] { return shared->no_microphone.load(); }));
  shared->generation = 2;
  thread.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[voice] no output device\n");
}

TEST(SdlAudio, TheDummyDriverPullsTheSpeakersAtTheirRate) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const auto audio = sdl_audio();
  const auto speakers = audio->default_device(Direction::Output);
  ASSERT_TRUE(speakers);
  std::atomic<std::size_t> pulled{0};
  auto stream = audio->open(Direction::Output, *speakers, StreamConfig{48000, 2, SampleFormat::S16},
                            [&pulled](std::uint8_t* data, std::size_t bytes) {
                              std::fill(data, data + bytes, std::uint8_t{0});
                              pulled += bytes;
                            });
  ASSERT_TRUE(stream);
  EXPECT_TRUE(eventually([&] { return pulled.load() >= 48000u; }, 10s));
  EXPECT_FALSE(stream->lost());
}

// The party page lists microphones and speakers on two workers while the
// audio thread may open its streams: SDL's audio start and stop must not
// run at once.
TEST(SdlAudio, DeviceListsFromManyThreadsAtOnce) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const auto audio = sdl_audio();
  std::atomic<int> listed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const Direction direction = (t + i) % 2 == 0 ? Direction::Input : Direction::Output;
        if (audio->devices(direction)) ++listed;
        (void)audio->default_device(direction);
      }
      audio->release_thread();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(listed.load(), 8 * 40);
}

}  // namespace
}  // namespace dori_launcher::voice
