// A recorded clip in the viewer, driven by a fake frame clock: playback,
// seeking, trim mode and Save as new clip, on clips written in a temp
// folder by the clip writer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/core/media/mjpeg_avi.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "icon_look.hpp"
#include "log_capture.hpp"
#include "paint/paint_fixture.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori_ui::ui::Ui;
using Bytes = std::vector<std::uint8_t>;
namespace mjpeg_avi = dori_core::media::mjpeg_avi;

// Frame timers count in nanoseconds, so this is one second of the fake clock.
constexpr std::uint64_t kSecond = 1'000'000'000;

// A 16 x 16 JPEG of one colour.
Bytes solid_jpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Packed as alpha, red, green, blue from the top byte down, with alpha full. The 256 below is
  // the pixel count, 16 * 16.
  const std::uint32_t argb = 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
  return dori_canvas::testing::encode_jpeg(16, 16, std::vector<std::uint32_t>(256, argb), 90, false);
}

// Frame i's red channel tells its index (in steps of 8, so JPEG keeps it).
Bytes frame_picture(std::size_t i) { return solid_jpeg(static_cast<std::uint8_t>((i * 8) % 256), 40, 200); }

// One clip viewer without a window or a real clock. A test writes a clip, opens it and then moves
// time with pulse(). The first pulse only sets the time to count from, so tests send pulse(1)
// before they measure any movement. Members are initialised in the order declared, and the clip
// folder's path is built from the temp folder above it, so these two can't be swapped.
struct Viewer {
  dori::testsupport::TempDir dir;
  fs::path clips = dir / "dori-clips";
  Ui ui;
  View::Ptr view = View::make();
  NodeId stage;
  NodeId picture;
  NodeId controls;
  ClipStatePtr clip;
  std::uint64_t now = 0;

  Viewer() { fs::create_directory(clips); }

  // The pictures repeat after 32 frames because the red channel wraps there: frame 31 has red 248
  // and frame 32 would have 256, which is 0 again. Frame 50 therefore looks like frame 18.
  fs::path write(const std::string& name, std::size_t frames, double fps) const {
    std::vector<Bytes> pictures;
    // Only a few distinct pictures: encoding 300 would be slow.
    for (std::size_t i = 0; i < frames; ++i) pictures.push_back(i < 32 ? frame_picture(i) : frame_picture(i % 32));
    const Bytes bytes = mjpeg_avi::file_bytes(pictures, fps, 16, 16);
    dori::testsupport::write_file(clips / name, std::string(bytes.begin(), bytes.end()));
    return clips / name;
  }

  // Opens the viewer's clip part on `path` and waits for the open.
  void open(const fs::path& path) {
    // The stage, picture, controls and Delete button must exist before mjpeg_controls, which is
    // given their ids.
    auto item = std::make_shared<Item>();
    item->path = path;
    item->is_clip = true;
    picture = ui.image_view(std::nullopt);
    stage = ui.stack_pane({picture});
    controls = ui.hbox({}, 10);
    const NodeId remove = ui.button("Delete");
    ui.add_class(remove, "danger-ghost-button");
    clip = view->mjpeg_controls(ui, item, stage, picture, controls, remove);
    // The open ends in one of two ways: the loading label is removed, or it stays and its text
    // turns into an error. Waiting for either lets broken clips use this helper too. A failed
    // ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(launcher_test::pump_until(
        ui, [this] { return !ui.live(clip->loading) || ui.text(clip->loading) != "Loading clip..."; }));
  }

  // Null when the view has no playback timer, as for a file without frames, or when its slot lies
  // outside the list. The timer is looked up by slot each time and not kept.
  dori_ui::anim::FrameTimer* timer() {
    const auto& slot = view->playback_timer();
    return slot && *slot < ui.frame_timers().size() ? &ui.frame_timers()[*slot] : nullptr;
  }
  // One pulse `step` nanoseconds after the last, then the frame it asked for.
  void pulse(std::uint64_t step) {
    // The handler gets the clock's absolute time, not the step, so the clock moves first. An idle
    // timer fails the assertion here, so a test that pulses a paused clip must start the timer
    // itself.
    now += step;
    dori_ui::anim::FrameTimer* t = timer();
    ASSERT_TRUE(t && t->active && t->handler);
    (*t->handler)(ui, now);
    // The picture arrives through a task, so shown() would still see the old one without this
    // wait.
    ASSERT_TRUE(launcher_test::pump_until(ui, [this] { return !clip->fetching; }));
  }
  // The red channel of the picture shown, as a frame index.
  std::int64_t shown() {
    const dori_ui::node::Node* n = ui.node(picture);
    const auto* data = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
    // -1 can't be taken for frame 0, so a missing picture fails the comparison.
    if (!data || !data->image) return -1;
    const std::uint32_t argb = *data->image->frames().front().image.pixels();
    // Adding 4 before the division by 8 rounds to the nearest step. Frame 15 has red 120, and any
    // red from 116 to 123 still reads as 15, which leaves room for JPEG loss.
    return static_cast<std::int64_t>((((argb >> 16) & 0xFF) + 4) / 8);
  }
};

TEST(ClipPlayback, PlaysToTheEndAndRestarts) {
  Viewer v;
  // 300 frames at 30 a second last 10 seconds, and the last frame has index 299.
  v.open(v.write("race.avi", 300, 30.0));
  ASSERT_TRUE(v.clip->clip);
  EXPECT_FALSE(v.ui.live(v.clip->loading));
  EXPECT_FALSE(v.ui.node(v.clip->trim)->disabled);
  v.pulse(1);
  EXPECT_EQ(v.ui.text(v.clip->time), "0.0 / 10.0s");
  EXPECT_EQ(v.shown(), 0);
  v.pulse(kSecond / 2);  // 15 frames on
  EXPECT_NEAR(v.clip->position, 15.0, 1e-3);
  EXPECT_EQ(v.shown(), 15);
  // The slider runs over the last index and not the frame count, so it reaches 1 exactly on frame
  // 299.
  EXPECT_NEAR(v.ui.slider_value(v.clip->slider), v.clip->position / 299, 1e-9);
  // Twenty seconds would be 600 frames on, far past the end, so this also tests the stop after one
  // very long step.
  v.pulse(20 * kSecond);
  EXPECT_DOUBLE_EQ(v.clip->position, 299.0) << "stops on the last frame";
  EXPECT_FALSE(v.clip->playing);
  EXPECT_EQ(v.ui.text(v.clip->play), "Play");
  EXPECT_FALSE(v.timer()->active) << "a paused clip leaves the timer idle";

  v.ui.fire_action(v.clip->play);
  EXPECT_EQ(v.clip->position, 0.0) << "Play at the end starts again";
  EXPECT_EQ(v.ui.text(v.clip->play), "Pause");
  ASSERT_TRUE(v.timer()->active);
  // After Play the first pulse again only sets the starting time, so a whole second passes without
  // a move. The tenth of a second after it counts: 0.1 * 30 = 3 frames.
  v.pulse(kSecond);
  EXPECT_DOUBLE_EQ(v.clip->position, 0.0) << "resuming never jumps";
  v.pulse(kSecond / 10);
  EXPECT_NEAR(v.clip->position, 3.0, 1e-3);

  // A click on the picture pauses like the button.
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.button = dori_ui::event::MouseButton::Primary;
  click.click_count = 1;
  click.target = v.clip->stage;
  // Sent through the input dispatch and not fire_action, so that the stage's own click handling is
  // what pauses the clip.
  dori_ui::textinput::handle_input(v.ui, v.clip->stage, std::move(click));
  EXPECT_FALSE(v.clip->playing);
}

TEST(ClipPlayback, RangeLoopsAndPositionsRound) {
  Viewer v;
  v.open(v.write("loop.avi", 300, 30.0));
  v.pulse(1);
  // Both ends of the range belong to it: 60 to 119 are 60 frames, two seconds at this rate.
  v.clip->range = std::pair<std::int64_t, std::int64_t>{60, 119};
  // One frame on from 0 is about 1, which lies before the range.
  v.pulse(kSecond / 30);
  EXPECT_DOUBLE_EQ(v.clip->position, 60.0) << "outside the range jumps to its start";
  v.pulse(kSecond);
  EXPECT_NEAR(v.clip->position, 90.0, 1e-2);
  // From 90 this is 31 frames, to about 121. The extra frame makes sure that the end at 119 is
  // passed whatever the rounding.
  v.pulse(kSecond + kSecond / 30);
  EXPECT_DOUBLE_EQ(v.clip->position, 60.0) << "past its end loops";

  // Halves go up, and a position just below zero becomes frame 0. The two checks after the loop
  // cover what a plain cast can't: not-a-number gives 0, and a huge position gives the largest
  // integer.
  const std::vector<std::pair<double, std::int64_t>> rounding{{12.5, 13}, {12.4, 12}, {-0.4, 0}};
  for (const auto& [position, frame] : rounding) EXPECT_EQ(frame_at(position), frame) << position;
  EXPECT_EQ(frame_at(std::nan("")), 0);
  EXPECT_EQ(frame_at(1e300), std::numeric_limits<std::int64_t>::max());

  v.clip->range.reset();
  v.ui.fire_action(v.clip->play);  // pause
  v.clip->position = 12.4;
  // pulse() needs an active timer. The handler then fetches the frame for 12.4, which rounds to
  // 12, but leaves the position alone.
  v.ui.start_timer(*v.view->playback_timer());
  v.pulse(kSecond);
  EXPECT_EQ(v.shown(), 12);
  EXPECT_DOUBLE_EQ(v.clip->position, 12.4) << "paused";
}

TEST(ClipPlayback, PausedClipDecodesNothing) {
  Viewer v;
  v.open(v.write("still.avi", 40, 30.0));
  v.pulse(1);
  v.ui.fire_action(v.clip->play);
  // Pausing doesn't idle the timer at once; the next pulse does that, and the pulse helper relies
  // on it.
  v.pulse(kSecond);
  ASSERT_FALSE(v.timer()->active);
  const std::int64_t fetched = v.clip->fetched;
  // A pulse of an idle timer is not called at all; called by hand it still
  // asks for no new frame.
  (*v.timer()->handler)(v.ui, v.now + kSecond);
  EXPECT_EQ(v.clip->fetched, fetched);
  EXPECT_FALSE(v.clip->fetching);
}

TEST(ClipPlayback, DraggingFreezesThePosition) {
  Viewer v;
  v.open(v.write("drag.avi", 100, 30.0));
  v.pulse(1);
  // The slider counts as dragged when it is the pressed node and the pointer is dragging, so both
  // are set by hand, and both are reset below to let go.
  v.ui.pointer().pressed = v.clip->slider;
  v.ui.pointer().dragging = true;
  v.ui.set_slider_value(v.clip->slider, 0.5);
  v.ui.fire(v.clip->slider, dori_ui::event::kValueChanged);
  // Half of the last index: 0.5 * 99 = 49.5. The picture is that of frame 50, as halves round up.
  EXPECT_DOUBLE_EQ(v.clip->position, 49.5);
  v.pulse(kSecond);
  EXPECT_DOUBLE_EQ(v.clip->position, 49.5) << "held while dragged";
  EXPECT_EQ(v.shown(), 50 % 32) << "the pictures repeat every 32 frames";
  v.ui.pointer().pressed.reset();
  v.ui.pointer().dragging = false;
  v.pulse(kSecond / 10);
  // A tenth of a second adds 3 frames to 49.5. The full second that passed during the drag isn't
  // made up for.
  EXPECT_NEAR(v.clip->position, 52.5, 1e-3) << "playback goes on from there";
}

TEST(ClipPlayback, OneFrameEmptyAndBrokenClips) {
  Viewer one;
  one.open(one.write("one.avi", 1, 30.0));
  one.pulse(1);
  one.pulse(kSecond);
  // With one frame the last index is 0, and the slider's position / last index would be 0 / 0. It
  // has to show 0 instead.
  EXPECT_EQ(one.clip->last_frame, 0.0);
  EXPECT_EQ(one.ui.slider_value(one.clip->slider), 0.0);
  EXPECT_FALSE(one.clip->playing);
  one.ui.fire_action(one.clip->play);
  // This pulse sets the time to count from after Play; the next one reaches the end and stops.
  one.pulse(kSecond);
  one.pulse(kSecond / 30);
  EXPECT_FALSE(one.clip->playing) << "Play stops again at once";
  start_trim(one.ui, *one.clip);
  // The one case where start and end may be equal, since there is no second frame to keep between
  // them.
  EXPECT_EQ(one.clip->range, (std::pair<std::int64_t, std::int64_t>{0, 0}));

  Viewer text;
  dori::testsupport::write_file(text.clips / "text.avi", "not a clip at all");
  text.open(text.clips / "text.avi");
  // A file that opens but holds no clip is no error to the viewer: the loading label goes and Trim
  // is enabled. A file that can't be opened, tested below, keeps its message and leaves Trim
  // disabled.
  EXPECT_FALSE(text.ui.live(text.clip->loading));
  EXPECT_FALSE(text.ui.node(text.clip->trim)->disabled);
  EXPECT_FALSE(text.clip->clip);
  EXPECT_FALSE(text.view->playback_timer());
  start_trim(text.ui, *text.clip);
  EXPECT_FALSE(text.clip->range) << "Trim does nothing without frames";

  Viewer missing;
  missing.open(missing.clips / "gone.avi");
  ASSERT_TRUE(missing.ui.live(missing.clip->loading));
  EXPECT_EQ(missing.ui.text(missing.clip->loading), "Couldn't open this clip: No such file or directory (os error 2)");
  EXPECT_TRUE(missing.ui.node(missing.clip->trim)->disabled);
}

TEST(ClipTrimMode, MarksTheRangeAndDrawsIt) {
  Viewer v;
  v.open(v.write("marks.avi", 30, 30.0));
  v.pulse(1);
  // Nothing is laid out here, so the width is set by hand. 290 over the last index 29 makes each
  // frame 10 wide, which gives the widths and offsets checked below.
  v.ui.node(v.clip->timeline)->width = 290;
  EXPECT_TRUE(v.ui.node(v.clip->trim_row) && !v.ui.node(v.clip->trim_row)->visible);
  mark_range(v.ui, *v.clip, true);
  EXPECT_FALSE(v.clip->range) << "Set start does nothing outside trim mode";

  v.ui.fire_action(v.clip->trim);
  // Trim starts with the whole clip, from the first frame to the last index.
  ASSERT_EQ(v.clip->range, (std::pair<std::int64_t, std::int64_t>{0, 29}));
  EXPECT_TRUE(v.ui.node(v.clip->trim_row)->visible);
  EXPECT_TRUE(v.ui.node(v.clip->trim)->disabled);
  EXPECT_EQ(v.ui.text(v.clip->range_label), "0.0s - 1.0s  (1.0s)");
  EXPECT_TRUE(v.ui.node(v.clip->highlight)->visible);
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->width, 290);

  v.clip->position = 40;  // at or past the end
  v.ui.fire_action(v.clip->set_start);
  // The start is held one below the end: 40 is past the end at 29, so it becomes 28. One frame
  // apart is 10 wide.
  EXPECT_EQ(v.clip->range, (std::pair<std::int64_t, std::int64_t>{28, 29}));
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->width, 10);
  v.clip->position = 2.5;
  v.ui.fire_action(v.clip->set_end);
  // 2.5 lies before the start at 28, so the end is held at 28 + 1 = 29 and the range doesn't turn
  // round.
  EXPECT_EQ(v.clip->range, (std::pair<std::int64_t, std::int64_t>{28, 29})) << "end stays past start";
  v.clip->position = 10;
  v.ui.fire_action(v.clip->set_start);
  v.clip->position = 10.5;
  v.ui.fire_action(v.clip->set_end);
  // 10.5 rounds up to 11 by the same rule as playback, and the highlight starts at 10 * 10 = 100.
  EXPECT_EQ(v.clip->range, (std::pair<std::int64_t, std::int64_t>{10, 11}));
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->width, 10);
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->layout_x, 100);

  v.ui.node(v.clip->timeline)->width = 2;
  // Setting the node's width by hand doesn't redraw the highlight, so it is asked for. One frame
  // would be 2 / 29 wide here, hence the minimum of 4.
  refresh_range(v.ui, *v.clip);
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->width, 4) << "never thinner than 4";

  cancel_trim(v.ui, *v.clip);
  EXPECT_FALSE(v.clip->range);
  EXPECT_FALSE(v.ui.node(v.clip->trim_row)->visible);
  EXPECT_FALSE(v.ui.node(v.clip->highlight)->visible);
  EXPECT_FALSE(v.ui.node(v.clip->trim)->disabled);
}

TEST(ClipTrimMode, SaveAsNewClip) {
  Viewer v;
  v.open(v.write("race.avi", 30, 30.0));
  // In a window, where the toasts show.
  const NodeId root = v.ui.vbox({v.stage, v.controls, v.clip->trim_row}, 0);
  dori_ui::testing::add_window(v.ui, root);
  v.pulse(1);
  v.ui.fire_action(v.clip->trim);
  // Both ends are saved, so 10 to 19 must give the ten frames counted below.
  v.clip->range = std::pair<std::int64_t, std::int64_t>{10, 19};
  {
    dori::testsupport::LogCapture log;
    v.ui.fire_action(v.clip->save);
    EXPECT_TRUE(v.ui.node(v.clip->save)->disabled);
    v.ui.fire_action(v.clip->save);  // a disabled button: no second task
    // The save runs as a task; the button coming back to life is the sign that it has ended,
    // whether it worked or not. The failing save below waits for the same sign.
    ASSERT_TRUE(launcher_test::pump_until(v.ui, [&] { return !v.ui.node(v.clip->save)->disabled; }));
    EXPECT_FALSE(v.clip->range) << "trim mode left";
    EXPECT_FALSE(v.ui.node(v.clip->trim_row)->visible);
    const auto made = mjpeg_avi::read(v.clips / "race-trim.avi");
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->count(), 10u);
    EXPECT_TRUE(fs::exists(v.clips / "race-trim.jpg"));
    // Had the second press started a save as well, the name race-trim would be taken and the copy
    // would get a 2.
    EXPECT_FALSE(fs::exists(v.clips / "race-trim2.avi")) << "one save ran";
    EXPECT_EQ(dori_launcher::testing::toast_icon(v.ui, root, "Saved race-trim.avi"),
              dori_launcher::testing::toast_icon_of(v.ui, "check", "#3DDC97"));
  }

  v.ui.fire_action(v.clip->trim);
  // With the folder gone the save can't write its file and fails with the system's own error. The
  // window from above is still in place to show the toast.
  fs::remove_all(v.clips);
  dori::testsupport::LogCapture log;
  v.ui.fire_action(v.clip->save);
  ASSERT_TRUE(launcher_test::pump_until(v.ui, [&] { return !v.ui.node(v.clip->save)->disabled; }));
  EXPECT_TRUE(v.clip->range) << "trim mode stays on";
  EXPECT_TRUE(v.ui.node(v.clip->trim_row)->visible);
  bool warned = false;
  for (const std::string& line : log.lines()) {
    // Both parts must be in the same line, so a warning about something else doesn't count.
    warned |= line.find("WARN") != std::string::npos &&
              line.find("Couldn't save the trimmed clip: No such file or directory (os error 2)") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  EXPECT_EQ(dori_launcher::testing::toast_icon(v.ui, root, "Couldn't save: No such file or directory (os error 2)"),
            dori_launcher::testing::toast_icon_of(v.ui, "warning", "#FF7A7E"))
      << "the failure looks like one";
}

// The node of `type_name` showing `text` below `from`.
std::optional<NodeId> find(const Ui& ui, NodeId from, const std::string& text) {
  const dori_ui::node::Node* n = ui.node(from);
  if (!n) return std::nullopt;
  // The whole text must match, so "Trim" doesn't find a longer label that contains it. The search
  // goes depth first and starts with the node itself; the first hit wins.
  if (ui.text(from) == text) return from;
  for (const NodeId child : n->children) {
    if (const auto found = find(ui, child, text)) return found;
  }
  return std::nullopt;
}

// This test opens the clip through the whole view and has no clip state in hand, so it finds the
// controls and the range by their texts.
TEST(ClipTrimMode, KeysIAndOMarkOnlyInTrimMode) {
  Viewer v;
  const fs::path path = v.write("keys.avi", 30, 30.0);
  const NodeId root = v.ui.stack_pane({});
  v.view->set_nodes(Nodes{root, v.ui.vbox({}, 0), v.ui.flow_pane({}, 0, 0), v.ui.button("Clips"), v.ui.button("All"),
                          v.ui.label(dori_ui::node::kLabel, "Label", {}, "")});
  const std::size_t window = dori_ui::testing::add_window(v.ui, root);
  auto item = std::make_shared<Item>();
  item->path = path;
  item->is_clip = true;
  v.view->open_viewer(v.ui, item);
  // The timer appears once the clip has opened with frames, so keys are pressed only after that.
  ASSERT_TRUE(launcher_test::pump_until(v.ui, [&] { return v.view->playback_timer().has_value(); }));
  const auto press = [&](char letter) {
    // The key goes down and up again, so no letter is still held when the next one is pressed.
    dori_ui::event::handle_key_event(v.ui, window, dori_ui::event::key::letter(letter), true, {});
    dori_ui::event::handle_key_event(v.ui, window, dori_ui::event::key::letter(letter), false, {});
  };
  press('o');  // outside trim mode: nothing to mark
  const auto trim = find(v.ui, root, "Trim");
  ASSERT_TRUE(trim);
  v.ui.fire_action(*trim);
  // The full range shows that the O pressed before Trim left no mark behind.
  ASSERT_TRUE(find(v.ui, root, "0.0s - 1.0s  (1.0s)"));
  press('i');  // at frame 0: start stays below the end
  press('o');  // end at start + 1
  // No pulse has run, so the position is 0 and the end is held at frame 1. The times are rounded
  // to tenths: frame 1 is at 0.03s, shown as 0.0s, while the length counts both frames, 2 / 30 =
  // 0.07s, shown as 0.1s.
  EXPECT_TRUE(find(v.ui, root, "0.0s - 0.0s  (0.1s)")) << "O marked the end next to the start";
  v.view->stop_playback(v.ui);
  EXPECT_FALSE(v.view->playback_timer());
}

TEST(ClipTrimMode, TheViewerPictured) {
  Viewer v;
  // The picture comparison needs the real look, so both style sheets and the launcher's fonts go
  // in before any node is made.
  v.ui.add_stylesheet("base.css", dori_ui::css::embedded::base_css());
  v.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  v.open(v.write("race.avi", 60, 30.0));
  v.pulse(1);
  v.ui.fire_action(v.clip->trim);
  v.clip->position = 15;
  v.ui.fire_action(v.clip->set_start);
  v.clip->position = 40;
  v.ui.fire_action(v.clip->set_end);
  v.clip->position = 27;
  v.ui.fire_action(v.clip->play);  // paused inside the range
  // Still allowed after the pause, as the timer goes idle only with this pulse. It fetches the
  // picture of frame 27, so the golden image doesn't show an older frame.
  v.pulse(1);
  const NodeId page = v.ui.vbox({v.stage, v.controls, v.clip->trim_row}, 12);
  v.ui.set_vgrow(v.stage, 2);
  v.ui.set_style(v.stage, "-fx-background-color: #0b0b0f; -fx-background-radius: 10;");
  const NodeId root = v.ui.vbox({page}, 0);
  v.ui.add_class(root, "root");
  v.ui.add_class(root, "clips-page");
  v.ui.set_vgrow(page, 2);
  v.ui.set_preserve_ratio(v.picture, true);
  v.ui.set_fit_width(v.picture, 300);
  v.ui.set_fit_height(v.picture, 240);
  v.ui.set_padding(root, dori_ui::css::Insets{16, 16, 16, 16});
  const std::size_t window = dori_ui::testing::add_window(v.ui, root);
  // The window's size is fixed because the golden image was drawn at one size.
  v.ui.windows()[window].width = 900;
  v.ui.windows()[window].height = 420;
  v.ui.layout();
  v.ui.layout();
  EXPECT_TRUE(v.ui.node(v.clip->highlight)->visible);
  // 25 is the range from 15 to 40, and 59 is the last index of 60 frames.
  EXPECT_DOUBLE_EQ(v.ui.node(v.clip->highlight)->width, 25 * v.ui.node(v.clip->timeline)->width / 59)
      << "the highlight follows the laid-out timeline";
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(v.ui, window)->snapshot(), "clip_trim_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::media::view
