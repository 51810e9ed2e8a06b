#include "dori/core/download/download.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"

namespace {

namespace fs = std::filesystem;
namespace download = dori_core::download;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

constexpr const char* kAbcSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

std::string sha1_of(const std::string& bytes) {
  TempDir dir;
  write_file(dir / "f", bytes);
  auto digest = download::sha1_file(dir / "f");
  return digest ? *digest : "";
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Sums what the progress callback was told.
struct ProgressLog {
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<int> calls{0};
  download::Progress callback() {
    return [this](std::uint64_t n) {
      bytes += n;
      ++calls;
    };
  }
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    download::detail::forget_verified_files_for_tests();
    env_.data_dir = dir_ / "data";
    env_.game_data_dir = dir_ / "game";
  }
  void TearDown() override { download::detail::forget_verified_files_for_tests(); }

  fs::path target() const { return dir_ / "game" / "objects" / "ab" / "file.bin"; }
  // What else stands beside the target: the download's temporary files never stay.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(target().parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename() != target().filename()) out.push_back(it->path().filename().string());
    }
    return out;
  }
  fs::path cache_file() const { return dir_ / "data" / "cache" / "verified-files.tsv"; }

  dori::Status get(const std::string& url, const std::optional<std::string>& sha1, std::int64_t size,
                   ProgressLog* log = nullptr) {
    return download::download_verified(env_, url, target(), sha1, size, log ? log->callback() : download::Progress{});
  }

  TempDir dir_;
  dori_core::Env env_;
  FixtureServer server_;
};

TEST(Sha1File, KnownDigestsAcrossBlockBoundaries) {
  struct Case {
    std::string content;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", kAbcSha1},
      {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha1_of(c.content), c.digest) << c.content.size() << " bytes";
}

TEST(Sha1File, MissingFileGivesTheSystemError) {
  TempDir dir;
  auto digest = download::sha1_file(dir / "absent");
  ASSERT_FALSE(digest);
  EXPECT_EQ(digest.error().code, std::errc::no_such_file_or_directory);
}

TEST(VerifiedFilesText, ParsesLinesTabsAndLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::unordered_map<std::string, std::string> entries;
  } cases[] = {
      {"lf", "/a\t1|2|x\n/b\t3|4|y\n", {{"/a", "1|2|x"}, {"/b", "3|4|y"}}},
      {"crlf", "/a\t1|2|x\r\n/b\t3|4|y\r\n", {{"/a", "1|2|x"}, {"/b", "3|4|y"}}},
      {"no final line end", "/a\t1|2|x", {{"/a", "1|2|x"}}},
      {"no tab or empty path", "/a 1|2|x\n\t1|2|x\n\n/b\t3|4|y\n", {{"/b", "3|4|y"}}},
      {"later line wins", "/a\t1|2|x\n/a\t5|6|z\n", {{"/a", "5|6|z"}}},
      {"rest taken whole", "/a\t1|2\tx\n", {{"/a", "1|2\tx"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(download::detail::parse_verified_files(c.text), c.entries) << c.name;
}

TEST_F(DownloadTest, FreshDownloadLandsVerifiedAndIsRecorded) {
  server_.route("GET", "/obj", Reply::text("abc"));
  ProgressLog log;
  ASSERT_TRUE(get(server_.url("/obj"), upper(kAbcSha1), 3, &log));

  EXPECT_EQ(read_file(target()), "abc");
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(log.bytes, 3u);
  download::save_verified_files(env_);
  const std::string line = read_file(cache_file());
  EXPECT_EQ(line.substr(0, line.find('\t')), target().string());
  EXPECT_EQ(line.substr(line.rfind('|')), std::string("|") + kAbcSha1 + "\n") << "stored in lower case";
}

TEST_F(DownloadTest, PresentFileIsNotFetchedAgain) {
  struct Case {
    const char* name;
    std::optional<std::string> sha1;
    std::int64_t size;
    std::size_t requests;
  } cases[] = {
      {"right size, no checksum", std::nullopt, 3, 0},
      {"unknown size, no checksum", std::nullopt, -1, 0},
      {"matching checksum, not yet cached", kAbcSha1, 3, 0},
      {"size differs", kAbcSha1, 4, 2},  // the server's body fails the check twice
      {"checksum differs", sha1_of("xyz"), 3, 1},
  };
  for (const auto& c : cases) {
    server_.clear_log();
    server_.route("GET", "/obj", Reply::text("xyz"));
    write_file(target(), "abc");
    ProgressLog log;
    (void)get(server_.url("/obj"), c.sha1, c.size, &log);
    EXPECT_EQ(server_.count("GET", "/obj"), c.requests) << c.name;
    if (c.requests == 0) {
      EXPECT_EQ(log.calls, 1) << c.name;
      EXPECT_EQ(log.bytes, 3u) << c.name;
    }
  }
}

TEST_F(DownloadTest, ChecksAgainstASha512) {
  const std::string abc_sha512 =
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
      "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
  EXPECT_EQ(download::sha512_hex("abc"), abc_sha512);
  using Kind = download::Checksum::Kind;
  auto get512 = [&](const std::string& digest) {
    return download::download_checked(env_, server_.url("/obj"), target(), {Kind::Sha512, digest}, 3);
  };
  server_.route("GET", "/obj", Reply::text("abc"));

  ASSERT_TRUE(get512(upper(abc_sha512)));
  EXPECT_EQ(read_file(target()), "abc");
  // Not trusted from the cache: a file in place with that digest is kept,
  // one without it is fetched again.
  download::detail::forget_verified_files_for_tests();
  ASSERT_TRUE(get512(abc_sha512));
  EXPECT_EQ(server_.count("GET", "/obj"), 1u);
  write_file(target(), "xyz");
  download::detail::forget_verified_files_for_tests();
  ASSERT_TRUE(get512(abc_sha512));
  EXPECT_EQ(read_file(target()), "abc");
  EXPECT_EQ(server_.count("GET", "/obj"), 2u);

  // The SHA-1 of the same bytes is no SHA-512.
  fs::remove(target());
  auto st = get512(kAbcSha1);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message,
            "Checksum mismatch downloading " + server_.url("/obj") + " (expected " + kAbcSha1 + ")");
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(DownloadTest, VerifiedFileIsTrustedWhileSizeAndTimeStay) {
  server_.route("GET", "/obj", Reply::text("abc"));
  ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
  const auto stamp = fs::last_write_time(target());

  // Same size and time, other bytes: trusted from the cache, never read.
  write_file(target(), "xyz");
  fs::last_write_time(target(), stamp);
  ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
  EXPECT_EQ(read_file(target()), "xyz");
  EXPECT_EQ(server_.count("GET", "/obj"), 1u);

  // The cache survives a save and a fresh load.
  download::save_verified_files(env_);
  download::detail::forget_verified_files_for_tests();
  ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
  EXPECT_EQ(server_.count("GET", "/obj"), 1u);

  // A new modification time makes it hashed again, found wrong and replaced.
  fs::last_write_time(target(), stamp + std::chrono::seconds(5));
  ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
  EXPECT_EQ(read_file(target()), "abc");
  EXPECT_EQ(server_.count("GET", "/obj"), 2u);
}

TEST_F(DownloadTest, HashedOnceThenKnownByFingerprint) {
  write_file(target(), "abc");
  ASSERT_TRUE(get(server_.url("/none"), kAbcSha1, 3));  // hashed, recorded
  const auto stamp = fs::last_write_time(target());
  write_file(target(), "xyz");
  fs::last_write_time(target(), stamp);
  ASSERT_TRUE(get(server_.url("/none"), upper(kAbcSha1), 3));  // not hashed again
  EXPECT_EQ(server_.count("GET", "/none"), 0u);
}

TEST_F(DownloadTest, RecordedVerifiedTellsWhatIsTakenWithoutReading) {
  write_file(target(), "abc");
  download::record_verified(env_, target(), kAbcSha1);
  const fs::path link = target().parent_path() / "link.bin";
  fs::create_symlink(target(), link);
  struct stat file{};
  struct stat link_st{};
  ASSERT_EQ(::lstat(target().c_str(), &file), 0);
  ASSERT_EQ(::lstat(link.c_str(), &link_st), 0);
  download::record_verified(env_, link, kAbcSha1);  // recorded through the link, still a link
  struct Case {
    const char* name;
    const fs::path& path;
    const struct stat& st;
    std::string sha1;
    std::int64_t size;
    bool taken;
  } cases[] = {
      {"recorded, any size", target(), file, kAbcSha1, -1, true},
      {"recorded, that size", target(), file, upper(kAbcSha1), 3, true},
      {"another size listed", target(), file, kAbcSha1, 4, false},
      {"another digest", target(), file, sha1_of("xyz"), 3, false},
      {"a link", link, link_st, kAbcSha1, 3, false},
      {"not recorded", target().parent_path() / "other.bin", file, kAbcSha1, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download::recorded_verified(env_, c.path.string(), c.st, c.sha1, c.size), c.taken) << c.name;
  }
}

TEST_F(DownloadTest, SaveWritesOnlyAfterAChange) {
  download::save_verified_files(env_);
  EXPECT_FALSE(fs::exists(cache_file()));

  write_file(target(), "abc");
  download::record_verified(env_, target(), kAbcSha1);
  download::save_verified_files(env_);
  ASSERT_TRUE(fs::exists(cache_file()));
  EXPECT_EQ(std::distance(fs::directory_iterator(cache_file().parent_path()), fs::directory_iterator()), 1)
      << "no temporary file left";

  fs::remove(cache_file());
  download::save_verified_files(env_);
  EXPECT_FALSE(fs::exists(cache_file())) << "no change since the last save";
}

TEST_F(DownloadTest, WrongChecksumIsRetriedAndLeavesNoFile) {
  server_.route("GET", "/obj", Reply::text("wrong"));
  const std::string url = server_.url("/obj");
  ProgressLog log;
  auto st = get(url, kAbcSha1, -1, &log);

  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "Checksum mismatch downloading " + url + " (expected " + kAbcSha1 + ")");
  EXPECT_EQ(server_.count("GET", "/obj"), 2u);
  EXPECT_EQ(log.bytes, 10u) << "bytes of both attempts";
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(DownloadTest, WrongChecksumKeepsTheOldFileUntouched) {
  server_.route("GET", "/obj", Reply::text("wrong"));
  write_file(target(), "old");
  ASSERT_FALSE(get(server_.url("/obj"), kAbcSha1, 3));
  EXPECT_EQ(read_file(target()), "old");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(DownloadTest, StatusesDecideTheOutcome) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    bool ok;
    std::size_t requests;
  } cases[] = {
      {"404 twice", {Reply::text("gone", 404)}, false, 2},
      {"500 then success", {Reply::text("busy", 500), Reply::text("abc")}, true, 2},
      {"redirect without a location", {Reply::text("", 302)}, false, 2},
  };
  for (const auto& c : cases) {
    fs::remove(target());
    server_.clear_log();
    server_.sequence("GET", "/obj", c.replies);
    const std::string url = server_.url("/obj");
    auto st = get(url, kAbcSha1, 3);
    EXPECT_EQ(static_cast<bool>(st), c.ok) << c.name;
    EXPECT_EQ(server_.count("GET", "/obj"), c.requests) << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
    if (!c.ok) {
      EXPECT_EQ(st.error().message, "HTTP " + std::to_string(c.replies.back().status) + " downloading " + url) << c.name;
      EXPECT_FALSE(fs::exists(target())) << c.name;
    }
  }
}

TEST_F(DownloadTest, RedirectsAreFollowedUpToTen) {
  for (int i = 0; i < 11; ++i) {
    server_.route("GET", "/hop" + std::to_string(i), Reply::redirect(302, "/hop" + std::to_string(i + 1)));
  }
  server_.route("GET", "/hop11", Reply::text("abc"));
  server_.route("GET", "/hop10", Reply::text("abc"));

  ASSERT_TRUE(get(server_.url("/hop0"), kAbcSha1, 3)) << "ten hops";
  fs::remove(target());
  server_.route("GET", "/hop10", Reply::redirect(302, "/hop11"));
  auto st = get(server_.url("/hop0"), kAbcSha1, 3);
  ASSERT_FALSE(st) << "eleven hops";
  EXPECT_EQ(st.error().message, "HTTP 302 downloading " + server_.url("/hop0"));
  EXPECT_EQ(server_.count("GET", "/hop11"), 0u);
}

TEST_F(DownloadTest, TransportFailureCarriesTheClientError) {
  std::string url;
  {
    FixtureServer gone;
    url = gone.url("/obj");
  }
  auto st = get(url, kAbcSha1, 3);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "downloading " + url);
  ASSERT_NE(st.error().cause, nullptr);
  EXPECT_EQ(st.error().cause->message, "connection failed");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(DownloadTest, WhatStandsInTheFolderIsNeverWrittenThrough) {
  // A game may plant these in its own folder where a download lands.
  server_.route("GET", "/obj", Reply::text("abc"));
  const fs::path secret = dir_ / "secret";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"link at the old temporary name", [&] { fs::create_symlink(secret, target().string() + ".part"); }},
      {"link in the file's place", [&] { fs::create_symlink(secret, target()); }},
      {"link holding the right bytes", [&] {
         write_file(secret, "abc");
         fs::create_symlink(secret, target());
       }},
      {"FIFO in the file's place", [&] { ASSERT_EQ(::mkfifo(target().c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target().parent_path());
    fs::create_directories(target().parent_path());
    write_file(secret, "secret");
    c.plant();
    const std::string before = read_file(secret);
    ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
    EXPECT_EQ(read_file(secret), before);
    EXPECT_FALSE(fs::is_symlink(target()));
    EXPECT_EQ(read_file(target()), "abc");
  }
}

TEST_F(DownloadTest, ALinkedLastFolderIsRefused) {
  server_.route("GET", "/obj", Reply::text("abc"));
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(target().parent_path().parent_path());
  fs::create_symlink(elsewhere, target().parent_path());
  const dori::Status linked = get(server_.url("/obj"), kAbcSha1, 3);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().code, std::errc::too_many_symbolic_link_levels) << linked.error().full();
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written through the link";
  EXPECT_EQ(server_.requests().size(), 0u);

  // A link higher up is the launcher's own business.
  fs::remove(target().parent_path());
  fs::remove(target().parent_path().parent_path());
  fs::create_symlink(elsewhere, target().parent_path().parent_path());
  ASSERT_TRUE(get(server_.url("/obj"), kAbcSha1, 3));
  EXPECT_EQ(read_file(elsewhere / "ab" / "file.bin"), "abc");
}

TEST_F(DownloadTest, IntoAnOpenedFolderIsCheckedEveryTime) {
  server_.route("GET", "/obj", Reply::text("abc"));
  fs::create_directories(target().parent_path());
  dori::UniqueFd folder(::open(target().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const download::Checksum sha1{download::Checksum::Kind::Sha1, kAbcSha1};
  ASSERT_TRUE(download::download_checked_at(env_, server_.url("/obj"), folder.get(), "file.bin", sha1, 3));
  EXPECT_EQ(read_file(target()), "abc");
  EXPECT_TRUE(leftovers().empty());
  ASSERT_TRUE(download::download_checked_at(env_, server_.url("/obj"), folder.get(), "file.bin", sha1, 3));
  EXPECT_EQ(server_.count("GET", "/obj"), 1u) << "a file holding the bytes is kept";
  download::save_verified_files(env_);
  EXPECT_FALSE(fs::exists(cache_file())) << "nothing in such a folder is trusted by its size and time";
  EXPECT_FALSE(download::download_checked_at(env_, server_.url("/obj"), folder.get(), "../file.bin", sha1, 3));
}

TEST_F(DownloadTest, PathsWithoutParentOrName) {
  auto root = download::download_verified(env_, server_.url("/x"), "/", kAbcSha1, 3, {});
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error().message, "no parent for /");
  auto dots = download::download_verified(env_, server_.url("/x"), dir_ / "missing" / "..", kAbcSha1, 3, {});
  ASSERT_FALSE(dots);
  EXPECT_EQ(dots.error().message, "no file name");
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(DownloadTest, SamePathFromEightThreadsEndsWithOneValidFile) {
  Reply slow = Reply::text(std::string(200'000, 'a'));
  slow.delay = std::chrono::milliseconds(100);
  server_.route("GET", "/obj", slow);
  const std::string real = sha1_of(std::string(200'000, 'a'));

  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (download::download_verified(env_, server_.url("/obj"), target(), real, 200'000, {})) ++ok;
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(ok, 8);
  EXPECT_EQ(server_.count("GET", "/obj"), 1u);
  EXPECT_EQ(sha1_of(read_file(target())), real);
  EXPECT_TRUE(leftovers().empty());
}

TEST(Fetch, BodiesStatusesAndTheSizeLimit) {
  FixtureServer server;
  server.route("GET", "/small", Reply::text("hello"));
  server.route("GET", "/missing", Reply::text("no", 404));
  server.route("GET", "/huge", Reply::text(std::string(download::kFetchLimit + 1, 'x')));

  auto small = download::fetch(server.url("/small"), 10);
  ASSERT_TRUE(small);
  EXPECT_EQ(*small, "hello");

  auto missing = download::fetch(server.url("/missing"), 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "HTTP 404 fetching " + server.url("/missing"));

  auto huge = download::fetch(server.url("/huge"), 20);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "response body over 64 MiB from " + server.url("/huge"));

  // A caller bounds the body to what the file carries.
  struct Case {
    std::size_t limit;
    const char* said;  // empty when the body fits
  };
  const Case cases[] = {{5, ""}, {4, "4 bytes"}, {4096, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    auto bounded = download::fetch(server.url("/small"), 10, c.limit);
    ASSERT_EQ(bounded.ok(), *c.said == '\0');
    if (!bounded) {
      EXPECT_EQ(bounded.error().message, std::string("response body over ") + c.said + " from " + server.url("/small"));
    }
  }
  server.route("GET", "/checksum.sha1", Reply::text(std::string((4u << 10) + 1, 'a')));
  auto checksum = download::fetch(server.url("/checksum.sha1"), 10, 4u << 10);
  ASSERT_FALSE(checksum);
  EXPECT_EQ(checksum.error().message, "response body over 4 KiB from " + server.url("/checksum.sha1"));
}

TEST(Workers, CountIsCappedAtTwentyFour) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {3, 3}, {24, 24}, {100, 24}, {4000, 24}};
  for (auto [jobs, workers] : cases) EXPECT_EQ(download::worker_count(jobs), workers) << jobs;
}

TEST(Workers, EveryJobRunsOnceAndAFailureDoesNotStopTheOthers) {
  constexpr std::size_t kJobs = 500;
  std::vector<std::atomic<int>> runs(kJobs);
  std::mutex ids_mutex;
  std::set<std::thread::id> ids;
  auto st = download::run_workers(kJobs, [&](std::size_t i) -> dori::Status {
    ++runs[i];
    {
      std::lock_guard lock(ids_mutex);
      ids.insert(std::this_thread::get_id());
    }
    if (i == 7 || i == 300) return dori::Error("job " + std::to_string(i) + " failed");
    return dori::ok();
  });
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().message == "job 7 failed" || st.error().message == "job 300 failed") << st.error().message;
  for (std::size_t i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i], 1) << i;
  EXPECT_LE(ids.size(), download::kMaxWorkers);
  EXPECT_FALSE(ids.count(std::this_thread::get_id())) << "work runs on the workers";

  bool called = false;
  EXPECT_TRUE(download::run_workers(0, [&](std::size_t) -> dori::Status {
    called = true;
    return dori::ok();
  }));
  EXPECT_FALSE(called);
}

// A self-signed certificate for 127.0.0.1, valid 2000 to 2099.
constexpr const char* kLoopbackCert = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjA5OTEyMzEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABPOid+aydswIRR+1
k/qTC1QjsYlXwE8sMacgu2s9KKpCSB3AWCIMgR0tGCN8VRMOvwGBfdk8A1hwxfia
mfo5opyjQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV
HQ4EFgQU9Xuv1tvKEX0JC7iJrZjOgiO8baEwCgYIKoZIzj0EAwIDSAAwRQIgXcko
tvEhvzMf5jT2E48ZwJQHdrjx3PChlMitZ8cT3gcCIQD+zLbokeiSHpSoGmeZGFLv
2bRXcycF2AT+Vv7Y/wlHmQ==
-----END CERTIFICATE-----
)";
constexpr const char* kLoopbackKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgJqw9iH0afVSvrV4T
Ot9St0s+wz/bL8b/DBGpfXR7wgahRANCAATzonfmsnbMCEUftZP6kwtUI7GJV8BP
LDGnILtrPSiqQkgdwFgiDIEdLRgjfFUTDr8BgX3ZPANYcMX4mpn6OaKc
-----END PRIVATE KEY-----
)";
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

bool can_use_mount_namespace() {
  if (!fs::exists(kSystemBundle)) return false;
  const pid_t pid = ::fork();
  if (pid == 0) _exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

[[noreturn]] void fail_child(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

// Runs in a child process with a mount namespace of its own, where the
// loopback certificate stands in for the system's trusted roots.
[[noreturn]] void https_redirect_scenario() {
  TempDir dir;
  write_file(dir / "cert.pem", kLoopbackCert);
  write_file(dir / "key.pem", kLoopbackKey);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount((dir / "cert.pem").c_str(), kSystemBundle, nullptr, MS_BIND, nullptr) != 0) {
    fail_child("no private mount namespace");
  }

  FixtureServer plain;
  plain.route("GET", "/obj", Reply::text("abc"));
  httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  std::atomic<int> tls_requests{0};
  tls.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    ++tls_requests;
    res.status = 302;
    res.set_header("Location", plain.url("/obj"));
  });
  tls.Get("/up", [&](const httplib::Request&, httplib::Response& res) {
    ++tls_requests;
    res.status = 302;
    res.set_header("Location", "/obj");
  });
  tls.Get("/obj", [](const httplib::Request&, httplib::Response& res) { res.set_content("abc", "text/plain"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "https://127.0.0.1:" + std::to_string(port);

  dori_core::Env env;
  env.data_dir = dir / "data";
  std::string problem;
  // https -> https is followed: the secure set-up works at all.
  if (auto st = download::download_verified(env, base + "/up", dir / "up.bin", kAbcSha1, 3, {}); !st) {
    problem = "https to https failed: " + st.error().full();
  }
  // https -> http is refused: the redirect answer itself fails the download.
  auto st = download::download_verified(env, base + "/down", dir / "down.bin", std::nullopt, -1, {});
  if (problem.empty() && st) problem = "the downgrade was followed";
  if (problem.empty() && st.error().message != "HTTP 302 downloading " + base + "/down") {
    problem = "unexpected error: " + st.error().full();
  }
  if (problem.empty() && plain.count("GET", "/obj") != 0) problem = "the http server was asked";
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (problem.empty() && name != "cert.pem" && name != "key.pem" && name != "up.bin") problem = "left " + name;
  }
  if (problem.empty() && tls_requests != 3) problem = "the https server got " + std::to_string(tls_requests.load());
  tls.stop();
  serving.join();
  plain.stop();
  if (!problem.empty()) fail_child(problem);
  std::exit(0);
}

TEST(DownloadTls, RedirectFromHttpsToHttpIsRefused) {
  if (!can_use_mount_namespace()) GTEST_SKIP() << "needs a private mount namespace for a loopback certificate";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(https_redirect_scenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
