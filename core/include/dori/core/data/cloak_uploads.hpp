#pragma once
// Cloak uploads and the community gallery: the player's own uploads of
// library cloaks (renamed, shared, deleted), the gallery of shared cloaks
// with their still pictures (kept in cache/cloak-thumbs) and downloads,
// reports, and the content hash that ties a library cloak to its upload.
// Network: worker threads only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_net::http {
struct Response;
}

namespace dori_core::data::cloak_uploads {

// One of the player's uploads.
struct Upload {
  std::string hash;
  std::string name;
  std::string status = "pending";
  std::optional<std::string> source;  // the picture's hash when the service keeps it under another
  std::optional<std::string> reason;
  std::int64_t worn = 0;
  bool animated = false;
  bool shared = false;
  bool operator==(const Upload&) const = default;
};

// One cloak of the community gallery.
struct Community {
  std::string hash;
  std::string cape_id;
  std::string name;
  std::string uploader;
  std::int64_t worn = 0;
  bool animated = false;
  bool operator==(const Community&) const = default;
};

// Whether the text is a cloak hash: 64 hexadecimal digits in either case.
bool is_hash(std::string_view hash);

dori::Result<std::string> session_token();
// The JSON of a reply (an empty object for an empty or non-JSON body), or
// the service's error text, or "Request failed (HTTP {})".
dori::Result<Json> read_reply(const dori_net::http::Response& response);
dori::Result<Json> post_json(const std::filesystem::path& data_dir, std::string_view path, const Json& body);
dori::Result<std::vector<Upload>> list_mine(const std::filesystem::path& data_dir);
std::optional<Upload> upload_from_json(const Json& value);
std::optional<Community> community_from_json(const Json& value);
// The gallery by "newest" or "popular", searched when `search` is not blank.
dori::Result<std::vector<Community>> community(const std::filesystem::path& data_dir, std::string_view sort,
                                               std::string_view search);
// What a cloak's still picture may be: no larger than a cloak texture.
inline constexpr dori_canvas::codec::Bound kStillBound = cape_library::kTextureBound;
// The cloak's still picture, from the cache when it has it. A reply is
// kept in the cache only when it is a picture within kStillBound.
dori::Result<std::string> thumbnail(const std::filesystem::path& data_dir, std::string_view hash);
// The cloak's picture, only when its bytes have that hash.
dori::Result<std::string> download(const std::filesystem::path& data_dir, std::string_view hash);
// The hash of the bundle's picture, worked out once per bundle path: the
// first call for a path reads and hashes the bundle (a worker's job).
std::optional<std::string> library_hash(const cape_library::LibraryCape& cape);
std::optional<Upload> find_upload(const cape_library::LibraryCape& cape, const std::vector<Upload>& uploads);
// The upload of the picture with that hash (its own or the one it was made from).
std::optional<Upload> upload_with_hash(std::string_view hash, const std::vector<Upload>& uploads);
// True the first time the key is given in this process.
bool note_once(const std::string& key);
dori::Result<Upload> upload_library_cape(const std::filesystem::path& data_dir, const cape_library::LibraryCape& cape);
dori::Status rename(const std::filesystem::path& data_dir, std::string_view hash, std::string_view name);
dori::Status remove(const std::filesystem::path& data_dir, std::string_view hash);
dori::Status set_shared(const std::filesystem::path& data_dir, std::string_view hash, bool shared);
dori::Status report(const std::filesystem::path& data_dir, std::string_view hash);

}  // namespace dori_core::data::cloak_uploads
