#pragma once
// Archives written by the tests with libzip, and the files a folder holds.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

struct ZipMember {
  std::string name;        // a name ending in "/" is a folder entry
  std::string bytes;
  std::uint32_t mode = 0;  // Unix st_mode stored in the entry; 0 stores none
  bool store = false;      // no compression, so the bytes stand as they are in the file
  std::uint32_t dos = 0;   // MS-DOS attributes stored instead, when not 0
};

// 2024-01-01 00:00 UTC.
inline constexpr time_t kMemberTime = 1704067200;

inline void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code),
                                                     &zip_discard);
  ASSERT_TRUE(zip) << "zip_open " << code;
  for (const ZipMember& m : members) {
    zip_int64_t index = -1;
    if (m.name.ends_with('/')) {
      index = zip_dir_add(zip.get(), m.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(zip.get(), m.bytes.data(), m.bytes.size(), 0);
      ASSERT_NE(source, nullptr);
      index = zip_file_add(zip.get(), m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
    }
    ASSERT_GE(index, 0) << m.name << ": " << zip_strerror(zip.get());
    const auto at = static_cast<zip_uint64_t>(index);
    // A fixed time, not the clock's: the same members give the same bytes,
    // whenever they are written (hashes of two builds of one jar agree).
    ASSERT_EQ(zip_file_set_mtime(zip.get(), at, kMemberTime, 0), 0);
    if (m.store) {
      ASSERT_EQ(zip_set_file_compression(zip.get(), at, ZIP_CM_STORE, 0), 0);
    }
    if (m.mode != 0) {
      ASSERT_EQ(zip_file_set_external_attributes(zip.get(), at, 0, ZIP_OPSYS_UNIX, m.mode << 16), 0);
    } else if (m.dos != 0) {
      ASSERT_EQ(zip_file_set_external_attributes(zip.get(), at, 0, ZIP_OPSYS_DOS, m.dos), 0);
    }
  }
  ASSERT_EQ(zip_close(zip.get()), 0) << zip_strerror(zip.get());
  (void)zip.release();
}

using Files = std::set<std::string>;

// Everything below `root` that is not a folder, as relative paths; links are
// listed, never followed. Nothing when `root` is missing.
inline Files files_under(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Files out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_directory() || it->is_symlink()) out.insert(it->path().lexically_relative(root).string());
  }
  return out;
}

// The bytes of a ZIP archive of the members.
inline std::string zip_bytes(const std::vector<ZipMember>& members) {
  TempDir dir;
  write_zip(dir / "archive.zip", members);
  return read_file(dir / "archive.zip");
}

// The bytes of an installer-free launcher build for linux-x64: its manifest
// and the executable it names.
inline std::string launcher_build_zip(const std::string& binary = "dori-launcher") {
  return zip_bytes({{"dori-launcher-app.json",
                     R"({"kind":"native","javaFeature":0,"platform":"linux-x64","binary":")" + binary + R"("})"},
                    {binary, "#!/bin/sh\n", 0100755}});
}

}  // namespace dori::testsupport
