/*
 * Writes, rewrites and reads cloak bundles: zip files that hold meta.json, physics.json and either
 * frames.gif or PNG textures. New bundles go through create_bundle, which fills an ArchiveWriter
 * and writes the file in one go at finish. Changes to an existing bundle go through rewrite, which
 * builds a second archive beside the old one and renames it into place. read_bundle turns a file
 * back into a library entry and gives nothing for one it cannot accept, while validate_bundle
 * gives the bytes of a single entry or the reason it could not.
 */
#include "dori/core/data/cape_library/bundle.hpp"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/strict_json.hpp"
#include "dori/utf8.hpp"
#include "dori/core/record_io.hpp"
#include "zip_reader.hpp"

namespace dori_core::strict_json {

// Ties the JSON keys of meta.json to the members of Meta for the strict reader. The keys have to
// stay the same as those meta_text writes, or new bundles could not be read back.
template <>
struct Record<data::cape_library::Meta> {
  static constexpr std::string_view kExpected = "struct Meta";
  static const auto& fields() {
    using data::cape_library::Meta;
    static constexpr std::array table{field<&Meta::id>("id"), field<&Meta::name>("name"),
                                      field<&Meta::source_item_id>("sourceItemId"), field<&Meta::custom>("custom")};
    return table;
  }
};

// The same for physics.json, whose keys physics_text writes. The four floats are read through
// r.f32() by their own functions, and segments through the general field helper.
template <>
struct Record<data::cape_library::CapePhysicsPresetData> {
  using P = data::cape_library::CapePhysicsPresetData;
  static constexpr std::string_view kExpected = "struct CapePhysicsPresetData";
  static const auto& fields() {
    static constexpr std::array table{
        Field<P>{"stiffness", [](Reader& r, P& out) { out.stiffness = r.f32(); }},
        Field<P>{"gravityMultiplier", [](Reader& r, P& out) { out.gravity_multiplier = r.f32(); }},
        Field<P>{"damping", [](Reader& r, P& out) { out.damping = r.f32(); }},
        Field<P>{"windResponsiveness", [](Reader& r, P& out) { out.wind_responsiveness = r.f32(); }},
        field<&P::segments>("segments")};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace dori_core::data::cape_library {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrames = "frames.gif";
// A fixed time for added entries, so that their headers do not depend on when the bundle was made.
constexpr zip_uint16_t kDosTime = 0;       // 00:00:00
constexpr zip_uint16_t kDosDate = 0x0021;  // 1980-01-01

// The message comes from the archive's own error state, so this has to be called while the archive
// is still open.
dori::Error zip_failure(const std::string& what, zip_t* archive) {
  return dori::Error(what + ": " + zip_strerror(archive));
}

// A new archive written entry by entry; nothing reaches the disk before
// `finish`.
class ArchiveWriter {
 public:
  static dori::Result<ArchiveWriter> create(const fs::path& path) {
    int code = 0;
    // ZIP_TRUNCATE ignores what an existing file at the path holds, so the archive starts out
    // empty.
    zip_reader::Archive archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return dori::Error("Couldn't create " + path.filename().string() + ": " + zip_reader::open_error(code));
    return ArchiveWriter(std::move(archive));
  }

  // Deflated at the default level, with the fixed time; with Unix
  // permission bits when given.
  dori::Status add(const std::string& name, std::string bytes, std::optional<zip_uint32_t> mode = std::nullopt) {
    // libzip keeps a pointer to these bytes and reads them at zip_close, so they have to stay
    // where they are until then. A deque leaves its elements in place as it grows; a vector would
    // move them, and short strings hold their text inside the object.
    const std::string& kept = keep_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(archive_.get(), kept.data(), kept.size(), 0);
    if (source == nullptr) return zip_failure("Couldn't add " + name, archive_.get());
    const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source when the add succeeds; after a failed add it still
      // belongs to this function and has to be freed.
      zip_source_free(source);
      return zip_failure("Couldn't add " + name, archive_.get());
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // The Unix mode sits in the upper 16 bits of the external attributes: S_IFREG with 0644 is
    // octal 100644, or 0x81A4, and is stored as 0x81A40000.
    if (zip_set_file_compression(archive_.get(), at, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_dostime(archive_.get(), at, kDosTime, kDosDate, 0) != 0 ||
        (mode && zip_file_set_external_attributes(archive_.get(), at, 0, ZIP_OPSYS_UNIX,
                                                  (static_cast<zip_uint32_t>(S_IFREG) | *mode) << 16) != 0)) {
      return zip_failure("Couldn't add " + name, archive_.get());
    }
    return dori::ok();
  }

  // The entry's compressed bytes as they are, with its own name and time.
  dori::Status copy_raw(zip_t* from, zip_uint64_t index) {
    const char* name = zip_get_name(from, index, ZIP_FL_ENC_RAW);
    if (name == nullptr) return zip_failure("Couldn't read an entry", from);
    // Start 0 and length -1 take the whole entry, and ZIP_FL_COMPRESSED passes it on without
    // inflating it. The data is read from the old archive at finish, so that archive has to stay
    // open until then.
    zip_source_t* source = zip_source_zip(archive_.get(), from, index, ZIP_FL_COMPRESSED, 0, -1);
    if (source == nullptr) return zip_failure(std::string("Couldn't copy ") + name, archive_.get());
    if (zip_file_add(archive_.get(), name, source, 0) < 0) {
      zip_source_free(source);
      return zip_failure(std::string("Couldn't copy ") + name, archive_.get());
    }
    return dori::ok();
  }

  // Writes the archive and closes it.
  dori::Status finish() {
    // zip_close frees the handle when it succeeds, so the owner lets go of it to avoid freeing it
    // twice. After a failure the handle is still alive and stays with the owner.
    if (zip_close(archive_.get()) != 0) return zip_failure("Couldn't write the cloak bundle", archive_.get());
    (void)archive_.release();
    return dori::ok();
  }

 private:
  explicit ArchiveWriter(zip_reader::Archive archive) : archive_(std::move(archive)) {}

  zip_reader::Archive archive_;
  std::deque<std::string> keep_;  // the bytes libzip reads at `finish`
};

// The record in the text: UTF-8 with bad sequences replaced, null members
// dropped, then read strictly; a document of only null is the defaults.
template <class T>
std::optional<T> read_record(const std::string& bytes, bool null_is_default) {
  auto document = strict_json::parse(dori::utf8::lossy(bytes));
  if (!document) return std::nullopt;
  if (document->is_null() && null_is_default) return T{};
  record_io::drop_null_members(*document);
  auto record = strict_json::read_value<T>(*document);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// Missing: none; unreadable or too large: the failure.
dori::Result<std::optional<std::string>> read_named(zip_t* archive, const std::string& name, std::size_t limit) {
  // A failed lookup counts as missing, which callers see as a success with an empty optional; they
  // have to check both layers.
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::optional<std::string>();
  zip_reader::Entry entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!entry) return zip_failure("Couldn't open " + name, archive);
  auto bytes = zip_reader::read_whole(entry.get(), name, limit);
  if (!bytes) return bytes.error();
  return std::optional<std::string>(std::move(*bytes));
}

// A PNG of `rows` rows of the picture from row `top`.
dori::Result<std::string> png_of(const gif_frames::RgbaImage& picture, std::uint32_t top, std::uint32_t rows) {
  // The caller has to make sure that top + rows stays within the picture, as nothing is checked
  // here.
  std::vector<std::uint32_t> argb(std::size_t{picture.width} * rows);
  const std::uint8_t* from = picture.pixels.data() + std::size_t{top} * picture.width * 4;
  for (std::uint32_t& p : argb) {
    // Turns the bytes R, G, B, A into one ARGB number: 11 22 33 ff becomes 0xff112233.
    p = (std::uint32_t{from[3]} << 24) | (std::uint32_t{from[0]} << 16) | (std::uint32_t{from[1]} << 8) | from[2];
    from += 4;
  }
  auto png = dori_canvas::codec::encode_png(picture.width, rows, argb);
  if (!png) return png.error();
  return std::string(png->begin(), png->end());
}

}  // namespace

// sourceItemId is left out when there is none, and read_bundle takes its absence as no source
// item.
std::string meta_text(const Meta& meta) {
  Json out = Json::object();
  out["id"] = meta.id;
  out["name"] = meta.name;
  if (meta.source_item_id) out["sourceItemId"] = *meta.source_item_id;
  out["custom"] = meta.custom;
  return gson::to_file_text(out);
}

std::string physics_text(const CapePhysicsPresetData& physics) {
  Json out = Json::object();
  out["stiffness"] = gson::float_value(physics.stiffness);
  out["gravityMultiplier"] = gson::float_value(physics.gravity_multiplier);
  out["damping"] = gson::float_value(physics.damping);
  out["windResponsiveness"] = gson::float_value(physics.wind_responsiveness);
  out["segments"] = physics.segments;
  return gson::to_file_text(out);
}

dori::Result<NewBundle> create_bundle(const Env& env, std::string_view name, const std::vector<BundleEntry>& extra,
                                      const CapePhysicsPresetData& physics,
                                      const std::optional<std::string>& source_item_id, bool custom) {
  if (auto made = files::ensure_data_dirs(env); !made) return made.error();
  auto id = settings::random_uuid();
  if (!id) return id.error();
  // The slug alone could clash between cloaks of the same name, so the first eight characters of
  // the id follow it: an id starting with "1b4e28ba-" gives a name ending in "-1b4e28ba.rozedodi".
  // The full id goes into meta.json.
  const fs::path path = env.data_dir / "capes" / (files::slugify(name) + "-" + id->substr(0, 8) + ".rozedodi");
  auto writer = ArchiveWriter::create(path);
  if (!writer) return writer.error();
  for (const auto& [entry, bytes] : extra) {
    if (auto added = writer->add(entry, bytes); !added) return added.error();
  }
  const Meta meta{*id, std::string(name), source_item_id, custom};
  if (auto added = writer->add("physics.json", physics_text(physics)); !added) return added.error();
  if (auto added = writer->add("meta.json", meta_text(meta)); !added) return added.error();
  // Until this call the bundle exists in memory, so the earlier failures return without a file to
  // remove.
  if (auto written = writer->finish(); !written) return written.error();
  return NewBundle{std::move(*id), path};
}

dori::Result<LibraryCape> create_animated(const Env& env, std::string_view name, std::string gif,
                                          const CapePhysicsPresetData& physics,
                                          const std::optional<std::string>& source_item_id) {
  // An animated cloak without a source item is marked custom. read_bundle turns down frames.gif in
  // a bundle that has neither mark, so one of the two has to be set.
  auto made = create_bundle(env, name, {{kFrames, std::move(gif)}}, physics, source_item_id, !source_item_id);
  if (!made) return made.error();
  return LibraryCape{std::move(made->id), std::string(name), std::move(made->path), physics, true};
}

dori::Result<LibraryCape> create_from_texture(const Env& env, std::string_view name,
                                              const gif_frames::RgbaImage& picture,
                                              const CapePhysicsPresetData& physics,
                                              const std::optional<std::string>& source_item_id) {
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  // The width is a multiple of 64 up to 2048, and the height equals it or is half of it: 128x64
  // and 128x128 pass, 100x50 does not. The check of the byte count keeps png_of from reading past
  // the end of the pixels.
  if (w < 64 || w > 2048 || w % 64 != 0 || (h != w && h != w / 2) ||
      picture.pixels.size() != std::size_t{w} * h * 4) {
    return dori::Error("Not a cloak texture (" + std::to_string(w) + "x" + std::to_string(h) + ").");
  }
  std::vector<BundleEntry> entries;
  // The upper w / 2 rows are the cloak; a square picture holds the elytra below them. In a 128x128
  // picture that is rows 0 to 63 and rows 64 to 127.
  auto texture = png_of(picture, 0, w / 2);
  if (!texture) return texture.error();
  entries.emplace_back("texture.png", std::move(*texture));
  if (h == w) {
    auto elytra = png_of(picture, w / 2, w / 2);
    if (!elytra) return elytra.error();
    entries.emplace_back("elytra.png", std::move(*elytra));
  }
  auto made = create_bundle(env, name, entries, physics, source_item_id, false);
  if (!made) return made.error();
  return LibraryCape{std::move(made->id), std::string(name), std::move(made->path), physics, false};
}

namespace {

// A sibling name no other rewrite of this process uses.
fs::path unique_temporary(const fs::path& bundle) {
  static std::atomic<std::uint64_t> next{0};
  // The process id keeps processes apart and the atomic counter keeps threads apart. The file sits
  // next to the bundle, so the later rename stays within one file system.
  return bundle.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(++next) + ".tmp";
}

// meta.json with its "name" set, every other key kept in its place.
std::string renamed_meta(const std::string& bytes, std::string_view name) {
  auto parsed = parse_json(dori::utf8::lossy(bytes));
  // Text that does not parse to an object is replaced by an object that holds just the name.
  Json meta = parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
  meta["name"] = std::string(name);
  return gson::to_file_text(meta);
}

dori::Status flush_to_disk(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return dori::Error::from_errno();
  const int synced = ::fsync(fd);
  // Kept aside because close may overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (synced != 0) return dori::Error::from_errno(saved);
  return dori::ok();
}

// Writes the bundle anew through a temporary file of its own: `fill` adds
// the entries from the old archive; the file is flushed and then renamed
// over the bundle, which is untouched on any failure.
template <class Fill>
dori::Status rewrite(const fs::path& bundle, Fill fill) {
  const fs::path temporary = unique_temporary(bundle);
  const auto failed = [&](dori::Error e) {
    (void)files::remove_any(temporary);
    return dori::Status(std::move(e));
  };
  // Opened before the temporary file is made, so a failure here has nothing to remove. It is also
  // declared before the writer, and so outlives it, because raw copies are read from it at finish.
  auto old = modpack::open_zip(bundle);
  if (!old) return old.error();
  auto writer = ArchiveWriter::create(temporary);
  if (!writer) return failed(writer.error());
  if (auto filled = fill(*writer, old->get()); !filled) return failed(filled.error());
  if (auto written = writer->finish(); !written) return failed(written.error());
  // Flushed before the rename, so that a crash does not leave the bundle's name on a file whose
  // contents have not reached the disk.
  if (auto flushed = flush_to_disk(temporary); !flushed) return failed(flushed.error());
  if (std::rename(temporary.c_str(), bundle.c_str()) != 0) return failed(dori::Error::from_errno());
  return dori::ok();
}

}  // namespace

// The new frames become the first entry, and the others follow in their old order without being
// compressed again. A bundle that had no frames.gif gains one.
dori::Status replace_frames(const fs::path& bundle, std::string_view gif) {
  return rewrite(bundle, [&](ArchiveWriter& writer, zip_t* old) -> dori::Status {
    if (auto added = writer.add(kFrames, std::string(gif)); !added) return added;
    const zip_int64_t count = zip_get_num_entries(old, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(old, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      // An entry whose name cannot be read is not skipped: it goes on to copy_raw, which fails and
      // so ends the rewrite with the old bundle in place.
      if (name != nullptr && std::string_view(name) == kFrames) continue;
      if (auto copied = writer.copy_raw(old, static_cast<zip_uint64_t>(i)); !copied) return copied;
    }
    return dori::ok();
  });
}

// Unlike replace_frames, this inflates each entry and compresses it again, giving it the fixed
// time and mode 0644. The inflated bytes of all entries stay in memory until finish, and one entry
// over its size limit fails the rename.
dori::Status rename_bundle(const fs::path& bundle, std::string_view name) {
  constexpr zip_uint32_t kEntryMode = 0644;
  return rewrite(bundle, [&](ArchiveWriter& writer, zip_t* old) -> dori::Status {
    const zip_int64_t count = zip_get_num_entries(old, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const auto at = static_cast<zip_uint64_t>(i);
      const char* raw = zip_get_name(old, at, ZIP_FL_ENC_RAW);
      if (raw == nullptr) return zip_failure("Couldn't read an entry", old);
      const std::string entry_name = raw;
      const bool meta = entry_name == "meta.json";
      zip_reader::Entry entry(zip_fopen_index(old, at, 0));
      if (!entry) return zip_failure("Couldn't open " + entry_name, old);
      auto bytes = zip_reader::read_whole(entry.get(), entry_name, meta ? kJsonEntryLimit : kEntryLimit);
      if (!bytes) return bytes.error();
      std::string kept = meta ? renamed_meta(*bytes, name) : std::move(*bytes);
      if (auto added = writer.add(entry_name, std::move(kept), kEntryMode); !added) return added;
    }
    return dori::ok();
  });
}

std::optional<ReadBundle> read_bundle(const fs::path& path) {
  auto archive = modpack::open_zip(path);
  if (!archive) return std::nullopt;
  auto meta_bytes = read_named(archive->get(), "meta.json", kJsonEntryLimit);
  // The first test catches an entry that cannot be read, the second one that is missing; a bundle
  // cannot do without this one.
  if (!meta_bytes || !*meta_bytes) return std::nullopt;
  auto meta = read_record<Meta>(**meta_bytes, false);
  if (!meta) return std::nullopt;
  auto physics_bytes = read_named(archive->get(), "physics.json", kJsonEntryLimit);
  // A missing physics.json, or one holding just null, gives the default physics. One that is there
  // but cannot be read or parsed rejects the bundle.
  if (!physics_bytes) return std::nullopt;
  CapePhysicsPresetData physics;
  if (*physics_bytes) {
    auto read = read_record<CapePhysicsPresetData>(**physics_bytes, true);
    if (!read) return std::nullopt;
    physics = *read;
  }
  // Looks the name up without opening the entry, so damaged frames do not show here.
  const bool animated = zip_name_locate(archive->get(), kFrames, ZIP_FL_ENC_RAW) >= 0;
  // Frames need a source item or the custom mark; a still cloak is accepted without either.
  if (animated && !meta->source_item_id && !meta->custom) return std::nullopt;
  return ReadBundle{LibraryCape{std::move(meta->id), std::move(meta->name), path, physics, animated},
                    meta->source_item_id.value_or("")};
}

dori::Result<std::string> validate_bundle(const fs::path& bundle, std::string_view entry) {
  auto archive = modpack::open_zip(bundle);
  if (!archive) return archive.error();
  auto bytes = read_named(archive->get(), std::string(entry), kEntryLimit);
  if (!bytes) return bytes.error();
  if (!*bytes) {
    // Carries the no_such_file_or_directory code, so a caller can tell a missing entry from one
    // that failed to open or read.
    return dori::Error(dori::ErrorKind::Io,
                       "Cloak bundle is missing its " + std::string(entry) + ": " + bundle.string(),
                       std::make_error_code(std::errc::no_such_file_or_directory));
  }
  return std::move(**bytes);
}

}  // namespace dori_core::data::cape_library
