/*
 * Uploads a recorded clip with its thumbnail and notes the share link beside the clip.
 * upload_query turns the recording's metadata into query pairs, upload sends the video and then
 * the picture, and save_share merges the result into the clip's JSON side file. Only the video
 * decides whether an upload succeeded; the thumbnail is sent as an extra.
 */
#include "dori/net/social/clips.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/net/json.hpp"
#include "requests.hpp"

namespace dori_net::social::clips {

namespace fs = std::filesystem;
namespace http = dori_net::http;
using dori_core::Json;

namespace {

// The largest size still sent; a thumbnail of one byte more is left out.
constexpr std::uintmax_t kMaxThumbnailBytes = 1'048'575;

std::string to_text(double value, std::chars_format format) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double.
  // java_double uses the fixed form only from 0.001 up to 10 million, which keeps the text well
  // within the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return std::string(buffer, result.ptr);
}

// The reply's integer "expiresAt"; 0 for anything else.
std::int64_t expires_of(const Json& reply) {
  auto it = reply.find("expiresAt");
  if (it == reply.end()) return 0;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    // Checked before the cast, since a value above the signed range would come out negative.
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? 0
               : static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return 0;
}

std::string string_member(const Json& reply, const char* key) {
  auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Writes a double the way Java's Double.toString lays it out: plain digits from 0.001 up to, but
// not including, 10 million, and E notation outside that. 12 gives "12.0", 12000000 gives "1.2E7"
// and 0.0005 gives "5.0E-4".
std::string java_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Zero lies below the plain range, so without this line it would be written in E notation.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    std::string text = to_text(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  const std::string text = to_text(value, std::chars_format::scientific);  // 1.2e+07, 5e-04
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  // Strips the padding zeros, so "07" becomes "7". The minimum keeps at least one digit even if
  // all of them were zero.
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "E" + sign + exponent;
}

// The seconds always come first and do not depend on the metadata. The four optional keys are
// added in this fixed order, and one that is missing or has no text form is skipped.
Query upload_query(const std::optional<Json>& metadata, double seconds) {
  Query query{{"seconds", java_double(seconds)}};
  if (!metadata || !metadata->is_object()) return query;
  for (const char* key : {"width", "height", "fps", "trigger"}) {
    if (!metadata->contains(key)) continue;
    if (auto text = json::as_string((*metadata)[key])) query.emplace_back(key, std::move(*text));
  }
  return query;
}

dori::Result<Uploaded> upload(const http::Agent& agent, const std::string& base, const std::string& token,
                              const fs::path& video, const fs::path& thumbnail, const Query& query) {
  std::string query_text;
  for (const auto& [name, value] : query) {
    // Only values are encoded; names are expected to be plain words. Seconds 12.5 and width 1920
    // give "?seconds=12.5&width=1920".
    query_text += (query_text.empty() ? "?" : "&") + name + "=" + dori_core::modrinth::form_encode(value);
  }
  http::Request request;
  request.method = "POST";
  request.url = base + "/v1/clips/upload" + query_text;
  request.header("Authorization", "Bearer " + token);
  request.header("Content-Type", "video/mp4");
  request.body = video;
  request.time_limit = std::chrono::seconds(900);
  auto reply = http::request(agent, std::move(request));
  if (!reply) return dori::Error(reply.error().message);
  const std::string text = http::read_body_string(reply.value());
  const auto object = parse_object(text);
  if (reply->status < 200 || reply->status >= 300) {
    // The server's own sentence is preferred; the bare status number is the fallback.
    if (object && object->contains("error") && (*object)["error"].is_string()) {
      return dori::Error((*object)["error"].get<std::string>());
    }
    return dori::Error("HTTP " + std::to_string(reply->status));
  }
  Uploaded uploaded;
  // A 2xx reply without a JSON object still counts as uploaded, with id and link left empty.
  if (object) {
    uploaded.id = string_member(*object, "id");
    uploaded.url = string_member(*object, "url");
    uploaded.expires_at = expires_of(*object);
  }

  std::error_code ec;
  const auto size = fs::file_size(thumbnail, ec);
  // A missing or unreadable thumbnail sets ec and is passed over. The video is already stored by
  // now, so nothing from here on can turn the upload into an error.
  if (!ec && size <= kMaxThumbnailBytes) {
    http::Request thumb;
    thumb.method = "POST";
    thumb.url = base + "/v1/clips/thumb?id=" + dori_core::modrinth::form_encode(uploaded.id);
    thumb.header("Authorization", "Bearer " + token);
    thumb.header("Content-Type", "image/jpeg");
    thumb.body = thumbnail;
    thumb.time_limit = std::chrono::seconds(60);
    static_cast<void>(http::request(agent, std::move(thumb)));
  }
  return uploaded;
}

void save_share(const fs::path& clip, const std::string& name, const Uploaded& uploaded) {
  const std::string file = name + ".json";
  if (!dori_core::files::is_plain_name(file)) return;  // the name stays in the clip's folder
  // The clip folder is the game's: read and written through its descriptor,
  // never through a link.
  const dori::Result<dori::UniqueFd> dir = dori_core::folder_io::open_last_step(clip.parent_path(), false);
  if (!dir) return;
  Json metadata = Json::object();
  if (dori_core::folder_io::stat_at(dir->get(), file, false)) {
    auto bytes = dori_core::folder_io::read_regular(dir->get(), file, kMaxSideFileBytes);
    // Giving up is deliberate for a side file that cannot be read or parsed: writing on would
    // replace the recording's details with the share link alone.
    if (!bytes) return;
    auto parsed = dori_core::parse_json(*bytes);
    if (!parsed || !parsed->is_object()) return;
    metadata = std::move(*parsed);
  }
  metadata["shareUrl"] = uploaded.url;
  // expires_of uses 0 for an unusable time, so that is not recorded as a date.
  if (uploaded.expires_at > 0) metadata["shareExpires"] = uploaded.expires_at;
  static_cast<void>(dori_core::folder_io::write_at(dir->get(), file, http::json_body(metadata)));
}

}  // namespace dori_net::social::clips
