/*
 * Follows a file request from the spec a caller fills in, through the panel request and the zenity
 * or kdialog argument vectors, to the paths handed to the callback. The tests of build_dialog, the
 * command builders and read_paths need no program; the Choose tests put shell scripts named zenity
 * or kdialog on a scratch PATH and let them answer. An answer is a task posted to the Ui, so each
 * Choose test asks first and runs posted tasks before it looks at the result.
 */
#include "dori/ui/filechooser/chooser.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dori/guards.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::filechooser {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;

// Runs the Ui's posted tasks until one arrives; false when none came.
bool run_next(ui::Ui& ui) {
  // Waits up to 2000 turns of 10 ms, about 20 seconds. A fall in pending() is the sign that a
  // request was answered, so ask before calling this: with nothing pending the count cannot fall
  // and the whole wait runs out.
  for (int i = 0; i < 2000; ++i) {
    const std::size_t before = ui.file_requests().pending();
    ui.run_posted_tasks();
    if (ui.file_requests().pending() < before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(BuildDialog, StripsStarsAndKeepsOnlyExistingStartFolders) {
  dori::testsupport::TempDir dir;
  ChooserSpec spec("Choose an image");
  // Callers may write extensions in several forms: "*.jpg" becomes "jpg", and "*.*.webp" loses
  // both star-dot pairs to become "webp".
  spec.filter("Images", {"png", "*.jpg", "*.*.webp"}).file_name("shot.png").folder(dir.path().string());
  PanelRequest request = build_dialog(spec, ChooserKind::SaveFile);
  EXPECT_EQ(request.title, "Choose an image");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"png", "jpg", "webp"}));
  EXPECT_EQ(request.folder, fs::absolute(dir.path()).string());
  EXPECT_EQ(request.file_name, "shot.png");

  // A folder that is gone and an empty one are both left unset in the request, so the command
  // builders can treat a folder that is set as usable.
  spec.folder((dir.path() / "gone").string());
  EXPECT_FALSE(build_dialog(spec, ChooserKind::OpenFile).folder);
  spec.folder("");
  EXPECT_FALSE(build_dialog(spec, ChooserKind::OpenFile).folder);
}

TEST(DialogPrograms, ArgumentVectorsPerKind) {
  PanelRequest r;
  // The leading dashes check that a title is not taken for an option: zenity gets it joined to
  // "--title=", kdialog as the argument right after "--title".
  r.title = "--help me";
  // The bar parts name from patterns in both programs' filter syntax, so one inside a name becomes
  // a space: "Pictures | all" turns into "Pictures", three spaces, "all". An extension holding a
  // space is dropped, and a filter left with no extension, such as "Nothing", goes with it.
  r.filters = {{"Pictures | all", {"png", "jpg", "bad ext"}}, {"Nothing", {"with space"}}};

  r.kind = ChooserKind::OpenFiles;
  EXPECT_EQ(zenity_command(r), (std::vector<std::string>{"zenity", "--file-selection", "--title=--help me",
                                                         "--multiple", "--separator=\n",
                                                         "--file-filter=Pictures   all | *.png *.jpg"}));
  // The start place is a positional argument for kdialog, so "." fills the slot when the request
  // has neither folder nor name. Its filter puts the patterns before the name, the reverse of
  // zenity's.
  EXPECT_EQ(kdialog_command(r),
            (std::vector<std::string>{"kdialog", "--title", "--help me", "--getopenfilename", ".",
                                      "*.png *.jpg|Pictures   all", "--multiple", "--separate-output"}));

  r.kind = ChooserKind::SaveFile;
  r.filters.clear();
  r.folder = "/home/p";
  // A name with a leading dash must not reach a program bare. With a folder the path starts with a
  // slash; without one kdialog gets "./-rf.zip".
  r.file_name = "-rf.zip";
  EXPECT_EQ(zenity_command(r), (std::vector<std::string>{"zenity", "--file-selection", "--title=--help me", "--save",
                                                         "--filename=/home/p/-rf.zip"}));
  r.folder.reset();
  EXPECT_EQ(kdialog_command(r), (std::vector<std::string>{"kdialog", "--title", "--help me", "--getsavefilename",
                                                          "./-rf.zip"}));

  r.kind = ChooserKind::Folder;
  r.file_name.reset();
  // The folder gains a trailing slash, "/srv" to "/srv/", which marks it as the place to start in
  // and not as an entry named srv to select.
  r.folder = "/srv";
  EXPECT_EQ(zenity_command(r),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=--help me", "--directory", "--filename=/srv/"}));
  EXPECT_EQ(kdialog_command(r),
            (std::vector<std::string>{"kdialog", "--title", "--help me", "--getexistingdirectory", "/srv/"}));
}

TEST(DialogPrograms, OutputGivesOnePathOrSeveral) {
  // Only line ends split the output, so the space in "/a b/c.png" survives. The next lines check
  // that a carriage return is cut off, that blank lines give no path, and that a kind with a
  // single answer keeps just the first line.
  EXPECT_EQ(read_paths("/a b/c.png\n", ChooserKind::OpenFile), (Paths{"/a b/c.png"}));
  EXPECT_EQ(read_paths("/x\n/y\r\n\n", ChooserKind::OpenFiles), (Paths{"/x", "/y"}));
  EXPECT_EQ(read_paths("/x\n/y\n", ChooserKind::SaveFile), (Paths{"/x"}));
  EXPECT_EQ(read_paths("", ChooserKind::OpenFiles), Paths{});
}

// A scratch PATH holding only the fake programs a test writes.
struct FakePrograms {
  // Must stay the first member: members are initialised in declaration order, and the initialiser
  // of path reads dir.
  dori::testsupport::TempDir dir;
  ScopedEnv path{"PATH", dir.path().string()};
  ScopedEnv headless{"DORI_UI_HEADLESS", std::nullopt};
  ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};

  fs::path args_file() const { return dir.path() / "args"; }
  // A program that records its arguments and prints `output`, exiting with `code`.
  void write(const std::string& name, const std::string& output, int code) {
    // Arguments are appended one per line, so the file grows over several runs. `output` is used
    // as the printf format inside single quotes: callers write \\n for a line end and must avoid
    // percent signs and quotes. The line on stderr would show up in the answers if it were read as
    // a path. PATH holds only the fakes, so the script keeps to shell builtins.
    dori::testsupport::write_script(dir.path(), name,
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args_file().string() +
                                        "'; done\nprintf '" + output + "'\necho 'Gtk-WARNING: noise' >&2\nexit " +
                                        std::to_string(code) + "\n");
  }
};

TEST(Choose, AnswersOnTheUiThreadWithThePathsZenityPrinted) {
  FakePrograms fake;
  fake.write("zenity", "/tmp/one.zip\\n/tmp/two words.zip\\n", 0);
  ui::Ui ui;

  std::vector<Paths> answers;
  ChooserSpec spec("Choose files to add");
  spec.filter("Zip", {"*.zip"});
  choose(ui, spec, ChooserKind::OpenFiles, [&](ui::Ui&, Paths p) { answers.push_back(std::move(p)); });
  EXPECT_TRUE(answers.empty()) << "answers come as a posted task";
  ASSERT_TRUE(run_next(ui));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (Paths{"/tmp/one.zip", "/tmp/two words.zip"}));
  // The separator argument ends in a newline, so the one-per-line record shows it as two entries,
  // "--separator=" and an empty one.
  EXPECT_EQ(dori::testsupport::recorded_args(fake.args_file()),
            (std::vector<std::string>{"--file-selection", "--title=Choose files to add", "--multiple",
                                      "--separator=", "", "--file-filter=Zip | *.zip"}));
  EXPECT_EQ(ui.file_requests().pending(), 0u);
}

TEST(Choose, FallsBackToKdialogAndTreatsCancelAsNoPaths) {
  FakePrograms fake;
  // No zenity is written, so the lookup has to move on to kdialog.
  fake.write("kdialog", "/home/p/export.json\\n", 0);
  ui::Ui ui;
  std::vector<std::string> saved;
  show_save_dialog(ui, ChooserSpec("Export reports").file_name("reports.json"),
                   [&](ui::Ui&, std::string p) { saved.push_back(p); });
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(saved, (std::vector<std::string>{"/home/p/export.json"}));

  // Cancelled (exit 1): the typed entry point calls nothing, choose gets [].
  fake.write("kdialog", "", 1);
  show_save_dialog(ui, ChooserSpec("Export reports"), [&](ui::Ui&, std::string p) { saved.push_back(p); });
  ASSERT_TRUE(run_next(ui));
  // run_next still saw the request finish, because a cancelled ask leaves the pending count too;
  // only the callback was skipped.
  EXPECT_EQ(saved.size(), 1u);
  int calls = 0;
  choose(ui, ChooserSpec("Pick"), ChooserKind::OpenFiles, [&](ui::Ui&, Paths p) {
    ++calls;
    EXPECT_TRUE(p.empty());
  });
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(calls, 1);
}

// A second click on a button that opens a panel, while its panel is up,
// opens no second panel: the second ask is answered as cancelled at once.
TEST(Choose, AnAskWhileAPanelIsUpIsAnsweredAsCancelled) {
  FakePrograms fake;
  const fs::path release = fake.dir.path() / "release";
  // Each run adds one "started" line, which makes the args file a count of the panels opened. The
  // script then blocks until the release file appears, or until the scratch folder is gone, so it
  // cannot loop on after the test. Sleep is named by its full path because PATH holds only the
  // fakes.
  dori::testsupport::write_script(fake.dir.path(), "zenity",
                                  "echo started >> '" + fake.args_file().string() + "'\nwhile [ -d '" + fake.dir.path().string() +
                                      "' ] && [ ! -e '" + release.string() +
                                      "' ]; do /bin/sleep 0.01; done\nprintf '/tmp/r.json\\n'\n");
  ui::Ui ui;
  std::vector<std::string> saved;
  const auto save = [&](ui::Ui&, std::string p) { saved.push_back(std::move(p)); };
  show_save_dialog(ui, ChooserSpec("Export reports"), save);
  int second = 0;
  choose(ui, ChooserSpec("Export reports"), ChooserKind::SaveFile, [&](ui::Ui&, Paths p) {
    ++second;
    EXPECT_TRUE(p.empty());
  });
  // The first panel is still blocked on the release file, so the only answer that can arrive here
  // is that of the second ask.
  ASSERT_TRUE(run_next(ui)) << "the second ask was answered";
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(saved.empty());

  std::ofstream(release.string()) << "";
  ASSERT_TRUE(run_next(ui)) << "the first panel answered";
  EXPECT_EQ(saved, (std::vector<std::string>{"/tmp/r.json"}));
  EXPECT_EQ(dori::testsupport::recorded_args(fake.args_file()), (std::vector<std::string>{"started"}))
      << "one panel was started";

  // Once it is down, the next ask opens a panel again.
  show_save_dialog(ui, ChooserSpec("Export reports"), save);
  // The release file still exists, so this panel's script leaves its loop at once.
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(saved.size(), 2u);
}

TEST(Choose, HeadlessAnswersAtOnceWithNoPaths) {
  FakePrograms fake;
  // The script would both print a path and leave an args file, so a program started by mistake
  // would be noticed.
  fake.write("zenity", "/tmp/never\\n", 0);
  // Replaces the cleared flag that fake set up, so it has to come after fake.
  ScopedEnv headless("DORI_UI_HEADLESS", "1");
  ui::Ui ui;
  int opened = 0;
  int several = 0;
  show_open_dialog(ui, ChooserSpec("Choose an image"), [&](ui::Ui&, std::string) { ++opened; });
  choose(ui, ChooserSpec("Choose files"), ChooserKind::OpenFiles, [&](ui::Ui&, Paths p) {
    ++several;
    EXPECT_TRUE(p.empty());
  });
  // Both answers were posted before choose returned: one run delivers them.
  ui.run_posted_tasks();
  // An empty answer never reaches the single-path callback, while choose passes it on as an empty
  // list.
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(several, 1);
  EXPECT_FALSE(fs::exists(fake.args_file())) << "no program was started";
}

// A click asks for the panel: whether the start folder exists is looked up
// on the panel's worker, and the panel still starts there.
TEST(Choose, LooksAtTheStartFolderOffTheUiThread) {
  FakePrograms fake;
  fake.write("zenity", "/tmp/one.json\\n", 0);
  ui::Ui ui;
  std::vector<std::string> saved;
  {
    // The block covers the ask alone: both guards end with it, before run_next drives the Ui. A
    // folder lookup made directly in show_save_dialog would happen under them.
    const dori::thread::RefuseAllowances strict;
    const auto ui_thread = dori::thread::mark_ui_thread();
    show_save_dialog(ui, ChooserSpec("Export reports").folder(fake.dir.path().string()).file_name("r.json"),
                     [&](ui::Ui&, std::string p) { saved.push_back(std::move(p)); });
  }
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(saved, (std::vector<std::string>{"/tmp/one.json"}));
  // The folder in the argument shows that the lookup did take place and found it: a missing folder
  // would have been left out.
  EXPECT_EQ(dori::testsupport::recorded_args(fake.args_file()),
            (std::vector<std::string>{"--file-selection", "--title=Export reports", "--save",
                                      "--filename=" + (fs::absolute(fake.dir.path()) / "r.json").string()}));
}

TEST(Choose, NoDialogProgramMeansNoPathsAfterTheMissingNotice) {
  FakePrograms fake;
  ui::Ui ui;
  std::vector<std::string> seen;
  // Hook and callback write to the same vector, so it records their order as well: the notice has
  // to come before the empty answer.
  ui.file_requests().set_on_missing([&](ui::Ui&) { seen.push_back("notice"); });
  choose(ui, ChooserSpec("Pick"), ChooserKind::Folder, [&](ui::Ui&, Paths p) {
    seen.push_back("done with " + std::to_string(p.size()));
  });
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(seen, (std::vector<std::string>{"notice", "done with 0"}));

  // A cancelled panel is no missing one.
  seen.clear();
  fake.write("zenity", "", 1);
  choose(ui, ChooserSpec("Pick"), ChooserKind::Folder, [&](ui::Ui&, Paths p) {
    seen.push_back("done with " + std::to_string(p.size()));
  });
  ASSERT_TRUE(run_next(ui));
  EXPECT_EQ(seen, (std::vector<std::string>{"done with 0"}));
}

}  // namespace
}  // namespace dori_ui::filechooser
