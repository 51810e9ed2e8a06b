#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/system/single_instance.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace si = dori_system::single_instance;
using dori::testsupport::RawServer;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_system::UniqueFd;
using dori_system::testing::slurp;
using dori_system::testing::wait_until;

// What the handlers were called with. Process-wide, because the handlers are
// and the listener threads outlive a test.
class Seen {
 public:
  void add(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    cv_.notify_all();
  }
  std::optional<std::string> next(std::chrono::milliseconds limit = dori::testsupport::kGenerousWait) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, limit, [&] { return !events_.empty(); })) return std::nullopt;
    std::string e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  std::vector<std::string> all() {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::string> events_;
};

Seen& seen() {
  static Seen s;
  return s;
}

void install_handlers() {
  si::on_show([] { seen().add("show"); });
  si::on_launch([](const std::string& target) { seen().add("launch:" + target); });
}

UniqueFd connect_to(int port) {
  UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return UniqueFd();
  return sock;
}

// True when the peer closes the connection within `limit`.
bool closed_by_peer(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, 0) <= 0;
}

// A loopback server that stands for whatever holds a port: it keeps what
// each connection sent.
class LineRecorder {
 public:
  LineRecorder()
      : server_([this](RawServer::Session& session) {
          std::string line = session.read_some(1024, 2000);
          std::lock_guard lock(mutex_);
          if (line == kMark) {
            ++marks_seen_;
          } else {
            lines_.push_back(std::move(line));
          }
        }) {}
  int port() const { return server_.port(); }
  // Connections accepted, the test's own marks left out.
  int accepted() const { return server_.accepted() - marks_sent_; }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Sends a mark of the test's own and waits until it was recorded: the
  // server accepts in turn, so every connection made before it has been
  // accepted by then.
  bool mark() {
    UniqueFd sock = connect_to(port());
    if (!sock.valid()) return false;
    ++marks_sent_;
    ::send(sock.get(), kMark.data(), kMark.size(), MSG_NOSIGNAL);
    ::shutdown(sock.get(), SHUT_WR);
    return wait_until([&] {
      std::lock_guard lock(mutex_);
      return marks_seen_ == marks_sent_;
    });
  }

 private:
  static constexpr std::string_view kMark = "mark\n";
  std::mutex mutex_;
  std::vector<std::string> lines_;
  int marks_sent_ = 0;
  int marks_seen_ = 0;
  RawServer server_;  // last: stopped before what its sessions use
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    seen().clear();
    install_handlers();
    auto acquired = si::acquire(data(), "show");
    ASSERT_EQ(acquired.next, si::Next::GoOn);
    ASSERT_TRUE(acquired.lock.has_value());
    holder_ = std::move(acquired.lock);
    port_ = std::stoi(slurp(data() / "launcher.port"));
    const std::string published = slurp(data() / "launcher.secret");
    const std::size_t blank = published.find(' ');
    ASSERT_NE(blank, std::string::npos) << published;
    ASSERT_EQ(published.substr(0, blank), std::to_string(port_));
    secret_ = published.substr(blank + 1);
  }

  fs::path data() const { return dir_ / "data"; }

  // Sends `bytes` to the running instance, ends the sending side, and waits
  // until the listener is done with the connection.
  void exchange(const std::string& bytes) {
    UniqueFd sock = connect_to(port_);
    ASSERT_TRUE(sock.valid());
    ASSERT_EQ(::send(sock.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    ::shutdown(sock.get(), SHUT_WR);
    ASSERT_TRUE(closed_by_peer(sock.get(), dori::testsupport::kGenerousWait));
  }

  TempDir dir_;
  std::optional<si::LockHandle> holder_;
  int port_ = 0;
  std::string secret_;
};

TEST_F(SingleInstance, AcquireMakesTheFoldersAndWritesThePortAndAnOwnerOnlySecret) {
  for (const char* sub : {"config", "profiles", "capes", "logs"}) EXPECT_TRUE(fs::is_directory(data() / sub)) << sub;
  EXPECT_EQ(slurp(data() / "launcher.port"), std::to_string(port_));
  EXPECT_GT(port_, 0);

  struct stat st {};
  ASSERT_EQ(::stat((data() / "launcher.secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(secret_.size(), 64u);
  EXPECT_EQ(secret_.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The secret file names the port it belongs to, in the same write.
  EXPECT_EQ(slurp(data() / "launcher.secret"), std::to_string(port_) + " " + secret_);
}

TEST_F(SingleInstance, ALaterStartInThisProcessStopsAndHandsOverItsRequest) {
  // Closing another descriptor of the lock file must not drop the lock.
  ::close(::open((data() / "launcher.lock").c_str(), O_RDWR | O_CLOEXEC));

  auto later = si::acquire(data(), "launch MyPack");
  EXPECT_EQ(later.next, si::Next::Stop);
  EXPECT_TRUE(later.delivered);
  EXPECT_FALSE(later.lock.has_value());
  EXPECT_EQ(seen().next(), "launch:MyPack");
}

TEST_F(SingleInstance, RequestLinesReachTheMatchingHandler) {
  struct Case {
    std::string request;
    std::string expected;
  };
  const std::string long_target(593, 'a');
  const std::vector<Case> cases = {
      {"launch MyPack\n", "launch:MyPack"},
      {"launch    MyPack   \n", "launch:MyPack"},
      {"  launch MyPack\r\n", "launch:MyPack"},
      {"launch My Pack 2\n", "launch:My Pack 2"},
      {"launch\n", "show"},
      {"launch     \n", "show"},
      {"LAUNCH MyPack\n", "show"},
      {"show\n", "show"},
      {"anything else\n", "show"},
      {"\n", "show"},
      {"", "show"},
      {"launch caf\xC3\xA9 \xFF!\n", "launch:caf\xC3\xA9 \xEF\xBF\xBD!"},
      // 600 bytes: only the first 512 are read.
      {"launch " + long_target, "launch:" + long_target.substr(0, 505)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 40));
    exchange(secret_ + " " + c.request);
    EXPECT_EQ(seen().next(), c.expected);
  }
  EXPECT_TRUE(seen().all().empty());
}

TEST_F(SingleInstance, ALineHoldingOnlyTheSecretMeansShow) {
  for (const std::string tail : {"", "\n", "\r\n", "   \n", " "}) {
    SCOPED_TRACE("tail \"" + tail + "\"");
    exchange(secret_ + tail);
    EXPECT_EQ(seen().next(), "show");
  }
  EXPECT_TRUE(seen().all().empty());
}

TEST_F(SingleInstance, ConnectionsWithoutTheSecretAreDropped) {
  std::string wrong = secret_;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  std::string upper = secret_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<std::string> attempts = {
      "",                                       // nothing at all
      "launch Evil\n",                          // no secret
      wrong + " launch Evil\n",                 // one character off
      upper + " launch Evil\n",                 // other case
      secret_.substr(0, 63) + " launch Evil\n", // one character short
      secret_ + "launch Evil\n",                // no blank after it
      secret_ + "\tlaunch Evil\n",              // a tab is no blank
  };
  for (const std::string& attempt : attempts) exchange(attempt);
  EXPECT_TRUE(seen().all().empty());

  exchange(secret_ + " launch Good\n");
  EXPECT_EQ(seen().next(), "launch:Good");
}

TEST_F(SingleInstance, SilentAndBrokenClientsDoNotStopTheListener) {
  UniqueFd silent = connect_to(port_);
  ASSERT_TRUE(silent.valid());

  // A connection reset in the middle of its request.
  {
    UniqueFd broken = connect_to(port_);
    ASSERT_TRUE(broken.valid());
    ::send(broken.get(), secret_.data(), 10, MSG_NOSIGNAL);
    linger reset{1, 0};
    ::setsockopt(broken.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }

  // The listener serves one connection at a time: the request after them is
  // served only once the silent one was given up on.
  exchange(secret_ + " launch After\n");
  EXPECT_EQ(seen().next(), "launch:After");
  EXPECT_TRUE(closed_by_peer(silent.get(), dori::testsupport::kGenerousWait));
  EXPECT_TRUE(seen().all().empty());
}

TEST_F(SingleInstance, RequestsBeforeTheHandlersAreInstalledAreDropped) {
  si::on_show(nullptr);
  si::on_launch(nullptr);
  exchange(secret_ + " show\n");
  exchange(secret_ + " launch Early\n");

  install_handlers();
  exchange(secret_ + " launch Late\n");
  EXPECT_EQ(seen().next(), "launch:Late");
  EXPECT_TRUE(seen().all().empty());
}

// The port file is read strictly, and the secret goes only to the port
// published with it: a start racing a new instance may read the port file of
// the old one next to the new secret.
TEST_F(SingleInstance, TheLaterStartReadsThePortAndSecretFilesStrictly) {
  LineRecorder server;
  const std::string port = std::to_string(server.port());
  const std::string published = port + " " + secret_;
  const std::string fresh = std::to_string(port_) + " " + secret_;
  struct Case {
    std::string port_file;
    std::string secret_file;
    bool delivered;
  };
  const std::vector<Case> cases = {
      {" " + port + "\n", published, true},
      {"+" + port, published + "\n", true},
      {"-" + port, published, false},
      {port + "x", published, false},
      {"abc", published, false},
      {"", published, false},
      {"65536", published, false},
      {port, fresh, false},     // the new instance's pair, the old port file
      {port, secret_, false},   // a secret that names no port
      {port, port, false},      // a port without a secret
      {port, port + " ", false},
  };
  int expected_accepts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("port file \"" + c.port_file + "\", secret file \"" + c.secret_file + "\"");
    write_file(data() / "launcher.port", c.port_file);
    write_file(data() / "launcher.secret", c.secret_file);
    auto later = si::acquire(data(), "launch X");
    EXPECT_EQ(later.next, si::Next::Stop);
    EXPECT_EQ(later.delivered, c.delivered);
    if (c.delivered) ++expected_accepts;
    ASSERT_TRUE(server.mark());
    EXPECT_EQ(server.accepted(), expected_accepts);
  }
  EXPECT_TRUE(wait_until([&] { return server.lines().size() == 2u; }));
  for (const std::string& line : server.lines()) EXPECT_EQ(line, secret_ + " launch X\n");
  EXPECT_TRUE(seen().all().empty());
}

TEST_F(SingleInstance, TheLaterStartSendsNothingWithoutTheSecretFile) {
  LineRecorder server;
  write_file(data() / "launcher.port", std::to_string(server.port()));
  fs::remove(data() / "launcher.secret");
  auto later = si::acquire(data(), "show");
  EXPECT_EQ(later.next, si::Next::Stop);
  EXPECT_FALSE(later.delivered);
  ASSERT_TRUE(server.mark());
  EXPECT_EQ(server.accepted(), 0);
}

// Outside the fixture: forking while a listener thread of this process is
// still starting is best avoided.
TEST(SingleInstanceProcesses, ALaterStartStopsWhileAnotherProcessHoldsTheLock) {
  TempDir dir;
  const fs::path other = dir / "other";
  const fs::path got = dir / "got.txt";
  auto holder = dori_system::testing::fork_waiting<char>([&] {
    si::on_launch([got](const std::string& target) { std::ofstream(got) << target; });
    auto acquired = si::acquire(other, "show");
    // The lock lasts as long as its handle: keep it for the child's life.
    static std::optional<si::LockHandle> kept;
    kept = std::move(acquired.lock);
    return acquired.next == si::Next::GoOn && kept ? 'y' : 'n';
  });
  ASSERT_GT(holder.pid, 0);

  if (holder.ready == 'y') {
    auto later = si::acquire(other, "launch MyPack");
    EXPECT_EQ(later.next, si::Next::Stop);
    EXPECT_FALSE(later.lock.has_value());
    EXPECT_TRUE(wait_until([&] { return slurp(got) == "MyPack"; }));
  } else {
    ADD_FAILURE() << "the child did not take the lock";
  }
  dori_system::testing::end_child(holder.pid);
}

TEST(SingleInstanceSetup, AFolderThatCannotBeMadeMeansRunningWithoutTheLock) {
  TempDir dir;
  write_file(dir / "plain", "not a folder");
  auto acquired = si::acquire(dir / "plain" / "data", "show");
  EXPECT_EQ(acquired.next, si::Next::GoOn);
  EXPECT_FALSE(acquired.lock.has_value());
}

}  // namespace
