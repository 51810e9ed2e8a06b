// The tester report form in the tester window against a loopback tester
// service: its layout with and without a test, the attached files (dialog
// answers, drops, a pasted screenshot, the chips), and sending: the body,
// the logs, the uploads and what the status line says.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/file_drag.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/tester_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace report = screens::tester::report;
namespace tw = screens::tester::window;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The form in the tester window's content area, its state at hand.
struct FormShell : TesterShell {
  dori::testsupport::TempDir files;
  report::FormPtr form;
  NodeId root;
  int sent = 0;

  explicit FormShell(std::optional<report::Prefill> prefill = std::nullopt) {
    open();
    form = report::make_form(std::move(prefill),
                             std::make_shared<const std::function<void(Ui&)>>([this](Ui&) { ++sent; }));
    root = report::build(ui(), form);
    ui().replace_children(*tw::state().content, {root});
    ui().layout();
  }
  fs::path file(const std::string& name, std::size_t bytes = 10) {
    const fs::path p = files.path() / name;
    dori::testsupport::write_file(p, std::string(bytes, 'x'));
    return p;
  }
  std::vector<std::string> chips() { return shell.texts_under(form->chips); }
  std::vector<std::string> kinds() {
    std::vector<std::string> out;
    for (const NodeId b : ui().children(ui().children(root).at(1))) {
      out.push_back(ui().text(b) + (ui().has_class(b, "primary-button") ? "*" : ""));
    }
    return out;
  }
  std::vector<RecordedRequest> sent_to(const std::string& path) { return requests_to(path); }
  std::string status() { return ui().text(form->status); }
  void serve_report(const std::string& reply, int status = 200) {
    shell.world.server.route("POST", "/v1/tester/report", Reply::json(reply, status));
  }
};

TEST(TesterReportForm, WithoutATestTheKindChipsWithATestTheTestsTitle) {
  FormShell p;
  EXPECT_EQ(p.ui().text(p.ui().children(p.root).at(0)), "Report a bug or an idea");
  EXPECT_EQ(p.form->kind, "bug");
  EXPECT_EQ(p.kinds(), (std::vector<std::string>{"Bug*", "Suggestion"}));
  p.ui().fire_action(*p.shell.find_text(p.root, "Suggestion"));
  EXPECT_EQ(p.form->kind, "suggestion");
  EXPECT_EQ(p.kinds(), (std::vector<std::string>{"Bug", "Suggestion*"}));
  p.ui().fire_action(*p.shell.find_text(p.root, "Bug"));
  EXPECT_EQ(p.form->kind, "bug");
  EXPECT_EQ(p.ui().classes(p.ui().children(p.ui().children(p.root).at(1)).at(1)),
            (std::vector<std::string>{"button", "ghost-button"}));
  EXPECT_EQ(p.ui().text(p.form->title), "");
  const auto* area = p.ui().node(p.form->area)->kind.get<dori_ui::node::ComboBoxData>();
  ASSERT_EQ(area->items.size(), 11u);
  EXPECT_EQ(*area->items.front(), "Launcher");
  EXPECT_EQ(*area->items.back(), "Installer & Updates");
  EXPECT_EQ(*area->prompt, "Where? (optional)");
  EXPECT_FALSE(area->selected);
  EXPECT_FALSE(p.ui().node(p.form->drop_message)->visible);
  EXPECT_FALSE(p.ui().node(p.form->drop_message)->managed) << "takes no room until a drop is refused";
  EXPECT_EQ(p.status(), "Logs are attached automatically");

  // The window's own report page is the form as it is, no scroll pane.
  tw::show_page(p.ui(), "report");
  EXPECT_EQ(p.ui().node(p.page())->type_name, "VBox");
  EXPECT_EQ(p.ui().text(p.ui().children(p.page()).at(0)), "Report a bug or an idea");

  FormShell broken(report::Prefill{"T-3", "Skins load"});
  EXPECT_EQ(broken.form->kind, "broken");
  EXPECT_EQ(broken.ui().text(broken.ui().children(broken.root).at(0)), "What's broken?");
  EXPECT_EQ(broken.ui().text(broken.ui().children(broken.root).at(1)), "Skins load");
  EXPECT_EQ(broken.ui().text(broken.form->title), "Skins load doesn't work");
  EXPECT_FALSE(broken.shell.find_text(broken.root, "Suggestion"));
}

TEST(TesterReportForm, DialogAnswersDropsAndChips) {
  FormShell p;
  // Headless, both dialogs answer at once with nothing chosen.
  p.ui().fire_action(*p.shell.find_text(p.root, "Add a Dori clip..."));
  p.ui().fire_action(*p.shell.find_text(p.root, "Browse files..."));
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_TRUE(p.form->files.empty());
  EXPECT_EQ(p.log_text().find("file(s) added"), std::string::npos);
  for (const char* name : {"a.png", "b.png", "c.png"}) p.form->files.push_back(p.file(name));
  std::vector<std::string> chosen;
  for (int i = 0; i < 12; ++i) chosen.push_back(p.file("pick" + std::to_string(i) + ".log").string());
  report::add_chosen(p.ui(), p.form, chosen, true);
  ASSERT_EQ(p.form->files.size(), 10u);
  EXPECT_EQ(p.form->files[3], chosen[0]);
  EXPECT_EQ(p.form->files[9], chosen[6]);
  EXPECT_NE(p.log_text().find("[INFO] [tester] report: 12 file(s) added"), std::string::npos);
  EXPECT_EQ(p.chips().size(), 10u);
  EXPECT_EQ(p.chips().front(), "a.png   0 KB   ✕");

  // Four refused-or-taken drops: a picture in capitals, no dot, a folder
  // named like a clip, a clip over 200 MB.
  p.form->files.clear();
  const fs::path shot = p.file("SHOT.PNG");
  const fs::path plain = p.file("README");
  fs::create_directory(p.files.path() / "clip.mp4");
  const fs::path big = p.files.path() / "big.mov";
  const fs::path limit = p.files.path() / "limit.mov";
  dori::testsupport::write_file(big, "");
  dori::testsupport::write_file(limit, "");
  fs::resize_file(big, report::kMostDropBytes + 1);
  fs::resize_file(limit, report::kMostDropBytes);
  p.ui().add_class(p.form->drop, "tw-drop-hover");
  report::on_files_dropped(p.ui(), p.form, {shot, plain, p.files.path() / "clip.mp4", big});
  EXPECT_EQ(p.form->files, std::vector<fs::path>{shot});
  EXPECT_TRUE(p.ui().node(p.form->drop_message)->managed);
  EXPECT_EQ(p.ui().text(p.form->drop_message), "3 files weren't added (type not allowed or over 200 MB)");
  EXPECT_NE(p.log_text().find("[INFO] [tester] report: 4 file(s) dropped, 3 not allowed"), std::string::npos);
  EXPECT_FALSE(p.ui().has_class(p.form->drop, "tw-drop-hover"));
  report::on_files_dropped(p.ui(), p.form, {shot, limit});
  EXPECT_EQ(p.form->files, (std::vector<fs::path>{shot, limit})) << "200 MiB itself is taken, a listed file not twice";
  EXPECT_EQ(p.chips().at(1), "limit.mov   200.0 MB   ✕");

  // A file added twice shows two chips; a click on one takes both away.
  report::add_chosen(p.ui(), p.form, {shot.string()}, false);
  ASSERT_EQ(p.chips().size(), 3u);
  p.ui().fire_action(p.ui().children(p.form->chips).at(2));
  EXPECT_EQ(p.form->files, std::vector<fs::path>{limit});

  struct Size {
    std::uint64_t bytes;
    const char* text;
  };
  for (const Size& s : {Size{0, "0 KB"}, Size{1'048'576, "1024 KB"}, Size{1'048'577, "1.0 MB"},
                        Size{1'572'864, "1.5 MB"}, Size{1'101'005, "1.1 MB"}}) {
    EXPECT_EQ(report::size_text(s.bytes), s.text) << s.bytes;
  }
  EXPECT_EQ(report::extension_of(".hidden"), std::nullopt);
  EXPECT_EQ(report::extension_of("a.Tar.GZ"), "gz");
  EXPECT_TRUE(report::allowed_name("notes.Properties"));
}

TEST(TesterReportForm, AHoverMarksTheDropZoneAndADropOnTheWindowLandsOnTheForm) {
  FormShell p;
  dori_ui::event::InputEvent hover;
  hover.type = dori_ui::event::EventType::FilesDraggedOver;
  hover.paths = {p.file("a.png")};
  dori_ui::textinput::handle_input(p.ui(), p.root, hover);
  EXPECT_TRUE(p.ui().has_class(p.form->drop, "tw-drop-hover"));
  dori_ui::event::end_file_drag(p.ui(), p.window());
  EXPECT_FALSE(p.ui().has_class(p.form->drop, "tw-drop-hover"));
  dori_ui::event::drop_files(p.ui(), p.window(), {p.file("b.log")});
  EXPECT_EQ(p.chips(), std::vector<std::string>{"b.log   0 KB   ✕"});
}

TEST(TesterReportForm, APastedScreenshotIsPrivateAndGoesPastTen) {
  FormShell p;
  dori::testsupport::TempDir runtime;
  const dori::testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  for (int i = 0; i < 10; ++i) p.form->files.push_back(p.file(std::to_string(i) + ".txt"));
  const std::optional<fs::path> written = report::write_screenshot({0x89, 'P', 'N', 'G'});
  ASSERT_TRUE(written);
  report::add_screenshot(p.ui(), p.form, *written, 1280, 720);
  ASSERT_EQ(p.form->files.size(), 11u);
  EXPECT_NE(p.log_text().find("[INFO] [tester] report: screenshot pasted (1280x720)"), std::string::npos);
  const fs::path shot = p.form->files.back();
  EXPECT_EQ(shot.parent_path(), runtime.path());
  EXPECT_TRUE(shot.filename().string().starts_with("dori-screenshot-"));
  struct stat st {};
  ASSERT_EQ(::lstat(shot.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(dori::testsupport::read_or_empty(shot), std::string("\x89PNG"));
}

TEST(TesterReportForm, TheNewestClipsFolderIsTheStartOfTheClipDialog) {
  dori::testsupport::TempDir data;
  EXPECT_EQ(report::newest_clips_folder(data.path()), std::nullopt);
  for (const char* id : {"a", "b", "c"}) fs::create_directories(data.path() / "instances" / id / "dori-clips");
  const auto touch = [&](const char* id, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    const fs::path folder = data.path() / "instances" / id / "dori-clips";
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  };
  touch("a", 1'700'000'300);
  touch("b", 1'700'000'100);
  touch("c", 1'700'000'200);
  EXPECT_EQ(report::newest_clips_folder(data.path()), data.path() / "instances/a/dori-clips");
  // A link put where the clips folder was is not followed.
  fs::remove_all(data.path() / "instances/a/dori-clips");
  fs::create_directory_symlink(data.path() / "instances/b/dori-clips", data.path() / "instances/a/dori-clips");
  EXPECT_EQ(report::newest_clips_folder(data.path()), data.path() / "instances/c/dori-clips");
}

// ---- Sending -------------------------------------------------------------------

struct SendShell : FormShell {
  std::vector<std::string> statuses;
  explicit SendShell(std::optional<report::Prefill> prefill = std::nullopt) : FormShell(std::move(prefill)) {
    ui().on(form->status, dori_ui::event::kTextChanged, [this](Ui& u, NodeId n) { statuses.push_back(u.text(n)); });
  }
  void press() { ui().fire_action(form->send); }
};

TEST(TesterReportSend, NothingToSendSaysSoAndTheBodyKeepsTheServicesOrder) {
  SendShell p(report::Prefill{"T-3", "Skins load"});
  p.ui().set_text(p.form->text, "  \n ");
  p.press();
  EXPECT_EQ(p.status(), "Write a few words (or add a screenshot) first.");
  EXPECT_FALSE(p.ui().node(p.form->send)->disabled);
  EXPECT_TRUE(p.shell.world.server.requests().size() == p.me_requests());

  // The last started profile, a long launcher log, an area.
  dori_core::instance::Instance profile;
  profile.id = "survival";
  profile.name = "Survival";
  profile.mc_version = "1.21.4";
  ASSERT_TRUE(dori_core::instance::Instance::save(p.shell.data_dir(), profile));
  dori_core::settings::QuickLaunch older;
  older.instance_id = "gone";
  older.last_launched_epoch_millis = 5;
  dori_core::settings::QuickLaunch newer;
  newer.instance_id = "survival";
  newer.last_launched_epoch_millis = 9;
  ASSERT_TRUE(dori_core::settings::QuickLaunch::save(p.shell.data_dir(), {older, newer}));
  const std::string log = std::string(500'000, 'a') + std::string(1'500'000, 'b');
  dori::testsupport::write_file(tw::launcher_log_path(p.shell.app->env()), log);
  p.ui().select(p.form->area, 2);
  p.serve_report(R"({"id":9})");
  p.ui().set_text(p.form->title, "  Skins load doesn't work ");
  p.ui().set_text(p.form->text, " Steve is grey \n");
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  const RecordedRequest sent = p.sent_to("/v1/tester/report").at(0);
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  const Json body = Json::parse(sent.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "type", "item", "title", "text", "os", "area", "minecraft",
                                            "launcherLog", "gameLog", "updateLog"}));
  EXPECT_EQ(body["type"], "broken");
  EXPECT_EQ(body["item"], "T-3");
  EXPECT_EQ(body["title"], "Skins load doesn't work");
  EXPECT_EQ(body["text"], "Steve is grey");
  EXPECT_EQ(body["area"], "Title Screen");
  EXPECT_EQ(body["minecraft"], "1.21.4");
  EXPECT_TRUE(body["launcherLog"] == "[... earlier lines cut ...]\n" + std::string(1'500'000, 'b'));
  EXPECT_EQ(body["gameLog"], "");
  EXPECT_EQ(p.status(), "Sent - thank you! (report 9)");
  EXPECT_EQ(p.sent, 1);
  EXPECT_NE(p.log_text().find("[INFO] [tester] sending broken report for T-3 with 0 file(s)"), std::string::npos);
  EXPECT_NE(p.log_text().find("[INFO] [tester] report 9 sent"), std::string::npos);
}

// The logs leave as every report does: the home folder as "~", passwords
// and token headers masked.
TEST(TesterReportSend, TheLogsLeaveMaskedAsEveryReport) {
  SendShell p;
  // The home folder the launcher runs with.
  const char* home = std::getenv("HOME");
  if (home == nullptr || std::string_view(home).size() < 2 || std::string_view(home).back() == '/') {
    GTEST_SKIP() << "no home folder to mask";
  }
  dori::testsupport::write_file(tw::launcher_log_path(p.shell.app->env()),
                                "loaded " + std::string(home) +
                                    "/.dado-divovu/mods\nproxy https://al:hunter2@proxy:3128\nX-Auth-Token: abc123\n");
  p.serve_report(R"({"id":"m1"})");
  p.ui().set_text(p.form->text, "masked?");
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  const Json body = Json::parse(p.sent_to("/v1/tester/report").at(0).body);
  EXPECT_EQ(body["launcherLog"],
            "loaded ~/.dado-divovu/mods\nproxy https://al:<redacted>@proxy:3128\nX-Auth-Token: <redacted>\n");
}

TEST(TesterReportSend, EachFileIsUploadedInTurnAndEveryFailureIsSaid) {
  SendShell p;
  p.serve_report(R"({"id":"r9"})");
  p.shell.world.server.route("POST", "/v1/tester/attachment", Reply::json("{}"));
  const std::vector<fs::path> three = {p.file("a.png", 3), p.file("b c.log", 4), p.file("d.txt", 5)};
  p.form->files = three;
  report::render_chips(p.ui(), p.form);
  p.press();
  EXPECT_TRUE(p.ui().node(p.form->send)->disabled);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.statuses, (std::vector<std::string>{"Sending...", "Uploading file 1 of 3...", "Uploading file 2 of 3...",
                                                  "Uploading file 3 of 3...", "Sent - thank you! (report r9)"}));
  const auto uploads = p.sent_to("/v1/tester/attachment");
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads[1].query, "report=r9&name=b+c.log");
  EXPECT_EQ(uploads[1].body, "xxxx");
  EXPECT_EQ(uploads[1].header("Content-Type"), "application/octet-stream");
  EXPECT_TRUE(p.form->files.empty());
  EXPECT_TRUE(p.chips().empty());
  EXPECT_FALSE(p.ui().node(p.form->send)->disabled);

  p.serve_report(R"({"ok":true})");
  p.ui().set_text(p.form->text, "again");
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.status(), "Couldn't send it: Couldn't reach the Dori server");
  EXPECT_FALSE(p.ui().node(p.form->send)->disabled);

  // A file gone since it was added: the report exists, the send fails.
  p.serve_report(R"({"id":"r9"})");
  p.form->files = {p.file("e.png")};
  fs::remove(p.form->files[0]);
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.status(), "Couldn't send it: File not found: " + (p.files.path() / "e.png").string());
  EXPECT_EQ(p.sent_to("/v1/tester/report").size(), 3u);
  EXPECT_EQ(p.ui().text(p.form->text), "again") << "what the tester wrote stays";
  EXPECT_NE(p.log_text().find("[WARN] [tester] report failed: File not found: "), std::string::npos);
  EXPECT_EQ(p.sent, 1);
}

// A send whose report was made but one of whose files failed is finished by
// the next send: the files not uploaded yet go to that report, none twice,
// and no second report is made.
TEST(TesterReportSend, AFailedFileIsSentAgainToTheReportAlreadyMade) {
  SendShell p;
  p.serve_report(R"({"id":"r7"})");
  p.shell.world.server.route("POST", "/v1/tester/attachment", Reply::json("{}"));
  const fs::path gone = p.files.path() / "gone.png";
  p.form->files = {p.file("a.png"), gone, p.file("c.txt")};
  report::render_chips(p.ui(), p.form);
  p.ui().set_text(p.form->text, "three files");
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.status(), "Couldn't send it: File not found: " + gone.string());
  EXPECT_EQ(p.form->files, (std::vector<fs::path>{gone, p.files.path() / "c.txt"})) << "the files not sent stay";
  EXPECT_EQ(p.ui().children(p.form->chips).size(), 2u) << "their chips";
  p.file("gone.png");
  p.press();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.status(), "Sent - thank you! (report r7)");
  EXPECT_EQ(p.sent_to("/v1/tester/report").size(), 1u) << "one report";
  std::vector<std::string> uploads;
  for (const RecordedRequest& r : p.sent_to("/v1/tester/attachment")) uploads.push_back(r.query);
  EXPECT_EQ(uploads, (std::vector<std::string>{"report=r7&name=a.png", "report=r7&name=gone.png",
                                               "report=r7&name=c.txt"}));
  EXPECT_TRUE(p.form->files.empty());
  EXPECT_EQ(p.sent, 1);
}

// Each attachment is opened once as it is sent, and sent from that
// descriptor: a link the game planted in its clips folder (or a clips
// folder that is a link) never uploads another file of the user, a link
// anywhere is not followed, and a FIFO is refused without waiting for it.
TEST(TesterReportSend, AnAttachmentIsARegularFileReachedWithoutALink) {
  SendShell p;
  p.serve_report(R"({"id":"r5"})");
  p.shell.world.server.route("POST", "/v1/tester/attachment", Reply::json("{}"));
  const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY-----";
  dori::testsupport::TempDir home;
  dori::testsupport::write_file(home / ".ssh/id_rsa", secret);
  dori::testsupport::write_file(home / "elsewhere/clip.mp4", secret);
  const fs::path profiles = p.shell.data_dir() / "instances";
  const fs::path clips = profiles / "p1/dori-clips";
  dori::testsupport::write_file(clips / "good.mp4", "honest clip");
  fs::create_symlink(home / ".ssh/id_rsa", clips / "planted.mp4");
  fs::create_directories(profiles / "p2");
  fs::create_directory_symlink(home / "elsewhere", profiles / "p2/dori-clips");
  ASSERT_EQ(::mkfifo((p.files.path() / "pipe.mp4").c_str(), 0600), 0);
  fs::create_symlink(home / ".ssh/id_rsa", p.files.path() / "own-link.png");
  const struct {
    fs::path file;
    bool sent;
  } cases[] = {
      {clips / "good.mp4", true},          {clips / "planted.mp4", false},
      {profiles / "p2/dori-clips/clip.mp4", false}, {p.files.path() / "pipe.mp4", false},
      {p.files.path() / "own-link.png", false},     {p.file("own.png", 7), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    p.form->files = {c.file};
    p.ui().set_text(p.form->text, "see the file");
    p.press();
    ASSERT_TRUE(p.shell.world.settle());
    EXPECT_EQ(p.status(), c.sent ? "Sent - thank you! (report r5)"
                                 : "Couldn't send it: File not found: " + c.file.string());
  }
  const auto uploads = p.sent_to("/v1/tester/attachment");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].body, "honest clip");
  EXPECT_EQ(uploads[1].body, "xxxxxxx");
  // A refused file leaves its report to the next case's send.
  EXPECT_EQ(p.sent_to("/v1/tester/report").size(), 2u);
}

TEST(TesterReportSend, FilesAddedWhileSendingAreNotUploadedButCleared) {
  SendShell p;
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"id":"r1"})";
  p.shell.world.server.route("POST", "/v1/tester/report", [held](const RecordedRequest&) { return held->answer(); });
  p.shell.world.server.route("POST", "/v1/tester/attachment", Reply::json("{}"));
  p.form->files = {p.file("first.png")};
  p.press();
  p.press();  // the button is disabled: no second report
  report::add_chosen(p.ui(), p.form, {p.file("late.png").string()}, true);
  held->release();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(held->count(), 1);
  const auto uploads = p.sent_to("/v1/tester/attachment");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].query, "report=r1&name=first.png");
  EXPECT_TRUE(p.form->files.empty());
}

TEST(TesterReportSend, ASentReportFromTheWindowShowsMyReports) {
  TesterShell t;
  t.open();
  t.shell.world.server.route("POST", "/v1/tester/report", Reply::json(R"({"id":"r2"})"));
  tw::show_page(t.ui(), "report");
  const NodeId form = t.page();
  const NodeId text = t.ui().lookup_all(form, ".text-area").at(0);
  t.ui().set_text(text, "It broke");
  t.ui().fire_action(t.in_page("Send report"));
  ASSERT_TRUE(t.shell.world.settle());
  EXPECT_EQ(t.highlighted(), (std::vector<std::string>{"mine"}));
  // Signed out, the form says why and stays.
  tw::show_page(t.ui(), "report");
  t.shell.app->net()->core->token->set(std::nullopt);
  t.ui().set_text(t.ui().lookup_all(t.page(), ".text-area").at(0), "It broke");
  t.ui().fire_action(t.in_page("Send report"));
  ASSERT_TRUE(t.shell.world.settle());
  EXPECT_TRUE(t.shell.find_text(t.page(), "Couldn't send it: Sign in to the Dori Network first"));
}

TEST(TesterReportForm, TheFormWithTwoChips) {
  FormShell p;
  p.form->files = {p.file("dusk.png", 312'000), p.file("latest.log", 2'400'000)};
  report::render_chips(p.ui(), p.form);
  p.ui().set_text(p.form->title, "Sky flickers at dusk");
  p.ui().layout();
  p.ui().set_fixed_clock(0);
  expect_description(describe_subtree(p.ui(), p.root), "tester_report_form");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(p.ui(), p.window())->snapshot(),
                                               "tester_report_form_x1"));
  p.ui().set_fixed_clock(std::nullopt);
}

// A 150 MB attachment sent to the loopback service against copying the file
// locally in the same run, and the slowest UI frame while the send runs.
// The figures go to the test's output (the service keeps what it got, so
// the process's memory says nothing of the sender's here).
TEST(TesterReportSend, Figures150MbUploadAgainstALocalCopy) {
  SendShell p;
  p.serve_report(R"({"id":"big"})");
  p.shell.world.server.route("POST", "/v1/tester/attachment", Reply::json("{}"));
  const fs::path big = p.files.path() / "clip.mp4";
  {
    std::string block(1 << 20, 'v');
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_TRUE(f);
    for (int i = 0; i < 150; ++i) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), f), block.size());
    std::fclose(f);
  }
  const auto since = [](std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  auto t0 = std::chrono::steady_clock::now();
  fs::copy_file(big, p.files.path() / "copy.mp4");
  const double copy_ms = since(t0);

  p.form->files = {big};
  t0 = std::chrono::steady_clock::now();
  p.press();
  double worst_frame = 0;
  ASSERT_TRUE(p.shell.world.pulse_until([&] {
    const auto f0 = std::chrono::steady_clock::now();
    p.ui().layout();
    worst_frame = std::max(worst_frame, since(f0));
    return p.status() == "Sent - thank you! (report big)";
  }));
  const double upload_ms = since(t0);
  EXPECT_EQ(p.sent_to("/v1/tester/attachment").at(0).body.size(), 150u << 20);
  std::printf("[ figures ] 150 MB attachment: upload %.0f ms, local copy %.0f ms (%.1fx); slowest UI layout while "
              "sending %.1f ms\n",
              upload_ms, copy_ms, upload_ms / copy_ms, worst_frame);
}

}  // namespace
}  // namespace dori_launcher::testing
