// Sharing an MP4 clip against a loopback service with a fake ffmpeg that
// records its arguments: the compression's arguments, the statuses, the
// upload's seconds, the side file, the failures, and the ".share" folder
// emptied in every case. Also the link card's texts and friends.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/media/av.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "media/clip_fixture.hpp"
#include "pump_tasks.hpp"
#include "start/held_replies.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori::testsupport::FixtureServer;
using dori_launcher::testing::HeldReplies;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori_core::Json;

// Checks sharing from the inside out: the argument list for FFmpeg, the same list given to a real
// FFmpeg, the whole job with a script in FFmpeg's place and a loopback server, the job started
// from a page, and last the link card. The fixture gathers three records of a share, namely the
// arguments the script wrote down, the requests the server received and the statuses told on the
// way, and most job tests compare these. share_clip is called directly and returns its result,
// while start_share works in the background, so its tests pump the Ui until the hint or the button
// shows the end.
TEST(ShareArgs, LengthEncodersAndThreads) {
  // At 300 s the clip is over the two-minute cap, so reading begins 120 s before its end. FFmpeg
  // applies -sseof to the input that follows, so it has to stand before -i.
  const auto long_clip = share_args("in", "out.mp4", 300, 4, false, false);
  ASSERT_GE(long_clip.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(long_clip.begin() + 4, long_clip.begin() + 8),
            (std::vector<std::string>{"-sseof", "-120.000", "-i", "in"}));
  const auto short_clip = share_args("in", "out.mp4", 45, 4, false, false);
  // 45 s is under the cap, so -i stands where the long clip has -sseof.
  EXPECT_EQ(short_clip[4], "-i");
  const auto tail = [](const std::vector<std::string>& args, std::size_t n) {
    return std::vector<std::string>(args.end() - static_cast<std::ptrdiff_t>(n), args.end());
  };
  // Without the AV1 and Opus encoders the list falls back to H.264 and AAC. The thread count
  // passed in, 4, comes out after -threads.
  EXPECT_EQ(tail(short_clip, 23),
            (std::vector<std::string>{"-c:v", "libx264", "-preset", "slow", "-tune", "animation", "-crf", "32",
                                      "-maxrate", "1500k", "-bufsize", "3000k", "-profile:v", "high", "-threads", "4",
                                      "-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", "out.mp4"}));
  // With both encoders present the thread count goes into the encoder's own parameters as lp=1,
  // next to the 1000 kbit/s cap, mbr=1000.
  const auto av1 = share_args("in", "out.mp4", 45, 1, true, true);
  EXPECT_EQ(tail(av1, 19), (std::vector<std::string>{"-c:v", "libsvtav1", "-preset", "8", "-crf", "50", "-g", "300",
                                                     "-svtav1-params",
                                                     "tune=0:enable-overlays=1:scd=1:film-grain=0:mbr=1000:lp=1",
                                                     "-c:a", "libopus", "-b:a", "48k", "-ac", "2", "-movflags",
                                                     "+faststart", "out.mp4"}));
  // Half the processors: 8 gives 4. Half of one would be none, so the result is raised to one, as
  // it is for a negative count.
  EXPECT_EQ(encoder_threads(8), 4u);
  EXPECT_EQ(encoder_threads(1), 1u);
  EXPECT_EQ(encoder_threads(-1), 1u);
  // A descriptor's link gets its format named.
  EXPECT_EQ(tail(share_args("in", "/proc/1/fd/7", 45, 1, true, true), 3),
            (std::vector<std::string>{"-f", "mp4", "/proc/1/fd/7"}));
}

TEST(ShareArgs, TheRealProgramTakesThemAndKeepsTheCap) {
  // The folder doesn't exist, so only an FFmpeg installed on the machine itself can be found;
  // without one the test is skipped, not failed.
  const std::optional<std::string> ffmpeg = dori_core::media::clip_tools::find_ffmpeg("/nonexistent");
  if (!ffmpeg) GTEST_SKIP() << "no ffmpeg on this machine";
  TempDir dir;
  ASSERT_TRUE(dori_core::media::testing::write_clip(dir.path() / "duel.mp4", {.width = 128, .height = 72, .frames = 90}));
  // Builds of FFmpeg differ in their encoders, so the arguments are chosen by what this one offers
  // and the test holds for either choice.
  const bool svtav1 = dori_core::media::clip_tools::has_encoder(*ffmpeg, "libsvtav1");
  const bool opus = dori_core::media::clip_tools::has_encoder(*ffmpeg, "libopus");
  const std::string out = (dir.path() / "duel.share.mp4").string();
  const dori::Status ran = dori_core::media::clip_tools::run_ffmpeg(
      *ffmpeg, share_args((dir.path() / "duel.mp4").string(), out, 3, 1, svtav1, opus), 120);
  ASSERT_TRUE(ran) << ran.error().message;
  const auto info = dori_core::media::av::probe(out);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_NEAR(info->duration, 3.0, 0.2);
  EXPECT_EQ(info->height, 72) << "never scaled up";
  // At most 1000 kbit/s of pictures, with sound and the container's share.
  EXPECT_LT(static_cast<double>(std::filesystem::file_size(out)) * 8 / info->duration, 1'100'000);
}

// Gives each test its own folder, script and server. The members are initialised in the order they
// are declared, and the paths are built from dir, so dir must stay first.
class ShareJobTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path clips = dir.path() / "dori-clips";
  std::filesystem::path tools = dir.path() / "tools" / "ffmpeg";
  std::filesystem::path args = dir.path() / "args";
  FixtureServer server;
  std::vector<std::string> statuses;

  void SetUp() override {
    std::filesystem::create_directories(clips);
    std::filesystem::create_directories(tools);
    dori::testsupport::write_file(clips / "race.mp4", "clip");
    dori::testsupport::write_file(clips / "race.jpg", "jpeg");
    // Records its arguments and writes "small" into its last one.
    dori::testsupport::write_script(tools, "ffmpeg",
                                    "[ \"$2\" = -version ] && exit 0\n"
                                    "[ \"$2\" = -encoders ] && exit 0\n"
                                    "for a in \"$@\"; do echo \"$a\"; last=\"$a\"; done >> '" + args.string() +
                                        "'\necho -- >> '" + args.string() + "'\nprintf small > \"$last\"\n");
    server.route("POST", "/v1/clips/upload",
                 Reply::json(R"({"id":"c1","url":"https://clips.example/c1","expiresAt":1700000000000})"));
    server.route("POST", "/v1/clips/thumb", Reply::json("{}"));
  }
  // A whole-clip job, as no start or end is set. The length comes from the meta data, not from the
  // file, which holds just the word "clip", so a test can claim any duration.
  ShareJob job(double seconds) const {
    ShareJob j;
    j.clip = clips / "race.mp4";
    j.ffmpeg_folder = tools;
    j.meta = Json{{"seconds", seconds}};
    j.token = "tok";
    j.base_url = server.base_url();
    j.processors = 8;
    return j;
  }
  // Statuses add up over several runs, so a test that runs a second job clears them first.
  std::optional<dori_net::social::clips::Uploaded> run(const ShareJob& j) {
    return share_clip(j, [this](std::string text) { statuses.push_back(std::move(text)); });
  }
  std::vector<std::string> recorded() const { return dori::testsupport::recorded_args(args); }
  // A folder that was never made counts as empty too, for jobs that fail before they copy
  // anything.
  bool share_folder_empty() const {
    return !std::filesystem::exists(clips / ".share") || std::filesystem::is_empty(clips / ".share");
  }
};

TEST_F(ShareJobTest, WholeClipIsCompressedUploadedAndRemembered) {
  const auto shared = run(job(300));
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->url, "https://clips.example/c1");
  // The compressed file is five bytes long, which rounds to 0.0 MB.
  EXPECT_EQ(statuses, (std::vector<std::string>{"Compressing the last 2 minutes...", "Uploading 0.0 MB..."}));
  const auto a = recorded();
  EXPECT_NE(std::find(a.begin(), a.end(), "-sseof"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "4"), a.end()) << "half the processors";
  const auto uploads = server.requests();
  ASSERT_FALSE(uploads.empty());
  // The service is told the length of what is uploaded, 120 s after the cut to the cap, not the
  // clip's 300.
  EXPECT_EQ(uploads.front().query, "seconds=120.0");
  EXPECT_EQ(uploads.front().body, "small");
  // The side file has the clip's name with .json, and keeps the link together with its expiry as
  // the service sent it, in milliseconds.
  const Json side = Json::parse(dori::testsupport::read_file(clips / "race.json"));
  EXPECT_EQ(side["shareUrl"], "https://clips.example/c1");
  EXPECT_EQ(side["shareExpires"], 1700000000000);
  EXPECT_TRUE(share_folder_empty());
}

// A share started from the page runs behind the UI thread, and so does the
// compression it starts on half the cores: the fake ffmpeg writes down its
// niceness, ten levels above the UI thread's (at most the nicest).
TEST_F(ShareJobTest, TheShareAndItsCompressionRunBehindTheUiThread) {
  const std::filesystem::path niceness = dir.path() / "niceness";
  // Takes the place of the fixture's script: nice without arguments prints the niceness it runs
  // at, which a child process inherits from the thread that started it.
  dori::testsupport::write_script(tools, "ffmpeg",
                                  "[ \"$2\" = -version ] && exit 0\n"
                                  "[ \"$2\" = -encoders ] && exit 0\n"
                                  "nice > '" + niceness.string() + "'\n"
                                  "for a in \"$@\"; do last=\"$a\"; done\nprintf small > \"$last\"\n");
  dori_ui::ui::Ui ui;
  const NodeId button = ui.button("Share");
  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {}, "");
  const NodeId card = ui.vbox({}, 0);
  // Returns while the share is still running in the background; the hint's final text is the sign
  // that the script has written its file.
  start_share(ui, job(300), button, hint, card);
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return ui.text(hint).starts_with("Link copied"); }))
      << "the share's end, its hint: " << ui.text(hint);
  // Linux keeps niceness per thread, so the thread's own id is asked for; the test's thread is the
  // UI thread here. From 0 the script should see 10, from 12 it should see 19, the highest there
  // is.
  const int ui_niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  EXPECT_EQ(std::stoi(dori::testsupport::read_file(niceness)), std::min(ui_niceness + 10, 19));
}

// While the upload's answer is held, Share again, on the same viewer or on
// one opened again for the clip, compresses and uploads nothing more: the
// viewer shows the share's status with Share held, and gets its answer.
// Once it is in, the clip shares again.
TEST_F(ShareJobTest, OneShareOfAClipOnItsWayWhateverViewerAsks) {
  struct Viewer {
    NodeId button, hint, card;
  };
  const auto viewer = [](dori_ui::ui::Ui& ui) {
    return Viewer{ui.button("Share"), ui.label(dori_ui::node::kLabel, "Label", {}, "Space play/pause"),
                  ui.vbox({}, 0)};
  };
  const auto share = [this](dori_ui::ui::Ui& ui, const Viewer& v) { start_share(ui, job(300), v.button, v.hint, v.card); };
  // Each case asks for the running share once more in its own way and returns the viewer that
  // should then show the answer.
  const struct {
    const char* what;
    std::function<Viewer(dori_ui::ui::Ui&, const Viewer&)> again;
  } cases[] = {
      {"Share twice", [&](dori_ui::ui::Ui& ui, const Viewer& first) {
         share(ui, first);
         return first;
       }},
      {"the viewer opened again, then Share", [&](dori_ui::ui::Ui& ui, const Viewer&) {
         const Viewer reopened = viewer(ui);
         // True means that a share of this clip is on its way. The call ties the new viewer to it:
         // its button is held, and its key hint gives way to the share's present status.
         EXPECT_TRUE(hold_share(ui, clips / "race.mp4", reopened.button, reopened.hint, reopened.card));
         EXPECT_TRUE(ui.node(reopened.button)->disabled) << "held on the viewer opened again";
         EXPECT_EQ(ui.text(reopened.hint), "Uploading 0.0 MB...") << "the share's status";
         share(ui, reopened);
         return reopened;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The script appends, so the record is removed to let each case count its runs from zero.
    std::filesystem::remove(args);
    const auto held = std::make_shared<HeldReplies>();
    held->body = R"({"id":"c1","url":"https://clips.example/c1"})";
    // Holds no object, only a deleter, which a shared_ptr runs even for a null pointer. The held
    // answer is thus let go when a failed assertion leaves the case early.
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    // The handler keeps its own reference, since the server outlives the case and the route stays
    // until the next one replaces it.
    server.route("POST", "/v1/clips/upload", [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
    dori_ui::ui::Ui ui;
    const Viewer first = viewer(ui);
    share(ui, first);
    // Both are needed: the request has reached the server, and the status, which comes through the
    // Ui's tasks, is on the viewer.
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return held->count() == 1 && ui.text(first.hint) == "Uploading 0.0 MB..."; }));
    const Viewer shown = c.again(ui, first);
    EXPECT_TRUE(ui.node(shown.button)->disabled);

    held->release();
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return !ui.node(shown.button)->disabled; }));
    EXPECT_EQ(ui.text(shown.hint), "Link copied: https://clips.example/c1");
    EXPECT_EQ(held->count(), 1) << "one upload";
    const std::vector<std::string> ran = recorded();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "--"), 1) << "one compression";
    share(ui, shown);
    // The answers were released above, so this second upload is answered without a wait. The
    // button is waited for as well, so that the share is over before the Ui goes.
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return held->count() == 2 && !ui.node(shown.button)->disabled; }))
        << "the clip shares again";
  }
}

TEST_F(ShareJobTest, APartIsCutFirstAndNotRemembered) {
  ShareJob j = job(300);
  j.start = 10;
  // The part is 250 - 10 = 240 s long, still over the cap, so the job goes through both steps, the
  // cut and then the last two minutes.
  j.end = 250;
  ASSERT_TRUE(run(j));
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Cutting the trimmed part...");
  EXPECT_EQ(statuses[1], "Compressing the last 2 minutes...");
  EXPECT_FALSE(std::filesystem::exists(clips / "race.json")) << "the side file is left alone";
  EXPECT_TRUE(share_folder_empty());

  statuses.clear();
  ASSERT_TRUE(run(job(45)));
  EXPECT_EQ(statuses.front(), "Compressing...");
  // The thumbnail is posted after the clip, so it is the last request of a share that worked.
  EXPECT_EQ(server.requests().back().path, "/v1/clips/thumb");
}

TEST_F(ShareJobTest, FailuresAreOneStatusAndLeaveNoCopies) {
  ShareJob signed_out = job(45);
  // Without a token the job ends before its first step, so the failure is its one status and the
  // script leaves no record.
  signed_out.token.reset();
  EXPECT_FALSE(run(signed_out));
  EXPECT_EQ(statuses, (std::vector<std::string>{"Couldn't share: Sign in to the Dori Network first (Friends, top right)"}));
  EXPECT_FALSE(std::filesystem::exists(args)) << "no FFmpeg ran";

  statuses.clear();
  // The answer fails only after the clip was compressed and sent, so two progress statuses come
  // before the failure, and there are copies that have to be removed.
  server.route("POST", "/v1/clips/upload", Reply::json(R"({"error":"boom"})", 500));
  EXPECT_FALSE(run(job(45)));
  ASSERT_EQ(statuses.size(), 3u);
  EXPECT_TRUE(statuses.back().starts_with("Couldn't share: ")) << statuses.back();
  EXPECT_TRUE(share_folder_empty());
}

TEST(LinkCard, FriendsOrderAndExpiryTexts) {
  std::vector<dori_net::social::Friend> friends(3);
  friends[0].username = "bob";
  friends[1].username = "Alice";
  friends[1].online = true;
  friends[2].username = "carol";
  friends[2].online = true;
  dori_ui::ui::Ui ui;
  const NodeId card = ui.vbox({}, 8);
  ui.set_visible(card, false);
  // An expiry of 0 counts as unknown: the card shows the same general text that expiry_text gives
  // for no value.
  fill_link_card(ui, card, "https://clips.example/c1", 0, friends);
  EXPECT_TRUE(ui.node(card)->visible);
  std::vector<std::string> texts;
  // A std::function, because the lambda calls itself by name; it collects the text of the card and
  // of everything below it.
  std::function<void(NodeId)> walk = [&](NodeId n) {
    texts.push_back(ui.text(n));
    for (const NodeId c : ui.children(n)) walk(c);
  };
  walk(card);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Shared clips stay online for 60 days, then they're deleted"),
            texts.end());
  const auto send = ui.lookup_all(card, ".combo-box");
  ASSERT_EQ(send.size(), 1u);
  // An online friend's entry starts with a filled circle, so the choice is made by that whole text
  // and not by the name alone.
  ui.set_combo_value(send.front(), "\u25cf Alice");
  EXPECT_TRUE(ui.combo_value(send.front()));
  // Friends online come before those who aren't: bob is first in the list given but offline, so he
  // ends up last.
  EXPECT_EQ(friends_to_send(friends)[0].username, "Alice");
  EXPECT_EQ(friends_to_send(friends)[1].username, "carol");
  EXPECT_EQ(friends_to_send(friends)[2].username, "bob");
  // Only the words around the date are compared; the date itself is left out of the check.
  EXPECT_TRUE(expiry_text(1'700'000'000'000).starts_with("Online until "));
  EXPECT_TRUE(expiry_text(1'700'000'000'000).ends_with(" - shared clips are deleted after 60 days"));
  EXPECT_EQ(expiry_text(std::nullopt), "Shared clips stay online for 60 days, then they're deleted");
}

}  // namespace
}  // namespace dori_launcher::screens::media::view
