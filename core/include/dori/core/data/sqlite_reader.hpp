#pragma once
// A read-only reader of SQLite 3 database files: the file and the committed
// frames of its write-ahead log are read into memory, the schema gives each
// table's root page and CREATE statement, and a table comes back as rows of
// named values. No SQL runs, nothing is locked or written beside the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::data::sqlite_reader {

// A database file or write-ahead log this large or larger is not read.
inline constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
// Subtrees below this depth are left out.
inline constexpr int kMaxDepth = 40;
// A record of more columns than SQLite allows is damage.
inline constexpr std::size_t kMaxColumns = 32'767;
// Overflow pages followed for one payload.
inline constexpr std::size_t kMaxOverflowPages = 100'000;

struct Null {
  bool operator==(const Null&) const = default;
};
struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};
// One column value: Null, Integer, Real, Text (UTF-8, invalid sequences
// replaced) or Blob.
using Value = std::variant<Null, std::int64_t, double, std::string, Blob>;

// One row: column name to value in column order. A name inserted again keeps
// its place and takes the new value. Names are looked up by hash, so a
// record of very many columns costs no more than its size.
class Row {
 public:
  void insert(std::string name, Value value);
  const Value* find(std::string_view name) const;
  // The value when it is text.
  const std::string* text(std::string_view name) const;
  const std::vector<std::pair<std::string, Value>>& columns() const { return columns_; }
  bool operator==(const Row& other) const { return columns_ == other.columns_; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  std::vector<std::pair<std::string, Value>> columns_;
  // Each name's place in columns_.
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> places_;
};

class Db {
 public:
  // Reads the database at `path` and its "-wal" file beside it. The WAL is
  // used when it is readable, has the format's magic number and the
  // database's page size; only frames up to its last commit count, and a
  // frame with other salts ends it.
  static dori::Result<Db> open(const std::filesystem::path& path);

  // The rows of the table or index `name` in b-tree order; empty when the
  // schema does not name it. Values beyond the declared columns keep the
  // keys "c{i}".
  dori::Result<std::vector<Row>> scan_table(std::string_view name) const;

  std::size_t page_size() const { return page_size_; }
  std::size_t usable_size() const { return usable_; }

  // Page `n` (counted from 1): the log's committed copy, else the file's.
  dori::Result<std::string_view> page(std::uint32_t n) const;
  // Appends the records below page `n` at `depth` to `rows`; subtrees
  // deeper than kMaxDepth and pages met again are left out. A record of
  // more than kMaxColumns columns fails the walk.
  dori::Status walk(std::uint32_t n, std::vector<std::vector<Value>>& rows, int depth) const;
  // The `size` bytes of the payload that starts at `at` in `page`, its
  // overflow pages followed; a chain ending early is filled with zeros.
  dori::Result<std::string> payload(std::string_view page, std::size_t at, std::int64_t size, bool index) const;

 private:
  struct Walk;
  Db() = default;
  dori::Status walk(std::uint32_t n, Walk& state, int depth) const;
  dori::Result<std::string> gather(std::string_view page, std::size_t at, std::int64_t size, bool index,
                                   Walk& state) const;
  dori::Status read_schema();

  std::unique_ptr<const std::string> file_;
  std::unique_ptr<const std::string> wal_;
  std::size_t page_size_ = 0;
  std::size_t usable_ = 0;
  // Page number -> offset of its committed copy in the log.
  std::unordered_map<std::uint32_t, std::size_t> wal_pages_;
  std::map<std::string, std::uint32_t, std::less<>> roots_;
  std::map<std::string, std::string, std::less<>> sql_;
};

// One variable-length integer of 1 to 9 bytes at `at`, which moves past it;
// nothing when the bytes end first.
std::optional<std::uint64_t> read_varint(std::string_view bytes, std::size_t& at);

// A record's values in column order.
std::vector<Value> decode_record(std::string_view payload);

// The column names a CREATE statement declares, table constraints left out.
std::vector<std::string> column_names(std::string_view create_sql);

}  // namespace dori_core::data::sqlite_reader
