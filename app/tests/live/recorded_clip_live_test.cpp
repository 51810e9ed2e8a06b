// A recorded Motion-JPEG clip in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: opened from the Clips page, played
// and paused, trimmed with Trim, I and O, saved with "Save as new clip", and
// the new clip's card seen in the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/core/media/mjpeg_avi.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/clips_page.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace mjpeg_avi = dori_core::media::mjpeg_avi;

// 600 frames at 30 fps: twenty seconds, still playing when the test pauses
// it, of 16 x 16 pictures whose red channel steps with the frame.
void write_recorded_clip(const fs::path& path) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::uint32_t i = 0; i < 600; ++i) {
    const std::uint32_t argb = 0xFF0028C8u | ((i * 8) % 256) << 16;
    frames.push_back(dori_canvas::testing::encode_jpeg(16, 16, std::vector<std::uint32_t>(256, argb), 90, false));
  }
  const std::vector<std::uint8_t> bytes = mjpeg_avi::file_bytes(frames, 30.0, 16, 16);
  dori::testsupport::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The text of the first node under `root` that the test accepts.
std::optional<std::string> text_where(Ui& u, NodeId root, const std::function<bool(std::string_view)>& accept) {
  const dori_ui::node::Node* n = u.node(root);
  if (!n) return std::nullopt;
  if (!n->internal && accept(u.text(root))) return u.text(root);
  for (const NodeId child : n->children) {
    if (auto hit = text_where(u, child, accept)) return hit;
  }
  return std::nullopt;
}

// Pauses the open clip and turns trim mode on: the whole clip marked.
void pause_and_trim(const dori_ui::app::Wake& wake, const std::string& window) {
  click_label(wake, window, "Pause");
  ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Play").has_value(); }));
  click_label(wake, window, "Trim");
  ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
    return find_text(u, content_host(), "0.0s - 20.0s  (20.0s)").has_value();
  })) << "trim mode marks the whole clip";
}

// The launcher with the recorded clip `name` in the profile's clip folder;
// the folder.
fs::path with_recorded_clip(LiveShell& shell, const std::string& name) {
  const fs::path clips = live_clip_folder(shell.world().home.data_dir());
  write_recorded_clip(clips / name);
  return clips;
}

TEST(LiveRecordedClip, PlayTrimWithIAndOAndSaveAsANewClip) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path clips = with_recorded_clip(shell, "race.avi");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_first_clip(wake, window);
    // It plays at once: the time moves past the start.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return text_where(u, content_host(), [](std::string_view t) {
        return t.ends_with(" / 20.0s") && !t.starts_with("0.0 ");
      }).has_value();
    })) << "the clip played";
    pause_and_trim(wake, window);
    // I and O at the paused frame: a range of two frames.
    xdotool({"key", "--window", window, "i"});
    xdotool({"key", "--window", window, "o"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return text_where(u, content_host(), [](std::string_view t) { return t.ends_with("s  (0.1s)"); }).has_value();
    })) << "I and O marked the range";

    click_label(wake, window, "Save as new clip");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, app::app()->shell_handles().window_root, "Saved race-trim.avi").has_value();
    })) << "the save reported its file";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      const auto rows = u.lookup_all(content_host(), ".clip-trim-row");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_FALSE(u.node(rows.front())->visible) << "trim mode left";
    }));
    // Back to the list, which the save loaded again.
    xdotool({"key", "--window", window, "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto shown = clip_cards(u);
      return shown.size() == 2 && std::any_of(shown.begin(), shown.end(), [&](NodeId card) {
               return find_text(u, card, "race-trim").has_value();
             });
    })) << "the list shows the new clip's card";
  });
  const auto made = mjpeg_avi::read(clips / "race-trim.avi");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ((*made)->count(), 2u);
  EXPECT_TRUE(fs::exists(clips / "race-trim.jpg"));
  EXPECT_TRUE(fs::exists(clips / "race.avi"));
}

// Clicks the node at the fraction `fx` of its width, halfway down.
void click_across(const dori_ui::app::Wake& wake, const std::string& window, NodeId node, double fx) {
  dori_ui::ui::Bounds box;
  ASSERT_TRUE(on_ui(wake, [&](Ui& u) { box = u.bounds_in_scene(node); }));
  const long x = std::lround(box.x + box.width * fx);
  const long y = std::lround(box.y + box.height / 2);
  xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

// In trim mode a click on the timeline still seeks: the marked range lies
// behind the slider. A quarter and three quarters along, I and O mark half
// the clip, which "Save as new clip" writes.
TEST(LiveRecordedClip, InTrimModeAClickOnTheTimelineSeeksAndIAndOMarkThere) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path clips = with_recorded_clip(shell, "lap.avi");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_first_clip(wake, window);
    pause_and_trim(wake, window);
    NodeId timeline;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const auto found = u.lookup_all(content_host(), ".clip-timeline");
      ASSERT_EQ(found.size(), 1u);
      timeline = found.front();
    }));
    const auto time_starts = [](double low, double high) {
      return [low, high](Ui& u) {
        return text_where(u, content_host(), [&](std::string_view t) {
                 if (!t.ends_with(" / 20.0s")) return false;
                 const double at = std::strtod(std::string(t).c_str(), nullptr);
                 return at >= low && at <= high;
               }).has_value();
      };
    };
    click_across(wake, window, timeline, 0.25);
    ASSERT_TRUE(until_on_ui(wake, time_starts(4, 6))) << "the click seeks a quarter in";
    xdotool({"key", "--window", window, "i"});
    click_across(wake, window, timeline, 0.75);
    ASSERT_TRUE(until_on_ui(wake, time_starts(14, 16))) << "the click seeks three quarters in";
    xdotool({"key", "--window", window, "o"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return text_where(u, content_host(), [](std::string_view t) {
               if (!t.ends_with("s)") || t.find(" - ") == std::string_view::npos) return false;
               const std::size_t open = t.rfind('(');
               const double length = std::strtod(std::string(t.substr(open + 1)).c_str(), nullptr);
               return length >= 9 && length <= 11;
             }).has_value();
    })) << "I and O marked about half the clip";

    click_label(wake, window, "Save as new clip");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, app::app()->shell_handles().window_root, "Saved lap-trim.avi").has_value();
    })) << "the save reported its file";
  });
  const auto made = mjpeg_avi::read(clips / "lap-trim.avi");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_GE((*made)->count(), 270u);
  EXPECT_LE((*made)->count(), 330u);
}

}  // namespace
}  // namespace dori_launcher::testing
