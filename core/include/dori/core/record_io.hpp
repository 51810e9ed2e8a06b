#pragma once
// Strict readers of stored record fields and the load/save frame shared by
// the small configuration files (settings, servers, quick launch, interface).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/guards.hpp"
#include "dori/result.hpp"

namespace dori_core::record_io {

// Each reader accepts exactly one JSON form and leaves `out` alone otherwise.
bool read_field(const Json& v, bool& out);
// A number written without fraction or exponent, within the 32-bit range.
bool read_field(const Json& v, std::int32_t& out);
// A number written without fraction or exponent, within the 64-bit range.
bool read_field(const Json& v, std::int64_t& out);
// Any number.
bool read_field(const Json& v, double& out);
bool read_field(const Json& v, std::string& out);
// A string, or null for none.
bool read_field(const Json& v, std::optional<std::string>& out);
// An array of strings.
bool read_field(const Json& v, std::vector<std::string>& out);

// Drops every object member holding null, at any depth; array elements stay.
// Stored records are read after this pass, so null always counts as missing.
inline void drop_null_members(Json& v) {
  if (v.is_object()) {
    Json kept = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.value().is_null()) continue;
      Json member = std::move(it.value());
      drop_null_members(member);
      kept[it.key()] = std::move(member);
    }
    v = std::move(kept);
  } else if (v.is_array()) {
    for (auto& e : v) drop_null_members(e);
  }
}

// The JSON value of a field; records add overloads for their enumerations.
template <class T>
Json field_value(const T& value) {
  return Json(value);
}

// One named key of a stored record and the member it fills.
template <class Record, class... Types>
struct Field {
  const char* key;
  std::variant<Types Record::*...> member;
};

// Reads an object into a record: named keys by their strict readers, every
// other member into `extra` in file order. One bad member refuses it all.
template <class Record, class F, std::size_t N>
bool read_object(const Json& v, Record& out, const F (&fields)[N]) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const F* f = nullptr;
    for (const auto& candidate : fields)
      if (it.key() == candidate.key) f = &candidate;
    if (f == nullptr) {
      out.extra[it.key()] = it.value();
      continue;
    }
    if (!std::visit([&](auto member) { return read_field(it.value(), out.*member); }, f->member)) return false;
  }
  return true;
}

// The record as an object: named keys in table order (absent optional texts
// left out), then the `extra` members in their order.
template <class Record, class F, std::size_t N>
Json write_object(const Record& record, const F (&fields)[N]) {
  Json out = Json::object();
  for (const auto& f : fields) {
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::optional<std::string>>) {
            if (value) out[f.key] = *value;
          } else {
            out[f.key] = field_value(value);
          }
        },
        f.member);
  }
  for (auto it = record.extra.begin(); it != record.extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

// An array whose elements all read as records (null elements left out when
// `skip_nulls`); an empty list otherwise.
template <class Record, class F, std::size_t N>
bool read_array(const Json& v, std::vector<Record>& out, const F (&fields)[N], bool skip_nulls = false) {
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (skip_nulls && e.is_null()) continue;
    Record r{};
    if (!read_object(e, r, fields)) return false;
    out.push_back(std::move(r));
  }
  return true;
}

// The same, where null elements are accepted and left out.
template <class Record, class F, std::size_t N>
bool read_array_dropping_nulls(const Json& v, std::vector<Record>& out, const F (&fields)[N]) {
  return read_array(v, out, fields, true);
}

template <class Record, class F, std::size_t N>
Json write_array(const std::vector<Record>& records, const F (&fields)[N]) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(write_object(r, fields));
  return out;
}

// Parses the whole text strictly and hands the value to `read`, which fills
// a default-made record; nothing when either step fails.
template <class T, class Read>
std::optional<T> parse_record(std::string_view bytes, Read&& read) {
  Json v;
  if (!gson::parse_strict(bytes, v)) return std::nullopt;
  T out{};
  if (!read(v, out)) return std::nullopt;
  return out;
}

// The record stored at `path`, or nothing when the file is missing or unusable.
template <class T, class Read>
std::optional<T> load_record(const std::filesystem::path& path, Read&& read) {
  // These small records of the launcher's own config folder are read where
  // a page needs them, the UI thread too.
  const dori::thread::AllowBlocking small_config_record;
  auto bytes = files::read_file(path);
  if (!bytes) return std::nullopt;
  return parse_record<T>(*bytes, read);
}

// Writes `value` in the file form under the file's lock. A file that the
// record's own reader cannot use is moved aside first, never lost silently.
template <class T, class Read>
dori::Status save_record(const std::filesystem::path& path, const Json& value, unsigned mode, Read&& read) {
  const dori::thread::AllowBlocking small_config_record;  // the file is read to be set aside
  files::PathLock lock(path);
  if (auto kept = files::set_aside_if_unusable(
          path, [&](const std::string& bytes) { return parse_record<T>(bytes, read).has_value(); });
      !kept)
    return kept;
  return gson::write_json_file(path, value, mode);
}

// The same for a record in a folder another program may change (a
// profile): `relative` below `root`, never reached through a link. A file
// of more than `limit` bytes, which its reader never reads, is moved aside
// too.
template <class T, class Read>
dori::Status save_record_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 const Json& value, unsigned mode, Read&& read, std::size_t limit) {
  files::PathLock lock(root / relative);
  auto dir = folder_io::open_folder_beneath(root, relative.parent_path(), true);
  if (!dir) return dir.error();
  const std::string name = relative.filename().string();
  const auto usable = [&](const std::string& bytes) { return parse_record<T>(bytes, read).has_value(); };
  if (auto kept = folder_io::set_aside_if_unusable(dir->get(), name, (root / relative).string(), usable, limit); !kept)
    return kept;
  return folder_io::write_at(dir->get(), name, gson::to_file_text(value), mode);
}

// The same for one of the launcher's trusted files of a profile (see
// trusted_files), which a running sandbox may hold.
template <class T, class Read>
dori::Status save_trusted_record(const std::filesystem::path& profile, std::string_view name, const Json& value,
                                 Read&& read, std::size_t limit) {
  return trusted_files::write(
      profile, name, gson::to_file_text(value),
      [&](const std::string& bytes) { return parse_record<T>(bytes, read).has_value(); }, limit);
}

}  // namespace dori_core::record_io
