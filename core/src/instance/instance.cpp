/*
 * Reads, writes, creates, lists and deletes profiles, each kept as instance.json in its own folder
 * below instances. Parsing puts the known keys into typed members and all others into extra, and
 * writing merges both again, so keys this code doesn't know survive a load and a save. Creating a
 * profile draws a random id, makes the folders, saves the record and then adds two small files for
 * the client mod. Every path built from an id to write or delete is preceded by a check of that
 * id.
 */
#include "dori/core/instance/instance.hpp"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "dori/clock.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/core/record_io.hpp"
#include "dori/guards.hpp"

namespace dori_core::instance {
namespace {

namespace fs = std::filesystem;

// A profile record far larger than any real one is not read.
constexpr std::size_t kMaxRecordBytes = 16u << 20;

// Must match the branches of read_record: record_json skips these names in extra, so a stray entry
// there cannot replace a typed value. A key handled there but missing here would lose that
// protection.
constexpr const char* kKnownKeys[] = {"id",      "name",     "mcVersion", "icon", "createdAtEpochMillis",
                                      "ramMinMb", "ramMaxMb", "extraJvmArgs"};

bool is_known_key(const std::string& key) {
  return std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) != std::end(kKnownKeys);
}

using record_io::read_field;

// Null succeeds and leaves the value unset. A value that does not fit the type fails, which
// refuses the whole record.
bool read_optional_int(const Json& v, std::optional<std::int32_t>& out) {
  if (v.is_null()) return true;
  std::int32_t n = 0;
  if (!read_field(v, n)) return false;
  out = n;
  return true;
}

// Fills a local icon and moves it out only at the end, so a bad member leaves the caller's value
// untouched.
bool read_icon(const Json& v, std::optional<Icon>& out) {
  if (v.is_null()) return true;
  if (!v.is_object()) return false;
  Icon icon;
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool ok = true;
    if (it.key() == "kind") ok = read_field(it.value(), icon.kind);
    else if (it.key() == "value") ok = read_field(it.value(), icon.value);
    else icon.extra[it.key()] = it.value();
    if (!ok) return false;
  }
  out = std::move(icon);
  return true;
}

// One known key with an unusable value refuses the whole record, and list() then leaves that
// profile out. Missing keys keep the member's default.
bool read_record(const Json& v, Instance& p) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    bool ok = true;
    if (key == "id") ok = read_field(value, p.id);
    else if (key == "name") ok = read_field(value, p.name);
    else if (key == "mcVersion") ok = read_field(value, p.mc_version);
    else if (key == "icon") ok = read_icon(value, p.icon);
    else if (key == "createdAtEpochMillis") ok = read_field(value, p.created_at_epoch_millis);
    else if (key == "ramMinMb") ok = read_optional_int(value, p.ram_min_mb);
    else if (key == "ramMaxMb") ok = read_optional_int(value, p.ram_max_mb);
    else if (key == "extraJvmArgs") ok = read_field(value, p.extra_jvm_args);
    else p.extra[key] = value;
    if (!ok) return false;
  }
  return true;
}

// The id is dereferenced unchecked, so callers must have passed has_usable_id first. Unset
// optionals are left out instead of being written as null.
Json record_json(const Instance& p) {
  Json out = Json::object();
  out["id"] = *p.id;
  if (p.name) out["name"] = *p.name;
  if (p.mc_version) out["mcVersion"] = *p.mc_version;
  if (p.icon) {
    Json icon = Json::object();
    if (p.icon->kind) icon["kind"] = *p.icon->kind;
    if (p.icon->value) icon["value"] = *p.icon->value;
    for (auto it = p.icon->extra.begin(); it != p.icon->extra.end(); ++it) {
      if (it.key() != "kind" && it.key() != "value") icon[it.key()] = it.value();
    }
    out["icon"] = std::move(icon);
  }
  out["createdAtEpochMillis"] = p.created_at_epoch_millis;
  if (p.ram_min_mb) out["ramMinMb"] = *p.ram_min_mb;
  if (p.ram_max_mb) out["ramMaxMb"] = *p.ram_max_mb;
  if (p.extra_jvm_args) out["extraJvmArgs"] = *p.extra_jvm_args;
  for (auto it = p.extra.begin(); it != p.extra.end(); ++it) {
    if (!is_known_key(it.key())) out[it.key()] = it.value();
  }
  return out;
}

bool has_usable_id(const Instance& p) { return p.id && is_valid_id(*p.id); }

// The current UTC time as 2026-03-01T14:05:09 with a fraction of six digits,
// three digits for whole milliseconds or none below a microsecond, then "Z".
std::string utc_stamp() {
  auto since = dori::clock::wall_now().time_since_epoch();
  // Rounds down, so the remainder is never negative, even before 1970.
  auto secs = std::chrono::floor<std::chrono::seconds>(since);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count();
  std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buf;
  // A remainder of 5123456 ns is 5123 microseconds and gives ".005123"; 5000000 ns is 5000, a
  // whole number of milliseconds, and gives ".005"; 999 ns gives no fraction.
  if (nanos >= 1000) {
    auto micros = nanos / 1000;
    char frac[32];
    if (micros % 1000 != 0) std::snprintf(frac, sizeof frac, ".%06lld", static_cast<long long>(micros));
    else std::snprintf(frac, sizeof frac, ".%03lld", static_cast<long long>(micros / 1000));
    out += frac;
  }
  return out + "Z";
}

// Cuts the end first and then steps over the leading spaces by their length in bytes, as a Unicode
// space can take more than one. Text of spaces alone becomes empty.
std::string_view trim_space(std::string_view text) {
  text.remove_suffix(unicode_space::trailing_space_bytes(text));
  std::size_t start = 0;
  while (std::size_t n = unicode_space::space_at(text, start)) start += n;
  return text.substr(start);
}

// The client mod's saved-profile name for a new profile: the trimmed name
// (or "Profile"), then "{name} 2", "{name} 3"... until no saved profile of
// that slug exists.
std::string saved_profile_name(const fs::path& data_dir, std::string_view name) {
  std::string base(trim_space(name));
  if (base.empty()) base = "Profile";
  const fs::path folder = data_dir / "saved-profiles";
  // Names are compared by slug, so two different names can collide. Any failure of stat counts as
  // free, not only a missing file.
  auto taken = [&](const std::string& candidate) {
    struct stat st{};
    return ::stat((folder / (files::slugify(candidate) + ".json")).c_str(), &st) == 0;
  };
  std::string candidate = base;
  for (std::uint64_t n = 2; taken(candidate); ++n) candidate = base + " " + std::to_string(n);
  return candidate;
}

}  // namespace

// Makes a random version 4 UUID: 16 random bytes written as 36 characters, in lower case hex with
// dashes.
dori::Result<std::string> new_profile_id() {
  unsigned char b[16];
  std::size_t filled = 0;
  while (filled < sizeof b) {
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until all 16 are filled.
    ssize_t n = ::getrandom(b + filled, sizeof b - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return dori::Error("could not retrieve random bytes for uuid: " + dori::Error::from_errno().message);
    }
    filled += static_cast<std::size_t>(n);
  }
  // Sets the UUID's version and variant bits and keeps the rest random: 0xAB in byte 6 becomes
  // 0x4B, 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < sizeof b; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

Icon Icon::builtin(std::string name) {
  Icon icon;
  icon.kind = "BUILTIN";
  icon.value = std::move(name);
  return icon;
}

// Writes the record alone and does not make the profile's folders; save() does that first.
dori::Status Instance::write(const fs::path& data_dir, const Instance& profile) {
  if (!has_usable_id(profile)) return no_usable_id();
  return trusted_files::write(dir(data_dir, *profile.id), "instance.json", gson::to_file_text(record_json(profile)));
}

dori::Status Instance::save(const fs::path& data_dir, const Instance& profile) {
  if (!has_usable_id(profile)) return no_usable_id();
  if (auto st = ensure_dirs(data_dir, *profile.id); !st) return st;
  if (auto st = write(data_dir, profile); !st) {
    return st.error().wrap("Failed to save profile " + profile.name.value_or("null"));
  }
  return dori::ok();
}

dori::Result<Instance> Instance::create(const fs::path& data_dir, const std::string& name,
                                        const std::string& mc_version, std::optional<Icon> icon) {
  // Folders, a record written through to the disk and a look through the
  // saved profiles: work for a worker.
  dori::thread::note_blocking("instance::create", data_dir.native());
  auto id = new_profile_id();
  if (!id) return id.error();
  Instance p;
  p.id = *id;
  p.name = name;
  p.mc_version = mc_version;
  p.icon = std::move(icon);
  p.created_at_epoch_millis = dori::clock::now_millis();
  if (auto st = save(data_dir, p); !st) return st.error();
  // The profile is already saved here, so the two files that follow are a best effort and their
  // failure does not fail the creation.
  const fs::path folder = dir(data_dir, *p.id);
  (void)folder_io::write_beneath(folder, "dori/guide-pending", utc_stamp());
  const Json active = {{"name", saved_profile_name(data_dir, name)}};
  (void)folder_io::write_beneath(folder, "dori/active-profile.json", gson::to_json_string(active));
  return p;
}

dori::Status delete_profile(const fs::path& data_dir, const Instance& profile) {
  if (!profile.id) return no_usable_id();
  // Comes before the check of the id, so a waiting game is released even when the id cannot name a
  // folder and nothing is deleted.
  network::backend()->release_waiting_game(*profile.id);
  // Only a folder directly inside instances goes, never the instances folder
  // itself or anything above it.
  if (!is_valid_id(*profile.id)) return no_usable_id();
  if (auto st = files::remove_tree(dir(data_dir, *profile.id), false); !st) {
    return st.error().wrap("Failed to delete profile " + profile.name.value_or("null"));
  }
  return dori::ok();
}

// Removes the marker that create() leaves. Failures are ignored, so it may be called for a profile
// that has no marker.
void clear_guide_pending(const fs::path& data_dir, const std::string& id) {
  if (!is_valid_id(id)) return;
  if (auto own = folder_io::open_folder_beneath(dir(data_dir, id), "dori", false)) {
    (void)folder_io::remove_at(own->get(), "guide-pending");
  }
}

// An entry that is no folder, or whose record is missing, too large or does not parse, is passed
// over without an error, so one damaged profile does not hide the others.
std::vector<Instance> list(const fs::path& data_dir) {
  std::vector<Instance> out;
  files::DirEntries entries(data_dir / "instances");
  while (auto entry = entries.next()) {
    std::error_code ec;
    fs::path folder = entry->path();
    if (!fs::is_directory(folder, ec)) continue;
    auto bytes = trusted_files::read(folder, "instance.json", kMaxRecordBytes);
    auto p = bytes ? record_io::parse_record<Instance>(*bytes, read_record) : std::nullopt;
    // Listed as written: the stored id is not compared with the folder name.
    if (p) out.push_back(std::move(*p));
  }
  // Oldest first; the stable sort leaves profiles with equal times in the order the folder gave
  // them.
  std::stable_sort(out.begin(), out.end(), [](const Instance& a, const Instance& b) {
    return a.created_at_epoch_millis < b.created_at_epoch_millis;
  });
  return out;
}

std::vector<Instance> load_all(const fs::path& data_dir) {
  (void)files::create_dirs(data_dir / "instances");
  return list(data_dir);
}

// Only a JSON true switches it on: a missing key, the number 1 or the text "true" all count as
// off.
bool sandbox_enabled(const Json& extra) {
  auto it = extra.find("sandbox");
  return it != extra.end() && it->is_boolean() && it->get<bool>();
}

// Keeps three states apart: true and false are stored, while no choice removes the key altogether.
Instance with_reserve_memory(const Instance& profile, std::optional<bool> choice) {
  Instance out = profile;
  if (choice) out.extra["reserveMemory"] = *choice;
  else remove_extra(out.extra, "reserveMemory");
  return out;
}

// The last member takes the place of the removed one, so the others keep their positions: a, b, c,
// d without b is rebuilt as a, d, c. If the key is itself the last, a plain erase is enough. The
// contains check also ensures there is a last member to step back to.
void remove_extra(Json& extra, const std::string& key) {
  if (!extra.is_object() || !extra.contains(key)) return;
  auto last = std::prev(extra.end());
  if (last.key() == key) {
    extra.erase(key);
    return;
  }
  Json out = Json::object();
  for (auto it = extra.begin(); it != last; ++it) {
    if (it.key() == key) out[last.key()] = last.value();
    else out[it.key()] = it.value();
  }
  extra = std::move(out);
}

}  // namespace dori_core::instance
