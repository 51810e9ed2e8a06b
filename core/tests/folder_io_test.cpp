#include "dori/core/folder_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::folder_io::open_beneath;
using dori_core::folder_io::read_beneath;
using dori_core::folder_io::write_beneath;

// The temporary name the next write of `name` takes.
std::string next_temp_name(const std::string& name) {
  const std::string now = dori_core::files::sibling_temp_path(name).native();
  const auto tmp = now.find(".tmp");
  const auto dash = now.find('-', tmp);
  const unsigned n = dash == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(now.substr(dash + 1)));
  return now.substr(0, dash) + "-" + std::to_string(n + 1);
}

// A folder with links out of it, as a game may leave them in its profile.
class Beneath : public ::testing::Test {
 protected:
  TempDir tmp_;
  fs::path root = tmp_ / "profile";
  fs::path secret = tmp_ / "secret.txt";

  void SetUp() override {
    write_file(root / "a/b.txt", "inside");
    write_file(secret, "secret");
    fs::create_symlink(secret, root / "a/link.txt");
    fs::create_directory_symlink(tmp_.path(), root / "out");
    fs::create_directory_symlink(root / "a", root / "inner-link");
    ASSERT_EQ(::mkfifo((root / "a/fifo").c_str(), 0600), 0);
  }
};

TEST_F(Beneath, ReadsOnlyRegularFilesReachedWithoutLinks) {
  struct Case {
    fs::path relative;
    std::string want;  // the text, or "error"
  };
  const std::vector<Case> cases = {
      {"a/b.txt", "inside"},         {"a/./b.txt", "inside"},      {"a/link.txt", "error"},
      {"out/secret.txt", "error"},   {"inner-link/b.txt", "error"}, {"../secret.txt", "error"},
      {secret, "error"},             {"a/fifo", "error"},          {"a/missing", "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string());
    auto got = read_beneath(root, c.relative, 1 << 20);
    EXPECT_EQ(got ? *got : "error", c.want);
  }
  auto missing = read_beneath(root, "a/missing", 1 << 20);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_beneath(root, "../secret.txt", 1).error().full(), "../secret.txt is not a path inside its folder");
}

// A link in the last place is opened itself (O_PATH), for the caller to
// refuse; links on the way and escapes are never taken, nor made through.
TEST_F(Beneath, OpensWithoutFollowingLinks) {
  auto dir = dori_core::folder_io::open(root);
  ASSERT_TRUE(dir);
  struct Case {
    fs::path relative;
    int flags;
    mode_t type;  // of what was opened; 0: refused
  };
  const std::vector<Case> cases = {
      {"a/b.txt", O_PATH, S_IFREG},
      {"a/link.txt", O_PATH, S_IFLNK},
      {"a/fifo", O_PATH, S_IFIFO},
      {"a", O_PATH, S_IFDIR},
      {"out/secret.txt", O_PATH, 0},
      {"inner-link/b.txt", O_PATH, 0},
      {"../secret.txt", O_PATH, 0},
      {secret, O_PATH, 0},
      {"a/missing", O_PATH, 0},
      {"a/new.txt", O_RDONLY | O_CREAT | O_EXCL, S_IFREG},
      {"a/link.txt", O_RDONLY | O_CREAT | O_EXCL, 0},
      {"inner-link/other.txt", O_RDONLY | O_CREAT | O_EXCL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string());
    auto fd = open_beneath(dir->get(), c.relative, c.flags, 0600);
    struct stat st{};
    EXPECT_EQ(fd && ::fstat(fd->get(), &st) == 0 ? st.st_mode & S_IFMT : 0, c.type);
  }
  EXPECT_TRUE(fs::is_regular_file(root / "a/new.txt"));
  EXPECT_FALSE(fs::exists(root / "a/other.txt"));
  EXPECT_EQ(read_file(secret), "secret");
}

TEST_F(Beneath, WritesReplaceLinksAndNeverFollowThem) {
  ASSERT_TRUE(write_beneath(root, "new/deeper/c.json", "{}"));
  EXPECT_EQ(read_file(root / "new/deeper/c.json"), "{}");

  // A link in the target's place is replaced, its target left alone.
  ASSERT_TRUE(write_beneath(root, "a/link.txt", "mine"));
  EXPECT_FALSE(fs::is_symlink(root / "a/link.txt"));
  EXPECT_EQ(read_file(root / "a/link.txt"), "mine");
  EXPECT_EQ(read_file(secret), "secret");

  // A link planted under the temporary file's name is not written through.
  fs::create_symlink(secret, root / next_temp_name("t.json"));
  ASSERT_TRUE(write_beneath(root, "t.json", "{\"a\":1}"));
  EXPECT_EQ(read_file(root / "t.json"), "{\"a\":1}");
  EXPECT_EQ(read_file(secret), "secret");

  for (const char* refused : {"out/secret.txt", "inner-link/x.txt", "../x.txt", "/tmp/x.txt"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(write_beneath(root, refused, "x"));
  }
  EXPECT_EQ(read_file(secret), "secret");
  EXPECT_FALSE(fs::exists(root / "a/x.txt"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a", "inner-link", "new", "out", "t.json"})) << "no temporary file stays";
}

}  // namespace
