/*
 * Plays one clip inside the viewer, with a timeline, trim handles, volume and keys, and fetches
 * ffmpeg when an action needs it. Opening builds the nodes at once, while the clip is probed on a
 * worker; the player and a frame timer exist only after that succeeds. From then on the tick
 * copies new frames into the picture and redraws the timeline, and it switches itself off when
 * paused. Whatever changes the position or the play state must therefore wake it again. Handlers
 * share one PlayerState through weak pointers, and trimming edits its selection first and the
 * player's bounds on release.
 */
#include "dori/launcher/screens/clips/player_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/canvas/gfx/image.hpp"
#include "dori/core/media/av.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::player_view {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace css = dori_ui::css;
namespace key = dori_ui::event::key;
using video_player::Player;

// Takes the place of the duration as upper limit when a clip reports none, so that the bounds are
// not cut to zero.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr const char* kTrimIdle = "-fx-background-color: #E4E4E8; -fx-background-radius: 3;";
constexpr const char* kTrimHover = "-fx-background-color: white; -fx-background-radius: 3;";

dori_ui::color::Color white() { return dori_ui::color::Color::parse("#FFFFFF"); }

void set_cursor(Ui& ui, NodeId node, css::Cursor cursor) {
  if (dori_ui::node::Node* n = ui.node(node)) n->style.edit().cursor = cursor;
}

void set_mouse_transparent(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->mouse_transparent = true;
}

double width_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n ? n->width : 0;
}

// The pointer's x in the timeline, whatever node the event reached.
double timeline_x(const Ui& ui, const PlayerState& state, const InputEvent& e) {
  return ui.scene_to_local(state.timeline, e.scene_x, e.scene_y).x;
}

// 0 while no player exists; layout_timeline treats that as an unknown length.
double duration_of(const PlayerState& state) { return state.player ? state.player->shared().duration : 0.0; }

// The time under x on a timeline of width `w` for a clip of `d` seconds.
double time_at(double x, double w, double d) { return std::clamp(x / std::max(w, 1.0), 0.0, 1.0) * d; }

// A nan-aware min and max: the first value when the other is not a number.
double min_or(double a, double b) { return std::isnan(b) ? a : std::min(a, b); }
double max_or(double a, double b) { return std::isnan(b) ? a : std::max(a, b); }

void set_play_icon(Ui& ui, PlayerState& state, bool playing) {
  ui.set_graphic(state.play_button, ui.icon(playing ? "pause" : "play", white(), 14, 1.9));
}

// Mute is a flag of its own beside the volume, so unmuting brings back the loudness set before.
void toggle_mute(Ui& ui, PlayerState& state) {
  if (state.player) state.player->shared().muted.store(!state.player->shared().muted.load());
  ClipPlayerView::update_volume_icon(ui, state);
}

// Whether the node is under some window's root, overlay or popup.
bool shown(const Ui& ui, NodeId node) { return ui.window_of(node).has_value(); }

}  // namespace

// Looks for an ffmpeg already there first and downloads only if that fails and both the address
// and the checksum are configured. The notice runs right before the download, so it is not heard
// when a copy is found.
dori::Result<std::string> ensure_ffmpeg(const dori_core::Env& env, const std::filesystem::path& folder,
                                        const dori_core::endpoints::Endpoints& endpoints, const std::function<void()>& notice,
                                        dori_core::media::clip_tools::FindFFmpeg find) {
  if (std::optional<std::string> found = find(folder)) return *found;
  if (endpoints.ffmpeg_download.empty() || endpoints.ffmpeg_sha256.empty()) {
    return dori::Error(std::string(dori_core::media::clip_tools::kNotInstalled));
  }
  if (notice) notice();
  return dori_core::media::clip_tools::fetch_ffmpeg(env, folder, endpoints.ffmpeg_download, endpoints.ffmpeg_sha256, find);
}

// Hands the ffmpeg path to `then`. A path found earlier is used at once, before this call returns;
// otherwise the search runs on a worker and `then` follows later on the UI side.
void with_ffmpeg(Ui& ui, const std::shared_ptr<FFmpegOnDemand>& tools, NodeId button, NodeId notice,
                 std::function<void(Ui&, const std::string&)> then) {
  if (tools->ffmpeg) {
    then(ui, *tools->ffmpeg);
    return;
  }
  // Tests and sets the flag in one step. A call made while a search is running is dropped, and its
  // `then` is not run.
  if (std::exchange(tools->looking, true)) return;
  ui.set_disable(button, true);
  widgets::background(
      ui,
      [env = tools->env, folder = tools->folder, find = tools->find, wake = ui.waker(),
       notice]() -> dori::Result<std::string> {
        // The worker doesn't touch nodes itself: it posts the text to the UI, where the notice may
        // be gone by the time the task runs.
        const auto tell = [&wake, notice] {
          (void)wake.post([notice](Ui& u) {
            if (u.live(notice)) u.set_text(notice, kGettingFFmpeg);
          });
        };
        // Runs inside the worker's function, which is why `tell` may hold `wake` by reference.
        return ensure_ffmpeg(env, folder, dori_core::endpoints::current(), tell, find);
      },
      [tools, button, notice, then = std::move(then)](Ui& u, dori::Result<std::string> found) {
        // Cleared before the check on the button: the tools are shared, and leaving early with the
        // flag set would block each later search.
        tools->looking = false;
        if (!u.live(button)) return;
        u.set_disable(button, false);
        // On failure the path stays empty and the button is enabled again, so another click starts
        // a new search.
        if (!found) {
          if (u.live(notice)) u.set_text(notice, found.error().message);
          return;
        }
        tools->ffmpeg = *found;
        then(u, *found);
      });
}

// Minutes and seconds without hours: 75.9 gives "1:15" and 3725 gives "62:05". Negative values and
// nan fail the test `seconds > 0` and show as "0:00".
std::string clock_text(double seconds) {
  const double whole = seconds > 0 ? std::floor(seconds) : 0.0;
  // Casting a double beyond the range of int64 is undefined, so values from 9.2e18 up, infinity
  // included, become the largest integer instead.
  const auto total = whole >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(whole);
  const std::int64_t s = total % 60;
  return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// Returns as soon as the nodes stand, before the clip is known to open. Until opened() has run
// there is no player, so the handlers have to cope with an empty one.
ClipPlayerView ClipPlayerView::open(Ui& ui, const std::filesystem::path& clip, bool scripted) {
  auto state = std::make_shared<PlayerState>();
  PlayerState& s = *state;
  // The handlers live in the Ui and hold only this weak pointer; a strong one would keep the
  // state, and the player in it, alive as long as the nodes.
  std::weak_ptr<PlayerState> weak = state;

  s.picture = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(s.picture, true);
  ui.set_smooth(s.picture, true);
  s.status = ui.label(dori_ui::node::kLabel, "Label", {}, "Loading clip...");
  ui.set_style(s.status, "-fx-text-fill: #9aa0b0;");
  const NodeId stage = ui.stack_pane({s.picture, s.status});
  ui.add_class(stage, "clip-player-stage");
  ui.set_style(stage, "-fx-background-color: #07070a; -fx-background-radius: 12;");
  // With no minimum or preferred size the stage takes the room left over by vgrow. The picture's
  // fit size follows the stage, so the stage must not take its size from the picture.
  ui.set_min_size(stage, 0, 0);
  ui.set_pref_size(stage, 0, 0);
  set_cursor(ui, stage, css::Cursor::Hand);
  ui.set_vgrow(stage, 2);
  ui.on(stage, dori_ui::event::kWidthChanged, [picture = s.picture](Ui& u, NodeId self) {
    // Leaves 8 units free: a stage 640 wide gives a picture of at most 632, and one narrower than
    // 8 gives 0 instead of a negative width.
    u.set_fit_width(picture, std::max(width_of(u, self) - 8, 0.0));
  });
  ui.on(stage, dori_ui::event::kHeightChanged, [picture = s.picture](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    u.set_fit_height(picture, std::max((n ? n->height : 0) - 8, 0.0));
  });
  ui.set_event_handler(stage, EventType::Clicked, [weak](Ui& u, InputEvent&) {
    if (const StatePtr st = weak.lock()) toggle_play(u, *st);
  });

  s.play_button = ui.button("");
  ui.add_class(s.play_button, "primary-button");
  ui.set_style(s.play_button, "-fx-background-radius: 999; -fx-min-width: 34; -fx-min-height: 34; -fx-padding: 0;");
  ui.set_graphic(s.play_button, ui.icon("pause", white(), 14, 1.9));
  ui.set_event_handler(s.play_button, EventType::Action, [weak](Ui& u, InputEvent&) {
    if (const StatePtr st = weak.lock()) toggle_play(u, *st);
  });

  s.time_label = ui.label(dori_ui::node::kLabel, "Label", {"t-mono"}, "0:00 / 0:00");
  ui.set_min_width(s.time_label, dori_ui::layout::kUsePref);

  s.track = ui.region();
  ui.set_style(s.track, "-fx-background-color: #2a2a33; -fx-background-radius: 3;");
  s.selection_bar = ui.region();
  ui.set_style(s.selection_bar, "-fx-background-color: #4a4a57; -fx-background-radius: 3;");
  s.progress = ui.region();
  ui.set_style(s.progress, "-fx-background-color: #E0262E; -fx-background-radius: 3;");
  s.bubble = ui.label(dori_ui::node::kLabel, "Label", {}, "");
  ui.set_style(s.bubble, "-fx-background-color: #101014; -fx-text-fill: white; -fx-padding: 2 6; "
                         "-fx-background-radius: 5; -fx-font-size: 11;");
  ui.set_visible(s.bubble, false);
  ui.set_managed(s.bubble, false);
  // Unmanaged, so the pane's layout leaves the bars alone and layout_timeline places them; mouse
  // transparent, so a press on a bar reaches the timeline.
  for (const NodeId bar : {s.track, s.selection_bar, s.progress}) {
    ui.set_managed(bar, false);
    set_mouse_transparent(ui, bar);
  }
  s.knob = ui.circle(5);
  ui.set_fill(s.knob, css::Paint{dori_ui::color::Color::parse("#FFFFFF")});
  ui.set_managed(s.knob, false);
  set_mouse_transparent(ui, s.knob);
  s.start_handle = trim_handle(ui);
  s.end_handle = trim_handle(ui);

  s.timeline = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane", {"clip-player-timeline"},
                         {s.track, s.selection_bar, s.progress, s.knob, s.start_handle, s.end_handle, s.bubble});
  ui.set_min_height(s.timeline, 34);
  ui.set_pref_height(s.timeline, 34);
  ui.set_pref_width(s.timeline, 0);
  set_cursor(ui, s.timeline, css::Cursor::Hand);
  ui.set_hgrow(s.timeline, 2);
  // The unmanaged children don't follow a new width by themselves, and the tick may be asleep, so
  // they are placed again here.
  ui.on(s.timeline, dori_ui::event::kWidthChanged, [weak](Ui& u, NodeId) {
    if (const StatePtr st = weak.lock()) layout_timeline(u, *st);
  });
  for (const EventType type : {EventType::Pressed, EventType::Dragged}) {
    ui.set_event_handler(s.timeline, type, [weak](Ui& u, InputEvent& e) {
      const StatePtr st = weak.lock();
      // A press or drag on a trim handle belongs to the trim and must not seek as well.
      if (!st || !st->player || e.target == st->start_handle || e.target == st->end_handle) return;
      const double t = time_at(timeline_x(u, *st, e), width_of(u, st->timeline), duration_of(*st));
      seek_to(*st, t);
      // The tick may have stopped in a pause; without this the new picture and position would not
      // show.
      wake_tick(u, *st);
    });
  }
  ui.set_event_handler(s.timeline, EventType::Moved, [weak](Ui& u, InputEvent& e) {
    const StatePtr st = weak.lock();
    if (!st) return;
    const double x = timeline_x(u, *st, e);
    // On a timeline 400 wide and a clip of 60 s, x = 100 gives 15 s, shown as "0:15". Without a
    // player the bubble shows "0:00".
    const double t = st->player ? std::floor(std::max(time_at(x, width_of(u, st->timeline), duration_of(*st)), 0.0)) : 0;
    show_bubble(u, *st, clock_text(t), x);
  });
  ui.set_event_handler(s.timeline, EventType::Exited, [weak](Ui& u, InputEvent&) {
    if (const StatePtr st = weak.lock()) u.set_visible(st->bubble, false);
  });

  s.volume_button = ui.button("");
  ui.add_class(s.volume_button, "ghost-button");
  ui.set_graphic(s.volume_button, ui.icon("volume", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
  ui.set_tooltip(s.volume_button, dori_ui::ui::Tooltip::make("Mute (M)"));
  ui.set_event_handler(s.volume_button, EventType::Action, [weak](Ui& u, InputEvent&) {
    if (const StatePtr st = weak.lock()) toggle_mute(u, *st);
  });
  s.volume_slider = ui.slider(0, 1, 0.8);
  ui.set_pref_width(s.volume_slider, 80);
  ui.on(s.volume_slider, dori_ui::event::kValueChanged, [weak](Ui& u, NodeId self) {
    const StatePtr st = weak.lock();
    if (!st) return;
    // Moving the slider also unmutes. Before the clip is open there is nothing to store; opened()
    // reads the slider's position itself.
    if (st->player) {
      st->player->shared().muted.store(false);
      st->player->shared().volume.store(static_cast<float>(std::clamp(u.slider_value(self), 0.0, 1.0)));
    }
    update_volume_icon(u, *st);
  });

  attach_handle_drag(ui, state, s.start_handle, true);
  attach_handle_drag(ui, state, s.end_handle, false);

  const NodeId controls =
      ui.hbox({s.play_button, s.time_label, s.timeline, s.volume_button, s.volume_slider}, 12);
  ui.set_alignment(controls, css::Pos::CenterLeft);
  ui.add_class(controls, "card");
  ui.add_class(controls, "clip-player-controls");
  ui.set_padding(controls, css::Insets{6, 14, 6, 8});

  s.root = ui.vbox({stage, controls}, 10);
  ui.add_class(s.root, "clip-player");
  if (dori_ui::node::Node* n = ui.node(s.root)) n->focus_traversable = true;
  // Keys handled here are consumed; others return early and stay free for whoever else listens.
  ui.set_event_handler(s.root, EventType::KeyPressed, [weak](Ui& u, InputEvent& e) {
    const StatePtr st = weak.lock();
    if (!st) return;
    if (e.key == key::letter('m')) {
      toggle_mute(u, *st);
    } else if (e.key == key::kSpace) {
      toggle_play(u, *st);
    } else if (e.key == key::kLeft || e.key == key::kRight) {
      seek_by(*st, e.key == key::kLeft ? -5.0 : 5.0);
      wake_tick(u, *st);
    } else {
      return;
    }
    e.consumed = true;
  });
  // Built before its page is shown, the player closes only once it has
  // been under a window and is no longer.
  ui.on(s.root, dori_ui::event::kSceneChanged, [weak, was_shown = false](Ui& u, NodeId self) mutable {
    const StatePtr st = weak.lock();
    if (!st || st->closed) return;
    if (shown(u, self)) {
      was_shown = true;
    } else if (was_shown) {
      close(*st, u);
    }
  });

  const ClipPlayerView view{state, s.root};
  // A scripted view gets its nodes but no probe, so no player or timer comes by itself.
  if (scripted) return view;
  std::string clip_text = dori::utf8::lossy(clip.native());
  widgets::background(
      ui, [clip_text] { return dori_core::media::av::probe(clip_text); },
      [weak, clip_text](Ui& u, dori::Result<dori_core::media::clip_tools::Info> info) {
        if (const StatePtr st = weak.lock()) opened(u, st, clip_text, std::move(info));
      });
  return view;
}

// Second half of open(), run once the probe is back. A failure leaves the player empty and its
// message in the status label, which no tick then overwrites.
void ClipPlayerView::opened(Ui& ui, const StatePtr& state, const std::string& clip,
                            dori::Result<dori_core::media::clip_tools::Info> info) {
  PlayerState& s = *state;
  // The page may have been left while the probe ran; a player made now would start for a view that
  // is already closed.
  if (s.closed) return;
  if (!info) {
    ui.set_text(s.status, "Couldn't open this clip: " + info.error().message);
    return;
  }
  auto player = std::make_unique<Player>(video_player::Shared::make(clip, *info));
  // Starts paused at 0, so the volume can be taken from the slider before play() lets any sound
  // out.
  player->start(false, 0);
  // The whole clip is selected at first. Elsewhere a selection_end of 0 or less is read as the
  // clip's end.
  s.selection_end = info->duration;
  player->shared().volume.store(static_cast<float>(std::clamp(ui.slider_value(s.volume_slider), 0.0, 1.0)));
  player->play();
  s.player = std::move(player);
  start_timer(ui, state);
}

// Registers the tick with the Ui and keeps its slot, the index into ui.frame_timers() that the
// tick, wake_tick and close use to switch it.
void ClipPlayerView::start_timer(Ui& ui, const StatePtr& state) {
  dori_ui::anim::FrameTimer timer;
  timer.name = "dori_launcher::screens::media::player_view::ClipPlayerView::start_timer";
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [weak = std::weak_ptr<PlayerState>(state)](Ui& u, std::uint64_t) {
        if (const StatePtr st = weak.lock()) tick(u, *st);
      });
  const std::size_t slot = ui.add_frame_timer(std::move(timer));
  state->timer = slot;
  ui.start_timer(slot);
}

// Can be called more than once: the slot is taken out by the exchange and the player is already
// reset. The timer is switched off but its entry stays in the list.
void ClipPlayerView::close(PlayerState& state, Ui& ui) {
  state.closed = true;
  if (const std::optional<std::size_t> slot = std::exchange(state.timer, std::nullopt)) {
    if (*slot < ui.frame_timers().size()) ui.frame_timers()[*slot].active = false;
  }
  state.player.reset();
}

// One frame's work: takes over a new picture if there is one, then brings the status, time, play
// icon and timeline in line with the player.
void ClipPlayerView::tick(Ui& ui, PlayerState& state) {
  if (!state.player) return;
  Player& player = *state.player;
  std::optional<video_player::Frame> frame = player.take_frame();
  const std::optional<std::string> error = player.shared().error_text();
  const double position = player.current_position();
  const double duration = player.shared().duration;
  const bool playing = player.shared().playing.load();
  if (frame) {
    std::optional<dori_ui::image::Image> image;
    // Four bytes per pixel without padding: 1280 x 720 makes rows of 5,120 bytes and needs
    // 3,686,400 in all. A frame with fewer bytes is skipped, as the copy would read past its end.
    const std::size_t row = frame->width * 4;
    if (frame->width > 0 && frame->height > 0 && frame->pixels.size() >= row * frame->height) {
      dori_canvas::gfx::Image raster =
          dori_canvas::gfx::Image::create(static_cast<int>(frame->width), static_cast<int>(frame->height));
      if (raster) {
        auto* out = reinterpret_cast<std::uint8_t*>(raster.pixels());
        const auto stride = static_cast<std::size_t>(raster.stride());
        // Copied row by row because the raster's stride can be longer than a row of the frame.
        for (std::size_t y = 0; y < frame->height; ++y) {
          std::copy_n(frame->pixels.data() + y * row, row, out + y * stride);
        }
        raster.mark_dirty();
        image = dori_ui::image::Image::from_raster(std::move(raster));
      }
    }
    // Given back whether or not it became an image, and only after the copy, since the pixels are
    // moved away here.
    video_player::recycle_frame(player.shared(), std::move(*frame));
    if (image) {
      if (const dori_ui::node::Node* n = ui.node(state.status); n && n->visible) ui.set_visible(state.status, false);
      ui.set_image(state.picture, std::move(image));
    }
  }
  // Comes after the picture, which hides the status label; in this order an error arriving in the
  // same tick stays visible.
  if (error) {
    ui.set_visible(state.status, true);
    ui.set_text(state.status, *error);
  }
  ui.set_text(state.time_label, clock_text(position) + " / " + clock_text(duration));
  // The icon is made anew only when the state changes, not on each frame.
  if (state.shown_playing != playing) {
    state.shown_playing = playing;
    set_play_icon(ui, state, playing);
  }
  layout_timeline(ui, state);
  // Paused with its picture shown (or none to come), nothing changes until
  // a play, a seek or a handle wakes the tick: an idle player costs nothing.
  const std::shared_ptr<video_player::Session>& session = player.session();
  if (!playing && session && (session->frame_shown.load() || session->decoder_done.load()) && state.timer &&
      *state.timer < ui.frame_timers().size()) {
    // The last step, so the label, icon and timeline already show the paused state when the timer
    // stops.
    ui.frame_timers()[*state.timer].active = false;
  }
}

// Does nothing before the clip is open or after close(), when there is no slot, nor while the
// timer is already running.
void ClipPlayerView::wake_tick(Ui& ui, PlayerState& state) {
  if (!state.timer || *state.timer >= ui.frame_timers().size() || ui.frame_timers()[*state.timer].active) return;
  ui.start_timer(*state.timer);
}

// Places the timeline's children by hand from its width, the selection and the position. Other
// code changes the state and then calls this or wakes the tick.
void ClipPlayerView::layout_timeline(Ui& ui, PlayerState& s) {
  const dori_ui::node::Node* n = ui.node(s.timeline);
  if (!n) return;
  const double w = n->width;
  const double c = n->height / 2;
  const double d = duration_of(s);
  const double p = s.player ? s.player->current_position() : 0.0;
  const auto put = [&ui](NodeId node, double x, double y, double width, double height) {
    ui.resize(node, width, height);
    ui.relocate(node, x, y);
  };
  put(s.track, 0, c - 3, w, 6);
  const auto place_handle = [&ui](NodeId handle, double x, double y) { ui.relocate(handle, x, y); };
  // No player or no known length: the selection fills the track and the handles sit at its two
  // ends, which avoids dividing by zero below.
  if (d <= 0) {
    put(s.selection_bar, 0, c - 3, w, 6);
    put(s.progress, 0, c - 3, 0, 6);
    place_handle(s.start_handle, -4, c - 11);
    place_handle(s.end_handle, w - 4, c - 11);
    return;
  }
  // With w = 400, d = 40, a selection from 10 to 30 and the position at 20, start is 100, end is
  // 300 and k is 200.
  const double start = s.selection_start * w / d;
  const double end = (s.selection_end > 0 ? s.selection_end : d) * w / d;
  const double k = std::min(p / d, 1.0) * w;
  // At least 2 wide, so a very short selection in a long clip can still be seen.
  put(s.selection_bar, start, c - 3, std::max(end - start, 2.0), 6);
  // Runs from the selection's start to the position but no further than its end; a position before
  // the start gives width 0.
  put(s.progress, start, c - 3, std::max(min_or(k, end) - start, 0.0), 6);
  // The offsets centre each shape on its point: the knob has a radius of 5, the handles are 8 by
  // 22.
  ui.relocate(s.knob, k - 5, c - 5);
  place_handle(s.start_handle, start - 4, c - 11);
  place_handle(s.end_handle, end - 4, c - 11);
}

// Runs when a handle is released, not at each step of a drag, so the hook sees the settled
// selection.
void ClipPlayerView::notify_selection(Ui& ui, PlayerState& state) {
  if (state.on_selection_change) {
    // A copy: the hook may set another one.
    const std::function<void(Ui&)> hook = state.on_selection_change;
    hook(ui);
  }
}

void ClipPlayerView::toggle_play(Ui& ui, PlayerState& state) {
  if (state.player) {
    if (state.player->shared().playing.load()) {
      state.player->pause();
    } else {
      state.player->play();
    }
  }
  // A paused tick has switched itself off, so play has to wake it. While the clip is still loading
  // this does nothing and the click only moves the focus.
  wake_tick(ui, state);
  // The keys are handled on the root, so it takes the focus back after a click on the stage or the
  // button.
  ui.focus(state.root);
}

// Keeps the target inside the trimmed range and leaves a paused clip paused. It has no Ui to work
// with, so callers wake the tick themselves.
void ClipPlayerView::seek_to(PlayerState& state, double t) {
  if (!state.player) return;
  Player& player = *state.player;
  // With bounds of 10 and 30, a target of 35 becomes 29.98 and one of 4 becomes 10. The lower
  // bound is applied last and wins if the range is very short.
  t = min_or(t, player.shared().end.load() - 0.02);
  t = max_or(t, player.lower_bound);
  player.start(player.shared().playing.load(), t);
}

// Needs no limits of its own: from 3 s, a step of -5 asks for -2 and seek_to raises that to the
// lower bound.
void ClipPlayerView::seek_by(PlayerState& state, double dx) {
  if (!state.player) return;
  seek_to(state, state.player->current_position() + dx);
}

void ClipPlayerView::show_bubble(Ui& ui, PlayerState& state, const std::string& text, double x) {
  ui.set_text(state.bubble, text);
  if (const dori_ui::node::Node* n = ui.node(state.bubble); n && !n->visible) {
    ui.set_visible(state.bubble, true);
    // The bubble stays out of the timeline's layout.
    ui.set_managed(state.bubble, false);
  }
  // Styled and sized right away, because the width read next must be that of the new text.
  ui.apply_css(state.bubble);
  ui.autosize(state.bubble);
  const double w = width_of(ui, state.bubble);
  const double room = width_of(ui, state.timeline) - w;
  // Centred on x but kept within the timeline: 400 wide with a bubble of 60, x = 390 gives 340
  // instead of 360, and x = 10 gives 0 instead of -20.
  const double left = std::max(std::isnan(room) ? x - w / 2 : std::min(x - w / 2, room), 0.0);
  ui.relocate(state.bubble, left, -18);
}

void ClipPlayerView::update_volume_icon(Ui& ui, PlayerState& state) {
  // Shows the muted icon also without a player and for a slider pulled practically to zero, not
  // just for the mute flag.
  const bool off = !state.player || state.player->shared().muted.load() || state.player->shared().volume.load() <= 0.001f;
  ui.set_graphic(state.volume_button, ui.icon(off ? "volume-off" : "volume", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
}

NodeId ClipPlayerView::trim_handle(Ui& ui) {
  const NodeId handle = ui.region();
  ui.add_class(handle, "clip-trim-handle");
  ui.set_style(handle, "-fx-background-color: #E4E4E8; -fx-background-radius: 3; -fx-border-color: #6a6a78; "
                       "-fx-border-width: 0 0 0 0;");
  ui.set_min_size(handle, 8, 22);
  ui.set_pref_size(handle, 8, 22);
  ui.set_max_width(handle, 8);
  ui.set_max_height(handle, 22);
  // An unmanaged node isn't sized by its parent, and layout_timeline only moves the handles, so
  // the size is set here.
  ui.resize(handle, 8, 22);
  ui.set_managed(handle, false);
  set_cursor(ui, handle, css::Cursor::HResize);
  ui.set_event_handler(handle, EventType::Entered, [](Ui& u, InputEvent& e) { u.set_style(e.source, kTrimHover); });
  ui.set_event_handler(handle, EventType::Exited, [](Ui& u, InputEvent& e) { u.set_style(e.source, kTrimIdle); });
  return handle;
}

// Dragging changes just the selection and what is drawn; the player's bounds follow on release, so
// playback isn't restarted at each step.
void ClipPlayerView::attach_handle_drag(Ui& ui, const StatePtr& state, NodeId handle, bool is_start) {
  std::weak_ptr<PlayerState> weak = state;
  ui.set_event_handler(handle, EventType::Pressed, [weak](Ui&, InputEvent& e) {
    // Consumed here and in the next two handlers, so the timeline underneath doesn't take the same
    // gesture for a seek.
    e.consumed = true;
    if (const StatePtr st = weak.lock(); st && st->player) st->player->pause();
  });
  ui.set_event_handler(handle, EventType::Dragged, [weak, is_start](Ui& u, InputEvent& e) {
    e.consumed = true;
    const StatePtr st = weak.lock();
    if (!st || !st->player) return;
    PlayerState& s = *st;
    const double x = timeline_x(u, s, e);
    const double d = duration_of(s);
    const double t = time_at(x, width_of(u, s.timeline), d);
    double shown_value = 0;
    std::string label;
    if (is_start) {
      const double e_end = s.selection_end > 0 ? s.selection_end : d;
      // Stays at least 0.5 s before the end: with the end at 30, a drag to 29.8 gives 29.5. The 0
      // comes last, so a clip shorter than 0.5 s doesn't get a negative start.
      s.selection_start = std::max(min_or(t, e_end - 0.5), 0.0);
      shown_value = s.selection_start;
      label = "Start ";
    } else {
      // The end stays 0.5 s after the start, then is cut to the clip's length: with the start at
      // 10, a drag to 10.2 gives 10.5.
      const double low = max_or(t, s.selection_start + 0.5);
      s.selection_end = std::isnan(d) ? low : std::min(low, d);
      shown_value = s.selection_end > 0 ? s.selection_end : d;
      label = "End ";
    }
    const double length = (s.selection_end > 0 ? s.selection_end : d) - s.selection_start;
    show_bubble(u, s, label + clock_text(shown_value) + "  \u00b7  " + clock_text(length), x);
    layout_timeline(u, s);
  });
  ui.set_event_handler(handle, EventType::Released, [weak, is_start](Ui& u, InputEvent& e) {
    e.consumed = true;
    const StatePtr st = weak.lock();
    if (!st) return;
    PlayerState& s = *st;
    if (s.player) {
      Player& player = *s.player;
      const double d = player.shared().duration;
      const double a = s.selection_start;
      const double b = s.selection_end > 0 ? s.selection_end : d;
      const double limit = d > 0 ? d : kLargest;
      // Set before the end, which is measured from it: the end lies at least 0.1 s later, so the
      // player's range is not empty.
      player.lower_bound = std::max(std::min(a, limit), 0.0);
      player.shared().end.store(std::max(std::min(b, limit), player.lower_bound + 0.1));
      // Previews the edge just moved: the start handle plays from the start, the end handle from
      // one second before the end. For 10 to 30 that is 29; for 10 to 10.5 it is 10, as it must
      // not precede the start.
      double r = is_start ? a : std::max(a, b - 1);
      r = std::min(r, player.shared().end.load() - 0.02);
      r = std::max(r, player.lower_bound);
      // The press paused the player, so unless it was started again meanwhile this shows the
      // picture at r and stays paused.
      player.start(player.shared().playing.load(), r);
      wake_tick(u, s);
    }
    // Outside the player check, so the bubble goes away and the hook runs even when no clip is
    // open.
    u.set_visible(s.bubble, false);
    notify_selection(u, s);
  });
}

}  // namespace dori_launcher::screens::media::player_view
