// In the test tree a call that may wait for a file or the network, made on
// the thread running the interface (a posted task, an event, a frame),
// fails the running test naming the call; on a worker it is fine.

#include <fcntl.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/files/append.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/http.hpp"
#include "dori/net/net/pinger.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unique_fd.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_ui::ui::Ui;

// What the statements checked for failures use: they may not name locals.
std::unique_ptr<Ui> g_ui;
// The case lambdas read g_folder and g_url when called, not when the table is built, so each test
// can point them at its own folder and server.
fs::path g_folder;
std::string g_url;

// name becomes the test's suffix, and named is the text expected in the failure. They can differ:
// read_beneath is reported as folder_io::open_file_beneath.
struct BlockingCase {
  const char* name;
  std::function<void()> call;
  const char* named;
};

class UiThreadGuard : public ::testing::TestWithParam<BlockingCase> {
 protected:
  // Runs before each case, so both tests find config/record.json holding "{}" and a server
  // answering /record. A call then has something real to read.
  void SetUp() override {
    g_ui = std::make_unique<Ui>();
    g_folder = dir_.path();
    write_file(dir_ / "config/record.json", "{}");
    server_.route("GET", "/record", Reply::text("{}"));
    g_url = server_.url("/record");
  }
  // The global would outlive the fixture. Resetting it here ends the Ui while dir_ and server_
  // still exist, since members are destroyed after TearDown.
  void TearDown() override { g_ui.reset(); }

  TempDir dir_;
  FixtureServer server_;
};

// Posting only queues the call; the failure arises inside run_posted_tasks, which is therefore the
// statement checked. The macro wants exactly one non-fatal failure containing the text, so a case
// that reported two blocking calls would not pass.
TEST_P(UiThreadGuard, ACallInAUiTaskFailsTheTestNamingIt) {
  DORI_SKIP_WITHOUT_GUARDS();
  g_ui->post_task([call = GetParam().call](Ui&) { call(); }, "guard test");
  EXPECT_NONFATAL_FAILURE(g_ui->run_posted_tasks(),
                          std::string("blocking call on the UI thread: ") + GetParam().named);
}

TEST_P(UiThreadGuard, TheSameCallOnAWorkerOrOutsideTheInterfaceIsFine) {
  // Called straight from the test body, on the same thread that runs the tasks above but outside
  // any task. Being on that thread is not enough to trip the guard.
  GetParam().call();
  bool done = false;
  background(
      *g_ui, [call = GetParam().call] { call(); return true; }, [&done](Ui&, bool) { done = true; });
  // The completion callback writes to the local done, so the test keeps pumping the Ui until it
  // has arrived.
  EXPECT_TRUE(launcher_test::pump_until(*g_ui, [&] { return done; }));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UiThreadGuard,
    ::testing::Values(
        BlockingCase{"read_file", [] { (void)dori_core::files::read_file(g_folder / "config/record.json"); },
                     "files::read_file"},
        BlockingCase{"read_beneath",
                     [] { (void)dori_core::folder_io::read_beneath(g_folder, "config/record.json", 1024); },
                     "folder_io::open_file_beneath"},
        BlockingCase{"open_regular_beneath",
                     [] {
                       // Opening the folder happens inside the guarded task too, yet the one
                       // failure expected names open_regular_beneath.
                       const auto root = dori_core::folder_io::open(g_folder);
                       (void)dori_core::folder_io::open_regular_beneath(root->get(), "config/record.json");
                     },
                     "folder_io::open_regular_beneath"},
        BlockingCase{"open_regular_in_last_step",
                     [] { (void)dori_core::folder_io::open_regular_in_last_step(g_folder / "config/record.json"); },
                     "folder_io::open_regular_in_last_step"},
        BlockingCase{"read_opened",
                     [] {
                       // Plain ::open supplies the descriptor, leaving read_opened as the call to
                       // be named. Ownership moves into read_opened.
                       dori::UniqueFd fd(::open((g_folder / "config/record.json").c_str(), O_RDONLY | O_CLOEXEC));
                       (void)dori_core::folder_io::read_opened(std::move(fd), "record.json", 1024);
                     },
                     "folder_io::read_opened"},
        BlockingCase{"read_range",
                     [] {
                       // Here fd stays the owner and read_range only borrows the number, so fd has
                       // to outlive the call.
                       const dori::UniqueFd fd(::open((g_folder / "config/record.json").c_str(), O_RDONLY | O_CLOEXEC));
                       (void)dori_core::folder_io::read_range(fd.get(), 0, 2);
                     },
                     "folder_io::read_range"},
        BlockingCase{"read_at_most",
                     [] { (void)dori_core::files::read_at_most(g_folder / "config/record.json", 1024); },
                     "files::read_at_most"},
        BlockingCase{"http_request",
                     [] {
                       (void)dori_net::http::request(dori_net::http::Agent{}, dori_net::http::Request::get(g_url));
                     },
                     "http::request"},
        BlockingCase{"ping", [] { (void)dori_net::net::pinger::ping("127.0.0.1", 1); }, "pinger::ping"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The one allowance: a small record of the launcher's own config folder.
TEST(UiThreadAllowance, QuietsTheGuardWhileItLives) {
  TempDir dir;
  write_file(dir / "config/record.json", "{}");
  Ui ui;
  bool read = false;
  ui.post_task(
      [&](Ui&) {
        // Has to be a named variable declared before the read: a temporary would end at its own
        // semicolon and the read would be reported.
        const dori::thread::AllowBlocking small_config_record;
        read = dori_core::files::read_file(dir / "config/record.json").ok();
      },
      "allowed read");
  // No failure is expected here, so a report from the guard would fail this test directly.
  ui.run_posted_tasks();
  EXPECT_TRUE(read);
}

// A test that refuses the allowance sees the read it would have quieted,
// and only while the refusal lives.
TEST(UiThreadAllowance, IsRefusedWhileARefusalLives) {
  DORI_SKIP_WITHOUT_GUARDS();
  TempDir dir;
  g_folder = dir.path();
  write_file(dir / "config/record.json", "{}");
  g_ui = std::make_unique<Ui>();
  // Captures nothing and goes through g_folder, so the same lambda can be posted twice, once under
  // the refusal and once after it.
  const auto allowed_read = [](Ui&) {
    const dori::thread::AllowBlocking small_config_record;
    (void)dori_core::files::read_file(g_folder / "config/record.json");
  };
  g_ui->post_task(allowed_read, "refused read");
  {
    // The task was posted before this line but runs inside the block. What counts is that the
    // refusal lives when AllowBlocking is made and the file is read.
    const dori::thread::RefuseAllowances strict;
    EXPECT_NONFATAL_FAILURE(g_ui->run_posted_tasks(), "blocking call on the UI thread: files::read_file");
  }
  // The refusal ended with the block, so the identical task must now run without a report.
  g_ui->post_task(allowed_read, "allowed read");
  g_ui->run_posted_tasks();
  // There is no fixture TearDown here, so the global Ui is ended by hand, before dir is destroyed.
  g_ui.reset();
}

}  // namespace
}  // namespace dori_launcher::widgets
