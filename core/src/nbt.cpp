/*
 * Reads NBT, Minecraft's tagged binary format. Bytes flow from a Source (memory or an inflating
 * gzip file) into Stream, whose buffer enforces the byte limit and which counts tags; TreeReader
 * assembles the values read from it into compounds and lists. read_root builds the whole tree,
 * while read_root_scalars keeps scalars and walks past the rest without storing it. Errors travel
 * back as dori::Result, and both root readers turn bad_alloc into one. Reading, skipping and
 * freeing nested containers work from heap lists, so deep nesting doesn't pile up call frames.
 */
#include "dori/core/nbt.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_core::nbt {

namespace {

// Compounds up to this size are searched member by member.
constexpr std::size_t kIndexFrom = 9;

// Converts a floating value without the undefined behaviour of an out-of-range cast. NaN gives 0,
// 2.9 gives 2 and 1e30 gives the largest To. The bounds are compared with <= and >= because the
// largest int64 rounds up to 2^63 as a float or double, which itself no longer fits.
template <class To, class From>
To saturate(From value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (value >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

// NBT numbers are big-endian, so each byte is shifted in from the right: 01 02 becomes 0x0102,
// which is 258. The bits are gathered in an unsigned type of the same width and then
// reinterpreted, which serves signed and floating types alike.
template <class T>
dori::Result<T> read_number(Stream& stream) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  unsigned char bytes[sizeof(T)];
  if (auto st = stream.read_exact(reinterpret_cast<char*>(bytes), sizeof bytes); !st) return st.error();
  U bits = 0;
  for (const unsigned char b : bytes) bits = static_cast<U>(bits << 8 | b);
  return std::bit_cast<T>(bits);
}

dori::Result<std::int32_t> read_length(Stream& stream) { return read_number<std::int32_t>(stream); }

// An array's declared length: a negative one is damage.
dori::Result<std::size_t> read_array_length(Stream& stream) {
  auto length = read_length(stream);
  if (!length) return length.error();
  if (*length < 0) return dori::Error("negative array length");
  return static_cast<std::size_t>(*length);
}

// Numbers one at a time, so that the vector grows only with the data (under
// a byte limit the declared length is checked against it and set aside at
// once: its pages are taken only as the data fills them).
template <class T>
dori::Result<NbtTag> read_number_array(Stream& stream) {
  auto length = read_array_length(stream);
  if (!length) return length.error();
  // The product is taken in 64 bits: the largest length, 2147483647, times 8 is 17179869176 and
  // doesn't wrap.
  if (auto st = stream.expect(static_cast<std::uint64_t>(*length) * sizeof(T)); !st) return st.error();
  std::vector<T> values;
  if (stream.bounded()) values.reserve(*length);
  for (std::size_t i = 0; i < *length; ++i) {
    auto value = read_number<T>(stream);
    if (!value) return value.error();
    values.push_back(*value);
  }
  return NbtTag{std::move(values)};
}

// A payload that holds no other tags.
dori::Result<NbtTag> read_leaf(Stream& stream, std::uint8_t type) {
  // Turns a failed read into its error and a good one into a tag holding the moved value, so each
  // case below only names its type.
  const auto wrap = [](auto value) -> dori::Result<NbtTag> {
    if (!value) return value.error();
    return NbtTag{std::move(*value)};
  };
  switch (type) {
    case kByte: return wrap(read_number<std::int8_t>(stream));
    case kShort: return wrap(read_number<std::int16_t>(stream));
    case kInt: return wrap(read_number<std::int32_t>(stream));
    case kLong: return wrap(read_number<std::int64_t>(stream));
    case kFloat: return wrap(read_number<float>(stream));
    case kDouble: return wrap(read_number<double>(stream));
    case kByteArray: {
      auto length = read_array_length(stream);
      if (!length) return length.error();
      return wrap(read_bytes(stream, *length));
    }
    case kString: return wrap(read_string(stream));
    case kIntArray: return read_number_array<std::int32_t>(stream);
    case kLongArray: return read_number_array<std::int64_t>(stream);
    default: return dori::Error("Unsupported/unknown NBT tag type " + std::to_string(type));
  }
}

// Reads past `n` bytes without keeping them.
dori::Status skip_bytes(Stream& stream, std::uint64_t n) {
  // Asking first lets a declared size beyond the byte limit fail before a single byte is read.
  // Without a byte limit, the end of the data stops the loop instead.
  if (auto st = stream.expect(n); !st) return st;
  char block[4096];
  while (n > 0) {
    auto got = stream.read_some(block, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, n)));
    if (!got) return got.error();
    if (*got == 0) return dori::Error("unexpected end of NBT");
    n -= *got;
  }
  return dori::ok();
}

dori::Status skip_string(Stream& stream) {
  auto length = read_number<std::uint16_t>(stream);
  if (!length) return length.error();
  return skip_bytes(stream, *length);
}

// Reads past a payload that holds no other tags.
dori::Status skip_leaf(Stream& stream, std::uint8_t type) {
  // Indexed by tag type, kByte to kDouble; the leading 0 only fills the place of kEnd. An int,
  // type 3, takes 4 bytes.
  static constexpr std::uint8_t kWidth[] = {0, 1, 2, 4, 8, 4, 8};
  if (type >= kByte && type <= kDouble) return skip_bytes(stream, kWidth[type]);
  if (type == kString) return skip_string(stream);
  const std::uint64_t element = type == kByteArray ? 1 : type == kIntArray ? 4 : type == kLongArray ? 8 : 0;
  if (element == 0) return dori::Error("Unsupported/unknown NBT tag type " + std::to_string(type));
  auto length = read_array_length(stream);
  if (!length) return length.error();
  return skip_bytes(stream, static_cast<std::uint64_t>(*length) * element);
}

// Reads past a whole payload of `type` read at `depth`, keeping only the
// kinds and counts of the containers still open: every element it walks
// over is at least one byte of the stream, except those of a list of End
// elements, which are not walked.
dori::Status skip_payload(Stream& stream, std::uint8_t type, int depth) {
  struct Open {
    int depth = 0;
    bool compound = false;
    std::uint8_t element = kEnd;  // of a list
    std::size_t left = 0;         // elements of a list still to read
  };
  std::vector<Open> open;
  // Handles one payload: a leaf is skipped on the spot, while a container only has its header read
  // and is pushed for the loop below. A list of zero or negative length, or of End elements, has
  // nothing to walk and isn't pushed.
  const auto start = [&](std::uint8_t kind, int at) -> dori::Status {
    if (at > kMaxDepth) return dori::Error("NBT nested too deeply");
    if (kind == kCompound) {
      open.push_back({at, true});
      return dori::ok();
    }
    if (kind != kList) return skip_leaf(stream, kind);
    std::uint8_t element = kEnd;
    if (auto st = stream.read_exact(reinterpret_cast<char*>(&element), 1); !st) return st;
    auto length = read_length(stream);
    if (!length) return length.error();
    if (*length > 0 && element != kEnd) open.push_back({at, false, element, static_cast<std::size_t>(*length)});
    return dori::ok();
  };
  if (auto st = start(type, depth); !st) return st;
  while (!open.empty()) {
    Open& top = open.back();
    // The depth and kind are copied out, and the list count is lowered, before start runs: it may
    // push onto the vector, which can move the elements and leave top dangling.
    const int at = top.depth + 1;
    std::uint8_t kind = top.element;
    if (top.compound) {
      if (auto st = stream.read_exact(reinterpret_cast<char*>(&kind), 1); !st) return st;
      if (kind == kEnd) {
        open.pop_back();
        continue;
      }
      if (auto st = skip_string(stream); !st) return st;
    } else {
      // In a list of compounds an empty one is just its End byte, 0. With 4 left and the bytes 00
      // 00 00 01, three are passed at once and the fourth is opened normally. Past the depth limit
      // this shortcut is left out, so that start reports the error.
      if (kind == kCompound && at <= kMaxDepth) {
        // Empty compounds in a row, as a hostile file declares millions of.
        auto empty = stream.skip_zeros(top.left);
        if (!empty) return empty.error();
        top.left -= *empty;
      }
      if (top.left == 0) {
        open.pop_back();
        continue;
      }
      --top.left;
    }
    if (auto st = start(kind, at); !st) return st;
  }
  return dori::ok();
}

bool is_scalar(std::uint8_t type) { return (type >= kByte && type <= kDouble) || type == kString; }

// The scalar members of a compound read at `depth`, up to its End byte;
// with `inner`, those of its compound member named `inner` go there.
dori::Status read_scalar_members(Stream& stream, int depth, NbtCompound& into, std::string_view inner_name,
                                 std::optional<NbtCompound>* inner) {
  for (;;) {
    std::uint8_t type = kEnd;
    if (auto st = stream.read_exact(reinterpret_cast<char*>(&type), 1); !st) return st;
    if (type == kEnd) return dori::ok();
    auto name = read_string(stream);
    if (!name) return name.error();
    const bool is_inner = inner != nullptr && *name == inner_name;
    // A repeated name replaces what an earlier one gave, even when the later member is no
    // compound; inner then stays empty.
    if (is_inner) inner->reset();
    if (is_scalar(type)) {
      // Only the scalars that are kept count against the tag limit; members that are skipped don't
      // go through count_tag.
      if (auto st = stream.count_tag(); !st) return st;
      auto leaf = read_leaf(stream, type);
      if (!leaf) return leaf.error();
      into.insert(std::move(*name), std::move(*leaf));
    } else if (is_inner && type == kCompound) {
      if (depth + 1 > kMaxDepth) return dori::Error("NBT nested too deeply");
      NbtCompound members;
      // Passing no inner here ends the recursion after one level. Compounds, lists and arrays
      // inside the inner compound are skipped.
      if (auto st = read_scalar_members(stream, depth + 1, members, {}, nullptr); !st) return st;
      *inner = std::move(members);
    } else if (auto st = skip_payload(stream, type, depth + 1); !st) {
      return st;
    }
  }
}

// Compounds and lists are read with a stack of open containers on the heap,
// not by recursion: the depth limit holds on any thread's stack.
class TreeReader {
 public:
  explicit TreeReader(Stream& stream) : stream_(stream) {}

  // A whole tag of `type` read at `depth`.
  dori::Result<NbtTag> tag(std::uint8_t type, int depth) {
    if (depth > kMaxDepth) return dori::Error("NBT nested too deeply");
    // The outer tag is counted here, and run counts everything below it. compound() starts without
    // counting its own container.
    if (auto st = stream_.count_tag(); !st) return st.error();
    if (type != kList && type != kCompound) return read_leaf(stream_, type);
    if (auto st = open(type, depth, {}); !st) return st.error();
    return run();
  }

  // A compound's members, read at `depth` + 1.
  dori::Result<NbtTag> compound(int depth) {
    if (auto st = open(kCompound, depth, {}); !st) return st.error();
    return run();
  }

 private:
  struct Open {
    NbtTag value;      // an NbtCompound or an NbtList
    std::string name;  // its name in the compound that holds it
    int depth = 0;
    std::uint8_t element = kEnd;  // of a list
    std::size_t left = 0;         // elements of a list still to read
  };

  // Starts a container; a list's header is read here.
  dori::Status open(std::uint8_t type, int depth, std::string name) {
    // The frame is finished before it is pushed, so a header that fails to read leaves no
    // half-made container on the stack.
    Open frame{type == kList ? NbtTag{NbtList{}} : NbtTag{NbtCompound{}}, std::move(name), depth};
    if (type == kList) {
      if (auto st = stream_.read_exact(reinterpret_cast<char*>(&frame.element), 1); !st) return st;
      auto length = read_length(stream_);
      if (!length) return length.error();
      // A negative length matches neither branch and so gives an empty list, whereas a negative
      // array length is an error.
      if (*length > 0 && frame.element == kEnd) {
        // Nothing of an End element is in the stream: only the number is kept.
        if (static_cast<std::size_t>(*length) > kMaxListLength) return dori::Error("NBT list too long");
        std::get<NbtList>(frame.value.value).ends = static_cast<std::size_t>(*length);
      } else if (*length > 0) {
        // Every element is at least one byte and one tag.
        if (auto st = stream_.expect(static_cast<std::uint64_t>(*length), static_cast<std::uint64_t>(*length)); !st) {
          return st;
        }
        frame.left = static_cast<std::size_t>(*length);
      }
    }
    open_.push_back(std::move(frame));
    return dori::ok();
  }

  // Reads members and elements into the innermost container until the
  // outermost one is complete.
  dori::Result<NbtTag> run() {
    for (;;) {
      Open& top = open_.back();
      std::uint8_t type = kEnd;
      std::string name;
      bool complete = false;
      // A compound runs until its End byte and gives a type and name for each member. A list has
      // one type for all its elements, no names, and ends when its count reaches zero.
      if (top.value.type() == kCompound) {
        if (auto st = stream_.read_exact(reinterpret_cast<char*>(&type), 1); !st) return st.error();
        complete = type == kEnd;
        if (!complete) {
          auto read = read_string(stream_);
          if (!read) return read.error();
          name = std::move(*read);
        }
      } else if (top.left == 0) {
        complete = true;
      } else {
        if (std::get<NbtList>(top.value.value).items.size() == kMaxListLength) return dori::Error("NBT list too long");
        type = top.element;
        --top.left;
      }
      if (complete) {
        // The finished container is taken off the stack before place runs, so that open_.back() is
        // then its parent. With no parent left, it is the result.
        Open done = std::move(open_.back());
        open_.pop_back();
        if (open_.empty()) return std::move(done.value);
        place(std::move(done.name), std::move(done.value));
        continue;
      }
      const int depth = top.depth + 1;
      if (depth > kMaxDepth) return dori::Error("NBT nested too deeply");
      // Every member and element counts once, containers included, and before its payload is read,
      // so the limit stops the growth of the tree.
      if (auto st = stream_.count_tag(); !st) return st.error();
      if (type == kList || type == kCompound) {
        if (auto st = open(type, depth, std::move(name)); !st) return st.error();
        continue;
      }
      auto leaf = read_leaf(stream_, type);
      if (!leaf) return leaf.error();
      place(std::move(name), std::move(*leaf));
    }
  }

  // Hands a finished value to the innermost open container. The name matters only in a compound;
  // for list elements it is empty and dropped.
  void place(std::string name, NbtTag value) {
    NbtTag& holder = open_.back().value;
    if (auto* compound = std::get_if<NbtCompound>(&holder.value)) {
      compound->insert(std::move(name), std::move(value));
    } else {
      std::get<NbtList>(holder.value).items.push_back(std::move(value));
    }
  }

  Stream& stream_;
  std::vector<Open> open_;
};

// Inflates a gzip stream from an opened file.
class GzipSource final : public Source {
 public:
  explicit GzipSource(dori::UniqueFd fd) : fd_(std::move(fd)) {}
  ~GzipSource() override {
    // inflateEnd may only follow a successful inflateInit2, which runs at the first read; a source
    // never read has nothing to release.
    if (started_) inflateEnd(&z_);
  }
  // zlib's internal state points back at z_, so the object must stay where it was built.
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  // Returns at least one byte unless n is 0 or the gzip stream has ended, because Stream takes 0
  // as the end of the data. It may return fewer than n.
  dori::Result<std::size_t> read(char* out, std::size_t n) override {
    if (!started_) {
      // 16 + 15: gzip framing only; plain or zlib data is not a gzip file.
      if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) return dori::Error("Couldn't start the gzip decoder");
      started_ = true;
    }
    if (done_ || n == 0) return std::size_t{0};
    z_.next_out = reinterpret_cast<Bytef*>(out);
    // zlib counts in 32-bit uInt, so a larger request is cut down to 1 GiB; the caller asks again
    // for the rest.
    z_.avail_out = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
    // One round may yield no output, for instance when inflate has only consumed the gzip header,
    // so the loop goes on until next_out has moved.
    while (z_.next_out == reinterpret_cast<Bytef*>(out)) {
      if (z_.avail_in == 0) {
        const ssize_t got = ::read(fd_.get(), input_, sizeof input_);
        if (got < 0) {
          if (errno == EINTR) continue;
          return dori::Error::from_errno();
        }
        // The file ended before zlib saw the end of the stream, so a cut-off file is an error and
        // not a short result.
        if (got == 0) return dori::Error("The gzip data ends too early");
        z_.next_in = reinterpret_cast<Bytef*>(input_);
        z_.avail_in = static_cast<uInt>(got);
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      // zlib reports this only after checking the length and checksum in the trailer. Bytes given
      // out in the same call are still returned below, and the next read returns 0.
      if (rc == Z_STREAM_END) {
        done_ = true;
        break;
      }
      // Z_BUF_ERROR means only that no progress was possible; the next round supplies more input.
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        return dori::Error(std::string("Damaged gzip data: ") + (z_.msg != nullptr ? z_.msg : "unknown error"));
      }
    }
    return static_cast<std::size_t>(reinterpret_cast<char*>(z_.next_out) - out);
  }

 private:
  dori::UniqueFd fd_;
  z_stream z_{};
  bool started_ = false;
  bool done_ = false;
  char input_[16384];
};

}  // namespace

// The index is owned through a unique_ptr and can't be copied, so it is rebuilt. Members keep
// their order, and thus their positions.
NbtCompound::NbtCompound(const NbtCompound& other) : members_(other.members_) {
  if (other.index_) index_all();
}

NbtCompound& NbtCompound::operator=(const NbtCompound& other) {
  if (this == &other) return *this;
  members_ = other.members_;
  // The old index describes the replaced members. Left in place, it would give positions that may
  // lie outside the new vector.
  index_.reset();
  if (other.index_) index_all();
  return *this;
}

namespace {

bool is_container(const NbtTag& tag) { return tag.type() == kCompound || tag.type() == kList; }

// Frees the containers one at a time from a list on the heap: each one freed
// has already handed its own containers over.
void free_flat(std::vector<NbtTag> pending) {
  // Works through nesting of any depth in a loop. By the time tag is destroyed, the containers it
  // held have moved to pending, so its destructor meets only their emptied remains and doesn't
  // descend into the tree.
  while (!pending.empty()) {
    NbtTag tag = std::move(pending.back());
    pending.pop_back();
    take_containers(tag, pending);
  }
}

}  // namespace

// Moves the direct child containers of tag to the end of into. Scalars and arrays stay, as they
// hold no tags and are freed with their holder; other kinds of tag are left alone.
void take_containers(NbtTag& tag, std::vector<NbtTag>& into) {
  if (auto* compound = std::get_if<NbtCompound>(&tag.value)) {
    for (auto& member : compound->members_) {
      if (is_container(member.second)) into.push_back(std::move(member.second));
    }
  } else if (auto* list = std::get_if<NbtList>(&tag.value)) {
    for (auto& item : list->items) {
      if (is_container(item)) into.push_back(std::move(item));
    }
  }
}

// Destroying members in the ordinary way would recurse once per nesting level, so child containers
// are moved out first and freed by free_flat. A compound without any allocates nothing here.
NbtCompound::~NbtCompound() {
  std::vector<NbtTag> pending;
  for (auto& member : members_) {
    if (is_container(member.second)) pending.push_back(std::move(member.second));
  }
  if (!pending.empty()) free_flat(std::move(pending));
}

NbtList::~NbtList() {
  std::vector<NbtTag> pending;
  for (auto& item : items) {
    if (is_container(item)) pending.push_back(std::move(item));
  }
  if (!pending.empty()) free_flat(std::move(pending));
}

// Maps each name to its position in members_. Positions stay right as the vector grows, where
// pointers to elements would not.
void NbtCompound::index_all() {
  index_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
  index_->reserve(members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) index_->emplace(members_[i].first, i);
}

// Names are unique: inserting one that exists replaces its value and keeps its place in the order.
// The index, once built, is updated in the same call and must always agree with members_.
void NbtCompound::insert(std::string name, NbtTag value) {
  if (index_) {
    // emplace offers the position the new member would get. If the name is known, nothing is added
    // and the iterator points to the existing position.
    const auto [it, added] = index_->emplace(name, members_.size());
    if (!added) {
      members_[it->second].second = std::move(value);
      return;
    }
    members_.emplace_back(std::move(name), std::move(value));
    return;
  }
  for (auto& member : members_) {
    if (member.first == name) {
      member.second = std::move(value);
      return;
    }
  }
  members_.emplace_back(std::move(name), std::move(value));
  // The ninth distinct name builds the index; with eight members or fewer, insert and find compare
  // names one by one.
  if (members_.size() >= kIndexFrom) index_all();
}

// The pointer leads into members_, so it is good only until the next insert, which may move the
// elements. A missing name gives null.
const NbtTag* NbtCompound::find(std::string_view name) const {
  if (index_) {
    const auto it = index_->find(std::string(name));
    return it == index_->end() ? nullptr : &members_[it->second].second;
  }
  for (const auto& member : members_) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

// Every numeric kind widens to 64 bits, with fractions cut off and floats held to the range.
// Strings, arrays and containers give no value.
std::optional<std::int64_t> NbtTag::as_long() const {
  switch (type()) {
    case kByte: return std::get<std::int8_t>(value);
    case kShort: return std::get<std::int16_t>(value);
    case kInt: return std::get<std::int32_t>(value);
    case kLong: return std::get<std::int64_t>(value);
    case kFloat: return saturate<std::int64_t>(std::get<float>(value));
    case kDouble: return saturate<std::int64_t>(std::get<double>(value));
    default: return std::nullopt;
  }
}

std::optional<std::int32_t> NbtTag::as_int() const {
  switch (type()) {
    // A long keeps its low 32 bits: 4294967297 becomes 1.
    case kLong: return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::get<std::int64_t>(value)));
    // Floats go straight to 32 bits, since by way of as_long they would wrap: 3e9 gives 2147483647
    // here and not -1294967296.
    case kFloat: return saturate<std::int32_t>(std::get<float>(value));
    case kDouble: return saturate<std::int32_t>(std::get<double>(value));
    default: {
      const auto wide = as_long();
      if (!wide) return std::nullopt;
      return static_cast<std::int32_t>(*wide);
    }
  }
}

// Each call takes bytes off the front of the view, so once it is empty the result is 0, which
// marks the end.
dori::Result<std::size_t> BytesSource::read(char* out, std::size_t n) {
  const std::size_t take = std::min(n, bytes_.size());
  std::memcpy(out, bytes_.data(), take);
  bytes_.remove_prefix(take);
  return take;
}

Stream::Stream(Source& source, Limits limits) : source_(source), limits_(limits) {}

// Replaces the buffer, so it may be called only when every byte in it is used. At the end of the
// source it succeeds with at_ and end_ both 0. An interrupted read is tried again.
dori::Status Stream::fill() {
  for (;;) {
    auto got = source_.read(buffer_, sizeof buffer_);
    if (!got) {
      if (got.error().code == std::errc::interrupted) continue;
      return got.error();
    }
    // The limit covers bytes delivered, whether or not they are consumed later. With a limit of
    // 100 and 90 delivered, a read of 20 fails. The min keeps the unsigned subtraction from
    // wrapping.
    if (*got > limits_.bytes - std::min(limits_.bytes, delivered_)) return dori::Error("The NBT data is too large");
    delivered_ += *got;
    at_ = 0;
    end_ = *got;
    return dori::ok();
  }
}

// May give fewer bytes than asked, as it never goes past the current buffer. For n above 0, a
// result of 0 means the end of the data.
dori::Result<std::size_t> Stream::read_some(char* out, std::size_t n) {
  if (n == 0) return std::size_t{0};
  if (at_ == end_) {
    if (auto st = fill(); !st) return st.error();
  }
  const std::size_t take = std::min(n, end_ - at_);
  std::memcpy(out, buffer_ + at_, take);
  at_ += take;
  return take;
}

dori::Status Stream::read_exact(char* out, std::size_t n) {
  while (n > 0) {
    auto got = read_some(out, n);
    if (!got) return got.error();
    if (*got == 0) return dori::Error("unexpected end of data");
    out += *got;
    n -= *got;
  }
  return dori::ok();
}

// Consumes zero bytes up to the first other byte, which stays unread, up to most bytes or up to
// the end of the data, and returns how many it passed.
dori::Result<std::size_t> Stream::skip_zeros(std::size_t most) {
  std::size_t skipped = 0;
  while (skipped < most) {
    if (at_ == end_) {
      if (auto st = fill(); !st) return st.error();
      if (end_ == 0) break;
    }
    const char* from = buffer_ + at_;
    const std::size_t n = std::min(end_ - at_, most - skipped);
    std::size_t k = 0;
    // Eight bytes are tested at a time; memcpy avoids an unaligned read. The byte loop after it
    // finds the exact place within the word that stopped this one, or checks the last few bytes.
    for (std::uint64_t word = 0; k + sizeof word <= n; k += sizeof word) {
      std::memcpy(&word, from + k, sizeof word);
      if (word != 0) break;
    }
    while (k < n && from[k] == 0) ++k;
    at_ += k;
    skipped += k;
    // Stopping inside the range means a nonzero byte was met. Otherwise the buffer or the request
    // is used up, and the outer loop decides which.
    if (k < n) break;
  }
  return skipped;
}

dori::Status Stream::count_tag() {
  if (tags_ >= limits_.tags) return dori::Error("The NBT data holds too many tags");
  ++tags_;
  return dori::ok();
}

// Checks a declared size against what is left and consumes nothing. With a limit of 1000, 600
// delivered and 100 of those still buffered, 500 bytes pass and 501 fail. Passing doesn't promise
// that the data is there, only that the limits allow it.
dori::Status Stream::expect(std::uint64_t n, std::uint64_t tags) const {
  const std::uint64_t buffered = end_ - at_;
  const std::uint64_t to_come = limits_.bytes - std::min(limits_.bytes, delivered_);
  if (n > buffered && n - buffered > to_come) return dori::Error("The NBT data is too large");
  if (tags > limits_.tags - std::min(limits_.tags, tags_)) return dori::Error("The NBT data holds too many tags");
  return dori::ok();
}

dori::Result<ByteArray> read_bytes(Stream& stream, std::size_t n) {
  if (auto st = stream.expect(n); !st) return st.error();
  ByteArray out;
  // Room is set aside only under a byte limit, which n has just been held against. Without one, a
  // false length costs no more memory than the data that really follows.
  if (stream.bounded()) out.reserve(n);
  char block[4096];
  while (out.size() < n) {
    auto got = stream.read_some(block, std::min(sizeof block, n - out.size()));
    if (!got) return got.error();
    if (*got == 0) return dori::Error("unexpected end of NBT");
    out.insert(out.end(), block, block + *got);
  }
  return out;
}

// The length prefix is an unsigned 16-bit byte count, so a string takes at most 65535 bytes.
// Invalid UTF-8 is not an error here; it goes through lossy.
dori::Result<std::string> read_string(Stream& stream) {
  auto length = read_number<std::uint16_t>(stream);
  if (!length) return length.error();
  auto bytes = read_bytes(stream, *length);
  if (!bytes) return bytes.error();
  return dori::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

dori::Result<NbtCompound> read_compound(Stream& stream, int depth) {
  auto compound = TreeReader(stream).compound(depth);
  if (!compound) return compound.error();
  return std::move(std::get<NbtCompound>(compound->value));
}

dori::Result<NbtTag> read_tag(Stream& stream, std::uint8_t type, int depth) {
  return TreeReader(stream).tag(type, depth);
}

dori::Result<NbtCompound> read_root(Stream& stream) {
  try {
    unsigned char type = 0;
    if (auto st = stream.read_exact(reinterpret_cast<char*>(&type), 1); !st) return st.error();
    if (type != kCompound) return dori::Error("Expected a root TAG_Compound, got tag type " + std::to_string(type));
    auto length = read_number<std::uint16_t>(stream);
    if (!length) return length.error();
    // The root's name is read to get past it and then dropped.
    if (auto name = read_bytes(stream, *length); !name) return name.error();
    return read_compound(stream, 0);
  } catch (const std::bad_alloc&) {
    return dori::Error("Not enough memory for the NBT data");
  }
}

// Keeps the root's scalar members and those of its compound member named inner. If there is no
// such compound, out.inner stays empty and the call still succeeds.
dori::Result<RootScalars> read_root_scalars(Stream& stream, std::string_view inner) {
  try {
    unsigned char type = 0;
    if (auto st = stream.read_exact(reinterpret_cast<char*>(&type), 1); !st) return st.error();
    if (type != kCompound) return dori::Error("Expected a root TAG_Compound, got tag type " + std::to_string(type));
    if (auto name = skip_string(stream); !name) return name.error();
    RootScalars out;
    if (auto st = read_scalar_members(stream, 0, out.root, inner, &out.inner); !st) return st.error();
    return out;
  } catch (const std::bad_alloc&) {
    return dori::Error("Not enough memory for the NBT data");
  }
}

dori::Result<std::unique_ptr<Source>> open_gzip_file(const std::filesystem::path& path, bool follow_links) {
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO. With O_NOFOLLOW, a
  // symbolic link as the last part of the path fails to open.
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | (follow_links ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  struct stat st{};
  // The open descriptor is checked, not the path, so the file checked is the one that is read.
  if (::fstat(fd.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(path.filename().string() + " is not a regular file");
  return gzip_source(std::move(fd));
}

std::unique_ptr<Source> gzip_source(dori::UniqueFd fd) { return std::make_unique<GzipSource>(std::move(fd)); }

dori::Result<NbtCompound> read_gzip_file(const std::filesystem::path& path, Limits limits) {
  auto source = open_gzip_file(path, false);
  if (!source) return source.error();
  Stream stream(**source, limits);
  return read_root(stream);
}

}  // namespace dori_core::nbt
