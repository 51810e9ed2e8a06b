#pragma once
// SQLite databases written by the real library for tests of our own reader:
// statements run on an open connection, and copies of the database file with
// its write-ahead log taken while the connection is open, before SQLite
// checkpoints the log away on close.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace dori::testsupport {

class SqliteDb {
 public:
  // Opens (creating) the database; with `wal` the connection keeps a
  // write-ahead log that is never checkpointed while it is open.
  explicit SqliteDb(std::filesystem::path path, bool wal = false, int page_size = 0) : path_(std::move(path)) {
    std::filesystem::create_directories(path_.parent_path());
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path_;
    if (page_size) exec("PRAGMA page_size=" + std::to_string(page_size));
    if (wal) exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
  }
  ~SqliteDb() { sqlite3_close(db_); }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "?");
    }
    sqlite3_free(message);
  }

  // Runs one statement with text parameters bound in order.
  void run(const std::string& sql, const std::vector<std::string>& texts) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()),
                        SQLITE_TRANSIENT);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
  }

  // The first column of the first row as an integer.
  std::int64_t integer(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      v = sqlite3_column_int64(stmt, 0);
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return v;
  }

  // Copies the database and, when there is one, its log as they are now to
  // `to` and `to`-wal.
  void snapshot(const std::filesystem::path& to) const {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(path_, to, std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path wal = path_.string() + "-wal";
    const std::filesystem::path to_wal = to.string() + "-wal";
    std::filesystem::remove(to_wal);
    if (std::filesystem::exists(wal)) std::filesystem::copy_file(wal, to_wal);
  }

 private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// Replaces the bytes at `at` in the file.
inline void patch_file(const std::filesystem::path& path, std::uint64_t at, std::string_view bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) ADD_FAILURE() << "cannot patch " << path;
}

// `value` as `width` big-endian bytes.
inline std::string big_endian(std::uint64_t value, int width) {
  std::string out;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
  return out;
}

}  // namespace dori::testsupport
