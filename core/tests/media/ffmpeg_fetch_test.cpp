// Fetching FFmpeg from a loopback server: ZIP and tar.xz archives, the
// checksum checked before anything is unpacked, the failures' texts, and
// two fetches at once running one after the other.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "dori/core/media/clip_tools.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace dori_core::media::clip_tools {
namespace {

using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
namespace fs = std::filesystem;

// Just enough to pass the version check: the expected first words and exit code 0.
constexpr const char* kRuns = "#!/bin/sh\necho 'ffmpeg version 7'\n";
// Unpacks like a real program but fails the version check, which sets a download that can't run
// apart from a broken archive.
constexpr const char* kFails = "#!/bin/sh\nexit 1\n";

std::string sha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string hex;
  char two[3];
  for (const unsigned char b : digest) {
    // The padding to two digits matters: byte 10 has to become 0a, or the digest would come out
    // too short. The buffer holds both digits and the closing null.
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// Only the fetched folder counts: the machine's own FFmpeg stays out.
std::optional<std::string> own_only(const fs::path& folder) {
  const fs::path own = folder / "ffmpeg";
  if (ffmpeg_works(own.string())) return own.string();
  return std::nullopt;
}

class FetchFFmpeg : public ::testing::Test {
 protected:
  TempDir dir;
  // Built from dir, as is env below, so dir has to stay declared before them.
  fs::path folder = dir.path() / "tools" / "ffmpeg";
  FixtureServer server;
  dori_core::Env env = [this] {
    dori_core::Env e;
    e.data_dir = dir.path();
    return e;
  }();

  std::string zip(const std::vector<dori::testsupport::ZipMember>& members) {
    const fs::path file = dir.path() / "made.zip";
    dori::testsupport::write_zip(file, members);
    return dori::testsupport::read_file(file);
  }
  // Packs a single executable file under the given path and returns the archive's bytes. The
  // execute permission is set before packing because tar records it. The tree is removed
  // afterwards, or a second call would pack the earlier member as well.
  std::string tar_xz(const std::string& member, const std::string& body) {
    const fs::path root = dir.path() / "tree";
    dori::testsupport::write_file(root / member, body);
    fs::permissions(root / member, fs::perms::owner_all);
    const fs::path file = dir.path() / "made.tar.xz";
    EXPECT_EQ(dori::testsupport::run_program({"/usr/bin/tar", "-cJf", file.string(), "-C", root.string(), "."}), 0);
    fs::remove_all(root);
    return dori::testsupport::read_file(file);
  }
  // Serves the bytes under the path and fetches them at once. The digest is passed separately so
  // that a test can give one that doesn't match. own_only is the search used to look for an
  // FFmpeg, so one installed on the machine can't make a test pass.
  dori::Result<std::string> fetch(const std::string& path, const std::string& bytes, const std::string& digest) {
    server.route("GET", path, Reply::text(bytes));
    return fetch_ffmpeg(env, folder, server.url(path), digest, &own_only);
  }
};

TEST_F(FetchFFmpeg, ArchivesOfBothKinds) {
  const std::string zipped = zip({{"ffmpeg-7/ffmpeg", kRuns}, {"ffmpeg-7/README", "r"}});
  const auto got = fetch("/ffmpeg.zip", zipped, sha256(zipped));
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, (folder / "ffmpeg").string());
  EXPECT_FALSE(fs::exists(folder / "download.zip"));
  // With the first program still in place the search would find it, and the tar.xz archive would
  // never be downloaded.
  fs::remove(folder / "ffmpeg");

  const std::string packed = tar_xz("release/bin/ffmpeg", kRuns);
  const auto untarred = fetch("/ffmpeg.tar.xz", packed, sha256(packed));
  ASSERT_TRUE(untarred) << untarred.error().message;
  EXPECT_FALSE(fs::exists(folder / "unpack"));
  EXPECT_FALSE(fs::exists(folder / "download.tar.xz"));
}

TEST_F(FetchFFmpeg, FailuresAndTheChecksum) {
  const std::string probe_only = zip({{"bin/ffprobe", kRuns}});
  EXPECT_EQ(fetch("/a.zip", probe_only, sha256(probe_only)).error().message,
            "Couldn't download FFmpeg: No ffmpeg in the download");
  // In a tar.xz archive the program is expected in a bin folder, as in release/bin/ffmpeg above;
  // one directly under release doesn't count. The ZIP archives here carry it at the top or one
  // folder down.
  const std::string misplaced = tar_xz("release/ffmpeg", kRuns);
  EXPECT_EQ(fetch("/b.tar.xz", misplaced, sha256(misplaced)).error().message,
            "Couldn't download FFmpeg: No ffmpeg in the download");
  // Refused before anything is unpacked.
  const std::string good = zip({{"ffmpeg", kRuns}});
  EXPECT_TRUE(fetch("/c.zip", good, sha256("other")).error().message.starts_with("Couldn't download FFmpeg: "));
  EXPECT_FALSE(fs::exists(folder / "ffmpeg.part"));
  EXPECT_FALSE(fs::exists(folder / "ffmpeg"));
  // The server's status has to show up in the message, and no partial download may stay behind.
  server.route("GET", "/gone.zip", Reply::text("", 404));
  const auto missing = fetch_ffmpeg(env, folder, server.url("/gone.zip"), sha256(""), &own_only);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("404"), std::string::npos) << missing.error().message;
  EXPECT_FALSE(fs::exists(folder / "download.zip"));
  // The checksum matches and the archive unpacks, so this failure comes from running the program
  // and has a text of its own, without the download prefix.
  const std::string foreign = zip({{"ffmpeg", kFails}});
  EXPECT_EQ(fetch("/d.zip", foreign, sha256(foreign)).error().message, "The downloaded FFmpeg doesn't run on this PC");
  EXPECT_TRUE(fs::exists(folder / "ffmpeg")) << "it stays for the next search to pass over";
}

// Both calls race for the same folder, and either may come first. The later one waits, then finds
// a working program and returns it without a request, so two successes go with one download. The
// counter is atomic because both threads add to it.
TEST_F(FetchFFmpeg, TwoAtOnceRunOneAfterTheOther) {
  const std::string zipped = zip({{"ffmpeg", kRuns}});
  server.route("GET", "/z.zip", Reply::text(zipped));
  std::atomic<int> ok{0};
  std::thread other([&] { ok += fetch_ffmpeg(env, folder, server.url("/z.zip"), sha256(zipped), &own_only) ? 1 : 0; });
  ok += fetch_ffmpeg(env, folder, server.url("/z.zip"), sha256(zipped), &own_only) ? 1 : 0;
  other.join();
  EXPECT_EQ(ok.load(), 2);
  EXPECT_EQ(server.count("GET", "/z.zip"), 1u) << "the second found the first one's";
}

}  // namespace
}  // namespace dori_core::media::clip_tools
