// Archives the tests write: the same members give the same bytes, whenever
// they are written, so a test's hash of a jar matches the jar it serves.

#include "dori/testsupport/zip_fixture.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/temp_home.hpp"

namespace {

TEST(ZipFixture, MembersCarryOneFixedTimeNotTheClocks) {
  dori::testsupport::TempDir dir;
  const auto path = dir / "a.jar";
  dori::testsupport::write_zip(path, {{"fabric.mod.json", "{}"}, {"assets/", ""}});
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(path.c_str(), ZIP_RDONLY, &code), &zip_discard);
  ASSERT_TRUE(zip) << code;
  for (zip_uint64_t i = 0; i < 2; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    ASSERT_EQ(zip_stat_index(zip.get(), i, 0, &st), 0);
    ASSERT_TRUE(st.valid & ZIP_STAT_MTIME);
    EXPECT_EQ(st.mtime, dori::testsupport::kMemberTime) << st.name;
  }
}

}  // namespace
