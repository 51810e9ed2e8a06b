// The read-only SQLite reader over another launcher's database and its
// write-ahead log: the input's first four bytes (big-endian) give the
// database's length, its bytes follow, and whatever comes after them is the
// log. Every table the import reads is then read.

#include <filesystem>

#include "dori/core/data/sqlite_reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  namespace sql = dori_core::data::sqlite_reader;
  std::string_view input = dori_fuzz::text_of(data, size);
  std::string_view db = input;
  std::string_view wal;
  bool has_wal = false;
  if (input.size() >= 4) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(input[i]);
    input.remove_prefix(4);
    db = input.substr(0, length);
    has_wal = length < input.size();
    if (has_wal) wal = input.substr(length);
  }
  const fs::path path = dori_fuzz::scratch_dir() / "app.db";
  dori_fuzz::put_file(path, db);
  std::error_code ignored;
  if (has_wal) {
    dori_fuzz::put_file(path.string() + "-wal", wal);
  } else {
    fs::remove(path.string() + "-wal", ignored);
  }
  if (auto opened = sql::Db::open(path)) {
    for (const char* table : {"profiles", "profile_disabled_devovu_mods", "profile_mods"}) {
      (void)opened->scan_table(table);
    }
  }
  (void)sql::decode_record(input);
  (void)sql::column_names(input);
  return 0;
}
