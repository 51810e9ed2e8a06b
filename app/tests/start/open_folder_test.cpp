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
#include "start/fake_opener.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

namespace fs = std::filesystem;

TEST(OpenFolder, MadeAndOpenedOnAWorkerAFailureToldToTheButton) {
  const testing::FakeOpener opener;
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
    fs::remove(opener.args);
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
      EXPECT_TRUE(testing::StartWorld::wait_for([&] { return opener.opened() == c.folder.string() + "\n"; }))
          << opener.opened();
    } else {
      ASSERT_TRUE(told);
      EXPECT_FALSE(told->empty());
      EXPECT_NE(told->find(c.failure), std::string::npos) << *told;
      EXPECT_EQ(opener.opened(), "") << "nothing opened";
    }
  }
}

}  // namespace
}  // namespace dori_launcher::widgets
