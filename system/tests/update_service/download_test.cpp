/*
 * Exercises the download of one release file into a `.part` target: choice of host, retries with
 * growing waits, resuming, and the final size and checksum test. Simple cases use the fixture's
 * scripted server, while cases that need broken, silent or partial answers use `Peer`, which
 * writes raw HTTP bytes. Waits go to a fake clock that records them, so the retry schedule can be
 * compared exactly. The log lines show which attempt and which host delivered the file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "dori/ascii.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace us = dori_system::update_service;
using dori::testsupport::RawServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_system::testing::UpdateWorld;

const std::string kName = "dado-divovu-launcher-2.5.0-native-linux-x64.zip";

// The letters repeat every 26 bytes, so a resume at a wrong offset nearly always gives different
// content: byte 300 is 'o' (300 % 26 = 14), byte 301 is 'p'.
std::string content(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// A scripted HTTP/1.1 peer: every connection's request is read, noted, and
// answered by `answer` with raw bytes.
class Peer {
 public:
  struct Request {
    std::string path;
    // Stays empty when the request has no Range header.
    std::string range;
  };
  using Answer = std::function<void(RawServer::Session&, const Request&, int connection)>;

  explicit Peer(Answer answer) : answer_(std::move(answer)), server_([this](RawServer::Session& s) { serve(s); }) {}

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Without a length the header is left out, and the client can tell the end of the body only by
  // the connection closing.
  static std::string head(int status, std::optional<std::size_t> length) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
    if (length) h += "Content-Length: " + std::to_string(*length) + "\r\n";
    return h + "\r\n";
  }

 private:
  void serve(RawServer::Session& s) {
    std::string text;
    // A request may arrive in several pieces, so reading goes on until the blank line that ends
    // the headers.
    while (text.find("\r\n\r\n") == std::string::npos) {
      std::string more = s.read_some();
      // A connection that ends before its headers are complete is neither noted nor answered.
      if (more.empty()) return;
      text += more;
    }
    Request r;
    // Skips the four characters of "GET " and takes everything up to the next space, so "GET /dl/x
    // HTTP/1.1" gives "/dl/x". Other methods would be cut wrongly.
    r.path = text.substr(4, text.find(' ', 4) - 4);
    // Header names may come in either case, so the search uses a lower-case copy. Lowering keeps
    // the length, so the position also fits the original text; the 9 skipped characters are the
    // line break and "range: ".
    const std::string lower = dori::ascii::lower(text);
    if (auto at = lower.find("\r\nrange: "); at != std::string::npos) {
      r.range = text.substr(at + 9, text.find("\r\n", at + 9) - at - 9);
    }
    int connection = 0;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
      // Connections are numbered from 1 in the order they were noted. The number is taken under
      // the lock, but the answer runs outside it, so a slow or silent answer doesn't block
      // `requests()`.
      connection = static_cast<int>(requests_.size());
    }
    answer_(s, r, connection);
  }

  Answer answer_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  // Must stay the last member: its callback uses the three above, so it has to start after they
  // are built and be destroyed before them.
  RawServer server_;
};

class Download : public UpdateWorld {
 protected:
  fs::path target() const { return home_.path() / (kName + ".part"); }
  dori::Status fetch(const us::UpdateService& service, const us::Asset& asset) {
    // Keeps each progress report, so a test can look at the last one.
    return us::download(service, asset, target(), [&](const us::Progress& p) { progress_.push_back(p); });
  }
  // A record whose two download hosts are `peer`, with the product's limits:
  // a loaded machine may take long to answer.
  std::shared_ptr<us::UpdateService> on(const Peer& peer) const {
    auto service = record();
    service->service_download_base = peer.url("/dl/");
    service->github_download_prefix = peer.url("/gh/");
    return service;
  }
  std::vector<us::Progress> progress_;
};

// A 503 means busy, not broken: the switch to GitHub happens within attempt 1, without a wait and
// without using up a retry.
TEST_F(Download, BusyServiceHandsTheSameAttemptToGitHub) {
  const std::string bytes = content(1000);
  server_.route("GET", "/dl/" + kName, Reply::text("busy", 503));
  server_.route("GET", kPublic + kName, Reply::text(bytes));
  ASSERT_TRUE(fetch(*record(), listed(kName, bytes)).ok());
  EXPECT_EQ(read_file(target()), bytes);
  const std::string log = update_log();
  const auto busy = log.find("Dori server answered 503 for " + kName + " - GitHub instead");
  const auto switching = log.find("Dori server download of " + kName + " didn't work - switching to GitHub");
  const auto done = log.find("Downloaded " + kName + " (1000 bytes, attempt 1)");
  EXPECT_TRUE(busy < switching && switching < done) << log;
  EXPECT_TRUE(clock_.sleeps_ms().empty());
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().done, 1000);
  EXPECT_EQ(progress_.back().total, 1000);
  EXPECT_EQ(progress_.back().file, kName);
}

// A 500 is a failed attempt. Attempts 1 and 2 go to the Dori server, followed by waits of 1000 and
// 2000 ms, and attempt 3 gets the file from GitHub.
TEST_F(Download, FailuresWaitLongerThenGoToGitHub) {
  const std::string bytes = content(100);
  server_.route("GET", "/dl/" + kName, Reply::text("oops", 500));
  server_.route("GET", kPublic + kName, Reply::text(bytes));
  ASSERT_TRUE(fetch(*record(), listed(kName, bytes)).ok());
  EXPECT_EQ(clock_.sleeps_ms(), (std::vector<long long>{1000, 2000}));
  const std::string log = update_log();
  EXPECT_NE(log.find("Attempt 1/5 for " + kName + " failed: server answered 500"), std::string::npos) << log;
  EXPECT_NE(log.find("Attempt 2/5 for " + kName + " failed: server answered 500"), std::string::npos);
  EXPECT_EQ(lines_with(log, "switching to GitHub"), 1);
  EXPECT_NE(log.find("Downloaded " + kName + " (100 bytes, attempt 3)"), std::string::npos);
}

TEST_F(Download, AnAddressOnNeitherHostIsUsedEveryTime) {
  auto asset = listed(kName, content(10));
  // This address starts with neither host's prefix, so there is no second host to switch to and
  // the five attempts go to the same place.
  asset.browser_download_url = server_.url("/elsewhere/" + kName);
  server_.route("GET", "/elsewhere/" + kName, Reply::text("no", 500));
  auto st = fetch(*record(), asset);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().full(), "Download of " + kName + " failed after 5 attempts: server answered 500");
  EXPECT_EQ(server_.count("GET", "/elsewhere/" + kName), 5u);
  // The wait doubles between attempts, and none follows the last one, which makes four waits for
  // five attempts.
  EXPECT_EQ(clock_.sleeps_ms(), (std::vector<long long>{1000, 2000, 4000, 8000}));
  EXPECT_EQ(update_log().find("switching"), std::string::npos);
}

TEST_F(Download, ResumesOrStartsOverAsTheServerAnswers) {
  const std::string bytes = content(1000);
  for (const int status : {206, 200}) {
    SCOPED_TRACE(status);
    // A new peer for each round keeps the request count at 1. The 206 peer sends the missing 700
    // bytes; the 200 peer ignores the range and sends the whole file.
    Peer peer([&](RawServer::Session& s, const Peer::Request& r, int) {
      if (status == 206 && r.range == "bytes=300-") {
        s.write(Peer::head(206, 700) + bytes.substr(300));
      } else {
        s.write(Peer::head(200, 1000) + bytes);
      }
    });
    // The 300 bytes already on disk are what makes the client ask for "bytes=300-". On a 200 they
    // have to be dropped, or the file would end up with 1300 bytes.
    write_file(target(), bytes.substr(0, 300));
    auto service = on(peer);
    auto asset = listed(kName, bytes);
    asset.browser_download_url = peer.url("/dl/" + kName);
    ASSERT_TRUE(fetch(*service, asset).ok());
    EXPECT_EQ(read_file(target()), bytes);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].range, "bytes=300-");
    const std::string expected = status == 206 ? "Attempt 1: " + kName + " HTTP 206, resuming at 300, total 1000"
                                               : "Attempt 1: " + kName + " HTTP 200, total 1000";
    EXPECT_NE(update_log().find(expected), std::string::npos) << update_log();
  }
}

TEST_F(Download, AFileInPlaceNeedsNoRequestAndALongerOneStartsOver) {
  const std::string bytes = content(64);
  server_.route("GET", "/dl/" + kName, Reply::text(bytes));
  // A complete `.part` file with the right checksum is accepted as it is, and the log still counts
  // this as attempt 1.
  write_file(target(), bytes);
  ASSERT_TRUE(fetch(*record(), listed(kName, bytes)).ok());
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_NE(update_log().find("Downloaded " + kName + " (64 bytes, attempt 1)"), std::string::npos);

  // 68 bytes can't be the start of a 64-byte file, so there is nothing to resume and the request
  // goes out without a range.
  write_file(target(), bytes + "tail");
  ASSERT_TRUE(fetch(*record(), listed(kName, bytes)).ok());
  EXPECT_EQ(read_file(target()), bytes);
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].header("Range"), "") << "the longer file was deleted first";
}

TEST_F(Download, OneBadChecksumIsRetriedAtOnceTwoAreAFailure) {
  const std::string bytes = content(50);
  // Has the same length as the good file, so only the checksum can tell them apart.
  const std::string bad = content(49) + "!";
  server_.sequence("GET", "/dl/" + kName, {Reply::text(bad), Reply::text(bytes)});
  auto asset = listed(kName, bytes);
  // The hex digest has to match whichever case it is written in.
  for (char& c : *asset.digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(fetch(*record(), asset).ok()) << "an upper-case digest matches";
  std::string log = update_log();
  // The first mismatch leads straight to a second attempt: it has its own log line, but no wait
  // and no "Attempt 1/5" failure.
  EXPECT_EQ(lines_with(log, "Checksum mismatch for " + kName + " (expected "), 1);
  EXPECT_EQ(log.find("Attempt 1/5"), std::string::npos) << "no failure line for the first mismatch";
  EXPECT_NE(log.find("Downloaded " + kName + " (50 bytes, attempt 2)"), std::string::npos);
  EXPECT_TRUE(clock_.sleeps_ms().empty());

  // The finished first part is cleared away so that the second part downloads from the beginning,
  // now with both hosts serving the bad file.
  fs::remove_all(us::updates_dir(env_));
  fs::remove(target());
  server_.route("GET", "/dl/" + kName, Reply::text(bad));
  server_.route("GET", kPublic + kName, Reply::text(bad));
  auto st = fetch(*record(), asset);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().full(), "Download of " + kName + " failed after 5 attempts: Download of " + kName +
                                   " was corrupted twice - check your connection or antivirus");
  log = update_log();
  // Starts at 2 because the first mismatch is again retried without a failure line; from the
  // second one on each counts as a failed attempt.
  for (int n = 2; n <= 5; ++n) EXPECT_NE(log.find("Attempt " + std::to_string(n) + "/5"), std::string::npos) << n;
  EXPECT_FALSE(fs::exists(target())) << "a file that failed the check is deleted";
}

TEST_F(Download, AnEndedConnectionIsResumedWhereItStopped) {
  const std::string bytes = content(1000);
  Peer peer([&](RawServer::Session& s, const Peer::Request& r, int connection) {
    if (connection == 1) {
      // With no length in the answer, a closed connection looks like a normal end. Only the
      // asset's size of 1000 shows that 100 bytes are missing.
      s.write(Peer::head(200, std::nullopt) + bytes.substr(0, 900));  // ends without a length
    } else if (r.range == "bytes=900-") {
      s.write(Peer::head(206, 100) + bytes.substr(900));
    }
  });
  auto asset = listed(kName, bytes);
  asset.browser_download_url = peer.url("/dl/" + kName);
  ASSERT_TRUE(fetch(*on(peer), asset).ok());
  EXPECT_EQ(read_file(target()), bytes);
  const std::string log = update_log();
  EXPECT_NE(log.find("failed: connection ended at 900 of 1000 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP 206, resuming at 900, total 1000"), std::string::npos);
}

TEST_F(Download, UnknownSizeTakesAnyEnd) {
  const std::string bytes = content(333);
  Peer peer([&](RawServer::Session& s, const Peer::Request&, int) { s.write(Peer::head(200, std::nullopt) + bytes); });
  auto asset = listed(kName, bytes);
  // Size 0 stands for unknown. As the answer has no length either, the total is logged as -1 and
  // the end of the connection is taken as the end of the file.
  asset.size = 0;
  asset.browser_download_url = peer.url("/elsewhere/" + kName);
  ASSERT_TRUE(fetch(*on(peer), asset).ok());
  EXPECT_EQ(read_file(target()), bytes);
  EXPECT_NE(update_log().find("HTTP 200, total -1"), std::string::npos) << update_log();
}

TEST_F(Download, AStalledConnectionIsGivenUp) {
  const std::string bytes = content(40);
  Peer peer([&](RawServer::Session& s, const Peer::Request& r, int connection) {
    if (connection == 1) {
      s.write(Peer::head(200, 40) + bytes.substr(0, 10));
      // Keeps the connection open without sending more, so the client can't notice an end and has
      // to give up by its own time limit.
      s.stay_silent();
    } else if (r.range == "bytes=10-") {
      s.write(Peer::head(206, 30) + bytes.substr(10));
    }
  });
  auto asset = listed(kName, bytes);
  asset.browser_download_url = peer.url("/elsewhere/" + kName);
  // Only the silence after the first bytes is timed; each answer has the
  // product's time to come.
  auto service = on(peer);
  // Shortened so the test doesn't sit through the normal limit. The 10 bytes that came before the
  // silence are kept, and attempt 2 resumes with "bytes=10-".
  service->stall_limit = std::chrono::milliseconds(300);
  ASSERT_TRUE(fetch(*service, asset).ok());
  EXPECT_EQ(read_file(target()), bytes);
  EXPECT_NE(update_log().find("Attempt 1/5 for " + kName + " failed: no data for 300 ms (at 10 bytes)"),
            std::string::npos)
      << update_log();
}

TEST(FileSha256, SizeAndDigestMustMatch) {
  dori::testsupport::TempDir dir;
  write_file(dir / "f", "hello");
  us::Asset asset;
  asset.size = 5;
  asset.digest = us::sha256_hex("hello");
  EXPECT_EQ(us::sha256_file(dir / "f").value_or(""), *asset.digest);
  EXPECT_TRUE(us::file_has_sha256(dir / "f", asset));
  // The digest still matches here, so it is the size alone that makes the check fail.
  asset.size = 6;
  EXPECT_FALSE(us::file_has_sha256(dir / "f", asset));
  asset.size = 5;
  // An empty digest must count as a failed check, not as one that can be skipped.
  asset.digest = "";
  EXPECT_FALSE(us::file_has_sha256(dir / "f", asset)) << "nothing counts as checked without a digest";
  EXPECT_FALSE(us::sha256_file(dir / "missing").ok());
}

}  // namespace
