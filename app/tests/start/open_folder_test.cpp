// The "Open folder" buttons' shared step: the folder made and handed to the
// system's opener (a fake xdg-open on PATH that records its arguments) on a
// worker, the click itself waiting on neither; a failure of either reaches
// the button's own message.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dori/guards.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

namespace fs = std::filesystem;

TEST(OpenFolder, MadeAndOpenedOnAWorkerAFailureToldToTheButton) {
  dori::testsupport::TempDir bin;
  const fs::path args = bin / "args";
  dori::testsupport::write_script(bin.path(), "xdg-open",
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  const dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  testing::BuiltShell shell;
  const fs::path root = shell.data_dir() / "open-folder";
  fs::create_directories(root);
  dori::testsupport::write_file(root / "a-file", "x");
  const struct {
    const char* what;
    fs::path folder;
    bool own_make_fails;
    const char* failure;  // none: opened
  } cases[] = {
      {"missing, with its parents", root / "new" / "deeper", false, nullptr},
      {"there already", root, false, nullptr},
      {"a file where it belongs", root / "a-file", false, ""},
      {"its own step failing", root / "made-otherwise", true, "the step's own reason"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(args);
    std::optional<std::string> told;
    const FolderFailed failed = [&](dori_ui::ui::Ui&, const std::string& reason) { told = reason; };
    {
      const auto mark = dori::thread::mark_ui_thread();
      if (c.own_make_fails) {
        open_folder_after(shell.ui(), c.folder, [] { return dori::Status(dori::Error("the step's own reason")); },
                          failed);
      } else {
        open_made_folder(shell.ui(), c.folder, failed);
      }
    }
    ASSERT_TRUE(shell.world.settle());
    if (!c.failure) {
      EXPECT_FALSE(told) << *told;
      EXPECT_TRUE(fs::is_directory(c.folder));
      EXPECT_TRUE(testing::StartWorld::wait_for([&] { return fs::exists(args); })) << "the opener ran";
      EXPECT_EQ(dori::testsupport::read_file(args), c.folder.string() + "\n");
    } else {
      ASSERT_TRUE(told);
      EXPECT_FALSE(told->empty());
      EXPECT_NE(told->find(c.failure), std::string::npos) << *told;
      EXPECT_FALSE(fs::exists(args)) << "nothing opened";
    }
  }
}

}  // namespace
}  // namespace dori_launcher::widgets
