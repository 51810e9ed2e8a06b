#pragma once
// Minecraft's binary tag format (big-endian NBT): a tree of tags read from a
// byte stream within limits, so that a damaged or hostile file exhausts
// neither memory nor the stack. level.dat files and schematics share it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::nbt {

// Tag type numbers as the stream writes them.
enum TagType : std::uint8_t {
  kEnd = 0,
  kByte = 1,
  kShort = 2,
  kInt = 3,
  kLong = 4,
  kFloat = 5,
  kDouble = 6,
  kByteArray = 7,
  kString = 8,
  kList = 9,
  kCompound = 10,
  kIntArray = 11,
  kLongArray = 12,
};

// A tag read at a depth above this fails; the root's members are at depth 1.
inline constexpr int kMaxDepth = 512;
// A list holds at most this many elements.
inline constexpr std::size_t kMaxListLength = 16'000'001;
// Tags in one stream, counted over the whole tree.
inline constexpr std::uint64_t kMaxTags = 32ull << 20;

struct NbtTag;

// The value of an End element: nothing.
struct NbtEnd {
  bool operator==(const NbtEnd&) const = default;
};

// A list's elements (their common type is not kept). A list of End elements
// holds only their number: such a list costs nothing to declare.
// A tree is freed without recursion, however deep it is.
struct NbtList {
  std::vector<NbtTag> items;
  std::size_t ends = 0;

  NbtList() = default;
  NbtList(const NbtList&) = default;
  NbtList& operator=(const NbtList&) = default;
  NbtList(NbtList&&) noexcept = default;
  NbtList& operator=(NbtList&&) noexcept = default;
  ~NbtList();

  std::size_t size() const;
};

// Named members in the order first read, looked up by exact name.
class NbtCompound {
  friend void take_containers(NbtTag& tag, std::vector<NbtTag>& into);

 public:
  NbtCompound() = default;
  NbtCompound(const NbtCompound& other);
  NbtCompound& operator=(const NbtCompound& other);
  NbtCompound(NbtCompound&&) noexcept = default;
  NbtCompound& operator=(NbtCompound&&) noexcept = default;
  ~NbtCompound();

  // A member of a name already held replaces its value in its place.
  void insert(std::string name, NbtTag value);
  const NbtTag* find(std::string_view name) const;

  std::size_t size() const;
  const std::vector<std::pair<std::string, NbtTag>>& members() const { return members_; }

 private:
  void index_all();

  std::vector<std::pair<std::string, NbtTag>> members_;
  // Name -> place, made once a compound is large enough to be worth it.
  std::unique_ptr<std::unordered_map<std::string, std::size_t>> index_;
};

using ByteArray = std::vector<std::int8_t>;
using IntArray = std::vector<std::int32_t>;
using LongArray = std::vector<std::int64_t>;

// One value; the variant's index is the tag type number.
struct NbtTag {
  std::variant<NbtEnd, std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double, ByteArray, std::string,
               NbtList, NbtCompound, IntArray, LongArray>
      value;

  TagType type() const { return static_cast<TagType>(value.index()); }
  const std::string* as_string() const { return std::get_if<std::string>(&value); }
  const NbtCompound* as_compound() const { return std::get_if<NbtCompound>(&value); }
  const NbtList* as_list() const { return std::get_if<NbtList>(&value); }
  // A numeric tag (byte to double) as a 64-bit integer: integers
  // sign-extended, floating values saturated and NaN as 0; none for other
  // kinds.
  std::optional<std::int64_t> as_long() const;
  // The same as a 32-bit integer: a long keeps its low 32 bits, floating
  // values saturate at the 32-bit range.
  std::optional<std::int32_t> as_int() const;
};

// Moves the compounds and lists that `tag` holds into `into`.
void take_containers(NbtTag& tag, std::vector<NbtTag>& into);

inline std::size_t NbtList::size() const { return items.empty() ? ends : items.size(); }
inline std::size_t NbtCompound::size() const { return members_.size(); }

// Where the stream's bytes come from.
class Source {
 public:
  virtual ~Source() = default;
  // Up to `n` bytes into `out`; 0 at the end of the data.
  virtual dori::Result<std::size_t> read(char* out, std::size_t n) = 0;
};

// Bytes already in memory (decompressed).
class BytesSource final : public Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  dori::Result<std::size_t> read(char* out, std::size_t n) override;

 private:
  std::string_view bytes_;
};

struct Limits {
  std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();  // the source may deliver
  std::uint64_t tags = kMaxTags;
};

// The reader's input: a buffered reader over a source that counts the bytes
// it delivers and the tags read from it against the limits.
class Stream {
 public:
  explicit Stream(Source& source, Limits limits = {});
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Up to `n` bytes; 0 at the end of the data.
  dori::Result<std::size_t> read_some(char* out, std::size_t n);
  // Exactly `n` bytes of a fixed-size field; the end of the data first
  // fails with "unexpected end of data".
  dori::Status read_exact(char* out, std::size_t n);
  // Reads past up to `most` zero bytes in a row (the End bytes of empty
  // compounds, say), a word at a time; gives how many there were.
  dori::Result<std::size_t> skip_zeros(std::size_t most);
  // One more tag against the tag limit.
  dori::Status count_tag();
  // Fails now when `n` more bytes could never arrive within the byte limit,
  // or `tags` more tags within the tag limit: a declared length beyond them
  // is refused before anything is read or held for it.
  dori::Status expect(std::uint64_t n, std::uint64_t tags = 0) const;
  // Whether the byte limit is below what a source may deliver.
  bool bounded() const { return limits_.bytes != std::numeric_limits<std::uint64_t>::max(); }

 private:
  dori::Status fill();

  Source& source_;
  Limits limits_;
  std::uint64_t delivered_ = 0;
  std::uint64_t tags_ = 0;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  char buffer_[8192];
};

// The root compound of a stream; bytes after it are not read.
dori::Result<NbtCompound> read_root(Stream& stream);
// One payload of type `type` read at `depth`.
dori::Result<NbtTag> read_tag(Stream& stream, std::uint8_t type, int depth);
// A compound's members up to its End byte; they are read at `depth` + 1.
dori::Result<NbtCompound> read_compound(Stream& stream, int depth);
// An unsigned 16-bit length and that many bytes as UTF-8 text, invalid
// sequences replaced by U+FFFD.
dori::Result<std::string> read_string(Stream& stream);
// Exactly `n` bytes, held as they arrive: a declared length costs no more
// memory than the data really there.
dori::Result<ByteArray> read_bytes(Stream& stream, std::size_t n);

// The scalar members (numbers and strings) of the root compound and of the
// root's compound member `inner`, however much else the stream holds: lists,
// arrays and other compounds are read past without being kept, so memory
// grows only with the scalars kept, which alone count against the tag limit.
// A later member of the name `inner` that is no compound leaves `inner`
// empty, as it would replace the compound in the whole tree.
struct RootScalars {
  NbtCompound root;
  std::optional<NbtCompound> inner;
};
dori::Result<RootScalars> read_root_scalars(Stream& stream, std::string_view inner);

// The inflated bytes of the opened gzip-compressed file.
std::unique_ptr<Source> gzip_source(dori::UniqueFd fd);
// The inflated bytes of a gzip-compressed regular file (a FIFO or device is
// refused without waiting; so is a link unless `follow_links`).
dori::Result<std::unique_ptr<Source>> open_gzip_file(const std::filesystem::path& path, bool follow_links);

// The root compound of a gzip-compressed file when it is a regular file (a
// link, FIFO or device is refused without waiting); `limits.bytes` caps the
// inflated bytes.
dori::Result<NbtCompound> read_gzip_file(const std::filesystem::path& path, Limits limits);

}  // namespace dori_core::nbt
