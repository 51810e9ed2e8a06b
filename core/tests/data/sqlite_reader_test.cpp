#include "dori/core/data/sqlite_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/testsupport/sqlite_db.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace dori_core::data::sqlite_reader {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::big_endian;
using dori::testsupport::patch_file;
using dori::testsupport::SqliteDb;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

std::string show(const Value& v) {
  if (std::holds_alternative<Null>(v)) return "null";
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return "real " + std::to_string(*d);
  if (const auto* t = std::get_if<std::string>(&v)) return "'" + *t + "'";
  return "blob " + std::to_string(std::get<Blob>(v).bytes.size());
}

// "name=value name=value" for each row, one row per element.
std::vector<std::string> show(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& row : rows) {
    std::string line;
    for (const auto& [name, value] : row.columns()) line += (line.empty() ? "" : " ") + name + "=" + show(value);
    out.push_back(line);
  }
  return out;
}

// The rows of `table`, or the failure's text as the only line.
std::vector<std::string> rows_of(const fs::path& db, std::string_view table) {
  auto opened = Db::open(db);
  if (!opened) return {"open failed: " + opened.error().text()};
  auto rows = opened->scan_table(table);
  if (!rows) return {"scan failed: " + rows.error().text()};
  return show(*rows);
}

using Lines = std::vector<std::string>;

class SqliteReader : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return dir_ / name; }
  TempDir dir_;
};

TEST_F(SqliteReader, ReadsEveryKindOfValueInRowOrder) {
  {
    SqliteDb db(path("plain.db"));
    db.exec(
        "CREATE TABLE profiles(id INTEGER PRIMARY KEY, name TEXT, n INTEGER, r REAL, b BLOB, absent TEXT, big INTEGER);"
        "INSERT INTO profiles(name, n, r, b, absent, big) VALUES ('Survival', 5, 1.5, x'00ff10', NULL, -9000000000);"
        "INSERT INTO profiles(name, n, r, b, big) VALUES ('Creative', 0, -0.25, x'', 1);"
        "INSERT INTO profiles(name, n) VALUES (CAST(x'61ff62' AS TEXT), 70000);"
        "CREATE INDEX by_name ON profiles(name);");
  }
  EXPECT_EQ(rows_of(path("plain.db"), "profiles"),
            (Lines{"id=null name='Survival' n=5 r=real 1.500000 b=blob 3 absent=null big=-9000000000",
                   "id=null name='Creative' n=0 r=real -0.250000 b=blob 0 absent=null big=1",
                   "id=null name='a\uFFFDb' n=70000 r=null b=null absent=null big=null"}));
  // An index's rows are its keys, named by its statement, and the row ids,
  // in key order.
  EXPECT_EQ(rows_of(path("plain.db"), "by_name"), (Lines{"name='Creative' c1=2", "name='Survival' c1=1",
                                                         "name='a\uFFFDb' c1=3"}));
  EXPECT_EQ(rows_of(path("plain.db"), "nothing_of_that_name"), Lines{});
}

TEST_F(SqliteReader, ColumnsAddedLaterAndColumnsTheSchemaTextHides) {
  {
    SqliteDb db(path("grown.db"));
    db.exec(
        "CREATE TABLE t(a TEXT);"
        "INSERT INTO t VALUES ('old');"
        "ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'x';"
        "INSERT INTO t VALUES ('new', 'y');"
        // The first word of a column named "primary" reads as a constraint:
        // its value keeps its key.
        "CREATE TABLE odd(\"primary\" TEXT, b TEXT);"
        "INSERT INTO odd VALUES ('p', 'q');");
  }
  EXPECT_EQ(rows_of(path("grown.db"), "t"), (Lines{"a='old'", "a='new' b='y'"}));
  EXPECT_EQ(rows_of(path("grown.db"), "odd"), (Lines{"b='p' c1='q'"}));
}

TEST_F(SqliteReader, LargeTablesAndOverflowingValues) {
  const std::string long_text(10'000, 'L');
  {
    SqliteDb db(path("big.db"), false, 1024);
    db.exec("CREATE TABLE t(n INTEGER, v TEXT)");
    db.exec("BEGIN");
    for (int i = 0; i < 500; ++i) db.run("INSERT INTO t VALUES (" + std::to_string(i) + ", ?)", {std::string(100, 'a')});
    db.run("INSERT INTO t VALUES (500, ?)", {long_text});
    db.exec("COMMIT");
  }
  auto db = Db::open(path("big.db"));
  ASSERT_TRUE(db) << db.error().text();
  auto rows = db->scan_table("t");
  ASSERT_TRUE(rows) << rows.error().text();
  ASSERT_EQ(rows->size(), 501u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(std::get<std::int64_t>(*(*rows)[i].find("n")), i);
  EXPECT_EQ(*rows->back().text("v"), long_text);
}

TEST_F(SqliteReader, TheHeaderDecidesWhatOpens) {
  {
    SqliteDb db(path("good.db"));
    db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('ok')");
  }
  write_file(path("short.db"), dori::testsupport::read_file(path("good.db")).substr(0, 99));
  std::string foreign = dori::testsupport::read_file(path("good.db"));
  foreign[3] = 'X';
  write_file(path("foreign.db"), foreign);
  EXPECT_EQ(rows_of(path("short.db"), "t"), Lines{"open failed: not an SQLite database: " + path("short.db").string()});
  EXPECT_EQ(rows_of(path("foreign.db"), "t"),
            Lines{"open failed: not an SQLite database: " + path("foreign.db").string()});
  fs::copy_file(path("good.db"), path("sixteenth.db"));
  patch_file(path("sixteenth.db"), 15, "!");
  EXPECT_EQ(rows_of(path("sixteenth.db"), "t"), Lines{"v='ok'"});
  fs::copy_file(path("good.db"), path("zero.db"));
  patch_file(path("zero.db"), 16, big_endian(0, 2));
  EXPECT_EQ(rows_of(path("zero.db"), "t"), Lines{"open failed: bad page size"});
  {
    SqliteDb db(path("wide.db"), false, 65536);
    db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('wide')");
  }
  EXPECT_EQ(dori::testsupport::read_file(path("wide.db")).substr(16, 2), big_endian(1, 2));
  auto wide = Db::open(path("wide.db"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->page_size(), 65536u);
  EXPECT_EQ(rows_of(path("wide.db"), "t"), Lines{"v='wide'"});
  EXPECT_EQ(rows_of(path("missing.db"), "t"), Lines{"open failed: No such file or directory"});
}

TEST_F(SqliteReader, OnlyRegularFilesBelowTheSizeLimit) {
  {
    SqliteDb db(path("good.db"));
    db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('ok')");
  }
  fs::create_symlink(path("good.db"), path("link.db"));
  EXPECT_EQ(rows_of(path("link.db"), "t").front().substr(0, 12), "open failed:");
  // Sparse files: nothing of them is read.
  fs::copy_file(path("good.db"), path("huge.db"));
  ASSERT_EQ(::truncate(path("huge.db").c_str(), static_cast<off_t>(kMaxFileBytes)), 0);
  EXPECT_EQ(rows_of(path("huge.db"), "t"), Lines{"open failed: huge.db is too large to read (256 MiB or more)"});
  fs::copy_file(path("good.db"), path("huge-log.db"));
  write_file(path("huge-log.db-wal"), "");
  ASSERT_EQ(::truncate(path("huge-log.db-wal").c_str(), static_cast<off_t>(kMaxFileBytes)), 0);
  EXPECT_EQ(rows_of(path("huge-log.db"), "t"),
            Lines{"open failed: huge-log.db-wal is too large to read (256 MiB or more)"});
  // A log below the limit that is no log at all is left aside.
  fs::copy_file(path("good.db"), path("junk-log.db"));
  write_file(path("junk-log.db-wal"), std::string(5000, 'j'));
  EXPECT_EQ(rows_of(path("junk-log.db"), "t"), Lines{"v='ok'"});
}

// Databases whose last changes live in a write-ahead log that was never
// checkpointed: the file alone does not even hold the table.
class SqliteLog : public SqliteReader {
 protected:
  // 'one' then 'two' committed to the same page, copied to `name`.
  void two_commits(const std::string& name) {
    SqliteDb db(path(name + ".live"), true);
    db.exec("CREATE TABLE t(v TEXT)");
    db.exec("INSERT INTO t VALUES ('one')");
    db.exec("UPDATE t SET v = 'two'");
    db.snapshot(path(name));
  }
  std::uint64_t size_of(const std::string& name) const { return fs::file_size(path(name)); }
};

TEST_F(SqliteLog, TheLastCommittedCopyOfAPageWins) {
  two_commits("two.db");
  ASSERT_TRUE(fs::exists(path("two.db-wal")));
  EXPECT_EQ(rows_of(path("two.db"), "t"), Lines{"v='two'"});
  // Without its log the database is as it was before the table.
  fs::copy_file(path("two.db"), path("alone.db"));
  EXPECT_EQ(rows_of(path("alone.db"), "t"), Lines{});
}

TEST_F(SqliteLog, FramesAfterTheLastCommitAreNotUsed) {
  SqliteDb db(path("live.db"), true);
  db.exec("PRAGMA cache_size = 2; CREATE TABLE t(v TEXT)");
  db.exec("INSERT INTO t VALUES ('committed')");
  const std::uint64_t committed = fs::file_size(path("live.db-wal"));
  // A transaction too large for the page cache spills pages into the log
  // before it commits.
  db.exec("BEGIN; UPDATE t SET v = 'uncommitted'");
  for (int i = 0; i < 300; ++i) db.run("INSERT INTO t VALUES (?)", {std::string(400, 'u')});
  db.snapshot(path("open.db"));
  ASSERT_GT(size_of("open.db-wal"), committed + 10 * 4096) << "the transaction did not spill";
  EXPECT_EQ(rows_of(path("open.db"), "t"), Lines{"v='committed'"});
  db.exec("ROLLBACK");
}

TEST_F(SqliteLog, AFrameWithOtherSaltsEndsTheLog) {
  SqliteDb db(path("live.db"), true);
  db.exec("CREATE TABLE t(v TEXT)");
  db.exec("INSERT INTO t VALUES ('one')");
  db.exec("UPDATE t SET v = 'two'");
  // The checkpoint moves everything into the file; the next commit starts
  // the log again with new salts, in front of the old frames.
  db.exec("PRAGMA wal_checkpoint(RESTART)");
  db.exec("UPDATE t SET v = 'three'");
  db.snapshot(path("salted.db"));
  ASSERT_GT(size_of("salted.db-wal"), 32u + 2 * (24 + 4096)) << "the old frames are still in the log";
  EXPECT_EQ(rows_of(path("salted.db"), "t"), Lines{"v='three'"});
}

TEST_F(SqliteLog, ALogOfAnotherPageSizeOrCutShort) {
  two_commits("other.db");
  patch_file(path("other.db-wal"), 8, big_endian(1024, 4));
  EXPECT_EQ(rows_of(path("other.db"), "t"), Lines{}) << "the whole log is ignored";

  two_commits("cut.db");
  // The last frame, the second commit, loses its final byte.
  ASSERT_EQ(::truncate(path("cut.db-wal").c_str(), static_cast<off_t>(size_of("cut.db-wal") - 1)), 0);
  EXPECT_EQ(rows_of(path("cut.db"), "t"), Lines{"v='one'"});

  two_commits("bad-magic.db");
  patch_file(path("bad-magic.db-wal"), 0, big_endian(0x377f0684, 4));
  EXPECT_EQ(rows_of(path("bad-magic.db"), "t"), Lines{});
}

// Damaged and hostile files fail with one sentence or leave parts out,
// never reading outside what is there.
class SqliteDamage : public SqliteReader {
 protected:
  // A table of 200 rows in 512-byte pages: its root is an interior page.
  std::uint32_t many_rows(const std::string& name) {
    SqliteDb db(path(name), false, 512);
    db.exec("CREATE TABLE t(n INTEGER, v TEXT)");
    db.exec("BEGIN");
    for (int i = 0; i < 200; ++i) db.run("INSERT INTO t VALUES (" + std::to_string(i) + ", ?)", {std::string(60, 'v')});
    db.exec("COMMIT");
    return static_cast<std::uint32_t>(db.integer("SELECT rootpage FROM sqlite_master WHERE name = 't'"));
  }
  // The offset in the file of the first cell of page `n`.
  std::uint64_t first_cell(const std::string& name, std::uint32_t n) {
    const std::string bytes = dori::testsupport::read_file(path(name));
    const std::size_t page = (n - 1) * 512;
    const std::size_t pointer = page + (static_cast<unsigned char>(bytes[page]) == 5 ? 12 : 8);
    return page + (static_cast<unsigned char>(bytes[pointer]) << 8 | static_cast<unsigned char>(bytes[pointer + 1]));
  }
};

TEST_F(SqliteDamage, ChildPointersAndPageTypes) {
  const std::uint32_t root = many_rows("zero-child.db");
  ASSERT_EQ(dori::testsupport::read_file(path("zero-child.db"))[(root - 1) * 512], '\x05');
  patch_file(path("zero-child.db"), first_cell("zero-child.db", root), big_endian(0, 4));
  EXPECT_EQ(rows_of(path("zero-child.db"), "t"), Lines{"scan failed: page 0 outside the file"});

  many_rows("far-child.db");
  patch_file(path("far-child.db"), first_cell("far-child.db", root), big_endian(99999, 4));
  EXPECT_EQ(rows_of(path("far-child.db"), "t"), Lines{"scan failed: page 99999 outside the file"});

  // A child that is the root again ends there, however often it is met.
  many_rows("loop.db");
  patch_file(path("loop.db"), first_cell("loop.db", root), big_endian(root, 4));
  auto loop = Db::open(path("loop.db"));
  ASSERT_TRUE(loop);
  auto rows = loop->scan_table("t");
  ASSERT_TRUE(rows) << rows.error().text();
  EXPECT_LT(rows->size(), 200u);

  // A page of an unknown type gives no rows and no failure.
  many_rows("odd-type.db");
  patch_file(path("odd-type.db"), (root - 1) * 512, "\x07");
  EXPECT_EQ(rows_of(path("odd-type.db"), "t"), Lines{});
}

TEST_F(SqliteDamage, TruncatedFiles) {
  many_rows("cut.db");
  ASSERT_EQ(::truncate(path("cut.db").c_str(), 512 * 3), 0);
  EXPECT_EQ(rows_of(path("cut.db"), "t").front().substr(0, 17), "scan failed: page");
  ASSERT_EQ(::truncate(path("cut.db").c_str(), 150), 0);
  EXPECT_EQ(rows_of(path("cut.db"), "t"), Lines{"open failed: page 1 outside the file"});
}

TEST_F(SqliteDamage, AnOverflowChainEndingEarlyIsFilledWithZeros) {
  const std::string long_text(3000, 'L');
  {
    SqliteDb db(path("chain.db"), false, 512);
    db.exec("CREATE TABLE t(v TEXT)");
    db.run("INSERT INTO t VALUES (?)", {long_text});
  }
  EXPECT_EQ(rows_of(path("chain.db"), "t"), Lines{"v='" + long_text + "'"});
  // The root is page 2, its overflow chain starts at page 3: cut it there.
  patch_file(path("chain.db"), 2 * 512, big_endian(0, 4));
  auto db = Db::open(path("chain.db"));
  ASSERT_TRUE(db);
  auto rows = db->scan_table("t");
  ASSERT_TRUE(rows) << rows.error().text();
  const std::string& v = *rows->front().text("v");
  ASSERT_EQ(v.size(), long_text.size());
  const std::size_t kept = v.find('\0');
  ASSERT_NE(kept, std::string::npos);
  EXPECT_GT(kept, 500u) << "the local part and the first overflow page";
  EXPECT_EQ(v.substr(0, kept), std::string(kept, 'L'));
  EXPECT_EQ(v.substr(kept), std::string(v.size() - kept, '\0'));
}

TEST_F(SqliteDamage, PayloadSizesThatCannotBe) {
  {
    SqliteDb db(path("small.db"));
    db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('x')");
  }
  auto db = Db::open(path("small.db"));
  ASSERT_TRUE(db);
  auto page = db->page(2);
  ASSERT_TRUE(page);
  auto negative = db->payload(*page, 0, -1, false);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().text(), "negative payload");
  auto huge = db->payload(*page, 0, std::int64_t{1} << 60, false);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().text(), "payload larger than the database");
  auto outside = db->payload(*page, page->size() - 2, 10, false);
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().text(), "payload outside the page");
  EXPECT_EQ(db->page(0).error().text(), "page 0 outside the file");
  EXPECT_EQ(db->page(3).error().text(), "page 3 outside the file");
}

// SQLite itself keeps to 32,767 columns: a record of more is damage, and
// one of that many reads at once.
TEST_F(SqliteDamage, RecordsOfVeryManyColumns) {
  const auto wide = [&](const std::string& name, std::uint64_t columns) {
    // A blob of n bytes is a record of 1 + 3 + n bytes: its header size, the
    // blob's type and the blob. The cell before it holds the payload's size
    // (3 bytes) and the row id (1); the record's first 4 bytes become a
    // header over the whole payload: a NULL column per byte after its size.
    const std::uint64_t blob = columns - 1;
    const std::uint64_t payload = 1 + 3 + blob;
    {
      SqliteDb db(path(name), false, 512);
      db.exec("CREATE TABLE t(v BLOB); INSERT INTO t VALUES (zeroblob(" + std::to_string(blob) + "))");
    }
    const std::uint64_t record = first_cell(name, 2) + 4;
    EXPECT_EQ(dori::testsupport::read_file(path(name))[record], '\x04');
    patch_file(path(name), record,
               std::string{static_cast<char>(0x80 | payload >> 14), static_cast<char>(0x80 | (payload >> 7 & 0x7f)),
                           static_cast<char>(payload & 0x7f), '\0'});
  };
  wide("widest.db", kMaxColumns);
  wide("too-wide.db", 100'000);

  // Processor time of this thread: the work is what is bounded, not how
  // long a loaded machine takes to give it a core.
  auto started = dori::testsupport::thread_time();
  auto db = Db::open(path("widest.db"));
  ASSERT_TRUE(db) << db.error().text();
  auto rows = db->scan_table("t");
  EXPECT_LT(dori::testsupport::thread_time() - started, std::chrono::seconds(1));
  ASSERT_TRUE(rows) << rows.error().text();
  ASSERT_EQ(rows->size(), 1u);
  const Row& row = rows->front();
  ASSERT_EQ(row.columns().size(), kMaxColumns);
  EXPECT_EQ(row.columns().front().first, "v");
  EXPECT_EQ(row.columns().back().first, "c32766");
  ASSERT_NE(row.find("c20000"), nullptr);
  EXPECT_EQ(*row.find("c20000"), Value(Null{}));

  started = dori::testsupport::thread_time();
  EXPECT_EQ(rows_of(path("too-wide.db"), "t"), Lines{"scan failed: a record of more than 32767 columns"});
  EXPECT_LT(dori::testsupport::thread_time() - started, std::chrono::seconds(1));
}

TEST(SqliteRow, ANameInsertedAgainKeepsItsPlace) {
  Row row;
  row.insert("a", std::int64_t{1});
  row.insert("b", std::int64_t{2});
  row.insert("a", std::string("three"));
  ASSERT_EQ(row.columns().size(), 2u);
  EXPECT_EQ(row.columns()[0], (std::pair<std::string, Value>("a", std::string("three"))));
  EXPECT_EQ(*row.text("a"), "three");
  EXPECT_EQ(*row.find("b"), Value(std::int64_t{2}));
  EXPECT_EQ(row.find("c"), nullptr);
}

TEST(SqliteVarint, OneToNineBytes) {
  const struct {
    std::string bytes;
    std::optional<std::uint64_t> value;
    std::size_t end;
  } cases[] = {
      {std::string(1, '\0'), 0, 1},
      {"\x7f", 127, 1},
      {std::string("\x81\x00", 2), 128, 2},
      {"\x82\x80\x01", (2u << 14) | 1, 3},
      {std::string(9, '\xff'), UINT64_MAX, 9},
      {std::string(10, '\xff'), UINT64_MAX, 9},
      {"\x81", std::nullopt, 1},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(read_varint(c.bytes, at), c.value) << testing::PrintToString(c.bytes);
    EXPECT_EQ(at, c.end);
  }
}

TEST(SqliteRecord, ValuesPastTheEndOfThePayload) {
  // Header of 4 bytes: an 8-byte integer, a 5-byte text, a 1-byte integer;
  // only 3 bytes of data follow.
  const std::string record = std::string("\x04\x06\x17\x01", 4) + "\x01\x02\x03";
  const auto values = decode_record(record);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(std::get<std::int64_t>(values[0]), 0x010203ll << 40);
  EXPECT_EQ(std::get<std::string>(values[1]), "");
  EXPECT_EQ(std::get<std::int64_t>(values[2]), 0);
  // Small integers are sign-extended; 8 and 9 take no bytes; 10 and 11 read as null.
  const auto small = decode_record(std::string("\x07\x01\x02\x08\x09\x0a\x0b", 7) + "\xff\x80\x00");
  ASSERT_EQ(small.size(), 6u);
  EXPECT_EQ(std::get<std::int64_t>(small[0]), -1);
  EXPECT_EQ(std::get<std::int64_t>(small[1]), -32768);
  EXPECT_EQ(std::get<std::int64_t>(small[2]), 0);
  EXPECT_EQ(std::get<std::int64_t>(small[3]), 1);
  EXPECT_TRUE(std::holds_alternative<Null>(small[4]));
  EXPECT_TRUE(std::holds_alternative<Null>(small[5]));
  // A serial type whose length would wrap the position reads as empty and
  // leaves nothing after it readable.
  const auto wrap = decode_record(std::string("\x0b") + std::string(8, '\xff') + "\xfe\x01\x05");
  ASSERT_EQ(wrap.size(), 2u);
  EXPECT_EQ(std::get<Blob>(wrap[0]).bytes, "");
  EXPECT_EQ(std::get<std::int64_t>(wrap[1]), 0);
  EXPECT_TRUE(decode_record("").empty());
}

TEST(SqliteColumnNames, ConstraintsAndQuotingLeaveTheNames) {
  const struct {
    const char* sql;
    std::vector<std::string> names;
  } cases[] = {
      {"CREATE TABLE t(a INTEGER, b TEXT, PRIMARY KEY (a, b))", {"a", "b"}},
      {"CREATE TABLE t(\"a b\" TEXT, [c] INT, `d`, CONSTRAINT x UNIQUE (c), UNIQUE (d), CHECK (c > 0),"
       " FOREIGN KEY (d) REFERENCES o(x))",
       {"a", "c", "d"}},
      {"CREATE TABLE t(\n\tid TEXT NOT NULL,\n\tname TEXT\n)", {"id", "name"}},
      {"CREATE TABLE t(price NUMERIC(10, 2), primary key (price))", {"price"}},
      {"CREATE TABLE t(a DEFAULT 'x,y', b)", {"a", "y'", "b"}},
      {"CREATE TABLE t()", {""}},
      {"CREATE TABLE t", {}},
      {"CREATE TABLE t) oops (", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(column_names(c.sql), c.names) << c.sql;
}

}  // namespace
}  // namespace dori_core::data::sqlite_reader
