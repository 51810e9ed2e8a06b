// Files that grow by whole lines: appends create and extend, the mode is
// 0666 before the umask, and a capped read refuses a larger file.

#include "dori/core/files/append.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dori/core/files/files.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::files {
namespace {

TEST(AppendLine, CreatesThenExtendsAndReadsBackCapped) {
  dori::testsupport::TempDir dir;
  const auto file = dir.path() / "seen.txt";
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(append_line(file, "first"));
  ::umask(old_mask);
  ASSERT_TRUE(append_line(file, ""));
  ASSERT_TRUE(append_line(file, "th\xc3\xaf" "rd\r"));
  EXPECT_EQ(read_file(file).value_or(""), "first\n\nth\xc3\xaf" "rd\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  const std::size_t size = std::string("first\n\nth\xc3\xaf" "rd\r\n").size();
  EXPECT_EQ(read_at_most(file, size).value_or("?"), "first\n\nth\xc3\xaf" "rd\r\n");
  EXPECT_FALSE(read_at_most(file, size - 1)) << "one byte over the cap";
  EXPECT_FALSE(read_at_most(dir.path() / "missing", 10));
  EXPECT_FALSE(append_line(dir.path() / "no" / "folder", "x")) << "the folder is not made";
}

}  // namespace
}  // namespace dori_core::files
