#include "dori/core/data/skin_library.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <span>

#include "dori/ascii.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::data::skin_library {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr std::size_t kProfileLimit = 10u << 20;
// The largest library index read: thousands of skins.
constexpr std::size_t kIndexLimit = 1u << 20;
constexpr const char* kSizeRefused = "A skin must be a 64x64 (or old 64x32) PNG";

std::mutex& library_mutex() {
  static std::mutex mutex;
  return mutex;
}

fs::path index_path(const fs::path& data_dir) { return data_dir / "skins" / "library.json"; }

using SkinField = record_io::Field<Skin, bool, std::int64_t, std::optional<std::string>>;
const SkinField kSkinFields[] = {
    {"id", &Skin::id}, {"name", &Skin::name}, {"slim", &Skin::slim}, {"added", &Skin::added}};

}  // namespace

// The skins array of the index, for the record reader and writer.
bool read_field(const Json& value, std::vector<Skin>& out) { return record_io::read_array(value, out, kSkinFields); }
Json field_value(const std::vector<Skin>& skins) { return record_io::write_array(skins, kSkinFields); }

namespace {

using LibraryField = record_io::Field<Library, std::vector<Skin>, std::optional<std::string>>;
const LibraryField kLibraryFields[] = {{"skins", &Library::skins}, {"equippedId", &Library::equipped_id}};

bool is_hex_id(std::string_view text) { return dori::ascii::is_hex(text, 32); }

std::string without_hyphens(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '-') out += c;
  }
  return out;
}

// A version-4 UUID as 32 lower-case hex digits from 16 random bytes.
std::string uuid_hex(unsigned char (&b)[16]) {
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string out;
  char pair[3];
  for (unsigned char byte : b) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    out += pair;
  }
  return out;
}

dori::Result<std::string> boundary() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return dori::Error("no random bytes for the upload");
  return "----dori" + uuid_hex(bytes);
}

// The host of an http(s) address and the rest from its path on; none for
// anything else or an address with user information or a backslash.
struct Address {
  std::string host;
  std::string path;
};
std::optional<Address> split_address(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (!dori::ascii::starts_with_ignoring_case(url, scheme)) continue;
    std::string_view rest = url.substr(scheme.size());
    const auto end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    if (authority.empty() || authority.find_first_of("@\\") != std::string_view::npos) return std::nullopt;
    const std::string_view path = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    for (char c : path) {
      if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F) return std::nullopt;
    }
    std::string_view host = authority;
    if (!host.starts_with('[')) host = host.substr(0, host.find(':'));
    return Address{dori::ascii::lower(host), std::string(path)};
  }
  return std::nullopt;
}

dori::Error http_failure(const http::HttpError& error) { return dori::Error(error.message); }

std::string no_player(std::string_view name) { return "No Minecraft player called \"" + std::string(name) + "\""; }

// An answer of the player services that this copy can't read: the player
// reads a sentence, the log what was wrong with it.
dori::Error unreadable_answer(std::string_view player, const dori::Error& why) {
  log_line("WARN", "Skin copy of " + std::string(player) + ": unreadable answer: " + why.full());
  return dori::Error("Couldn't read that player's skin");
}

}  // namespace

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

fs::path skin_file(const fs::path& data_dir, const Skin& skin) {
  return data_dir / "skins" / (skin.id.value_or("") + ".png");
}

dori::Result<std::string> read_picture(const fs::path& data_dir, const Skin& skin) {
  return folder_io::read_regular(AT_FDCWD, skin_file(data_dir, skin), kMaxSkinBytes);
}

bool has_file(const fs::path& data_dir, const Skin& skin) {
  struct stat st{};
  return ::stat(skin_file(data_dir, skin).c_str(), &st) == 0;
}

// The index the bytes hold, skins whose picture is gone too; none when they
// hold no index.
std::optional<Library> parse_index(const std::string& bytes) {
  Json value;
  if (!gson::parse_strict(bytes, value)) return std::nullopt;
  record_io::drop_null_members(value);
  Library library;
  if (!record_io::read_object(value, library, kLibraryFields)) return std::nullopt;
  return library;
}

Library load(const fs::path& data_dir) {
  auto bytes = folder_io::read_regular(AT_FDCWD, index_path(data_dir), kIndexLimit);
  if (!bytes) return {};
  std::optional<Library> library = parse_index(*bytes);
  if (!library) return {};
  std::erase_if(library->skins, [&](const Skin& skin) { return !has_file(data_dir, skin); });
  return std::move(*library);
}

// An index no load could read is kept aside, not replaced by this one.
dori::Status save(const fs::path& data_dir, const Library& library) {
  const fs::path index = index_path(data_dir);
  if (auto kept = files::set_aside_if_unusable(
          index, [](const std::string& bytes) { return parse_index(bytes).has_value(); }, kIndexLimit);
      !kept)
    return kept;
  return files::write_atomic(index, gson::to_file_text(record_io::write_object(library, kLibraryFields)));
}

std::vector<Skin> skins(const fs::path& data_dir) {
  std::lock_guard lock(library_mutex());
  return load(data_dir).skins;
}

std::optional<std::string> equipped_id(const fs::path& data_dir) {
  std::lock_guard lock(library_mutex());
  return load(data_dir).equipped_id;
}

dori::Status set_equipped(const fs::path& data_dir, const Skin& skin) {
  {
    std::lock_guard lock(library_mutex());
    Library library = load(data_dir);
    library.equipped_id = skin.id;
    if (auto saved = save(data_dir, library); !saved) return saved;
  }
  changed().notify();
  return dori::ok();
}

dori::Status remove(const fs::path& data_dir, const Skin& skin) {
  std::lock_guard lock(library_mutex());
  Library library = load(data_dir);
  std::erase_if(library.skins, [&skin](const Skin& s) { return s.id == skin.id; });
  if (library.equipped_id && library.equipped_id == skin.id) library.equipped_id.reset();
  if (auto saved = save(data_dir, library); !saved) return saved;
  // The list no longer names the picture: a failure below leaves only a
  // file nobody reads.
  return files::remove_any(skin_file(data_dir, skin));
}

dori::Result<Skin> add(const fs::path& data_dir, std::string_view name, const std::string& png, bool slim) {
  const auto picture = dori_canvas::codec::decode(
      std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), dori_canvas::image::kClassicSkin);
  if (!picture || picture->width != 64 || (picture->height != 64 && picture->height != 32)) {
    return dori::Error(kSizeRefused);
  }
  std::lock_guard lock(library_mutex());
  Library library = load(data_dir);
  auto uuid = settings::random_uuid();
  if (!uuid) return uuid.error();
  Skin skin;
  skin.id = without_hyphens(*uuid);
  skin.name = unicode_space::is_blank(name) ? std::string("Skin") : std::string(files::trim_java(name));
  skin.added = dori::clock::now_millis();
  skin.slim = slim;
  if (auto made = files::create_dirs(data_dir / "skins"); !made) return made.error();
  if (auto written = files::write_atomic(skin_file(data_dir, skin), png); !written) return written.error();
  library.skins.insert(library.skins.begin(), skin);
  if (auto saved = save(data_dir, library); !saved) return saved.error();
  return skin;
}

dori::Result<ProfileAnswer> profile_get(const std::string& url) {
  ProfileAnswer answer;
  bool too_long = false;
  auto sink = [&](const http::Response& head, std::string_view block) {
    answer.status = head.status;
    if (answer.body.size() + block.size() > kProfileLimit) {
      too_long = true;
      return false;
    }
    answer.body.append(block);
    return true;
  };
  auto response = http::request_to(download::http_agent(15), http::Request::get(url), sink);
  if (!response) {
    if (!too_long) return http_failure(response.error());
    answer.body.clear();
    return answer;
  }
  answer.status = response->status;
  answer.body = dori::utf8::lossy(answer.body);
  return answer;
}

dori::Result<std::optional<ProfileSkin>> profile_skin_texture(const Json& profile) {
  auto properties = profile.is_object() ? profile.find("properties") : profile.end();
  if (!profile.is_object() || properties == profile.end() || !properties->is_array()) {
    return dori::Error("no properties");
  }
  const Json* textures_property = nullptr;
  for (const Json& property : *properties) {
    if (property.is_object() && modinfo::value_to_text(property.value("name", Json())) == "textures") {
      textures_property = &property;
      break;
    }
  }
  if (textures_property == nullptr) return std::optional<ProfileSkin>();
  const auto value = modinfo::value_to_text(textures_property->value("value", Json()));
  if (!value) return dori::Error("no value");
  std::string_view base64 = *value;
  while (base64.ends_with('=')) base64.remove_suffix(1);
  std::string padded(base64);
  while (padded.size() % 4 != 0) padded += '=';
  const auto decoded = files::decode_base64(padded);
  if (!decoded) return dori::Error("bad texture data");
  auto textures = parse_json(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
  if (!textures) return textures.error();
  auto inner = textures->is_object() ? textures->find("textures") : textures->end();
  if (!textures->is_object() || inner == textures->end() || !inner->is_object()) return std::optional<ProfileSkin>();
  auto skin = inner->find("SKIN");
  if (skin == inner->end()) return std::optional<ProfileSkin>();
  ProfileSkin out;
  if (skin->is_object()) {
    if (auto metadata = skin->find("metadata"); metadata != skin->end() && metadata->is_object()) {
      out.slim = modinfo::value_to_text(metadata->value("model", Json())) == "slim";
    }
  }
  const auto url = skin->is_object() ? modinfo::value_to_text(skin->value("url", Json())) : std::nullopt;
  if (!url) return dori::Error("no url");
  out.url = *url;
  return std::optional<ProfileSkin>(std::move(out));
}

std::string https_url(std::string_view text) {
  constexpr std::string_view kFrom = "http://";
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0;;) {
    const auto found = text.find(kFrom, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at)).append("https://");
    at = found + kFrom.size();
  }
}

std::optional<std::string> texture_address(std::string_view url) {
  const std::string origin = endpoints::current().skin_textures;
  if (!network::is_secure_address(origin)) return std::nullopt;
  const auto texture_host = split_address(origin);
  const auto address = split_address(url);
  if (!texture_host || !address || address->host != texture_host->host || address->path.empty()) return std::nullopt;
  std::string base = origin;
  if (const auto end = base.find_first_of("/?#", base.find("://") + 3); end != std::string::npos) base.resize(end);
  return base + address->path;
}

bool is_player_name(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

dori::Result<Skin> add_from_player(const fs::path& data_dir, std::string_view player) {
  const std::string_view t = files::trim_java(player);
  std::string id = without_hyphens(t);
  std::string name(t);
  if (!is_hex_id(id)) {
    if (!is_player_name(t)) return dori::Error(no_player(t));
    auto lookup = profile_get(endpoints::current().mojang_api + "/users/profiles/minecraft/" + std::string(t));
    if (!lookup) return lookup.error();
    if (lookup->status != 200) return dori::Error(no_player(t));
    auto found = parse_json(lookup->body);
    if (!found) return unreadable_answer(t, found.error());
    const auto found_id = found->is_object() ? modinfo::value_to_text(found->value("id", Json())) : std::nullopt;
    // The id names a path on the session server: only a plain player id.
    if (!found_id || !is_hex_id(without_hyphens(*found_id))) return unreadable_answer(t, dori::Error("no id"));
    id = without_hyphens(*found_id);
    const auto found_name = modinfo::value_to_text(found->value("name", Json()));
    if (!found_name) return unreadable_answer(t, dori::Error("no name"));
    name = *found_name;
  }

  auto answer = profile_get(endpoints::current().session_server + "/session/minecraft/profile/" + id);
  if (!answer) return answer.error();
  if (answer->status != 200) return dori::Error("Couldn't load that player's profile");
  auto profile = parse_json(answer->body);
  if (!profile) return unreadable_answer(t, profile.error());
  if (profile->is_object()) {
    if (auto text = modinfo::value_to_text(profile->value("name", Json()))) name = *text;
  }
  auto texture = profile_skin_texture(*profile);
  if (!texture) return unreadable_answer(t, texture.error());
  if (!*texture) return dori::Error(name + " uses the default skin");
  const auto address = texture_address((*texture)->url);
  if (!address) return dori::Error("Couldn't download " + name + "'s skin");

  http::Request request = http::Request::get(*address);
  request.body_limit = kMaxSkinBytes;
  // No redirect: the picture comes from the texture host or not at all.
  http::AgentOptions options;
  options.connect_limit = std::chrono::seconds(15);
  options.policy = http::RedirectPolicy::Never;
  options.total_limit = std::chrono::seconds(20);
  auto picture = http::request(http::make_agent(options), std::move(request));
  if (!picture) return http_failure(picture.error());
  if (picture->status != 200) {
    log_line("WARN", "Skin copy of " + name + ": HTTP " + std::to_string(picture->status) + " from " + *address);
    return dori::Error("Couldn't download " + name + "'s skin");
  }
  return add(data_dir, name, picture->body, (*texture)->slim);
}

dori::Status upload(const fs::path& data_dir, const Skin& skin, const std::string& access_token,
                    const std::string& player_uuid) {
  auto png = read_picture(data_dir, skin);
  if (!png) return png.error();
  const std::string services = endpoints::current().minecraft_services;
  // The access token goes to the Minecraft services alone, and never in the clear.
  if (!network::is_secure_address(services)) return dori::Error("The Minecraft services address must start with https://");
  auto mark = boundary();
  if (!mark) return mark.error();
  const std::string variant = skin.slim ? "slim" : "classic";
  std::string body;
  body += "--" + *mark + "\r\n";
  body += "Content-Disposition: form-data; name=\"variant\"\r\n\r\n";
  body += variant + "\r\n";
  body += "--" + *mark + "\r\n";
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n";
  body += "Content-Type: image/png\r\n\r\n";
  body += *png;
  body += "\r\n--" + *mark + "--\r\n";

  http::Request request;
  request.method = "POST";
  request.url = services + "/minecraft/profile/skins";
  request.body = std::move(body);
  request.header("Authorization", "Bearer " + access_token);
  request.header("Content-Type", "multipart/form-data; boundary=" + *mark);
  auto response = http::request(download::http_agent(30), std::move(request));
  if (!response) return http_failure(response.error());
  if (response->status == 401) return dori::Error("Your session expired - sign in again");
  if (response->status == 429) return dori::Error("Too many skin changes - wait a minute and try again");
  if (response->status < 200 || response->status > 299) {
    return dori::Error("Mojang refused the skin (HTTP " + std::to_string(response->status) + ")");
  }
  if (auto equipped = set_equipped(data_dir, skin); !equipped) return equipped;
  network::backend()->skin_changed(player_uuid, *png);
  return dori::ok();
}

}  // namespace dori_core::data::skin_library
