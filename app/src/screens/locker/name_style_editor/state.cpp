// The name style the Locker edits: the UI thread's cached copy with its
// on/off flag and the COLOURS section's colour, the writer thread that puts
// it into name-style.json at a pace, the status line and the chat line.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "dori/canvas/font/look_up.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/thread.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::name_style_editor {

namespace {

namespace fs = std::filesystem;
using dori_ui::ui::Ui;

// A drag moves many times a second; the file (an atomic write with fsync)
// follows at most this often.
constexpr dori::clock::Duration kWriteGap = std::chrono::milliseconds(100);
constexpr dori::clock::Duration kPoll = std::chrono::milliseconds(10);

struct Job {
  fs::path data_dir;
  NameStyle style;
  bool enabled = false;
};

// One thread that saves the newest queued style, never sooner than the gap
// after its last save began; a style queued meanwhile replaces the one
// waiting. At its end it saves what still waits, without the gap.
class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(job);
      if (!thread_.joinable()) thread_ = std::thread([this] { dori::thread::guard([this] { run(); }); });
    }
    wake_.notify_all();
  }
  void drop() {
    {
      std::lock_guard lock(mutex_);
      pending_.reset();
    }
    idle_.notify_all();
  }
  // Writes what waits now, without the gap, and returns once it is done.
  void flush() {
    std::unique_lock lock(mutex_);
    hurry_ = true;
    wake_.notify_all();
    idle_.wait(lock, [&] { return !pending_ && !busy_; });
    hurry_ = false;
  }
  std::size_t writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  void set_after(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    after_ = std::make_shared<const std::function<void()>>(std::move(step));
  }

 private:
  void run() {
    dori::thread::set_current_name("dori-name-style");
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return pending_ || stop_; });
      if (!pending_) return;
      while (!stop_ && !hurry_ && pending_ && last_) {
        const dori::clock::SteadyTime now = dori::clock::steady_now();
        // A clock set back (a test's) holds nothing up.
        if (now >= *last_ + kWriteGap || now < *last_) break;
        // Short waits: the process clock may be one that moves on its own.
        wake_.wait_for(lock, std::min<dori::clock::Duration>(*last_ + kWriteGap - now, kPoll));
      }
      if (!pending_) continue;
      Job job = std::move(*pending_);
      pending_.reset();
      busy_ = true;
      last_ = dori::clock::steady_now();
      const auto after = after_;
      lock.unlock();
      // A failed save is not reported: the cache keeps the style and the
      // next change writes the file again.
      (void)dori_core::data::name_style::save(job.data_dir, job.style, job.enabled);
      if (after && *after) dori::thread::guard(*after);
      lock.lock();
      busy_ = false;
      ++writes_;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Job> pending_;
  std::optional<dori::clock::SteadyTime> last_;
  std::shared_ptr<const std::function<void()>> after_;
  std::size_t writes_ = 0;
  bool busy_ = false;
  bool hurry_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// The UI thread's record, for the whole run.
struct State {
  std::optional<NameStyle> cache;
  bool enabled = false;
  std::size_t selected_color = 0;
  bool loading = false;
  std::uint64_t generation = 0;  // one more at every forgetting
  std::vector<Refresh> when_loaded;
  Writer writer;
};

State& state() {
  thread_local State s;
  return s;
}

fs::path data_dir() { return app::app()->env().data_dir; }

struct Loaded {
  NameStyle style;
  bool enabled = false;
};

}  // namespace

namespace {

// The characters the editor and its previews show beyond the interface's
// fonts (the icons, the toggles' dots, the signal bars): the system's fonts
// for them are asked with the style's read, so that the UI thread finds
// the answers when it first lays them out.
void look_up_glyphs() {
  std::string text = "\u25cf\u25cb\u2013\u00b7\u2582\u2584\u2586\u2588";
  for (std::int32_t icon = 1; !effects::icon_glyph(icon).empty(); ++icon) text += effects::icon_glyph(icon);
  for (const int weight : {400, 700}) dori_canvas::font::look_up_characters(text, {weight});
}

}  // namespace

void ensure_loaded(Ui& ui, Refresh when_loaded) {
  State& s = state();
  if (s.cache) return;
  if (when_loaded) s.when_loaded.push_back(std::move(when_loaded));
  if (s.loading) return;
  s.loading = true;
  // Started once the frame that asked is on screen: a page's first frame
  // (the Locker's builds the page and paints the one it leaves) keeps the
  // cores for itself, not sharing them with the system's font matching.
  dori_ui::anim::after_painted(ui, [dir = data_dir(), generation = s.generation](Ui& started) {
    if (generation != state().generation) return;  // forgotten before it started: the newer read runs
    widgets::background(
        started,
        [dir] {
          look_up_glyphs();
          return Loaded{dori_core::data::name_style::style(dir), dori_core::data::name_style::enabled(dir)};
        },
        [generation](Ui& u, Loaded loaded) {
          State& st = state();
          if (generation != st.generation) return;  // forgotten meanwhile: a newer read runs or will
          st.loading = false;
          if (!st.cache) {
            st.cache = std::move(loaded.style);
            st.enabled = loaded.enabled;
          }
          for (const Refresh& done : std::exchange(st.when_loaded, {})) (*done)(u);
        });
  });
}

bool loaded() { return state().cache.has_value(); }

NameStyle current() {
  const State& s = state();
  return s.cache ? *s.cache : dori_core::shared::name_style::default_style();
}

bool enabled() { return state().enabled; }
void set_enabled(bool on) { state().enabled = on; }

std::size_t selected_color() { return state().selected_color; }
void set_selected_color(std::size_t index) { state().selected_color = index; }

void apply(Ui& ui, const NameStyle& style, const Refresh& refresh) {
  State& s = state();
  s.writer.submit(Job{data_dir(), style, s.enabled});
  s.cache = style;
  if (refresh) (*refresh)(ui);
}

void forget_remembered_style() {
  State& s = state();
  s.cache.reset();
  s.loading = false;
  ++s.generation;
  s.writer.drop();
}

void set_after_save(std::function<void()> step) { state().writer.set_after(std::move(step)); }
void flush_writes() { state().writer.flush(); }
std::size_t writes() { return state().writer.writes(); }

std::string status_text() {
  return enabled() ? "On. Every Dori player sees your name like this - changes reach your running game right away."
                   : "Off. Switch it on at the top of the editor.";
}

NodeId mono_label(Ui& ui, std::string_view text, std::string_view colour) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(label, "-fx-text-fill: " + std::string(colour) + "; -fx-font-family: 'Geist Mono'; -fx-font-size: 13px;");
  return label;
}

NodeId chat_line(Ui& ui, std::string_view prefix, const std::optional<std::string>& name,
                 const std::optional<std::string>& suffix) {
  std::vector<NodeId> parts;
  if (!prefix.empty()) parts.push_back(mono_label(ui, prefix, "#FFFFFF"));
  if (name) {
    auto source = std::make_shared<const std::function<std::optional<NameStyle>()>>(
        []() -> std::optional<NameStyle> { return current(); });
    const double width = name_preview::measure(*name, 0, 15) * 1.5 + 30;
    parts.push_back(name_preview::create(ui, *name, std::move(source), false, 15, width));
  }
  if (suffix && !suffix->empty()) parts.push_back(mono_label(ui, *suffix, prefix.empty() ? "#FFFF55" : "#FFFFFF"));
  const NodeId line = ui.hbox(parts, 0);
  ui.set_alignment(line, dori_ui::css::Pos::CenterLeft);
  return line;
}

}  // namespace dori_launcher::screens::locker::name_style_editor
