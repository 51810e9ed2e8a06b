#include "dori/core/data/sqlite_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "dori/core/folder_io.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::sqlite_reader {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "SQLite format 3";  // the 16-byte header string without its NUL
constexpr std::uint32_t kWalMagicLittle = 0x377f0682;
constexpr std::uint32_t kWalMagicBig = 0x377f0683;
constexpr std::size_t kWalHeader = 32;
constexpr std::size_t kFrameHeader = 24;

std::uint64_t be(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The big-endian number of `width` bytes at `at`, or 0 when they pass the end.
std::uint64_t be_or_zero(std::string_view bytes, std::size_t at, std::size_t width) {
  return at <= bytes.size() && width <= bytes.size() - at ? be(bytes, at, width) : 0;
}

// Whether `n` bytes from `at` lie within `size` bytes.
bool fits(std::size_t at, std::uint64_t n, std::size_t size) { return at <= size && n <= size - at; }

enum class Unread { Missing, TooLarge, Other };

// Reads the whole file when it is a regular file (a link is refused) below
// the size limit; `why` tells a failure's kind.
dori::Result<std::string> read_whole(const fs::path& path, Unread& why) {
  why = Unread::Other;
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) why = Unread::Missing;
    return dori::Error::from_errno();
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return dori::Error::from_errno();
  const std::string label = path.filename().string();
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) >= kMaxFileBytes) {
    why = Unread::TooLarge;
    return dori::Error(label + " is too large to read (256 MiB or more)");
  }
  return folder_io::read_opened(std::move(fd), label, kMaxFileBytes - 1);
}

}  // namespace

void Row::insert(std::string name, Value value) {
  const auto [at, fresh] = places_.try_emplace(name, columns_.size());
  if (fresh) {
    columns_.emplace_back(std::move(name), std::move(value));
  } else {
    columns_[at->second].second = std::move(value);
  }
}

const Value* Row::find(std::string_view name) const {
  const auto at = places_.find(name);
  return at == places_.end() ? nullptr : &columns_[at->second].second;
}

const std::string* Row::text(std::string_view name) const {
  const Value* v = find(name);
  return v ? std::get_if<std::string>(v) : nullptr;
}

std::optional<std::uint64_t> read_varint(std::string_view bytes, std::size_t& at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(bytes[at++]);
    if (i == 8) return v << 8 | b;
    v = v << 7 | (b & 0x7f);
    if (!(b & 0x80)) return v;
  }
  return v;
}

std::vector<Value> decode_record(std::string_view payload) {
  std::size_t at = 0;
  const std::uint64_t header = read_varint(payload, at).value_or(0);
  std::vector<std::uint64_t> types;
  while (at < header) {
    const auto type = read_varint(payload, at);
    if (!type) break;
    types.push_back(*type);
  }
  std::vector<Value> values;
  values.reserve(types.size());
  std::uint64_t pos = header;
  const auto integer = [&](std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const bool inside = pos < payload.size() && i < payload.size() - pos;
      v = v << 8 | (inside ? static_cast<unsigned char>(payload[static_cast<std::size_t>(pos + i)]) : 0u);
    }
    // Sign-extended from the top bit of the stored width.
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return shift == 64 ? std::int64_t{0} : static_cast<std::int64_t>(v << shift) >> shift;
  };
  for (const std::uint64_t t : types) {
    std::uint64_t width = 0;
    if (t == 0 || t == 10 || t == 11) {
      values.emplace_back(Null{});
    } else if (t <= 6) {
      width = t <= 4 ? t : (t == 5 ? 6 : 8);
      values.emplace_back(integer(static_cast<std::size_t>(width)));
    } else if (t == 7) {
      width = 8;
      values.emplace_back(std::bit_cast<double>(static_cast<std::uint64_t>(integer(8))));
    } else if (t == 8 || t == 9) {
      values.emplace_back(std::int64_t{t == 9 ? 1 : 0});
    } else {
      width = (t - (t % 2 == 0 ? 12 : 13)) / 2;
      const bool inside = pos <= payload.size() && width <= payload.size() - pos;
      const std::string_view bytes = inside ? payload.substr(static_cast<std::size_t>(pos), width) : std::string_view();
      if (t % 2 == 0) {
        values.emplace_back(Blob{std::string(bytes)});
      } else {
        values.emplace_back(dori::utf8::lossy(bytes));
      }
    }
    pos = width > UINT64_MAX - pos ? UINT64_MAX : pos + width;
  }
  return values;
}

std::vector<std::string> column_names(std::string_view sql) {
  const std::size_t open = sql.find('(');
  const std::size_t close = sql.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return {};
  const std::string_view inner = sql.substr(open + 1, close - open - 1);
  std::vector<std::string_view> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '(') ++depth;
    if (inner[i] == ')') --depth;
    if (inner[i] == ',' && depth == 0) {
      pieces.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(inner.substr(start));
  std::vector<std::string> names;
  for (std::string_view piece : pieces) {
    piece = unicode_space::trim(piece);
    std::size_t end = 0;
    while (end < piece.size() && unicode_space::space_at(piece, end) == 0) ++end;
    std::string word;
    for (const char c : piece.substr(0, end)) {
      if (c != '"' && c != '`' && c != '[' && c != ']') word += c;
    }
    std::string upper = word;
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == "CONSTRAINT" || upper == "PRIMARY" || upper == "UNIQUE" || upper == "CHECK" || upper == "FOREIGN") {
      continue;
    }
    names.push_back(std::move(word));
  }
  return names;
}

// What one walk shares: the pages already walked, and what is left of the
// bytes its payloads may take (each stored byte belongs to one payload, so
// together they never exceed the database and its log).
struct Db::Walk {
  std::vector<std::vector<Value>>* rows = nullptr;
  std::unordered_set<std::uint32_t> seen;
  std::uint64_t budget = 0;
};

dori::Result<Db> Db::open(const fs::path& path) {
  Unread why;
  auto bytes = read_whole(path, why);
  if (!bytes) return bytes.error();
  if (bytes->size() < 100 || std::string_view(*bytes).substr(0, kHeader.size()) != kHeader) {
    return dori::Error("not an SQLite database: " + path.string());
  }
  Db db;
  db.file_ = std::make_unique<const std::string>(std::move(*bytes));
  const std::string_view file = *db.file_;
  const std::uint64_t size = be(file, 16, 2);
  if (size == 0) return dori::Error("bad page size");
  db.page_size_ = size == 1 ? 65536 : static_cast<std::size_t>(size);
  const auto reserved = static_cast<std::size_t>(be(file, 20, 1));
  db.usable_ = reserved > db.page_size_ ? 0 : db.page_size_ - reserved;

  fs::path wal_path = path;
  wal_path.replace_filename(dori::utf8::lossy(path.filename().string()) + "-wal");
  // A log too large to read would leave the file's stale pages in view.
  auto wal = read_whole(wal_path, why);
  if (!wal && why == Unread::TooLarge) return wal.error();
  if (wal && wal->size() >= kWalHeader) {
    const std::string_view log = *wal;
    const auto magic = static_cast<std::uint32_t>(be(log, 0, 4));
    if ((magic == kWalMagicLittle || magic == kWalMagicBig) && be(log, 8, 4) == db.page_size_) {
      const std::string_view salts = log.substr(16, 8);
      std::unordered_map<std::uint32_t, std::size_t> pending;
      for (std::size_t frame = kWalHeader; fits(frame, kFrameHeader + db.page_size_, log.size());
           frame += kFrameHeader + db.page_size_) {
        if (log.substr(frame + 8, 8) != salts) break;
        pending.insert_or_assign(static_cast<std::uint32_t>(be(log, frame, 4)), frame + kFrameHeader);
        if (be(log, frame + 4, 4) != 0) {
          for (const auto& [n, at] : pending) db.wal_pages_.insert_or_assign(n, at);
          pending.clear();
        }
      }
      db.wal_ = std::make_unique<const std::string>(std::move(*wal));
    }
  }
  if (auto st = db.read_schema(); !st) return st.error();
  return db;
}

dori::Status Db::read_schema() {
  std::vector<std::vector<Value>> rows;
  if (auto st = walk(1, rows, 0); !st) return st;
  for (const auto& row : rows) {
    if (row.size() < 4) continue;
    const auto* type = std::get_if<std::string>(&row[0]);
    const auto* name = std::get_if<std::string>(&row[1]);
    const auto* root = std::get_if<std::int64_t>(&row[3]);
    if (!type || (*type != "table" && *type != "index") || !name || !root) continue;
    roots_.insert_or_assign(*name, static_cast<std::uint32_t>(*root));
    if (row.size() > 4) {
      if (const auto* sql = std::get_if<std::string>(&row[4])) sql_.insert_or_assign(*name, *sql);
    }
  }
  return dori::ok();
}

dori::Result<std::string_view> Db::page(std::uint32_t n) const {
  if (const auto it = wal_pages_.find(n); it != wal_pages_.end()) {
    return std::string_view(*wal_).substr(it->second, page_size_);
  }
  const std::string_view file = *file_;
  if (n >= 1 && static_cast<std::uint64_t>(n) * page_size_ <= file.size()) {
    return file.substr(static_cast<std::size_t>(n - 1) * page_size_, page_size_);
  }
  return dori::Error("page " + std::to_string(n) + " outside the file");
}

dori::Status Db::walk(std::uint32_t n, std::vector<std::vector<Value>>& rows, int depth) const {
  Walk state;
  state.rows = &rows;
  state.budget = file_->size() + (wal_ ? wal_->size() : 0);
  return walk(n, state, depth);
}

dori::Status Db::walk(std::uint32_t n, Walk& state, int depth) const {
  if (depth > kMaxDepth) return dori::ok();
  // A page is part of one b-tree only: met again, it is damage, and walking
  // it again could repeat whole subtrees without end.
  if (!state.seen.insert(n).second) return dori::ok();
  auto got = page(n);
  if (!got) return got.error();
  const std::string_view p = *got;
  const std::size_t h = n == 1 ? 100 : 0;
  if (p.size() <= h) return dori::Error("short page");
  const auto type = static_cast<unsigned char>(p[h]);
  const bool interior = type == 2 || type == 5;
  const std::size_t cells = p.size() < h + 5 ? 0 : static_cast<std::size_t>(be(p, h + 3, 2));
  const std::size_t pointers = h + (interior ? 12 : 8);
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t at = pointers + 2 * i;
    if (!fits(at, 2, p.size())) return dori::Error("short page");
    std::size_t cell = static_cast<std::size_t>(be(p, at, 2));
    if (type == 5 || type == 2) {
      const auto child = static_cast<std::uint32_t>(be_or_zero(p, cell, 4));
      if (auto st = walk(child, state, depth + 1); !st) return st;
      if (type == 5) continue;
      cell += 4;
    } else if (type != 10 && type != 13) {
      return dori::ok();
    }
    const std::uint64_t size = read_varint(p, cell).value_or(0);
    if (type == 13) (void)read_varint(p, cell);
    auto bytes = gather(p, cell, static_cast<std::int64_t>(size), type != 13, state);
    if (!bytes) return bytes.error();
    std::vector<Value> values = decode_record(*bytes);
    if (values.size() > kMaxColumns) {
      return dori::Error("a record of more than " + std::to_string(kMaxColumns) + " columns");
    }
    state.rows->push_back(std::move(values));
  }
  if (interior) {
    const auto right = static_cast<std::uint32_t>(be_or_zero(p, h + 8, 4));
    if (depth + 1 <= kMaxDepth) {
      if (auto st = walk(right, state, depth + 1); !st) return st;
    }
  }
  return dori::ok();
}

dori::Result<std::string> Db::payload(std::string_view page, std::size_t at, std::int64_t size, bool index) const {
  Walk state;
  state.budget = file_->size() + (wal_ ? wal_->size() : 0);
  return gather(page, at, size, index, state);
}

dori::Result<std::string> Db::gather(std::string_view page, std::size_t at, std::int64_t size, bool index,
                                     Walk& state) const {
  if (size < 0) return dori::Error("negative payload");
  const auto p = static_cast<std::uint64_t>(size);
  if (p > state.budget) return dori::Error("payload larger than the database");
  state.budget -= p;
  const auto u = static_cast<std::int64_t>(usable_);
  const std::int64_t most = index ? ((u - 12) * 64 / 255) - 23 : u - 35;
  if (size <= most) {
    if (!fits(at, p, page.size())) return dori::Error("payload outside the page");
    return std::string(page.substr(at, static_cast<std::size_t>(p)));
  }
  // Pages too small to hold an overflow pointer hold no overflowing payload.
  if (u - 4 <= 0) return dori::Error("payload outside the page");
  const std::int64_t least = ((u - 12) * 32 / 255) - 23;
  const std::int64_t k = least + ((size - least) % (u - 4));
  const std::int64_t local = k <= most ? k : least;
  if (local < 0 || !fits(at, static_cast<std::uint64_t>(local), page.size())) {
    return dori::Error("payload outside the page");
  }
  std::string out(page.substr(at, static_cast<std::size_t>(local)));
  out.reserve(static_cast<std::size_t>(p));
  const std::size_t after = at + static_cast<std::size_t>(local);
  auto next = fits(after, 4, page.size()) ? static_cast<std::uint32_t>(be(page, after, 4)) : 0u;
  for (std::size_t followed = 0; out.size() < p && next != 0 && followed < kMaxOverflowPages; ++followed) {
    auto over = this->page(next);
    if (!over) return over.error();
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(u - 4), p - out.size());
    if (!fits(4, n, over->size())) return dori::Error("overflow outside the page");
    out.append(over->substr(4, static_cast<std::size_t>(n)));
    next = static_cast<std::uint32_t>(be(*over, 0, 4));
  }
  out.resize(static_cast<std::size_t>(p), '\0');
  return out;
}

dori::Result<std::vector<Row>> Db::scan_table(std::string_view name) const {
  const auto root = roots_.find(name);
  if (root == roots_.end()) return std::vector<Row>{};
  std::vector<std::string> names;
  if (const auto sql = sql_.find(name); sql != sql_.end()) names = column_names(sql->second);
  std::vector<std::vector<Value>> walked;
  if (auto st = walk(root->second, walked, 0); !st) return st.error();
  std::vector<Row> rows;
  rows.reserve(walked.size());
  // The declared names, then "c{i}" for the values beyond them.
  std::vector<std::string>& keys = names;
  for (auto& values : walked) {
    while (keys.size() < values.size()) keys.push_back(std::string(1, 'c').append(std::to_string(keys.size())));
    Row row;
    for (std::size_t i = 0; i < values.size(); ++i) row.insert(keys[i], std::move(values[i]));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace dori_core::data::sqlite_reader
