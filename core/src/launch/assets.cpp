/*
 * Fetches a game version's asset index and the objects it lists. asset_index downloads the index
 * and streams it through IndexReader into a list of hashes and sizes; download_assets takes that
 * list, sets aside what is already recorded as verified, and gives the rest to the download
 * workers. next_asset_object walks an "objects" value that is already parsed, and accepts entries
 * by the same test as the reader.
 */
#include "dori/core/launch/assets.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/log.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

namespace {

fs::path assets_dir(const Env& env) { return env.game_data_dir / "gamedata" / "assets"; }

// An object with a text hash of a SHA-1 and an integer size, or nothing.
std::optional<AssetObject> usable_object(std::string_view name, const std::string* hash,
                                         std::optional<std::int64_t> size) {
  if (!hash || !size) return std::nullopt;
  if (!detail::is_sha1_hex(*hash)) {
    log_warn("[launch] asset " + detail::clip(name) + " left out: its hash is not a SHA-1");
    return std::nullopt;
  }
  return AssetObject{*hash, *size};
}

// Reads an index's "objects" in file order as the parser goes. Building the
// whole document would cost a linear key search per member in an ordered
// object, which is quadratic for thousands of objects.
class IndexReader final : public nlohmann::json_sax<Json> {
 public:
  // Filled as entries close, so it holds a partial list when parsing fails; asset_index returns it
  // only after a full parse and shaped().
  std::vector<AssetObject> objects;
  std::string error;
  // The document is an object with an "objects" object.
  bool shaped() const { return top_is_object_ && objects_seen_ && !objects_bad_; }

  bool null() override { return scalar(nullptr, std::nullopt); }
  bool boolean(bool) override { return scalar(nullptr, std::nullopt); }
  bool number_integer(number_integer_t value) override { return scalar(nullptr, value); }
  bool number_unsigned(number_unsigned_t value) override {
    // A size that does not fit a signed 64-bit integer counts as no size, which leaves the entry
    // out.
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return scalar(nullptr, std::nullopt);
    }
    return scalar(nullptr, static_cast<std::int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(nullptr, std::nullopt); }
  bool string(string_t& value) override { return scalar(&value, std::nullopt); }
  bool binary(binary_t&) override { return scalar(nullptr, std::nullopt); }

  bool start_object(std::size_t) override {
    if (!enter()) return false;
    if (depth_ == 1) top_is_object_ = true;
    // Depth counts the open containers: in {"objects": {"a.png": {"hash": "..."}}} the outer
    // object is 1, "objects" is 2 and the entry is 3. Only the first "objects" member counts; a
    // repeated one is passed over.
    if (depth_ == 2 && top_key_ == "objects" && !objects_seen_) {
      objects_seen_ = true;
      in_objects_ = true;
    }
    if (in_objects_ && depth_ == 3) {
      // Cleared so that an entry lacking a member does not inherit it from the one before.
      hash_.reset();
      size_.reset();
      in_entry_ = true;
    }
    // A container as the value of "hash" or "size" wipes what an earlier member of that name set,
    // so the last one decides here too.
    if (in_entry_ && depth_ == 4) set_member(nullptr, std::nullopt);
    return true;
  }
  bool end_object() override {
    // The depth still counts the object being closed, so these tests must come before the
    // decrement.
    if (in_entry_ && depth_ == 3) {
      if (auto object = usable_object(name_, hash_ ? &*hash_ : nullptr, size_)) objects.push_back(std::move(*object));
      in_entry_ = false;
    }
    if (in_objects_ && depth_ == 2) in_objects_ = false;
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (!enter()) return false;
    if (depth_ == 2 && top_key_ == "objects") mark_objects_bad();
    if (in_entry_ && depth_ == 4) set_member(nullptr, std::nullopt);
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  // A key arrives before its value, and is kept only at the three depths where a later event asks
  // for it. Keys nested deeper inside an entry leave member_ alone.
  bool key(string_t& key) override {
    if (depth_ == 1) top_key_ = key;
    if (in_objects_ && depth_ == 2) name_ = key;
    if (in_entry_ && depth_ == 3) member_ = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

 private:
  // Nothing is built, but the index is held to the nesting every reader keeps.
  bool enter() {
    if (++depth_ <= kMaxJsonNesting) return true;
    // parse_error is not called when a handler stops the parser, so the text is set here.
    error = json_too_deep().text();
    return false;
  }
  bool scalar(const std::string* text, std::optional<std::int64_t> integer) {
    if (depth_ == 1 && top_key_ == "objects") mark_objects_bad();
    if (in_entry_ && depth_ == 3) set_member(text, integer);
    return true;
  }
  void set_member(const std::string* text, std::optional<std::int64_t> integer) {
    if (member_ == "hash") hash_ = text ? std::optional<std::string>(*text) : std::nullopt;
    if (member_ == "size") size_ = integer;
  }
  // Has no effect once an "objects" member was seen, so a malformed repeat does not spoil a good
  // first one.
  void mark_objects_bad() {
    if (objects_seen_) return;
    objects_seen_ = true;
    objects_bad_ = true;
  }

  int depth_ = 0;
  bool top_is_object_ = false;
  bool objects_seen_ = false;
  bool objects_bad_ = false;
  bool in_objects_ = false;
  bool in_entry_ = false;
  std::string top_key_;
  std::string name_;
  std::string member_;
  std::optional<std::string> hash_;
  std::optional<std::int64_t> size_;
};

// The folder of an object, the first two digits of its hash, as a number.
std::uint16_t folder_key(const std::string& hash) {
  // Packs the two characters, not their hex value: "a9" gives 0x6139. The hash must have at least
  // two characters, which the caller's SHA-1 check ensures.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(hash[0]) << 8 | static_cast<unsigned char>(hash[1]));
}

// Sorts out, on the calling thread, the objects already in place as verified
// downloads and reports their bytes; the others (their indices) are left for
// the download workers, which would spend more on waking up than on a status
// each. Every folder is opened once and never through a link, and a link in
// place of an object is left to the workers' full check.
std::vector<std::size_t> objects_to_fetch(const Env& env, const fs::path& root, const std::vector<AssetObject>& objects,
                                          DownloadProgress& progress) {
  std::vector<std::pair<std::uint16_t, std::size_t>> by_folder;
  std::vector<std::size_t> missing;
  by_folder.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (detail::is_sha1_hex(objects[i].hash)) {
      by_folder.emplace_back(folder_key(objects[i].hash), i);
    } else {
      // Left for download_assets, whose worker turns the bad hash into an error.
      missing.push_back(i);
    }
  }
  const auto root_fd = folder_io::open(root);
  if (!root_fd) {
    // Without the objects folder nothing can be in place, so everything is fetched.
    for (const auto& [key, i] : by_folder) missing.push_back(i);
    return missing;
  }
  // Brings the objects of one folder together, so the loop can handle them as the run from first
  // to last.
  std::sort(by_folder.begin(), by_folder.end());
  for (auto first = by_folder.begin(); first != by_folder.end();) {
    const std::uint16_t key = first->first;
    const auto last = std::find_if(first, by_folder.end(), [key](const auto& entry) { return entry.first != key; });
    const std::string name = objects[first->second].hash.substr(0, 2);
    const auto folder = folder_io::open_subfolder(root_fd->get(), name, false);
    // The path text download_verified records the object under.
    std::string path = (root / name).string() + '/';
    const std::size_t folder_length = path.size();
    std::uint64_t found = 0;
    for (; first != last; ++first) {
      const AssetObject& object = objects[first->second];
      // A folder that could not be opened gives no status, which sends its objects to the missing
      // list.
      const auto st = folder ? folder_io::stat_at(folder->get(), object.hash, false) : std::nullopt;
      // Cuts the path back to the folder, so one string serves the whole run.
      path.resize(folder_length);
      path += object.hash;
      if (st && download::recorded_verified(env, path, *st, object.hash, object.size)) {
        found += static_cast<std::uint64_t>(st->st_size);
      } else {
        missing.push_back(first->second);
      }
    }
    // Reported once per folder, not per object.
    if (found > 0) progress.add(found);
  }
  return missing;
}

}  // namespace

dori::Result<std::vector<AssetObject>> asset_index(const Env& env, const Json& version_json) {
  const Json* index = member(version_json, "assetIndex");
  const std::string* id = text_member(index, "id");
  if (!id) return dori::Error("no asset index");
  // The id becomes a file name below, so it is checked before the path is built.
  if (!files::is_plain_name(*id)) return dori::Error("bad asset index id " + detail::clip(*id));
  const fs::path file = assets_dir(env) / "indexes" / (*id + ".json");
  const std::string* url = text_member(index, "url");
  if (!url) return dori::Error("no asset index url");
  const std::string* sha1 = text_member(index, "sha1");
  // An absent or unreadable size is passed on as -1.
  const std::int64_t size = detail::int64_of(member(index, "size")).value_or(-1);
  if (auto st = download::download_verified(env, *url, file, sha1 ? std::optional<std::string>(*sha1) : std::nullopt,
                                            size);
      !st) {
    return st.error();
  }

  auto text = files::read_file(file);
  if (!text) return text.error();
  IndexReader reader;
  if (!Json::sax_parse(*text, &reader)) return dori::Error("Couldn't parse " + file.string() + ": " + reader.error);
  // An "objects" member with no entries passes this check and gives an empty list.
  if (!reader.shaped()) return dori::Error("empty asset index");
  return std::move(reader.objects);
}

// Returns one usable object per call and moves the cursor past it. Start at 0 and call until
// nothing comes back: if the first of three members is unusable, the first call returns the second
// and leaves the cursor at 2.
std::optional<AssetObject> next_asset_object(const Json& objects, std::size_t& cursor) {
  if (!objects.is_object()) return std::nullopt;
  // An ordered object is a vector of members underneath.
  const auto& members = static_cast<const Json::object_t::Container&>(objects.get_ref<const Json::object_t&>());
  while (cursor < members.size()) {
    const auto& [name, value] = members[cursor++];
    auto object = usable_object(name, text_member(&value, "hash"), detail::int64_of(member(value, "size")));
    if (object) return object;
  }
  return std::nullopt;
}

dori::Status download_assets(const Env& env, const std::vector<AssetObject>& objects, DownloadProgress& progress) {
  const fs::path root = assets_dir(env) / "objects";
  const std::vector<std::size_t> missing = objects_to_fetch(env, root, objects, progress);
  const std::string base = endpoints::current().assets;
  const download::Progress report = [&progress](std::uint64_t bytes) { progress.add(bytes); };
  // The worker's i counts within missing, so it is mapped back to the caller's list.
  return download::run_workers(missing.size(), [&](std::size_t i) -> dori::Status {
    const AssetObject& object = objects[missing[i]];
    // The hash becomes part of a URL and a path, and this list need not come from asset_index, so
    // it is checked before use. A hash starting "a9f0" is fetched from and stored under
    // "a9/a9f0...".
    if (!detail::is_sha1_hex(object.hash)) return dori::Error("bad asset hash " + detail::clip(object.hash));
    const std::string prefix = object.hash.substr(0, 2);
    return download::download_verified(env, base + "/" + prefix + "/" + object.hash, root / prefix / object.hash,
                                       object.hash, object.size, report);
  });
}

}  // namespace dori_core::launch
