#pragma once
// The engine behind the video clip player: one clip, played in sessions.
// Every start of playback (a seek is a new start) makes a session whose
// decode thread reads the clip's pictures from the start time into a short
// queue and, for a clip with sound, whose sound thread feeds an audio
// device of its own. One session runs at a time: a drag along the timeline
// asks for many starts, and the latest of them runs once the one before has
// its first picture and its threads have ended. One clock tells the UI
// thread which picture is due: the sound actually played while there is
// sound, a monotonic clock otherwise. The UI thread only takes the due
// picture from the queue.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/media/clip_tools.hpp"

namespace dori_launcher::screens::media::video_player {

// Sound throughout: interleaved signed 16-bit stereo at 48,000 Hz.
inline constexpr int kRate = 48000;
// Pictures waiting for the UI, spare picture buffers.
inline constexpr std::size_t kMaxQueued = 6;
inline constexpr std::size_t kMaxPooled = 10;
// Samples (both channels counted) the sound thread keeps queued: 200 ms.
inline constexpr std::size_t kSoundRoom = 19200;
inline constexpr std::size_t kSoundChunkBytes = 3840;
// Samples the speaker takes from the queue at once.
inline constexpr std::size_t kSpeakerTake = 512;

// One picture: B, G, R, A bytes, rows without padding, due at `time`
// (seconds from the clip's start).
struct Frame {
  std::vector<std::uint8_t> pixels;
  std::size_t width = 0;
  std::size_t height = 0;
  double time = 0;
};

// How a clip is decoded, chosen from its probe: at most 1,600 wide, both
// sides even, at most 60 pictures a second (30 for an unknown rate), and
// where playback stops (the largest finite number for an unknown length).
struct Choice {
  std::size_t width = 2;
  std::size_t height = 2;
  double fps = 30;
  double end = 0;
};
Choice choose(const dori_core::media::clip_tools::Info& info);

// One opened clip, shared by the UI thread and every session's threads.
struct Shared {
  std::string clip;
  double duration = 0;
  double probed_fps = 0;
  int source_width = 0;
  int source_height = 0;
  bool has_audio = false;
  std::size_t width = 2;
  std::size_t height = 2;
  double fps = 30;

  std::mutex pool_lock;
  std::vector<Frame> pool;
  std::mutex error_lock;
  std::optional<std::string> error;

  std::atomic<double> end{0};
  std::atomic<double> position{0};
  std::atomic<float> volume{0.8f};
  std::atomic<bool> playing{false};
  std::atomic<bool> muted{false};

  // The clip as probed, decoded as `choose` says.
  static std::shared_ptr<Shared> make(std::string clip, const dori_core::media::clip_tools::Info& info);
  std::optional<std::string> error_text();
};

// One start of playback.
struct Session {
  Session(const Shared& shared, double at, bool playing);

  std::mutex frames_lock;
  std::deque<Frame> frames;
  std::condition_variable frames_wake;

  std::mutex clock_lock;
  dori::clock::SteadyTime since;
  double base = 0;
  bool audio_clock = false;
  bool audio_started = false;
  bool running = false;

  std::mutex sound_lock;
  std::deque<std::int16_t> sound;

  const double start;
  std::atomic<double> last_time{0};
  std::atomic<std::uint64_t> played{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> decoder_done{false};
  std::atomic<bool> sound_done{false};
  std::atomic<bool> frame_shown{false};
  // Set by the UI thread once the session has its first picture and no
  // later start replaced it: only then does its sound open a device (and
  // only while playing), so a session passed over while dragging opens none.
  std::atomic<bool> settled{false};
  // The session's threads that have not ended yet.
  std::atomic<int> threads{0};

  // Seconds from the clip's start: the played sound, -1 while the sound
  // has not started playing, or the wall clock.
  double position(const Shared& shared);
  void pause_clock();
  void use_wall_clock(const Shared& shared, double at);
  // Ends the session: its threads stop, waiting pictures go to the pool.
  void end(Shared& shared);
};

// Gives a picture buffer back to the pool (at most kMaxPooled, of the
// clip's size only).
void recycle_frame(Shared& shared, Frame frame);

// The bodies of the session threads "dori-video-decode" and
// "dori-video-audio"; both end by themselves.
void decode_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session);
void audio_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session);

// The sound source of a session's audio device: it hands out queued
// samples while playing (silence otherwise), at the player's volume, and
// counts every sample it hands out: that count is the sound clock.
class Speaker {
 public:
  Speaker(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session);
  void fill(std::span<std::int16_t> out);

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Session> session_;
  std::vector<std::int16_t> local_;
  std::size_t next_ = 0;
};

// The UI thread's handle on one clip. Dropping it stops its sessions.
class Player {
 public:
  explicit Player(std::shared_ptr<Shared> shared);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Makes a new session at `at`, the one `session()` gives from now on.
  // It runs at once when no other runs; else the running one, once it has
  // its first picture, is stopped, and the new one runs when its threads
  // have ended (take_frame sees to both). A start that comes meanwhile
  // takes the waiting one's place.
  void start(bool playing, double at);
  // Resumes, or starts again at `lower_bound` once finished or within
  // 0.05 s of the end.
  void play();
  void pause();
  double current_position() const;
  // The picture due now (the first one of a paused start), with the end
  // check; none when nothing is due. While a session waits to run, the
  // first picture of the one before it, then the waiting one run.
  std::optional<Frame> take_frame();

  Shared& shared() const { return *shared_; }
  const std::shared_ptr<Shared>& shared_ptr() const { return shared_; }
  // The latest session started; it may be waiting to run.
  const std::shared_ptr<Session>& session() const { return session_; }
  // The session whose threads run (or ran): `session()` once it runs.
  const std::shared_ptr<Session>& running() const { return running_; }
  double lower_bound = 0;
  bool finished = false;

 private:
  // Runs the waiting session when the running one allows it.
  void advance();
  bool waiting() const { return session_ != running_; }

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Session> session_;
  std::shared_ptr<Session> running_;
  bool closed_ = false;
};

}  // namespace dori_launcher::screens::media::video_player
