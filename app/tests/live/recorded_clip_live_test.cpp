// A recorded Motion-JPEG clip in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: opened from the Clips page, played
// and paused, trimmed with Trim, I and O, saved with "Save as new clip", and
// the new clip's card seen in the list.

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(LiveRecordedClip, PlayTrimWithIAndOAndSaveAsANewClip) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  const fs::path clips = live_clip_folder(data);
  write_recorded_clip(clips / "race.avi");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_first_clip(wake, window);
    // It plays at once: the time moves past the start.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return text_where(u, content_host(), [](std::string_view t) {
        return t.ends_with(" / 20.0s") && !t.starts_with("0.0 ");
      }).has_value();
    })) << "the clip played";
    click_label(wake, window, "Pause");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Play").has_value(); }));

    click_label(wake, window, "Trim");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, content_host(), "0.0s - 20.0s  (20.0s)").has_value();
    })) << "trim mode marks the whole clip";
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

}  // namespace
}  // namespace dori_launcher::testing
