/*
 * Plays a clip through sessions, each a decode thread and, for clips with audio, a sound thread
 * that fill bounded queues from one start position. take_frame is polled, reads the session's
 * clock and hands out the picture due; that clock counts samples given to the device, or wall time
 * when there is no sound. A start records the wanted session, and advance() runs it once the one
 * before has been ended and its threads are gone. Shared carries what outlasts a session, such as
 * the playing flag, position, end and frame pool. Player's own fields have no lock, so its methods
 * belong on one thread.
 */
#include "dori/launcher/screens/clips/video_player.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/core/media/av.hpp"
#include "dori/thread.hpp"
#include "dori/ui/audio/sink.hpp"

namespace dori_launcher::screens::media::video_player {

namespace av = dori_core::media::av;
using clip_tools_info = dori_core::media::clip_tools::Info;

namespace {

// Stands for the end of a clip of unknown length: the position doesn't reach it, so playback
// finishes when the pictures run out.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr auto kStep = std::chrono::milliseconds(10);

// Zero instead of a negative time, should `since` lie ahead of the clock reading.
double seconds_since(dori::clock::SteadyTime since) {
  const auto elapsed = dori::clock::steady_now() - since;
  return elapsed.count() > 0 ? std::chrono::duration<double>(elapsed).count() : 0.0;
}

// Ends a session thread's count however it leaves.
struct ThreadEnd {
  // Player::advance() waits for this count to reach zero, so a thread that left without
  // subtracting would block each later session.
  Session& session;
  ~ThreadEnd() { session.threads.fetch_sub(1); }
};

// Sleeps in 10 ms steps while `wait` holds and the session runs.
template <class F>
void wait_while(const Session& session, F wait) {
  while (!session.stop.load() && wait()) dori::clock::sleep(kStep);
}

// Counted before the thread starts, so advance() can't see zero while one is about to run. The
// thread holds both pointers itself and may outlive the Player.
void spawn(const char* name, void (*loop)(std::shared_ptr<Shared>, std::shared_ptr<Session>),
           const std::shared_ptr<Shared>& shared, const std::shared_ptr<Session>& session) {
  session->threads.fetch_add(1);
  const dori::Status started = dori::thread::spawn_detached(name, [loop, shared, session] { loop(shared, session); });
  // A thread that could not start is left out without a message.
  if (!started) session->threads.fetch_sub(1);
}

}  // namespace

// Picks an even output size at most 1600 wide, in the source's proportions. 1920x1080 becomes
// 1600x900; 1279x719 becomes 1278x718. Neither side falls below 2.
Choice choose(const clip_tools_info& info) {
  Choice c;
  std::int64_t width = info.width >= 3 ? info.width : 2;
  width = std::min<std::int64_t>(width, 1600);
  width -= width % 2;
  const double raw = std::floor(static_cast<double>(width) * info.height / std::max(info.width, 1) + 0.5);
  std::size_t height = 0;
  // Converting a double too large for size_t is undefined in C++, so the value is capped first.
  if (raw >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    height = std::numeric_limits<std::size_t>::max();
  } else if (raw > 0) {
    height = static_cast<std::size_t>(raw);
  }
  if (height < 3) height = 2;
  height -= height % 2;
  c.width = static_cast<std::size_t>(width);
  c.height = height;
  // 120 fps is played at 60; a rate of 1 or less, or one that isn't a number, becomes 30.
  c.fps = info.fps > 1 ? std::min(info.fps, 60.0) : 30.0;
  c.end = info.duration > 0 ? info.duration : kLargest;
  return c;
}

// Keeps the probed size and rate beside the chosen ones, as the two can differ.
std::shared_ptr<Shared> Shared::make(std::string clip, const clip_tools_info& info) {
  auto shared = std::make_shared<Shared>();
  const Choice c = choose(info);
  shared->clip = std::move(clip);
  shared->duration = info.duration;
  shared->probed_fps = info.fps;
  shared->source_width = info.width;
  shared->source_height = info.height;
  shared->has_audio = info.has_audio;
  shared->width = c.width;
  shared->height = c.height;
  shared->fps = c.fps;
  shared->end.store(c.end);
  return shared;
}

std::optional<std::string> Shared::error_text() {
  const std::lock_guard lock(error_lock);
  return error;
}

// ---- Session ----------------------------------------------------------------

Session::Session(const Shared& shared, double at, bool playing)
    : since(dori::clock::steady_now()), base(at), audio_clock(shared.has_audio), running(playing), start(at) {}

// Gives seconds into the clip, or -1 while playing but before the sound device has started. played
// counts single samples, two per stereo frame: with start 5 and 2 * kRate samples played, the
// position is 6. While paused before the sound starts, the stored position is given.
double Session::position(const Shared& shared) {
  const std::lock_guard lock(clock_lock);
  if (audio_clock && audio_started) return static_cast<double>(played.load() / 2) / kRate + start;
  if (audio_clock) return shared.playing.load() ? -1.0 : shared.position.load();
  return base + (running ? seconds_since(since) : 0.0);
}

// Folds the time run so far into base, so the position stands still. A second call changes
// nothing.
void Session::pause_clock() {
  const std::lock_guard lock(clock_lock);
  if (!running) return;
  base += seconds_since(since);
  running = false;
}

// Takes the session off the sound clock when there is no sound or no more of it. Without this the
// position would stay at -1 or stop where the sound did. A paused clip stays paused.
void Session::use_wall_clock(const Shared& shared, double at) {
  const std::lock_guard lock(clock_lock);
  audio_clock = false;
  base = at;
  since = dori::clock::steady_now();
  running = shared.playing.load();
}

void Session::end(Shared& shared) {
  // Set before the queues are emptied: decode_loop checks it under frames_lock before it adds a
  // frame, so none is left behind after the swap below.
  stop.store(true);
  {
    const std::lock_guard lock(sound_lock);
    sound.clear();
  }
  // Taken out under frames_lock and recycled after it, so pool_lock isn't taken while frames_lock
  // is held.
  std::deque<Frame> waiting;
  {
    const std::lock_guard lock(frames_lock);
    waiting.swap(frames);
  }
  for (Frame& frame : waiting) recycle_frame(shared, std::move(frame));
  // Wakes a decode thread that waits for room, so it sees the stop without sitting out its
  // timeout.
  frames_wake.notify_all();
}

// Keeps the pixel buffer for decode_loop to use again. Frames of another size, or beyond
// kMaxPooled, are simply freed.
void recycle_frame(Shared& shared, Frame frame) {
  if (frame.width != shared.width || frame.height != shared.height) return;
  const std::lock_guard lock(shared.pool_lock);
  if (shared.pool.size() < kMaxPooled) shared.pool.push_back(std::move(frame));
}

// ---- The decode thread -------------------------------------------------------

void decode_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session) {
  const ThreadEnd counted{*session};
  Shared& sh = *shared;
  Session& s = *session;
  auto pictures = av::Pictures::open(sh.clip, s.start, static_cast<int>(sh.width), static_cast<int>(sh.height), sh.fps,
                                     &s.stop);
  if (!pictures) {
    // A failure after a stop comes from a session nobody watches any more and isn't reported.
    if (!s.stop.load()) {
      const std::lock_guard lock(sh.error_lock);
      sh.error = "Couldn't play the clip: " + pictures.error().message;
    }
    // Set on each way out of this loop: built() takes it as an answer, so a clip without pictures
    // doesn't hold up the next session.
    s.decoder_done.store(true);
    return;
  }
  const std::size_t bytes = sh.width * sh.height * 4;
  for (std::uint64_t i = 0; !s.stop.load(); ++i) {
    Frame frame;
    {
      const std::lock_guard lock(sh.pool_lock);
      if (!sh.pool.empty()) {
        frame = std::move(sh.pool.back());
        sh.pool.pop_back();
      }
    }
    frame.pixels.resize(bytes);
    frame.width = sh.width;
    frame.height = sh.height;
    if (!(*pictures)->next(frame.pixels)) break;
    // Counted from the frame's index, so rounding doesn't add up: at 30 fps and start 5, frame 30
    // is due at 6.0.
    frame.time = static_cast<double>(i) / sh.fps + s.start;
    s.last_time.store(frame.time);
    // At most kMaxQueued frames wait, which bounds memory while paused. The wait ends by itself
    // every 100 ms, so a stop is noticed even without a wake-up.
    std::unique_lock lock(s.frames_lock);
    while (!s.stop.load() && s.frames.size() >= kMaxQueued) s.frames_wake.wait_for(lock, std::chrono::milliseconds(100));
    // Checked again under the lock, since the session may have ended during the wait.
    if (s.stop.load()) break;
    s.frames.push_back(std::move(frame));
  }
  s.decoder_done.store(true);
}

// ---- The sound thread and its speaker ----------------------------------------

Speaker::Speaker(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session)
    : shared_(std::move(shared)), session_(std::move(session)) {
  // Room for the largest take, so refilling inside the device's callback doesn't allocate.
  local_.reserve(kSpeakerTake);
}

// Called by the audio device. Each sample starts as silence; when stopped, paused or out of sound
// it stays so and isn't counted in played, which makes the clock stand still too.
void Speaker::fill(std::span<std::int16_t> out) {
  Shared& sh = *shared_;
  Session& s = *session_;
  for (std::int16_t& sample : out) {
    sample = 0;
    if (s.stop.load() || !sh.playing.load()) continue;
    if (next_ >= local_.size()) {
      local_.clear();
      next_ = 0;
      const std::lock_guard lock(s.sound_lock);
      // Rounded down to an even count so left and right stay paired: of 5 queued samples 4 are
      // taken.
      const std::size_t n = std::min(s.sound.size(), kSpeakerTake) / 2 * 2;
      local_.assign(s.sound.begin(), s.sound.begin() + static_cast<std::ptrdiff_t>(n));
      s.sound.erase(s.sound.begin(), s.sound.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (local_.empty()) continue;
    // Muted samples still count as played, so the picture goes on at the same pace.
    const float gain = sh.muted.load() ? 0.0f : sh.volume.load();
    const float v = static_cast<float>(local_[next_++]) * gain;
    s.played.fetch_add(1);
    // Clamped before the conversion: 30000 at a gain of 1.5 would be 45000 and becomes 32767.
    sample = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
}

// Opens the sound, waits until the session is settled and playing, opens the device, then feeds
// the queue that Speaker::fill empties. At the end it either marks the sound done or hands the
// clock over to wall time.
void audio_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Session> session) {
  const ThreadEnd counted{*session};
  Shared& sh = *shared;
  Session& s = *session;
  auto sound = av::Sound::open(sh.clip, s.start, &s.stop);
  if (!sound) {
    s.use_wall_clock(sh, s.start);
    return;
  }
  // A device only for a session that is kept and plays; a stopped one
  // opens none, even when it stopped while this thread waited for the
  // process's audio lock.
  wait_while(s, [&] { return !s.settled.load() || !sh.playing.load(); });
  if (s.stop.load()) return;
  // The device's callback owns the speaker, which in turn keeps Shared and the session alive as
  // long as the device may call it.
  auto speaker = std::make_shared<Speaker>(shared, session);
  auto sink = dori_ui::audio::Sink::open_default(
      {kRate, 2, 1024}, [speaker](std::span<std::int16_t> out) { speaker->fill(out); }, &s.stop);
  if (!sink) {
    if (!s.stop.load()) s.use_wall_clock(sh, s.start);
    dori_ui::audio::Sink::release_thread_state();
    return;
  }
  {
    // position() reads this flag under the same lock; from here on it counts samples instead of
    // giving -1.
    const std::lock_guard lock(s.clock_lock);
    s.audio_started = true;
  }
  std::vector<std::uint8_t> chunk(kSoundChunkBytes);
  std::uint64_t appended = 0;  // stereo frames
  while (!s.stop.load()) {
    const std::size_t got = (*sound)->read(chunk);
    if (got == 0) break;
    // Waits while paused or while kSoundRoom samples are queued. The lock is held just for the
    // check, so the speaker can take samples in between.
    wait_while(s, [&] {
      if (!sh.playing.load()) return true;
      const std::lock_guard lock(s.sound_lock);
      return s.sound.size() >= kSoundRoom;
    });
    if (s.stop.load()) break;
    // A stereo frame is two 16-bit samples, 4 bytes: 4096 bytes make 1024 frames, or 2048 samples.
    const std::size_t frames = got / 4;
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk.data());
    {
      const std::lock_guard lock(s.sound_lock);
      s.sound.insert(s.sound.end(), samples, samples + frames * 2);
    }
    appended += frames;
  }
  // Drained: everything queued was handed to the device.
  wait_while(s, [&] {
    const std::lock_guard lock(s.sound_lock);
    return !s.sound.empty();
  });
  if (s.stop.load()) {
    s.sound_done.store(true);
  } else {
    // With start 10 and 5 * kRate frames read, the sound ends at 15. If the pictures go on to 20,
    // the wall clock takes over; if they end at 14, the sound is simply done.
    const double sound_end = s.start + static_cast<double>(appended) / kRate;
    const double end = sh.end.load();
    const double picture_end = sh.duration > 0 ? std::min(end, sh.duration) : end;
    if (sound_end < picture_end) {
      // The sound ended before the pictures: they go on, silently, on the
      // wall clock from where the sound stopped, so the last ones show and
      // the end is reached.
      s.use_wall_clock(sh, std::max(static_cast<double>(s.played.load() / 2) / kRate + s.start, s.start));
    } else {
      s.sound_done.store(true);
    }
  }
  sound->reset();
  // The device lives while the session plays on its sound.
  for (;;) {
    {
      // Left on a stop or once use_wall_clock took the session off the sound; until then
      // position() depends on the device.
      const std::lock_guard lock(s.clock_lock);
      if (s.stop.load() || !s.audio_clock) break;
    }
    dori::clock::sleep(std::chrono::milliseconds(20));
  }
  sink->reset();
  dori_ui::audio::Sink::release_thread_state();
}

// ---- The player ---------------------------------------------------------------

namespace {

// Whether the session has come as far as its first picture (or found it
// has none to give).
bool built(Session& s) {
  // A finished decoder counts as well, or a clip that can't be decoded would keep advance()
  // waiting.
  if (s.frame_shown.load() || s.decoder_done.load()) return true;
  const std::lock_guard lock(s.frames_lock);
  return !s.frames.empty();
}

// The session's first picture, once.
std::optional<Frame> first_picture(Session& s) {
  std::optional<Frame> first;
  {
    const std::lock_guard lock(s.frames_lock);
    if (s.frames.empty()) return std::nullopt;
    first = std::move(s.frames.front());
    s.frames.pop_front();
  }
  // Marked just when a frame was really taken; an empty queue returned earlier, and the caller
  // asks again later.
  s.frame_shown.store(true);
  s.frames_wake.notify_all();
  return first;
}

// The clock restarts here because a session may have waited for the one before it, and that wait
// must not count as playing time.
void run(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Session>& session) {
  {
    const std::lock_guard lock(session->clock_lock);
    session->since = dori::clock::steady_now();
  }
  spawn("dori-video-decode", &decode_loop, shared, session);
  if (shared->has_audio) spawn("dori-video-audio", &audio_loop, shared, session);
}

}  // namespace

Player::Player(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

// Doesn't wait for the threads: they hold what they use and leave once they see the stop. session_
// and running_ may be the same session; ending it twice is harmless, as its queues are already
// empty.
Player::~Player() {
  closed_ = true;
  shared_->playing.store(false);
  for (const std::shared_ptr<Session>& s : {std::exchange(session_, nullptr), std::exchange(running_, nullptr)}) {
    if (s) s->end(*shared_);
  }
}

// Replaces any session still waiting to run, so of several quick seeks the last one counts.
void Player::start(bool playing, double at) {
  if (closed_) return;
  finished = false;
  shared_->position.store(at);
  shared_->playing.store(playing);
  session_ = std::make_shared<Session>(*shared_, at, playing);
  advance();
}

// Moves on as far as it can without blocking; take_frame calls it again. The running session is
// left alone until it has its first picture, then ended, and the new one runs once its threads are
// gone. So two sessions don't decode side by side.
void Player::advance() {
  if (!waiting()) return;
  if (running_ && !running_->stop.load()) {
    if (!built(*running_)) return;
    running_->end(*shared_);
  }
  if (running_ && running_->threads.load() > 0) return;
  running_ = session_;
  run(shared_, running_);
}

// Resumes where it stands, or starts over from lower_bound when finished or within 0.05 s of the
// end: with an end of 10, a position of 9.96 starts over.
void Player::play() {
  if (closed_) return;
  if (!finished) {
    const double p = current_position();
    if (p < shared_->end.load() - 0.05) {
      if (!session_) {
        start(true, shared_->position.load());
        return;
      }
      shared_->playing.store(true);
      const std::lock_guard lock(session_->clock_lock);
      if (!session_->running) {
        // Set afresh, or the time spent paused would be added to the position.
        session_->since = dori::clock::steady_now();
        session_->running = true;
      }
      return;
    }
  }
  start(true, lower_bound);
}

void Player::pause() {
  // The speaker stops counting first, so the position read next is where
  // the sound stopped.
  shared_->playing.store(false);
  if (!session_) return;
  if (waiting()) {
    // It has not run: it starts paused where it was asked to.
    const std::lock_guard lock(session_->clock_lock);
    session_->running = false;
    return;
  }
  const double p = session_->position(*shared_);
  // A negative position means the sound hasn't started, so the stored one, where the session was
  // asked to begin, is kept.
  if (p >= 0) shared_->position.store(p);
  session_->pause_clock();
}

// The session's clock counts just while playing; paused, waiting or without a sound clock yet, the
// stored position is given.
double Player::current_position() const {
  if (session_ && !waiting() && shared_->playing.load()) {
    const double p = session_->position(*shared_);
    if (p >= 0) return p;
  }
  return shared_->position.load();
}

// To be called repeatedly while a player is shown: besides handing out frames it runs waiting
// sessions, settles new ones and notices the end. An empty result means that nothing new is to be
// drawn.
std::optional<Frame> Player::take_frame() {
  if (waiting()) {
    // Dragged along the timeline, each session built shows its first
    // picture before the latest wish replaces it.
    std::optional<Frame> first;
    if (running_ && !running_->stop.load() && !running_->frame_shown.load()) first = first_picture(*running_);
    advance();
    return first;
  }
  if (!session_) return std::nullopt;
  Shared& sh = *shared_;
  Session& s = *session_;
  // Tells audio_loop that this session is kept, so the device is opened for it and not for those
  // passed over while dragging.
  if (!s.settled.load() && built(s)) s.settled.store(true);
  if (sh.playing.load()) {
    const double p = s.position(sh);
    if (p < 0) return std::nullopt;
    const double end = sh.end.load();
    bool none_waiting = false;
    {
      const std::lock_guard lock(s.frames_lock);
      none_waiting = s.frames.empty();
    }
    // Finished at the set end, or when the decoder is done, no frame waits, and either the sound
    // is done or 0.2 s have passed since the last picture. That margin leaves a last picture at
    // 9.9 on screen until 10.1.
    if (p >= end ||
        (none_waiting && s.decoder_done.load() && (p > s.last_time.load() + 0.2 || s.sound_done.load()))) {
      sh.playing.store(false);
      finished = true;
      sh.position.store(std::isnan(end) ? p : std::min(p, end));
      s.pause_clock();
      return std::nullopt;
    }
    std::optional<Frame> due;
    std::vector<Frame> late;
    {
      const std::lock_guard lock(s.frames_lock);
      // Takes the newest frame already due. At 5.10 with 5.00, 5.04, 5.08 and 5.12 queued, 5.08 is
      // shown, the two before it are recycled and 5.12 stays.
      while (!s.frames.empty() && s.frames.front().time <= p) {
        if (due) late.push_back(std::move(*due));
        due = std::move(s.frames.front());
        s.frames.pop_front();
      }
    }
    for (Frame& frame : late) recycle_frame(sh, std::move(frame));
    if (due) {
      s.frame_shown.store(true);
      // Frames left the queue, so a decode thread waiting for room can go on.
      s.frames_wake.notify_all();
    }
    return due;
  }
  // While paused one picture is handed out per session, so a seek still shows where it landed.
  if (s.frame_shown.load()) return std::nullopt;
  return first_picture(s);
}

}  // namespace dori_launcher::screens::media::video_player
