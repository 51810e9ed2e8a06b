/*
 * Talks to the cloak service over HTTP: it lists, uploads, renames, shares, reports and deletes
 * cloaks, and fetches their pictures. A request needs the service address, which is refused when
 * the network is turned off, and for a user's own actions a session token. JSON replies pass
 * through read_reply, which turns a failing status into an error sentence; the picture fetches
 * check status and body themselves. Records are read leniently, so one without its required fields
 * is dropped and the rest stay. Process-wide caches hold the hashes of library pictures and the
 * keys given to note_once.
 */
#include "dori/core/data/cloak_uploads.hpp"

#include <map>
#include <mutex>
#include <set>

#include "dori/ascii.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/guards.hpp"
#include "dori/net/http.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::cloak_uploads {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

// Body limits in bytes: 4 MiB for a JSON reply, 2 MiB for a still, 20 MiB for a whole cloak
// picture.
constexpr std::size_t kReplyLimit = 4u << 20;
constexpr std::size_t kStillLimit = 2u << 20;
constexpr std::size_t kDownloadLimit = 20u << 20;
// Shared by the two cases download() treats alike: a 404, and a picture whose hash does not match.
constexpr const char* kGone = "That cloak isn't available any more";

dori::Result<std::string> base_url(const fs::path& data_dir) {
  auto base = network::service_address(data_dir);
  if (!base) return dori::Error("Dori Network is turned off in the launcher settings");
  return std::move(*base);
}

dori::Error transport(const http::HttpError& error) { return dori::Error(error.message); }

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

std::optional<std::string> text_of(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? std::nullopt : modinfo::value_to_text(*it);
}

// Only a JSON true counts; an absent key, the number 1 and the string "true" all read as false.
bool true_of(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A JSON integer that fits a signed 64-bit number; 0 otherwise.
std::int64_t worn_of(const Json& object) {
  auto it = object.find("worn");
  if (it == object.end()) return 0;
  // Unsigned values go first because one above INT64_MAX, such as 2^63, would turn negative in the
  // signed conversion below; here it becomes 0.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(value) : 0;
  }
  return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Sends the request with a new agent of that limit, the reply read as JSON.
dori::Result<Json> send(http::Request request, std::uint32_t seconds) {
  // Set here rather than by the callers, so a reply that is read as JSON cannot go without a
  // limit.
  request.body_limit = kReplyLimit;
  auto response = http::request(download::http_agent(seconds), std::move(request));
  if (!response) return transport(response.error());
  return read_reply(*response);
}

// Reads the array under `key` element by element, keeping its order and leaving out what `read`
// rejects. A reply that is no object, or has no array there, gives an empty list and not an error.
template <class T>
std::vector<T> records(const Json& reply, const char* key, std::optional<T> (*read)(const Json&)) {
  std::vector<T> out;
  auto list = reply.is_object() ? reply.find(key) : reply.end();
  if (!reply.is_object() || list == reply.end() || !list->is_array()) return out;
  for (const Json& element : *list) {
    if (auto record = read(element)) out.push_back(std::move(*record));
  }
  return out;
}

// State that lasts as long as the process. The two mutexes guard separate members and are not held
// together, so there is no lock order to keep.
struct Caches {
  std::mutex hashes_mutex;
  std::map<fs::path, std::string> hashes;
  std::mutex once_mutex;
  std::set<std::string> once;
};

// Built on the first call; the language makes that initialisation thread-safe.
Caches& caches() {
  static Caches c;
  return c;
}

// Posts the cloak's hash, then the other members; the reply is not read.
dori::Status post_for(const fs::path& data_dir, std::string_view path, std::string_view hash,
                      const Json& more = Json::object()) {
  Json body = Json::object();
  body["hash"] = hash;
  // update() replaces equal keys, so a "hash" inside `more` would win over the one set above. The
  // callers below pass only other names.
  body.update(more);
  auto reply = post_json(data_dir, path, body);
  if (!reply) return reply.error();
  return dori::ok();
}

// A status the service gave no sentence for (or only a code word): what it
// means, the number in the log.
dori::Error status_failure(std::string_view what, int status) {
  log_info(std::string(what) + " failed: HTTP " + std::to_string(status));
  return dori::Error(network::status_sentence(static_cast<std::uint16_t>(status)));
}

}  // namespace

// 64 hex digits are the length of a SHA-256. thumbnail and download test this before the text
// becomes part of a URL or a file name.
bool is_hash(std::string_view hash) { return dori::ascii::is_hex(hash, 64); }

// No copy of the token is kept here, so each request asks the backend again.
dori::Result<std::string> session_token() {
  auto token = network::backend()->session_token();
  if (!token) return dori::Error("Sign in to Dori Network first");
  return std::move(*token);
}

dori::Result<Json> read_reply(const http::Response& response) {
  // Tested before the status, so a failing reply with a binary body reports this error and not its
  // status.
  if (!dori::utf8::valid(response.body)) return dori::Error("The reply is not UTF-8 text");
  Json value = Json::object();
  // A blank or unparsable body counts as {}. With a 2xx status that is a good reply, which suits
  // post_for, as it looks only at success. With a 500 and an HTML page it leads to the status
  // sentence at the end.
  if (!unicode_space::is_blank(response.body)) {
    auto parsed = parse_json(response.body);
    if (parsed) value = std::move(*parsed);
  }
  if (is_success(response.status)) return value;
  if (value.is_object()) {
    // The service's own sentence wins. A bare code word says little to a user, so it falls through
    // to the sentence for the status.
    if (auto error = text_of(value, "error"); error && !network::code_word(*error)) return dori::Error(*error);
  }
  return status_failure("The cloak request", response.status);
}

// Address and token are both fetched before anything is sent, and the first one that fails decides
// the error.
dori::Result<Json> post_json(const fs::path& data_dir, std::string_view path, const Json& body) {
  auto base = base_url(data_dir);
  if (!base) return base.error();
  auto token = session_token();
  if (!token) return token.error();
  http::Request request = http::Request::post(*base + std::string(path), gson::to_json_string(body), "application/json");
  request.header("Authorization", "Bearer " + *token);
  return send(std::move(request), 20);
}

dori::Result<std::vector<Upload>> list_mine(const fs::path& data_dir) {
  auto base = base_url(data_dir);
  if (!base) return base.error();
  auto token = session_token();
  if (!token) return token.error();
  http::Request request = http::Request::get(*base + "/v1/cloaks/mine");
  request.header("Authorization", "Bearer " + *token);
  auto reply = send(std::move(request), 20);
  if (!reply) return reply.error();
  return records<Upload>(*reply, "uploads", &upload_from_json);
}

// The hash is the one required field, since later calls name an upload by it. The others fall
// back: an empty name, 0 worn, false flags, and for a missing status the default of the Upload
// type.
std::optional<Upload> upload_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto hash = text_of(value, "hash");
  if (!hash) return std::nullopt;
  Upload upload;
  upload.hash = std::move(*hash);
  upload.name = text_of(value, "name").value_or("");
  if (auto status = text_of(value, "status")) upload.status = std::move(*status);
  upload.source = text_of(value, "source");
  upload.reason = text_of(value, "reason");
  upload.worn = worn_of(value);
  upload.animated = true_of(value, "animated");
  upload.shared = true_of(value, "shared");
  return upload;
}

std::optional<Community> community_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto hash = text_of(value, "hash");
  auto cape_id = text_of(value, "capeId");
  // A community cloak needs its cape id as well as its hash; an entry with only one of them is
  // left out of the list.
  if (!hash || !cape_id) return std::nullopt;
  Community cloak;
  cloak.hash = std::move(*hash);
  cloak.cape_id = std::move(*cape_id);
  cloak.name = text_of(value, "name").value_or("");
  cloak.uploader = text_of(value, "uploader").value_or("");
  cloak.worn = worn_of(value);
  cloak.animated = true_of(value, "animated");
  return cloak;
}

// Sends no token, unlike list_mine, so it does not require a sign-in.
dori::Result<std::vector<Community>> community(const fs::path& data_dir, std::string_view sort, std::string_view search) {
  auto base = base_url(data_dir);
  if (!base) return base.error();
  std::string url = *base + "/v1/cloaks/community?limit=96&sort=" + modrinth::form_encode(sort);
  const std::string_view query = unicode_space::trim(search);
  // A search of nothing but blanks leaves out the parameter. The encoding keeps text such as "a&b"
  // from starting a parameter of its own.
  if (!query.empty()) url += "&q=" + modrinth::form_encode(query);
  auto reply = send(http::Request::get(std::move(url)), 20);
  if (!reply) return reply.error();
  return records<Community>(*reply, "cloaks", &community_from_json);
}

// Answers from the disk cache first, before the service address is asked for, so a still that was
// kept is available with the network turned off.
dori::Result<std::string> thumbnail(const fs::path& data_dir, std::string_view hash) {
  if (!is_hash(hash)) return dori::Error("bad hash");
  // Lower case, so both spellings of a hash share one cached file.
  const fs::path cached = data_dir / "cache" / "cloak-thumbs" / (dori::ascii::lower(hash) + ".png");
  if (auto bytes = files::read_file(cached)) return std::move(*bytes);
  auto base = base_url(data_dir);
  if (!base) return base.error();
  http::Request request = http::Request::get(*base + "/v1/cape/thumb/" + std::string(hash));
  request.body_limit = kStillLimit;
  auto response = http::request(download::http_agent(20), std::move(request));
  if (!response) return transport(response.error());
  if (!is_success(response->status)) return dori::Error("No still for that cloak");
  // Only a reply that is a picture is kept: the file is never fetched again.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(response->body.data());
  if (dori_canvas::codec::decode({bytes, response->body.size()}, kStillBound)) {
    (void)files::write_atomic(cached, response->body);
  }
  // A body that did not decode is still handed back but not kept, so the next call asks the
  // service again. A failed cache write is ignored for the same reason: it costs only another
  // fetch.
  return std::move(response->body);
}

// Needs no token and keeps nothing on disk. The body is returned only when its SHA-256 equals the
// requested hash, whatever the letter case of the request.
dori::Result<std::string> download(const fs::path& data_dir, std::string_view hash) {
  if (!is_hash(hash)) return dori::Error("bad hash");
  auto base = base_url(data_dir);
  if (!base) return base.error();
  http::Request request = http::Request::get(*base + "/v1/cape/" + std::string(hash));
  request.body_limit = kDownloadLimit;
  auto response = http::request(download::http_agent(90), std::move(request));
  if (!response) return transport(response.error());
  if (response->status == 404) return dori::Error(kGone);
  if (!is_success(response->status)) {
    return status_failure("The cloak download", response->status);
  }
  // A picture that is not the one the hash names is not that cloak.
  if (download::sha256_hex(response->body) != dori::ascii::lower(hash)) return dori::Error(kGone);
  return std::move(response->body);
}

std::optional<std::string> library_hash(const cape_library::LibraryCape& cape) {
  Caches& c = caches();
  {
    // The lock covers the lookup alone, because reading and hashing a picture can be slow. Two
    // threads may therefore hash the same cape at once; the later one just overwrites the entry.
    std::lock_guard lock(c.hashes_mutex);
    if (auto it = c.hashes.find(cape.path); it != c.hashes.end()) return it->second;
  }
  dori::thread::note_blocking("cloak_uploads::library_hash", cape.path.native());
  auto picture = cape_library::validate_bundle(cape.path, cape.animated ? "frames.gif" : "texture.png");
  // A failure is not stored, so a bundle that validates later gets its hash then.
  if (!picture) return std::nullopt;
  std::string hash = download::sha256_hex(*picture);
  std::lock_guard lock(c.hashes_mutex);
  c.hashes[cape.path] = hash;
  return hash;
}

std::optional<Upload> find_upload(const cape_library::LibraryCape& cape, const std::vector<Upload>& uploads) {
  const auto hash = library_hash(cape);
  if (!hash) return std::nullopt;
  return upload_with_hash(*hash, uploads);
}

// Matches on either the upload's own hash or its source hash, and the first match in list order
// wins. An upload without a source cannot match by it, as an empty optional equals no text.
std::optional<Upload> upload_with_hash(std::string_view hash, const std::vector<Upload>& uploads) {
  for (const Upload& upload : uploads) {
    if (upload.hash == hash || upload.source == hash) return upload;
  }
  return std::nullopt;
}

// True for the first call with a key and false for later ones, until the process ends.
bool note_once(const std::string& key) {
  Caches& c = caches();
  std::lock_guard lock(c.once_mutex);
  return c.once.insert(key).second;
}

dori::Result<Upload> upload_library_cape(const fs::path& data_dir, const cape_library::LibraryCape& cape) {
  // Validated before address and token are asked for, so a broken bundle fails without any
  // request.
  auto picture = cape_library::validate_bundle(cape.path, cape.animated ? "frames.gif" : "texture.png");
  if (!picture) return picture.error();
  auto base = base_url(data_dir);
  if (!base) return base.error();
  auto token = session_token();
  if (!token) return token.error();
  http::Request request = http::Request::post(*base + "/v1/cape/upload?library=1&shared=1&name=" +
                                                  modrinth::form_encode(cape.name),
                                              std::move(*picture), cape.animated ? "image/gif" : "image/png");
  request.header("Authorization", "Bearer " + *token);
  // Allows 90 seconds where the small JSON calls get 20, because the picture travels with the
  // request.
  auto reply = send(std::move(request), 90);
  if (!reply) return reply.error();
  auto upload = upload_from_json(*reply);
  // Reached with a successful but empty reply too: read_reply makes that {}, which has no hash.
  if (!upload) return dori::Error("The server sent no upload back");
  return std::move(*upload);
}

dori::Status rename(const fs::path& data_dir, std::string_view hash, std::string_view name) {
  return post_for(data_dir, "/v1/cloaks/rename", hash, Json{{"name", name}});
}

dori::Status remove(const fs::path& data_dir, std::string_view hash) {
  return post_for(data_dir, "/v1/cloaks/delete", hash);
}

dori::Status set_shared(const fs::path& data_dir, std::string_view hash, bool shared) {
  // `shared` is the wanted state and not a toggle, so a repeated call asks for the same thing.
  return post_for(data_dir, "/v1/cloaks/share", hash, Json{{"shared", shared}});
}

dori::Status report(const fs::path& data_dir, std::string_view hash) {
  return post_for(data_dir, "/v1/cloaks/report", hash, Json{{"reason", "Reported from the launcher Locker"}});
}

}  // namespace dori_core::data::cloak_uploads
