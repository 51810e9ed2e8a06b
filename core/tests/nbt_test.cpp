/*
 * Builds NBT byte strings with NbtWriter, feeds them to the reader and checks either the resulting
 * tree or the error text. The helpers read(), failure() and scalars() wrap the bytes in a
 * BytesSource and a Stream with optional Limits, so a case usually needs only its bytes and an
 * expected result. Other cases drive a Stream from an endless source to see how much is fetched
 * before a length is refused, read on a thread with a small stack, or open gzip files on disk.
 * Error texts are compared whole, so rewording a message in the reader breaks cases here.
 */
#include "dori/core/nbt.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dori/testsupport/nbt_writer.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::nbt {
namespace {

using dori::testsupport::NbtWriter;
using dori::testsupport::TempDir;

// The source and stream end with this call, and callers often pass bytes of a temporary writer, so
// the returned tree has to own all its data.
dori::Result<NbtCompound> read(std::string_view bytes, Limits limits = {}) {
  BytesSource source(bytes);
  Stream stream(source, limits);
  return read_root(stream);
}

// A stream that is read without error gives "(read)", so a case that should have failed shows up
// as a plain text mismatch.
std::string failure(std::string_view bytes, Limits limits = {}) {
  auto root = read(bytes, limits);
  return root ? "(read)" : root.error().text();
}

// Members nested `depth` compounds deep below the root, the innermost
// holding `inner`.
std::string nested(int depth, const std::function<void(NbtWriter&)>& inner) {
  NbtWriter nbt;
  for (int i = 0; i < depth; ++i) nbt.compound("c");
  inner(nbt);
  // One end more than the loop opened, because the writer's constructor has already started the
  // root: depth 2 takes three ends.
  for (int i = 0; i <= depth; ++i) nbt.end();
  return nbt.bytes();
}

// The numbers are picked so that a wrong width or sign shows: -300 does not fit a byte, 70000 does
// not fit 16 bits and -5'000'000'000 does not fit 32. 1.5 and -2.25 are exact in binary, so they
// can be compared with EXPECT_EQ.
TEST(NbtReader, ReadsEveryKindInOrder) {
  NbtWriter nbt("level");
  nbt.byte("b", -2).short_("s", -300).int_("i", 70000).long_("l", -5'000'000'000).float_("f", 1.5f);
  nbt.double_("d", -2.25).string("t", "Überworld");
  nbt.member(kByteArray, "ba").be(3, 4).raw("\x01\xff\x7f");
  nbt.member(kIntArray, "ia").be(2, 4).be(static_cast<std::uint32_t>(-1), 4).be(7, 4);
  nbt.member(kLongArray, "la").be(1, 4).be(1ull << 40, 8);
  nbt.list("li", kShort, 2).be(1, 2).be(2, 2);
  nbt.compound("c").string("inner", "yes").end();
  nbt.end();
  auto root = read(nbt.bytes());
  ASSERT_TRUE(root) << root.error().text();
  std::vector<std::string> names;
  for (const auto& [name, tag] : root->members()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "s", "i", "l", "f", "d", "t", "ba", "ia", "la", "li", "c"}));
  EXPECT_EQ(std::get<std::int8_t>(root->find("b")->value), -2);
  EXPECT_EQ(std::get<std::int16_t>(root->find("s")->value), -300);
  EXPECT_EQ(std::get<std::int32_t>(root->find("i")->value), 70000);
  EXPECT_EQ(std::get<std::int64_t>(root->find("l")->value), -5'000'000'000);
  EXPECT_EQ(std::get<float>(root->find("f")->value), 1.5f);
  EXPECT_EQ(std::get<double>(root->find("d")->value), -2.25);
  EXPECT_EQ(*root->find("t")->as_string(), "Überworld");
  EXPECT_EQ(std::get<ByteArray>(root->find("ba")->value), (ByteArray{1, -1, 127}));
  EXPECT_EQ(std::get<IntArray>(root->find("ia")->value), (IntArray{-1, 7}));
  EXPECT_EQ(std::get<LongArray>(root->find("la")->value), (LongArray{1ll << 40}));
  const NbtList* list = root->find("li")->as_list();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->items[1].as_long(), 2);
  EXPECT_EQ(*root->find("c")->as_compound()->find("inner")->as_string(), "yes");
  EXPECT_EQ(root->find("missing"), nullptr);
}

// Truncation has two messages. A missing type byte or a cut number gives "unexpected end of data";
// a name, string or array shorter than its declared length gives "unexpected end of NBT".
TEST(NbtReader, HostileAndDamagedStreams) {
  const struct {
    const char* what;
    // Held as std::string because the streams contain zero bytes. A literal with a zero inside is
    // passed with its length, since the constructor would otherwise stop at the first zero.
    std::string bytes;
    std::string failure;
  } cases[] = {
      {"a root that is a string", std::string("\x08\0\0", 3), "Expected a root TAG_Compound, got tag type 8"},
      {"nothing at all", "", "unexpected end of data"},
      {"a member cut in its number", NbtWriter().member(kInt, "i").raw("\x01\x02").bytes(), "unexpected end of data"},
      {"a name cut short", NbtWriter().raw(std::string("\x03\x00\x09na", 5)).bytes(), "unexpected end of NBT"},
      {"a byte array longer than the data", NbtWriter().member(kByteArray, "a").be(1'000'000'000, 4).raw("abc").bytes(),
       "unexpected end of NBT"},
      {"a negative byte array", NbtWriter().member(kByteArray, "a").be(0xffffffff, 4).bytes(), "negative array length"},
      {"a negative int array", NbtWriter().member(kIntArray, "a").be(0xfffffff0, 4).bytes(), "negative array length"},
      {"a negative long array", NbtWriter().member(kLongArray, "a").be(0x80000000, 4).bytes(), "negative array length"},
      {"an unknown member type", NbtWriter().member(13, "x").bytes(), "Unsupported/unknown NBT tag type 13"},
      {"an End member payload asked for by a list", NbtWriter().list("l", 200, 1).bytes(),
       "Unsupported/unknown NBT tag type 200"},
      {"a list of End elements too long", NbtWriter().list("l", kEnd, 16'000'002).end().bytes(), "NBT list too long"},
      {"a list of End elements of the largest length", NbtWriter().list("l", kEnd, 0x7fffffff).end().bytes(),
       "NBT list too long"},
      {"a compound without its end", NbtWriter().byte("b", 1).bytes(), "unexpected end of data"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.bytes), c.failure) << c.what;
}

TEST(NbtReader, EdgesOfTheFormat) {
  // A repeated name keeps the first place with the second value.
  auto repeated = read(NbtWriter().int_("x", 1).int_("y", 2).int_("x", 3).end().bytes());
  ASSERT_TRUE(repeated);
  ASSERT_EQ(repeated->size(), 2u);
  EXPECT_EQ(repeated->members()[0].first, "x");
  EXPECT_EQ(repeated->members()[0].second.as_long(), 3);

  // End elements read nothing; a negative list length is an empty list.
  auto lists = read(NbtWriter().list("ends", kEnd, 3).list("none", kInt, -5).byte("after", 9).end().bytes());
  ASSERT_TRUE(lists) << lists.error().text();
  // For End lists size() and items disagree: three elements are counted but none stored, so a loop
  // that indexes items up to size() would run past the end.
  EXPECT_EQ(lists->find("ends")->as_list()->size(), 3u);
  EXPECT_EQ(lists->find("ends")->as_list()->items.size(), 0u) << "only the count is kept";
  EXPECT_EQ(lists->find("none")->as_list()->size(), 0u);
  // Finding this member intact shows that neither list before it consumed a byte too many or too
  // few.
  EXPECT_EQ(lists->find("after")->as_long(), 9);
  // The largest accepted count; 16'000'002 is refused in the table of damaged streams. End
  // elements take no bytes, so running out of data cannot stop such a list.
  auto most = read(NbtWriter().list("ends", kEnd, 16'000'001).end().bytes());
  ASSERT_TRUE(most);
  EXPECT_EQ(most->find("ends")->as_list()->size(), 16'000'001u);

  // Java's encoded NUL is not decoded: replacement characters.
  auto java = read(NbtWriter().string("s", "a\xc0\x80").end().bytes());
  ASSERT_TRUE(java);
  // Each of the two bytes C0 80 is replaced separately, so one encoded NUL becomes two U+FFFD.
  EXPECT_EQ(*java->find("s")->as_string(), "a\uFFFD\uFFFD");

  // What follows the root is never read.
  auto tail = read(NbtWriter().byte("b", 1).end().raw("\x0d garbage \xff").bytes());
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->size(), 1u);
}

TEST(NbtReader, EmptyRootsAndListsOfNoElements) {
  auto empty = read(NbtWriter().end().bytes());
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_EQ(empty->size(), 0u);
  // A list's element type is looked at only when there are elements.
  auto lists = read(NbtWriter().list("none", kEnd, 0).list("odd", 13, 0).list("odd-negative", 13, -1).end().bytes());
  ASSERT_TRUE(lists) << lists.error().text();
  for (const char* name : {"none", "odd", "odd-negative"}) EXPECT_EQ(lists->find(name)->as_list()->size(), 0u) << name;
  EXPECT_EQ(failure(NbtWriter().list("odd", 13, 1).end().bytes()), "Unsupported/unknown NBT tag type 13");
  // A string payload cut short, not only a name.
  EXPECT_EQ(failure(NbtWriter().member(kString, "s").be(10, 2).raw("abcd").bytes()), "unexpected end of NBT");
}

// The repeated k7 must reach both ways of access: lookup by name and position 7 in the member
// order give 700, and the size stays 40.
TEST(NbtReader, LargeCompoundsAreLookedUpAndCopiedWithTheirIndex) {
  NbtWriter nbt;
  for (int i = 0; i < 40; ++i) nbt.int_("k" + std::to_string(i), i);
  nbt.int_("k7", 700).end();
  auto root = read(nbt.bytes());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->size(), 40u);
  EXPECT_EQ(root->find("k7")->as_long(), 700);
  EXPECT_EQ(root->members()[7].second.as_long(), 700);
  // The copy must answer by name from its own members: k39, the last, is found and k40, one past
  // it, is not.
  const NbtCompound copy = *root;
  EXPECT_EQ(copy.find("k39")->as_long(), 39);
  EXPECT_EQ(copy.find("k40"), nullptr);
}

TEST(NbtReader, DepthIsBoundedAt512) {
  auto deepest = read(nested(512, [](NbtWriter&) {}));
  ASSERT_TRUE(deepest) << deepest.error().text();
  // A value sits one level below its container, with the root at level 0. The innermost compound
  // is at 512 and is accepted while empty; a plain byte inside it would be at 513.
  EXPECT_EQ(failure(nested(512, [](NbtWriter& n) { n.byte("b", 1); })), "NBT nested too deeply");
  // Lists count as levels too: a list at depth 512 holding a compound.
  EXPECT_EQ(failure(nested(511, [](NbtWriter& n) { n.list("l", kCompound, 1).end(); })), "NBT nested too deeply");
  EXPECT_EQ(failure(nested(511, [](NbtWriter& n) { n.list("l", kByte, 1).be(1, 1); })), "NBT nested too deeply");
  // Here the list is at level 511 and its byte at 512, the last level allowed. One compound more,
  // as in the case above, puts the byte at 513.
  auto list_inside = read(nested(510, [](NbtWriter& n) { n.list("l", kByte, 1).be(1, 1); }));
  EXPECT_TRUE(list_inside) << list_inside.error().text();
}

// The deepest stream there is, read on a thread with a 2 MiB stack: 256
// nested compounds, then 128 lists each holding one compound, the last one
// at depth 512.
void* read_deepest(void* result) {
  NbtWriter nbt;
  // The compounds reach depth 256, and each list with its compound adds two levels: 256 + 2 x 128
  // = 512.
  for (int i = 0; i < 256; ++i) nbt.compound("c");
  for (int i = 0; i < 128; ++i) nbt.list("l", kCompound, 1);
  // A list has no end tag, as its count closes it. Ends are due for the 128 compounds inside
  // lists, the 256 named ones and the root, 385 in all.
  for (int i = 0; i < 256 + 128 + 1; ++i) nbt.end();
  auto root = read(nbt.bytes());
  *static_cast<std::string*>(result) = root ? "read" : root.error().text();
  // The tree is destroyed on this thread too, so freeing it must also fit the small stack. The
  // outcome goes back through the string because gtest's fatal assertions need a function that
  // returns void.
  return nullptr;
}

// Running out of stack would crash the whole test process instead of failing an expectation. The
// result string belongs to this thread, so the join has to come before it is read or goes out of
// scope.
TEST(NbtReader, TheDeepestTreeFitsATwoMegabyteStack) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 2u << 20), 0);
  std::string result;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, read_deepest, &result), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(result, "read");
}

TEST(NbtReader, LimitsOfBytesAndTags) {
  const std::string big = NbtWriter().member(kByteArray, "a").be(5000, 4).raw(std::string(5000, 'x')).end().bytes();
  EXPECT_EQ(failure(big, {.bytes = 4096}), "The NBT data is too large");
  EXPECT_TRUE(read(big, {.bytes = 8192}));
  // A list of 200 bytes is 201 tags.
  NbtWriter many;
  many.list("l", kByte, 200).raw(std::string(200, '\x01')).end();
  // The list and its 200 elements make up the 201, which leaves the root compound uncounted.
  EXPECT_EQ(failure(many.bytes(), {.tags = 200}), "The NBT data holds too many tags");
  EXPECT_TRUE(read(many.bytes(), {.tags = 201}));
  EXPECT_EQ(kMaxTags, 32u << 20);
}

// A source of endless zeros after a header, counting what it gave.
class ZerosAfter final : public Source {
 public:
  explicit ZerosAfter(std::string header) : header_(std::move(header)) {}
  dori::Result<std::size_t> read(char* out, std::size_t n) override {
    // The inner min keeps the unsigned subtraction from wrapping once the header is used up. With
    // a 10-byte header, a first read of 4096 takes 10 bytes from it and 4086 zeros; later reads
    // take 0.
    const std::size_t from_header = std::min(n, header_.size() - std::min(header_.size(), given_));
    std::memcpy(out, header_.data() + given_, from_header);
    std::memset(out + from_header, 0, n - from_header);
    given_ += n;
    // The request is filled in full each time, so data never runs out and a failure has to come
    // from a limit.
    return n;
  }
  std::size_t given() const { return given_; }

 private:
  std::string header_;
  std::size_t given_ = 0;
};

// The first three headers declare more than the 1 MiB allowed; the long array's 32 Mi elements of
// 8 bytes come to 256 MiB. The list of 16 million also exceeds 4'000 tags but reports its bytes,
// so that check wins. The list of 5'000 fits the bytes and fails on tags.
TEST(NbtReader, DeclaredLengthsBeyondTheLimitsFailBeforeTheirData) {
  const struct {
    const char* what;
    std::string header;
    const char* message;
  } cases[] = {
      {"byte array of 2 GiB", NbtWriter().member(kByteArray, "a").be(0x7fffffff, 4).bytes(), "The NBT data is too large"},
      {"long array of 256 MiB", NbtWriter().member(kLongArray, "a").be(32u << 20, 4).bytes(),
       "The NBT data is too large"},
      {"list of 16 million bytes", NbtWriter().list("l", kByte, 16'000'000).bytes(), "The NBT data is too large"},
      {"list of more tags than allowed", NbtWriter().list("l", kByte, 5'000).bytes(),
       "The NBT data holds too many tags"},
  };
  for (const auto& c : cases) {
    ZerosAfter source(c.header);
    Stream stream(source, {.bytes = 1u << 20, .tags = 4'000});
    auto root = read_root(stream);
    ASSERT_FALSE(root) << c.what;
    EXPECT_EQ(root.error().text(), c.message) << c.what;
    EXPECT_LE(source.given(), 8192u) << c.what << ": nothing past the first block was read";
  }
  // Right at the limit the data is read.
  const std::string exact = NbtWriter().member(kByteArray, "a").be(4000, 4).raw(std::string(4000, 'x')).end().bytes();
  // The byte limit is inclusive: a stream exactly as long as the limit is accepted.
  EXPECT_TRUE(read(exact, {.bytes = exact.size()}));
}

// Like read(), but for the reader that keeps only scalars; "Data" names the one child compound
// whose scalars are kept as well.
dori::Result<RootScalars> scalars(std::string_view bytes, Limits limits = {}) {
  BytesSource source(bytes);
  Stream stream(source, limits);
  return read_root_scalars(stream, "Data");
}

std::vector<std::string> names_of(const NbtCompound& compound) {
  std::vector<std::string> out;
  for (const auto& [name, tag] : compound.members()) out.push_back(name);
  return out;
}

// Kept members are interleaved with arrays, lists and compounds that are read past. If one of
// those were skipped by a wrong number of bytes, "s" at the very end would not be found.
TEST(NbtScalars, NumbersAndStringsOfTheRootAndItsInnerCompoundOnly) {
  NbtWriter nbt;
  nbt.byte("b", 1).member(kByteArray, "ba").be(3, 4).raw("abc");
  nbt.member(kIntArray, "ia").be(1, 4).be(7, 4).member(kLongArray, "la").be(1, 4).be(9, 8);
  nbt.list("li", kCompound, 2).string("x", "no").end().end();
  // A list inside a list has no name, so its header is written by hand: element type 3, an int,
  // then count 1 and the value 5.
  nbt.list("deep", kList, 1).raw("\x03").be(1, 4).be(5, 4);
  // read() refuses an End list of this length, but here it is only passed over and the 16'000'001
  // cap does not apply.
  nbt.list("ends", kEnd, 0x7fffffff).list("none", kInt, -4);
  nbt.compound("Other").int_("no", 1).end();
  nbt.compound("Data").string("LevelName", "W").double_("d", 1.5).compound("Player").int_("no", 2).end().end();
  nbt.short_("s", 3).end();
  // The stream holds more than five tags, so those read past do not count against the limit. The
  // scalars kept are four: b, s, LevelName and d.
  auto read = scalars(nbt.bytes(), {.tags = 5});
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(names_of(read->root), (std::vector<std::string>{"b", "s"}));
  ASSERT_TRUE(read->inner);
  EXPECT_EQ(names_of(*read->inner), (std::vector<std::string>{"LevelName", "d"}));
  EXPECT_EQ(*read->inner->find("LevelName")->as_string(), "W");

  // What is read past must still be whole, and the limits hold.
  const struct {
    const char* what;
    std::string bytes;
    Limits limits;
    std::string failure;
  } cases[] = {
      {"a cut array in a list", NbtWriter().list("l", kIntArray, 1).be(2, 4).be(1, 4).bytes(), {}, "unexpected end of NBT"},
      {"an unknown type in a compound", NbtWriter().compound("c").member(13, "x").bytes(), {},
       "Unsupported/unknown NBT tag type 13"},
      {"a negative array", NbtWriter().member(kLongArray, "a").be(0x80000000, 4).bytes(), {}, "negative array length"},
      {"too deep", nested(512, [](NbtWriter& n) { n.byte("b", 1); }), {}, "NBT nested too deeply"},
      {"an array beyond the bytes", NbtWriter().member(kByteArray, "a").be(1'000'000, 4).bytes(), {.bytes = 1000},
       "The NBT data is too large"},
      {"more scalars than the tags", NbtWriter().byte("a", 1).byte("b", 2).end().bytes(), {.tags = 1},
       "The NBT data holds too many tags"},
  };
  for (const auto& c : cases) {
    auto failed = scalars(c.bytes, c.limits);
    EXPECT_EQ(failed ? "(read)" : failed.error().text(), c.failure) << c.what;
  }
}

// Out-of-range values differ by source type. A long is cut to its low 32 bits for as_int, so
// 0x1'0000'0002 gives 2, while a float or double is clamped to the nearest limit, so 1e10 gives
// the int maximum. NaN gives 0. A bare C++ cast of such floating values would be undefined.
// Non-numbers give nullopt, even a string of digits.
TEST(NbtTag, NumbersOfEveryKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    NbtTag tag;
    std::optional<std::int64_t> as_long;
    std::optional<std::int32_t> as_int;
  } cases[] = {
      {"byte", {std::int8_t{-1}}, -1, -1},
      {"short", {std::int16_t{-300}}, -300, -300},
      {"int", {std::int32_t{7}}, 7, 7},
      {"long cut to its low half", {std::int64_t{0x1'0000'0002}}, 0x1'0000'0002, 2},
      {"negative long", {std::int64_t{-1}}, -1, -1},
      {"float", {2.0f}, 2, 2},
      {"float above every integer", {1e30f}, std::numeric_limits<std::int64_t>::max(),
       std::numeric_limits<std::int32_t>::max()},
      {"double below every integer", {-1e300}, std::numeric_limits<std::int64_t>::min(),
       std::numeric_limits<std::int32_t>::min()},
      {"double beyond 32 bits", {1e10}, 10'000'000'000, std::numeric_limits<std::int32_t>::max()},
      {"NaN", {nan}, 0, 0},
      {"string", {std::string("3")}, std::nullopt, std::nullopt},
      {"list", {NbtList{}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.tag.as_long(), c.as_long) << c.what;
    EXPECT_EQ(c.tag.as_int(), c.as_int) << c.what;
  }
}

TEST(NbtGzipFile, ReadsGzipOnlyFromRegularFiles) {
  TempDir dir;
  const std::string nbt = NbtWriter().string("LevelName", "Gzip").end().bytes();
  dori::testsupport::write_gzip(dir / "level.dat", nbt);
  auto root = read_gzip_file(dir / "level.dat", {});
  ASSERT_TRUE(root) << root.error().text();
  EXPECT_EQ(*root->find("LevelName")->as_string(), "Gzip");

  dori::testsupport::write_file(dir / "plain.dat", nbt);
  EXPECT_FALSE(read_gzip_file(dir / "plain.dat", {})) << "uncompressed NBT is not a gzip file";
  const std::string gz = dori::testsupport::gzip_bytes(nbt);
  dori::testsupport::write_file(dir / "cut.dat", gz.substr(0, gz.size() / 2));
  EXPECT_FALSE(read_gzip_file(dir / "cut.dat", {}));
  EXPECT_FALSE(read_gzip_file(dir / "missing.dat", {}));
  std::filesystem::create_symlink(dir / "level.dat", dir / "link.dat");
  // The link points at the file read successfully above, so the refusal is due to the link itself
  // and not to the contents.
  EXPECT_FALSE(read_gzip_file(dir / "link.dat", {}));
  ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
  // An ordinary open of a FIFO for reading blocks until a writer appears, and none does here, so a
  // reader that waited would hang the test rather than fail it.
  EXPECT_FALSE(read_gzip_file(dir / "fifo.dat", {})) << "a FIFO is not waited on";

  // The inflated bytes are capped, whatever the file's own size.
  dori::testsupport::write_gzip(dir / "big.dat", NbtWriter()
                                                     .member(kByteArray, "a")
                                                     .be(40u << 20, 4)
                                                     .raw(std::string(40u << 20, '\0'))
                                                     .end()
                                                     .bytes());
  // 40 MiB of zeros, which gzip shrinks to a small file, stand against a limit of 32 MiB.
  auto big = read_gzip_file(dir / "big.dat", {.bytes = 32u << 20});
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text(), "The NBT data is too large");
}

}  // namespace
}  // namespace dori_core::nbt
