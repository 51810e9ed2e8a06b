// A recorded clip in the media viewer: Play/Pause, the timeline, the time,
// Trim with its range, and Save as new clip. Frames are read and decoded on
// workers one at a time; the frame timer runs only while the clip plays or
// the timeline is held.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "dori/core/files/text.hpp"
#include "dori/core/log.hpp"
#include "dori/core/media/trim.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori_ui::ui::Ui;
namespace css = dori_ui::css;
namespace mjpeg_avi = dori_core::media::mjpeg_avi;

// Recorded frames are at most 4K pictures; larger headers are refused
// before any pixel is decoded, larger chunks before they are read.
constexpr dori_ui::image::Bound kFrameBound{4096, 4096, 1};
// 32 shifted left by 20 is 33,554,432 bytes, or 32 MiB. fetch_frame compares it with the size in
// the clip's frame list before it reads anything.
constexpr std::uint32_t kMaxFrameBytes = 32u << 20;

std::string seconds(double value) { return dori_core::files::format_decimal(value, 1); }

// True only while the pointer is dragging and the press began on this slider; a drag that started
// elsewhere and passes over it does not count.
bool slider_dragged(const Ui& ui, NodeId slider) {
  const dori_ui::ui::PointerState& pointer = ui.pointer();
  return pointer.dragging && pointer.pressed == slider;
}

// Also covers a press that has not moved yet, which slider_dragged misses. A slider that no longer
// exists counts as not pressed.
bool slider_pressed(const Ui& ui, NodeId slider) {
  const dori_ui::node::Node* n = ui.node(slider);
  return n && (n->state & dori_ui::node::kPressed) != 0;
}

void fetch_frame(Ui& ui, const ClipStatePtr& clip);

// The frame the position is on, read and decoded on a worker; one at a
// time, the latest wish next.
void fetch_frame(Ui& ui, const ClipStatePtr& clip) {
  // Nothing starts while a worker is busy, before the clip is open, or when the wanted frame was
  // the last one asked for.
  if (clip->fetching || !clip->clip || clip->wanted == clip->fetched) return;
  clip->fetching = true;
  // Noted at the request and not at the result. A frame that cannot be read is thus not asked for
  // again and again by the call at the end of the completion.
  clip->fetched = clip->wanted;
  widgets::background(
      ui,
      [source = *clip->clip, index = static_cast<std::uint64_t>(std::max<std::int64_t>(clip->wanted, 0))]()
          -> std::optional<std::optional<dori_ui::image::Image>> {
        // The outer optional tells whether the frame was read at all, the inner one whether it
        // decoded. Leaving here with nullopt means not read.
        if (index >= source->count() || source->frames()[index].size > kMaxFrameBytes) return std::nullopt;
        const dori::Result<std::vector<std::uint8_t>> bytes = source->frame(index);
        if (!bytes) return std::nullopt;
        return dori_ui::image::decode(*bytes, kFrameBound);
      },
      [clip](Ui& u, std::optional<std::optional<dori_ui::image::Image>> shown) {
        // Cleared before the check for a dead picture, so the early return cannot leave the clip
        // marked as busy.
        clip->fetching = false;
        if (!u.live(clip->picture)) return;
        // A frame that could not be read leaves the picture; one that does
        // not decode empties it.
        if (shown) u.set_image(clip->picture, std::move(*shown));
        // Picks up what was wished for meanwhile. If the position went from frame 5 to 8 during
        // the decoding, 8 is next and 6 and 7 are skipped, so slow decoding drops frames and
        // builds no queue.
        fetch_frame(u, clip);
      });
}

// Starts the frame timer again after it went idle.
void wake_timer(Ui& ui, const ClipState& clip) {
  // The slot is empty until start_playback has added the timer, and the index is checked against
  // the list before it is used.
  if (!clip.timer_slot || *clip.timer_slot >= ui.frame_timers().size()) return;
  dori_ui::anim::FrameTimer& timer = ui.frame_timers()[*clip.timer_slot];
  // The slot's handler is compared with the clip's own, because an index alone does not show whose
  // timer sits there now.
  if (!timer.active && dori_ui::anim::runs(timer, clip.timer_handler)) ui.start_timer(*clip.timer_slot);
}

// A primary press on the timeline off the slider's track and thumb (its
// space around them, the marked range) seeks to where it was, as a press
// on the track does.
void seek_to_press(Ui& ui, ClipState& clip, const dori_ui::event::InputEvent& e) {
  if (e.button != dori_ui::event::MouseButton::Primary || !clip.clip) return;
  if (e.target != clip.timeline && e.target != clip.slider && e.target != clip.highlight) return;
  const dori_ui::node::Node* timeline = ui.node(clip.timeline);
  // Before the first layout the width can be 0, and the division below needs a positive one.
  if (!timeline || !(timeline->width > 0)) return;
  // A press at 100 on a timeline 400 wide gives 0.25; with a last frame of 120 the position
  // becomes 30. The clamp keeps a press outside the edges within the clip.
  const double fraction = std::clamp(e.x / timeline->width, 0.0, 1.0);
  clip.position = fraction * clip.last_frame;
  // The value handler of the slider ignores changes while it is not held, so the position is set
  // directly and the slider is only made to match.
  ui.set_slider_value(clip.slider, fraction);
  // Needed for a paused clip: its timer rests, and the picture and the time change only on a tick.
  wake_timer(ui, clip);
}

NodeId ghost(Ui& ui, std::string_view text) {
  const NodeId button = ui.button(text);
  ui.add_class(button, "ghost-button");
  return button;
}

}  // namespace

// Rounds to the nearest frame with halves going up, so 2.5 gives 3 and -2.5 gives -2. Casting NaN
// or a value beyond the 64-bit range is undefined, so those cases are answered before the cast.
std::int64_t frame_at(double position) {
  const double rounded = std::floor(position + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// Position 45 of 300 frames at 30 frames a second reads 1.5 / 10.0s. The fraction of a frame
// counts towards the time.
std::string clip_time_text(double position, std::size_t frames, double fps) {
  return seconds(position / fps) + " / " + seconds(static_cast<double>(frames) / std::max(fps, 1.0)) + "s";
}

// Brings the marked bar and the range label in line with the state. It has to run after each
// change of the range or of the timeline's width, because the bar is placed in pixels.
void refresh_range(Ui& ui, const ClipState& clip) {
  if (!clip.clip || !clip.range) {
    if (const dori_ui::node::Node* n = ui.node(clip.highlight); n && n->visible) ui.set_visible(clip.highlight, false);
    return;
  }
  if (const dori_ui::node::Node* n = ui.node(clip.highlight); n && !n->visible) ui.set_visible(clip.highlight, true);
  const mjpeg_avi::Clip& source = **clip.clip;
  // The number of steps between the first and the last frame, so the last frame sits at the right
  // edge. Counting at least two frames keeps it from being 0 in the divisions below.
  const double g = static_cast<double>(std::max<std::size_t>(source.count(), 2) - 1);
  const dori_ui::node::Node* timeline = ui.node(clip.timeline);
  const double width = timeline ? timeline->width : 0;
  const auto [start, end] = *clip.range;
  // Its own size too: a pass that sizes nodes to their preferred size
  // keeps it.
  const double span = std::max(static_cast<double>(end - start) * width / g, 4.0);
  ui.set_pref_size(clip.highlight, span, 20);
  ui.resize(clip.highlight, span, 20);
  ui.relocate(clip.highlight, static_cast<double>(start) * width / g, 2);
  const double fps = source.fps();
  // Both ends belong to the range, hence the added 1 in the length: frames 30 to 59 at 30 a second
  // are 30 frames, shown as 1.0s.
  ui.set_text(clip.range_label, seconds(static_cast<double>(start) / fps) + "s - " + seconds(static_cast<double>(end) / fps) +
                                    "s  (" + seconds(static_cast<double>(end - start + 1) / fps) + "s)");
}

// Trimming begins with the whole clip marked, from frame 0 to count minus 1. The Trim button is
// disabled until cancel_trim, so the range cannot be reset by a second click.
void start_trim(Ui& ui, ClipState& clip) {
  if (!clip.clip) return;
  clip.range = std::pair<std::int64_t, std::int64_t>{0, static_cast<std::int64_t>((*clip.clip)->count()) - 1};
  ui.set_visible(clip.trim_row, true);
  ui.set_disable(clip.trim, true);
  refresh_range(ui, clip);
}

void cancel_trim(Ui& ui, ClipState& clip) {
  clip.range.reset();
  ui.set_visible(clip.trim_row, false);
  // Trim becomes available again only if a clip is open.
  ui.set_disable(clip.trim, !clip.clip);
  refresh_range(ui, clip);
}

// A mark set beyond the other one is pulled back to one frame from it, and the other stays. With
// 40 to 100 marked, a start at 150 becomes 99 and an end at 10 becomes 41.
void mark_range(Ui& ui, ClipState& clip, bool start) {
  if (!clip.range) return;
  const std::int64_t t = frame_at(clip.position);
  auto& [first, last] = *clip.range;
  if (start) {
    first = std::min(t, last - 1);
  } else {
    last = std::max(t, first + 1);
  }
  refresh_range(ui, clip);
}

void toggle_playing(Ui& ui, ClipState& clip) {
  if (clip.playing) {
    // The timer is not stopped here; its handler sees on the next tick that nothing plays and puts
    // it to rest.
    clip.playing = false;
    ui.set_text(clip.play, "Play");
    return;
  }
  // Play at the end begins anew from frame 0. With a range marked, the next step that moves the
  // position takes it to the start of that range.
  if (clip.position >= clip.last_frame) clip.position = 0;
  clip.playing = true;
  ui.set_text(clip.play, "Pause");
  wake_timer(ui, clip);
}

// One tick: moves the position by the time passed, notes the frame wanted, then updates the slider
// and the time. A previous time of 0 means the first tick after a start or a rest; it moves
// nothing, so the length of a pause is never added.
void advance_playback(Ui& ui, ClipState& clip, std::uint64_t previous_ns, std::uint64_t now_ns) {
  if (!clip.clip) return;
  const double fps = (*clip.clip)->fps();
  const bool dragging = slider_dragged(ui, clip.slider);
  if (previous_ns != 0 && clip.playing && !dragging) {
    // The times are unsigned, so a clock that stood still or went back counts as no time instead
    // of wrapping to a huge step.
    const double elapsed = now_ns > previous_ns ? static_cast<double>(now_ns - previous_ns) : 0.0;
    // The position keeps its fraction between ticks: 0.05 seconds at 30 frames a second add 1.5
    // frames.
    double x = clip.position + elapsed / 1e9 * fps;
    // A marked range plays in a loop, and leaving it on either side leads back to its start. This
    // is tested before the end of the clip, so a range that reaches the last frame loops as well
    // and does not stop.
    if (clip.range && (x < static_cast<double>(clip.range->first) || x > static_cast<double>(clip.range->second))) {
      x = static_cast<double>(clip.range->first);
    } else if (x >= clip.last_frame) {
      clip.playing = false;
      ui.set_text(clip.play, "Play");
      x = clip.last_frame;
    }
    clip.position = x;
  }
  clip.wanted = frame_at(clip.position);
  // While the user holds the slider it leads and the position follows, so writing to it here would
  // pull it out of the hand.
  if (!dragging && !slider_pressed(ui, clip.slider)) {
    ui.set_slider_value(clip.slider, clip.last_frame > 0 ? clip.position / clip.last_frame : 0.0);
  }
  ui.set_text(clip.time, clip_time_text(clip.position, (*clip.clip)->count(), fps));
}

// Builds all the controls at once and returns while the file is still being read by a worker.
// Until start_playback stores the opened clip, clip->clip is empty, which the handlers test before
// they use it.
ClipStatePtr View::mjpeg_controls(Ui& ui, const ItemPtr& item, NodeId stage, NodeId picture, NodeId controls,
                                  NodeId remove) {
  auto clip = std::make_shared<ClipState>();
  ClipState& c = *clip;
  c.item = item;
  c.stage = stage;
  c.picture = picture;
  c.loading = ui.label(dori_ui::node::kLabel, "Label", {}, "Loading clip...");
  ui.set_style(c.loading, "-fx-text-fill: #9aa0b0;");
  ui.insert_child(stage, Ui::kEnd, c.loading);

  c.play = ui.button("Pause");
  ui.add_class(c.play, "primary-button");
  c.slider = ui.slider(0, 1, 0);
  c.highlight = ui.region();
  ui.add_class(c.highlight, "clip-range");
  // Unmanaged, so the layout leaves it alone and refresh_range alone sizes and places it.
  ui.set_managed(c.highlight, false);
  ui.set_visible(c.highlight, false);
  // It only shows the range: a press on it is the timeline's, which seeks
  // there, in trim mode too.
  ui.node(c.highlight)->mouse_transparent = true;
  c.timeline = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane", {"clip-timeline"},
                         {c.highlight, c.slider});
  ui.set_min_height(c.timeline, 24);
  ui.set_pref_height(c.timeline, 24);
  // With a preferred width of 0 and room to grow, the timeline takes what the row has left. The
  // slider inside, whose preferred width follows the timeline, could otherwise keep it from
  // shrinking.
  ui.set_pref_width(c.timeline, 0);
  ui.set_hgrow(c.timeline, 2);
  c.time = ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"}, "0.0s");
  c.trim = ui.button("Trim");
  ui.add_class(c.trim, "glass-button");
  ui.set_graphic(c.trim, ui.icon("scissors", dori_ui::color::Color::parse("#FFFFFF"), 14, 1.9));
  ui.set_disable(c.trim, true);
  ui.set_children(controls, {c.play, c.timeline, c.time, c.trim, remove});

  c.range_label = ui.label(dori_ui::node::kLabel, "Label", {"t-mono"}, "");
  c.set_start = ghost(ui, "Set start");
  c.set_end = ghost(ui, "Set end");
  c.save = ui.button("Save as new clip");
  ui.add_class(c.save, "primary-button");
  const NodeId cancel = ghost(ui, "Cancel");
  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"t-muted"},
                               "Play or drag to a spot, then set start and end. Keys: I / O.");
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, 2);
  c.trim_row = ui.hbox({ui.icon("scissors", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9), c.set_start, c.set_end,
                        c.range_label, hint, gap, cancel, c.save},
                       10);
  ui.set_alignment(c.trim_row, css::Pos::CenterLeft);
  ui.add_class(c.trim_row, "card");
  ui.add_class(c.trim_row, "clip-trim-row");
  ui.set_padding(c.trim_row, css::Insets{10, 14, 10, 14});
  ui.set_visible(c.trim_row, false);
  // Only the hint and the timeline give way to a narrow window.
  for (const NodeId whole : {c.play, c.time, c.trim, c.set_start, c.set_end, c.range_label, cancel, c.save}) {
    ui.set_min_width(whole, dori_ui::layout::kUsePref);
  }

  ui.on(c.timeline, dori_ui::event::kWidthChanged, [clip](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    const dori_ui::node::Node* s = u.node(clip->slider);
    if (!n || !s) return;
    // The comparison ends the exchange: a new layout is asked for only if the width really
    // changed. The range is redrawn in either case, as its pixels depend on the width.
    if (s->pref_width != n->width) {
      u.set_pref_width(clip->slider, n->width);
      u.request_layout(self);
    }
    refresh_range(u, *clip);
  });
  ui.add_event_handler(c.timeline, dori_ui::event::EventType::Pressed,
                       [clip](Ui& u, dori_ui::event::InputEvent& e) { seek_to_press(u, *clip, e); });
  widgets::on_action(ui, c.trim, [clip](Ui& u) { start_trim(u, *clip); });
  widgets::on_action(ui, cancel, [clip](Ui& u) { cancel_trim(u, *clip); });
  widgets::on_action(ui, c.set_start, [clip](Ui& u) { mark_range(u, *clip, true); });
  widgets::on_action(ui, c.set_end, [clip](Ui& u) { mark_range(u, *clip, false); });
  // The view is held weakly, so this button does not keep a closed viewer alive; the clip's state
  // is held by the handlers themselves.
  widgets::on_action(ui, c.save, [weak = weak_from_this(), clip](Ui& u) {
    if (const Ptr view = weak.lock()) view->save_trimmed(u, clip);
  });

  widgets::background(
      ui, [path = item->path] { return mjpeg_avi::read(path); },
      [weak = weak_from_this(), clip](Ui& u, dori::Result<mjpeg_avi::ClipPtr> opened) {
        if (const Ptr view = weak.lock()) view->start_playback(u, std::move(opened), clip);
      });
  return clip;
}

// Takes over when the file has been read. On an error the loading label stays and shows the
// reason; on success it goes, and the controls that need frames are connected.
void View::start_playback(Ui& ui, dori::Result<mjpeg_avi::ClipPtr> opened, const ClipStatePtr& clip) {
  ClipState& c = *clip;
  if (!ui.live(c.stage)) return;
  if (!opened) {
    ui.set_text(c.loading, "Couldn't open this clip: " + opened.error().message);
    return;
  }
  ui.detach(c.loading);
  ui.remove(c.loading);
  ui.set_disable(c.trim, false);
  // A clip without frames stops here. Further down, count minus 1 would wrap round to a huge last
  // frame.
  if ((*opened)->count() == 0) return;
  c.clip = std::move(*opened);
  c.playing = true;
  c.last_frame = static_cast<double>((*c.clip)->count() - 1);

  widgets::on_action(ui, c.play, [clip](Ui& u) { toggle_playing(u, *clip); });
  // A click on the stage fires the Play button's own action, so both ways share toggle_playing.
  ui.set_event_handler(c.stage, dori_ui::event::EventType::Clicked,
                       [play = c.play](Ui& u, dori_ui::event::InputEvent&) { u.fire_action(play); });
  ui.on(c.slider, dori_ui::event::kValueChanged, [clip](Ui& u, NodeId self) {
    // The timer sets the slider on each tick, which also changes its value. Only a change made by
    // hand may move the position, otherwise playback would feed back into itself.
    if (!slider_dragged(u, self) && !slider_pressed(u, self)) return;
    clip->position = u.slider_value(self) * clip->last_frame;
    wake_timer(u, *clip);
  });

  // The run before and the handler's own slot live with the handler.
  auto previous = std::make_shared<std::uint64_t>(0);
  dori_ui::anim::FrameTimer timer;
  timer.name = "dori_launcher::screens::media::view::View::start_playback";
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [clip, previous](Ui& u, std::uint64_t now) {
        if (!u.live(clip->picture)) return;
        advance_playback(u, *clip, *previous, now);
        *previous = now;
        // Comes after advance_playback, which has just set the wanted frame.
        fetch_frame(u, clip);
        // Paused and not held: nothing changes until Play or a drag wakes
        // the timer, so it rests; resuming never jumps.
        if (!clip->playing && !slider_dragged(u, clip->slider) && !slider_pressed(u, clip->slider) &&
            clip->timer_slot && *clip->timer_slot < u.frame_timers().size()) {
          u.frame_timers()[*clip->timer_slot].active = false;
          *previous = 0;
        }
      });
  // Kept before the timer is moved away below; wake_timer needs it to recognise the slot.
  c.timer_handler = timer.handler;
  const std::size_t slot = ui.add_frame_timer(std::move(timer));
  c.timer_slot = slot;
  playback_timer() = slot;
  ui.start_timer(slot);
}

void View::save_trimmed(Ui& ui, const ClipStatePtr& clip) {
  if (!clip->clip || !clip->range) return;
  // Disabled until the worker is done, so a second click cannot start a second write of the same
  // range.
  ui.set_disable(clip->save, true);
  widgets::background(
      ui,
      [source = clip->item->path, opened = *clip->clip, range = *clip->range]() -> dori::Result<fs::path> {
        return mjpeg_avi::write_trimmed(source, *opened, range.first, range.second);
      },
      [weak = weak_from_this(), clip](Ui& u, dori::Result<fs::path> made) {
        // If the viewer was closed meanwhile, the writing has still run to its end, but there is
        // nothing left to update.
        if (!u.live(clip->save)) return;
        u.set_disable(clip->save, false);
        // On a failure the range and the trim row stay as they are, so saving can be tried again;
        // only a success ends trim mode.
        if (!made) {
          dori_core::log_line("WARN", "Couldn't save the trimmed clip: " + made.error().message);
          widgets::toast(u, clip->save, "warning", "#FF7A7E", "Couldn't save: " + made.error().message);
          return;
        }
        cancel_trim(u, *clip);
        widgets::toast(u, clip->save, "check", "#3DDC97", "Saved " + dori::utf8::lossy(made->filename().native()));
        if (const Ptr view = weak.lock()) view->load(u);
      });
}

}  // namespace dori_launcher::screens::media::view
