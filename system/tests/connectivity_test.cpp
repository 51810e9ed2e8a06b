#include <arpa/inet.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/log_file.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "process_probe.hpp"

namespace {

using namespace std::chrono_literals;
namespace connectivity = dori_system::connectivity;
namespace endpoints = dori_core::endpoints;
using dori::Error;
using dori::ErrorKind;
using dori::testsupport::RawServer;
using dori_system::testing::thread_count;
using dori_system::testing::wait_until;

// Changes seen by one callback registered for the whole test program
// (callbacks are never removed).
std::atomic<int> g_changes{0};
std::atomic<int> g_spin{0};

int changes() {
  static const bool registered = [] {
    connectivity::on_change([] { ++g_changes; });
    return true;
  }();
  (void)registered;
  return g_changes.load();
}

int recheck_threads() { return thread_count("dori-connectivity"); }

// A loopback port nobody listens on.
int closed_port() {
  dori_system::UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return 1;
  return ntohs(addr.sin_port);
}

class Connectivity : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = endpoints::current();
    changes();
    ASSERT_FALSE(connectivity::is_offline());
    ASSERT_EQ(recheck_threads(), 0);
  }

  void TearDown() override {
    // Back online, with the re-check thread gone before the fake clock is.
    use_probes({accepting()});
    if (connectivity::is_offline() && recheck_threads() == 0) connectivity::set_offline(false);
    EXPECT_TRUE(wait_until([] { return !connectivity::is_offline() && recheck_threads() == 0; }));
    endpoints::install(saved_);
  }

  void use_probes(std::vector<std::string> probes) {
    auto e = endpoints::current();
    e.connectivity_probes = std::move(probes);
    endpoints::install(e);
  }
  std::string accepting() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  std::string unreachable() const { return "127.0.0.1:" + std::to_string(closed_port_); }

  dori::testsupport::FakeClock clock_;  // declared first: gone last
  RawServer server_{[](RawServer::Session&) {}};
  int closed_port_ = closed_port();
  endpoints::Endpoints saved_;
};

TEST_F(Connectivity, TwoChangesToOfflineLogOnceStartOneReCheckAndRunTheCallbacksOnce) {
  use_probes({unreachable()});
  const int before = changes();

  dori::testsupport::capture_stdout();
  connectivity::set_offline(true);
  connectivity::set_offline(true);
  EXPECT_TRUE(connectivity::is_offline());
  EXPECT_TRUE(wait_until([] { return recheck_threads() == 1; }));
  // Let the re-check go round a few times.
  EXPECT_TRUE(wait_until([&] { return clock_.sleeps_ms().size() >= 3; }));
  EXPECT_EQ(recheck_threads(), 1);
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[INFO] Connectivity: offline\n");
  EXPECT_EQ(changes() - before, 1);
  EXPECT_TRUE(connectivity::is_offline());

  for (long long ms : clock_.sleeps_ms()) EXPECT_EQ(ms, 15000);
}

// In the test tree a probe never leaves this machine: one of another host
// fails the running test, naming the host, and counts as unreachable.
bool g_online = false;

TEST_F(Connectivity, AProbeOfAnotherHostFailsTheTestAndIsSkipped) {
  DORI_SKIP_WITHOUT_GUARDS();
  use_probes({"example.invalid:443", accepting()});
  EXPECT_NONFATAL_FAILURE(g_online = connectivity::check_now(), "\"example.invalid\" refused");
  EXPECT_TRUE(g_online);
}

TEST_F(Connectivity, AReCheckThatConnectsBringsTheLauncherBackAndEndsAndALaterOfflineStartsANewOne) {
  const int before = changes();
  int most = 0;
  const auto settled_online = [&] {
    most = std::max(most, recheck_threads());
    return !connectivity::is_offline() && recheck_threads() == 0;
  };

  dori::testsupport::capture_stdout();
  for (int round = 0; round < 2; ++round) {
    use_probes({unreachable()});
    connectivity::set_offline(true);
    EXPECT_TRUE(wait_until([&] { most = std::max(most, recheck_threads()); return recheck_threads() == 1; }));
    use_probes({unreachable(), accepting()});
    EXPECT_TRUE(wait_until(settled_online));
  }
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n"
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n");
  EXPECT_EQ(most, 1);
  EXPECT_EQ(changes() - before, 4);
}

// A clock whose sleeps last until the test ends them one by one, so that a
// test can act while the re-check loop is in its pause.
class GatedClock final : public dori::clock::Source {
 public:
  GatedClock() : previous_(dori::clock::install(this)) {}
  ~GatedClock() override {
    open();
    close(previous_);
  }
  GatedClock(const GatedClock&) = delete;
  GatedClock& operator=(const GatedClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override {
    std::unique_lock lock(mutex_);
    sleeps_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    const std::size_t mine = sleeps_.size();
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || ended_ >= mine; });
    return dori::clock::Duration::zero();
  }
  dori::clock::SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  dori::clock::WallTime wall_now() override { return std::chrono::system_clock::now(); }

  // True once `n` sleeps have begun (waiting generously in real time).
  bool begun(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, dori::testsupport::kGenerousWait, [&] { return sleeps_.size() >= n; });
  }
  // Ends the oldest sleep still going on.
  void end_one() {
    std::lock_guard lock(mutex_);
    ++ended_;
    changed_.notify_all();
  }
  // Every sleep, now and later, ends at once.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<long long> sleeps_ms() {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<long long> sleeps_;
  std::size_t ended_ = 0;
  bool open_ = false;
  dori::clock::Source* previous_;
};

class ConnectivityPause : public Connectivity {
 protected:
  void TearDown() override {
    gate_.open();
    Connectivity::TearDown();
  }

  // Counts the threads once the first pause began.
  void first_pause_begun() {
    ASSERT_TRUE(gate_.begun(1));
    threads_ = thread_count();
  }
  // A second loop would have been started by the time the call that started
  // it returned: its thread would be in the count, named or not yet.
  void no_second_loop() const {
    EXPECT_LE(thread_count(), threads_);
    EXPECT_EQ(recheck_threads(), 1);
  }

  GatedClock gate_;  // over the fixture's fake clock, and gone before it
  int threads_ = 0;
};

TEST_F(ConnectivityPause, OneCheckPerPauseUntilAnEndpointAnswersThenTheLoopEnds) {
  use_probes({unreachable()});
  dori::testsupport::capture_stdout();
  connectivity::set_offline(true);
  first_pause_begun();
  for (std::size_t pause = 1; pause <= 3; ++pause) {
    gate_.end_one();
    // The failed check leads straight into the next pause of the same loop.
    ASSERT_TRUE(gate_.begun(pause + 1));
    no_second_loop();
    EXPECT_EQ(gate_.sleeps_ms().size(), pause + 1);
    EXPECT_TRUE(connectivity::is_offline());
  }
  use_probes({unreachable(), accepting()});
  gate_.end_one();
  EXPECT_TRUE(wait_until([] { return !connectivity::is_offline() && recheck_threads() == 0; }));
  EXPECT_EQ(gate_.sleeps_ms(), (std::vector<long long>{15000, 15000, 15000, 15000}));
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n");
}

TEST_F(ConnectivityPause, ChangesDuringAPauseStartNoSecondLoopAndSkipNoCheck) {
  use_probes({unreachable()});
  dori::testsupport::capture_stdout();
  connectivity::set_offline(true);
  first_pause_begun();

  // Back online and offline again: the sleeping loop stays the only one.
  connectivity::set_offline(false);
  connectivity::set_offline(true);
  no_second_loop();
  EXPECT_EQ(gate_.sleeps_ms().size(), 1u);

  // An online report from elsewhere neither ends the pause nor the loop; the
  // check after it fails, so the launcher is offline again and the loop goes on.
  connectivity::set_offline(false);
  no_second_loop();
  EXPECT_EQ(gate_.sleeps_ms().size(), 1u);
  gate_.end_one();
  ASSERT_TRUE(gate_.begun(2));
  EXPECT_TRUE(connectivity::is_offline());
  EXPECT_EQ(recheck_threads(), 1);

  // Online again during the pause; this time the check after it succeeds: it
  // still runs, logs nothing (the launcher already counts as online) and the
  // loop ends.
  connectivity::set_offline(false);
  use_probes({accepting()});
  const int accepted = server_.accepted();
  gate_.end_one();
  EXPECT_TRUE(wait_until([&] { return server_.accepted() > accepted && recheck_threads() == 0; }));
  EXPECT_FALSE(connectivity::is_offline());
  EXPECT_EQ(gate_.sleeps_ms().size(), 2u);
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n"
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n"
            "[INFO] Connectivity: offline\n[INFO] Connectivity: back online\n");
}

// A loopback listener that accepts and closes as fast as connections come.
class Acceptor {
 public:
  Acceptor() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(sock_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(sock_.get(), SOMAXCONN) == 0 &&
        ::getsockname(sock_.get(), reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{sock_.get(), POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) dori_system::UniqueFd(::accept4(sock_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      }
    });
  }
  ~Acceptor() {
    stop_ = true;
    thread_.join();
  }
  std::string probe() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  dori_system::UniqueFd sock_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The re-check thread held where it has brought the launcher back (in the
// callbacks of that change, just before it looks at the state once more and
// ends) until the test lets it go: the test then goes offline a chosen
// moment after that thread left its callbacks, both threads running. It
// waits for each hand-over asleep, so a loaded machine spends its time on
// the re-check threads, not on a waiting test.
struct HandOver {
  std::atomic<bool> on{false};
  std::thread::id test;  // its own changes' callbacks are not held
  std::mutex mutex;
  std::condition_variable came;
  int arrived = 0;  // guarded by mutex
  std::atomic<int> let_go{0};

  // Registered once (callbacks are never removed); does nothing while off.
  static HandOver& installed() {
    static HandOver hand_over;
    static const bool registered = [] {
      connectivity::on_change([] { hand_over.hold(); });
      return true;
    }();
    (void)registered;
    return hand_over;
  }
  // On the thread that brought the launcher back: tells the test and waits
  // until it is let go.
  void hold() {
    if (!on.load() || std::this_thread::get_id() == test || connectivity::is_offline()) return;
    int number = 0;
    {
      const std::lock_guard lock(mutex);
      number = ++arrived;
    }
    came.notify_one();
    while (on.load() && let_go.load() < number) std::this_thread::yield();
  }
  // Whether the re-check brought the launcher back for the `number`th time
  // within the generous wait.
  bool arrives(int number) {
    std::unique_lock lock(mutex);
    return came.wait_for(lock, dori::testsupport::kGenerousWait, [&] { return arrived >= number; });
  }
};

TEST_F(Connectivity, GoingOfflineAsTheReCheckEndsNeverLeavesTheLauncherOfflineWithoutOne) {
  // The re-check thread ends just after the launcher is seen online again;
  // going offline at that moment, again and again with varying delays, must
  // each time be followed by a re-check that brings it back. The window is
  // narrow, so a faulty hand-over is caught often rather than always.
  Acceptor acceptor;
  use_probes({acceptor.probe()});
  clock_.set_yield(false);
  HandOver& hand_over = HandOver::installed();
  hand_over.test = std::this_thread::get_id();
  hand_over.on = true;
  struct Off {
    HandOver& h;
    ~Off() { h.on = false; }
  } off{hand_over};
  ::testing::internal::CaptureStdout();
  int stuck_round = -1;
  for (int round = 1; round <= 10000 && stuck_round < 0; ++round) {
    connectivity::set_offline(true);
    if (!hand_over.arrives(round)) {
      stuck_round = round;
      break;
    }
    hand_over.let_go = round;
    for (int spin = round % 300; spin > 0; --spin) g_spin.fetch_add(1, std::memory_order_relaxed);
  }
  hand_over.on = false;
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(stuck_round, -1);
}

TEST_F(Connectivity, CheckNowTriesTheProbesInOrderAndRecordsTheAnswer) {
  struct Case {
    std::vector<std::string> probes;
    bool reachable;
  };
  const std::vector<Case> cases = {
      {{unreachable(), accepting()}, true},
      {{unreachable(), unreachable()}, false},
      {{"127.0.0.1:no-such-service", accepting()}, true},
      {{}, false},
      {{accepting(), unreachable()}, true},
  };
  ::testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    use_probes(c.probes);
    const int accepted = server_.accepted();
    EXPECT_EQ(connectivity::check_now(), c.reachable);
    EXPECT_EQ(connectivity::is_offline(), !c.reachable);
    if (c.reachable) {
      EXPECT_TRUE(wait_until([&] { return server_.accepted() > accepted; }));
    }
  }
  ::testing::internal::GetCapturedStdout();
}

// The re-check thread goes round on the test clock while a caller checks:
// whichever check ends last, the one that started last tells the state.
TEST_F(Connectivity, AnOlderCheckEndingLastLeavesTheNewerAnswer) {
  ::testing::internal::CaptureStdout();
  int stale_round = -1;
  for (int round = 0; round < 200 && stale_round < 0; ++round) {
    use_probes({unreachable()});
    const std::size_t sleeps = clock_.sleeps_ms().size();
    connectivity::set_offline(true);
    EXPECT_TRUE(wait_until([&] { return clock_.sleeps_ms().size() > sleeps; }));
    use_probes({accepting()});
    EXPECT_TRUE(connectivity::check_now());
    if (connectivity::is_offline()) stale_round = round;
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(stale_round, -1);
}

Error chain(Error innermost, int depth) {
  Error e = std::move(innermost);
  for (int i = 1; i < depth; ++i) e = e.wrap("layer " + std::to_string(i));
  return e;
}

Error io(int err) { return Error::from_errno(err); }

TEST(ConnectivityClassify, NetworkFailuresAreRecognisedByKindCodeAndText) {
  struct Case {
    Error failure;
    bool offline;
  };
  const std::vector<Case> cases = {
      {Error(ErrorKind::HttpTimeout, "timed out"), true},
      {Error(ErrorKind::HttpHostNotFound, "no such host"), true},
      {Error(ErrorKind::HttpConnect, "could not connect"), true},
      {Error(ErrorKind::HttpIo, "io", std::make_error_code(std::errc::connection_refused)), true},
      {Error(ErrorKind::HttpIo, "io", std::make_error_code(std::errc::permission_denied)), false},
      {Error(ErrorKind::HttpStatus, "HTTP 503"), false},
      {io(ECONNREFUSED), true},
      {io(EHOSTUNREACH), true},
      {io(ENETUNREACH), true},
      {io(ETIMEDOUT), true},
      {io(EACCES), false},
      {io(ENOENT), false},
      {Error("Network error talking to login.example.com"), true},
      {Error("A Network error talking to x"), false},
      {Error("read failed: Connection reset by peer"), true},
      {Error("send: Network is unreachable (os error 101)"), true},
      {Error("dns error: failed to lookup address information"), true},
      {Error(ErrorKind::Io, ::gai_strerror(EAI_AGAIN)), true},
      {Error(ErrorKind::Io, "Temporary failure in name resolution"), true},
      {Error("Couldn't ping the server").with_cause(Error(ErrorKind::Io, "Temporary failure in name resolution")), true},
      {Error(ErrorKind::Io, "Host name lookup failure"), true},
      {Error(ErrorKind::Io, "Name or service not known"), false},
      {Error(ErrorKind::Io, "No address associated with hostname"), false},
      {Error("Couldn't save the launcher settings"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(connectivity::looks_offline(c.failure), c.offline) << c.failure.full();
}

TEST(ConnectivityClassify, TheCauseChainIsFollowedThirtyTwoFailuresDeep) {
  struct Case {
    int depth;
    bool found;
  };
  for (const Case& c : {Case{1, true}, Case{3, true}, Case{32, true}, Case{33, false}, Case{40, false}}) {
    EXPECT_EQ(connectivity::looks_offline(chain(io(ECONNREFUSED), c.depth)), c.found) << "depth " << c.depth;
    EXPECT_EQ(connectivity::needs_new_sign_in(chain(Error("Refresh token rejected: invalid_grant"), c.depth)), c.found)
        << "depth " << c.depth;
  }
}

TEST(ConnectivityClassify, ARejectedRefreshNeedsANewSignInOnlyForTheGrantErrors) {
  struct Case {
    std::string text;
    bool needed;
  };
  const std::vector<Case> cases = {
      {"Refresh token rejected: {\"error\":\"invalid_grant\"}", true},
      {"Refresh token rejected (interaction_required)", true},
      {"Refresh token rejected: consent_required", true},
      {"Refresh token rejected: temporarily_unavailable", false},
      {"invalid_grant", false},
      {"refresh token rejected: invalid_grant", false},
  };
  for (const Case& c : cases) EXPECT_EQ(connectivity::needs_new_sign_in(Error(c.text)), c.needed) << c.text;
}

TEST(ConnectivityClassify, HostInTextFindsTheLeftmostLowerCaseHost) {
  struct Case {
    std::string text;
    std::optional<std::string> host;
  };
  const std::vector<Case> cases = {
      {"Failed to download https://sessionserver.mojang.com/session/minecraft/profile: timed out",
       "sessionserver.mojang.com"},
      {"libraries.minecraft.net then api.modrinth.com", "libraries.minecraft.net"},
      {"connect to cdn-1.example.gg:443 failed", "cdn-1.example.gg"},
      {"https://SESSIONSERVER.MOJANG.COM/x", std::nullopt},
      {"no host in here", std::nullopt},
      {"", std::nullopt},
      // No word boundaries: the match ends wherever a listed ending does.
      {"visit my.community", "my.com"},
      {"Example.org", "xample.org"},
  };
  for (const Case& c : cases) EXPECT_EQ(connectivity::host_in_text(c.text), c.host) << c.text;
}

}  // namespace
