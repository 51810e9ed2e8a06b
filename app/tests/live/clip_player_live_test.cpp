// An MP4 clip in the launcher's real window on an X server (run under
// Xvfb) with its sound on SDL's disk driver: opened from the Clips page,
// played for a second, paused with Space, and its end handle dragged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/core/media/clip_tools.hpp"
#include "dori/net/core/context.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/clips_page.hpp"
#include "live/live_shell.hpp"
#include "media/clip_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;

// Looks inside the first clip player only, so a match elsewhere on the Clips page does not count.
// No player and no match both give nullopt, which lets the waits simply try again.
std::optional<NodeId> in_player(Ui& u, std::string_view selector) {
  const auto player = u.lookup_all(content_host(), ".clip-player");
  if (player.empty()) return std::nullopt;
  const auto found = u.lookup_all(player.front(), std::string(selector));
  if (found.empty()) return std::nullopt;
  return found.front();
}

// The outline of an icon's path (box, group, path), to tell "play" from
// "pause".
std::string outline(Ui& u, NodeId icon) {
  // Follows the first child at each level. A missing group, a missing path or a shape that is not
  // an SVG path gives an empty string instead of failing.
  const auto group = u.children(icon);
  const auto path = group.empty() ? std::vector<NodeId>{} : u.children(group.front());
  const auto* shape = path.empty() ? nullptr : u.node(path.front())->kind.get<dori_ui::node::Shape>();
  const auto* svg = shape ? std::get_if<dori_ui::node::SvgPath>(&shape->geometry) : nullptr;
  return svg && svg->path ? std::string(*svg->path) : "";
}

// The button must be a live node, since it is read without a check. A button with no graphic gives
// an empty string.
std::string icon_of(Ui& u, NodeId button) {
  const auto* label = u.node(button)->kind.get<dori_ui::node::LabelData>();
  return label && label->graphic ? outline(u, *label->graphic) : "";
}

TEST(LiveClipPlayer, PlayASecondPauseWithSpaceAndDragTheEnd) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  dori::testsupport::TempDir sound;
  // The disk driver writes the sound to a file instead of a device, so the test can check it by
  // size. Both variables are set before the launcher runs, and they are restored before the folder
  // declared above them is removed.
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  dori::testsupport::ScopedEnv file("SDL_DISKAUDIOFILE", (sound.path() / "played.raw").string());
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  const fs::path clips = live_clip_folder(data);
  // The wait below expects a total of 0:05, so 150 frames must come to about five seconds.
  // Changing the count means changing that text.
  ASSERT_TRUE(dori_core::media::testing::write_clip(clips / "race.mp4", {.frames = 150}));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_first_clip(wake, window);
    // Playing at once: a second of it shows in the time.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      // This holds only while the clock reads one second, so it shows that playback moved on from
      // 0:00 and that the whole length is known.
      const auto time = in_player(u, ".t-mono");
      return time && u.text(*time).starts_with("0:01 / 0:05");
    })) << "the clip played for a second";
    EXPECT_GT(fs::file_size(sound.path() / "played.raw"), 0u) << "its sound reached the device";
    xdotool({"key", "--window", window, "space"});
    std::string play_icon;
    // The button shows "play" while the clip is paused. A fresh play icon gives the outline to
    // compare with; its colour plays no part, as only the path text is compared.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { play_icon = outline(u, u.icon("play", dori_ui::color::Color{}, 14, 1.9)); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto button = in_player(u, ".primary-button");
      return button && icon_of(u, *button) == play_icon;
    })) << "Space paused it";

    double before = 0;
    NodeId end_handle;
    // The last trim handle is the end one. Its layout_x before the drag is kept for the comparison
    // afterwards.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      end_handle = u.lookup_all(content_host(), ".clip-trim-handle").back();
      before = u.node(end_handle)->layout_x;
    }));
    dori_ui::ui::Bounds box;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { box = u.bounds_in_scene(end_handle); }));
    const long x = std::lround(box.x + box.width / 2), y = std::lround(box.y + box.height / 2);
    // Press, moves and release go to xdotool as one command. The pointer moves left in five steps
    // of 40 pixels, 200 in all.
    std::vector<std::string> steps{"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"};
    for (int dx = 40; dx <= 200; dx += 40) {
      steps.insert(steps.end(), {"mousemove", "--window", window, std::to_string(x - dx), std::to_string(y)});
    }
    steps.insert(steps.end(), {"mouseup", "1"});
    xdotool(steps);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto* handle = u.node(end_handle);
      // The handle has to cover more than 150 of the 200 pixels. From 600 it must end below 450,
      // where a full drag would reach 400.
      return handle && handle->layout_x < before - 150;
    })) << "the end handle followed the drag";
  });
}

TEST(LiveClipPlayer, ShareAClipAgainstTheServiceAndSeeTheLinkCopied) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The path given does not exist, so a hit has to be an ffmpeg found on the machine itself.
  if (!dori_core::media::clip_tools::find_ffmpeg("/nonexistent")) GTEST_SKIP() << "no ffmpeg on this machine";
  // SDL's audio may already be started on the disk driver by an earlier
  // test: its file stays in a folder of the test.
  dori::testsupport::TempDir sound;
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  dori::testsupport::ScopedEnv file("SDL_DISKAUDIOFILE", (sound.path() / "played.raw").string());
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  const fs::path data = shell.world().home.data_dir();
  dori::testsupport::write_file(data / "config" / "network.json", R"({"serverUrl": ")" + server.base_url() + "\"}");
  // The link in this reply is what the test follows: first in the page's "Link copied" text, then
  // in the file beside the clip.
  server.route("POST", "/v1/clips/upload",
               dori::testsupport::Reply::json(R"({"id":"c1","url":"https://clips.example/c1","expiresAt":0})"));
  server.route("POST", "/v1/clips/thumb", dori::testsupport::Reply::json("{}"));
  const fs::path clips = live_clip_folder(data);
  ASSERT_TRUE(dori_core::media::testing::write_clip(clips / "duel.mp4", {.width = 128, .height = 72, .frames = 90}));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // The session token is set before the clip is opened, so it is in place when Share is pressed.
    ASSERT_TRUE(on_ui(wake, [](Ui&) { app::app()->net()->core->token->set("session-1"); }));
    open_first_clip(wake, window);
    // The time label shows that the player is up before Share is looked for.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_player(u, ".t-mono").has_value(); }));
    click_label(wake, window, "Share");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, content_host(), "Link copied: https://clips.example/c1").has_value();
    })) << "the share ran against the fixture service";
    EXPECT_EQ(server.count("POST", "/v1/clips/upload"), 1u);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Copy link").has_value(); }));
  });
  // Sharing duel.mp4 records the link in duel.json next to it. It is read after the window's run
  // has ended, so it must have reached the disk.
  const std::string side = dori::testsupport::read_file(clips / "duel.json");
  EXPECT_NE(side.find("https://clips.example/c1"), std::string::npos);
  // The .share folder may be gone or empty, but no working file of the share may stay in it.
  EXPECT_TRUE(!fs::exists(clips / ".share") || fs::is_empty(clips / ".share"));
}

}  // namespace
}  // namespace dori_launcher::testing
