/*
 * Fetches shared schematics and market search results over HTTP and stores a chosen schematic in a
 * folder. Every request goes through send_get, which caps the body in memory; fetch adds the
 * player's error messages on top, while preview and the market search handle failures themselves.
 * Replies are read by strict record tables that tie JSON keys to struct members. A download checks
 * the id, gets the whole file, derives a clean file name and only then opens the folder, so a
 * failed request writes nothing.
 */
#include "dori/core/schematic.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "dori/core/download/download.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/strict_json.hpp"

namespace dori_core::strict_json {

// The specialisations in this namespace tell the strict reader which JSON key fills which member.
// The keys are the services' camelCase spellings, so renaming a member must leave the quoted text
// alone.
template <>
struct Record<schematic::Tag> {
  static constexpr std::string_view kExpected = "struct Tag";
  static const auto& fields() {
    static constexpr std::array table{field<&schematic::Tag::name>("name"),
                                      field<&schematic::Tag::color_hex>("colorHex"),
                                      field<&schematic::Tag::slug>("slug")};
    return table;
  }
};

template <>
struct Record<schematic::SearchHit> {
  static constexpr std::string_view kExpected = "struct SearchHit";
  static const auto& fields() {
    using schematic::SearchHit;
    static constexpr std::array table{
        field<&SearchHit::title>("title"),
        field<&SearchHit::slug>("slug"),
        field<&SearchHit::thumbnail>("thumbnail"),
        field<&SearchHit::author_username>("authorUsername"),
        field<&SearchHit::display_type>("displayType"),
        field<&SearchHit::download_count>("downloadCount"),
        field<&SearchHit::view_count>("viewCount"),
        field<&SearchHit::tags>("tags")};
    return table;
  }
};

template <>
struct Record<schematic::Shared> {
  static constexpr std::string_view kExpected = "struct Shared";
  static const auto& fields() {
    using schematic::Shared;
    static constexpr std::array table{field<&Shared::id>("id"),         field<&Shared::title>("title"),
                                      field<&Shared::description>("description"),
                                      field<&Shared::tags>("tags"),     field<&Shared::format>("format"),
                                      field<&Shared::author>("author"), field<&Shared::downloads>("downloads")};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace dori_core::schematic {

namespace http = dori_net::http;

namespace {

constexpr std::uint32_t kAgentSeconds = 20;
// Counted in code points, not bytes: 80 characters can take up to 320 bytes of UTF-8.
constexpr std::int32_t kNameCharacters = 80;

// Whole mebibytes, rounded down: 1572864 bytes gives "1 MiB".
std::string mib(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

// The header's value when it is printable ASCII and tabs only.
std::optional<std::string> usable_header(const std::optional<std::string>& value) {
  // An unusable header counts as an absent one, which makes file_name fall back to the title.
  if (!value || !modrinth::is_plain_header_text(*value)) return std::nullopt;
  return value;
}

bool keeps(UChar32 c) {
  // U8_NEXT gives a negative value for malformed UTF-8; this turns such bytes into "_".
  if (c < 0) return false;
  if (c == ' ' || c == '.' || c == '_' || c == '-' || c == '(' || c == ')') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  // Covers number characters that aren't alphabetic, such as "7" or "½".
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The first 80 characters with everything but letters, digits and " ._-()"
// turned into "_", then dots and blanks trimmed from both ends.
std::string clean_name(std::string_view raw) {
  std::string out;
  std::int32_t i = 0;
  // The ICU macro works with signed 32-bit offsets, hence the casts here and below.
  const auto length = static_cast<std::int32_t>(raw.size());
  for (std::int32_t taken = 0; i < length && taken < kNameCharacters; ++taken) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(raw.data(), i, length, c);
    if (keeps(c)) {
      // Copies the original bytes of the character, since i has already moved past it.
      out.append(raw.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      out += '_';
    }
  }
  // Trimming comes after the replacement: " ../map. " becomes " .._map. " and then "_map". This
  // also keeps names from starting with a dot.
  const auto first = out.find_first_not_of(". ");
  // Nothing but dots and blanks, or no text at all; the caller picks another name.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(". ") - first + 1);
}

std::string file_name(const Shared& schematic, const std::optional<std::string>& header, std::string_view extension) {
  // The extension is stripped as often as it repeats, so with ".litematic" the title
  // "Tower.litematic.litematic" ends up as "Tower.litematic". The 80 character limit applies to
  // the name without it.
  std::string_view raw = header ? std::string_view(*header) : std::string_view(schematic.title);
  while (raw.ends_with(extension)) raw.remove_suffix(extension.size());
  std::string name = clean_name(raw);
  // A title such as "..." cleans to nothing, so the id names the file instead.
  if (name.empty()) name = clean_name(schematic.id);
  return name + std::string(extension);
}

// The id as one path segment of a service URL.
dori::Result<std::string> encoded_id(const std::string& id) {
  // Checked before encoding, so an id that isn't plain is refused before any request is made.
  if (!instance::is_valid_id(id)) return dori::Error("The schematic's id isn't a plain name.");
  return modrinth::form_encode(id);
}

// A GET with the catalogue's User-Agent through a 20 s agent, the body kept
// up to `body_limit` bytes (an error page's body is not kept). `too_long`
// tells a body cut off at the limit.
http::HttpResult<http::Response> send_get(const std::string& url, std::size_t body_limit, bool& too_long) {
  const http::Agent agent = download::http_agent(kAgentSeconds);
  http::Request req = http::Request::get(url);
  req.header("User-Agent", std::string(modrinth::kUserAgent));
  std::string body;
  too_long = false;
  auto response = http::request_to(agent, std::move(req), [&](const http::Response& head, std::string_view block) {
    // Returning true lets the transfer finish normally, so the caller still gets the response with
    // its status but an empty body.
    if (head.status >= 400) return true;
    // Compares with the room left, which can't underflow because the body never grows past the
    // limit. With a limit of 100 and 90 bytes held, a block of 10 fits and one of 11 is cut off.
    if (block.size() > body_limit - body.size()) {
      // Tells a deliberate stop from a network failure, so callers test this flag before they look
      // at the response.
      too_long = true;
      return false;
    }
    body.append(block);
    return true;
  });
  // The blocks were collected here rather than in the response, so the body has to be put back.
  if (response) response->body = std::move(body);
  return response;
}

// An object whose member `key` is the list of records, read strictly from
// the text: a repeated key or a record that can't be read fails it all.
template <class T>
dori::Result<std::vector<T>> read_member_list(std::string_view text, std::string_view key, bool missing_is_empty) {
  // The strict reader reports problems by throwing; the catch below turns them into an ordinary
  // error, so no ReadFailure leaves this function.
  try {
    strict_json::Reader r(text, false);
    if (r.peek() != '{') r.fail("not a JSON object");
    r.begin_object("a JSON object");
    // Being optional, it tells a member not seen yet from an empty list, which both the duplicate
    // and the missing checks need.
    std::optional<std::vector<T>> list;
    while (auto name = r.next_key()) {
      if (*name != key) {
        // The value of another member must still be consumed, or the reader wouldn't stand at the
        // next key.
        r.skip();
        continue;
      }
      if (list) r.fail("duplicate field `" + *name + "`");
      if (r.peek() != '[') r.fail(std::string(key) + " is not a list");
      list.emplace();
      strict_json::Read<std::vector<T>>::read(r, *list);
    }
    r.end();
    // Reached only once the whole text has been read, so a syntax error is reported ahead of a
    // missing member.
    if (!list && !missing_is_empty) r.fail("missing field `" + std::string(key) + "`");
    return list ? std::move(*list) : std::vector<T>{};
  } catch (const strict_json::ReadFailure& failure) {
    return dori::Error(failure.message);
  }
}

}  // namespace

dori::Result<Shared> read_shared(std::string_view json_text) {
  return strict_json::read_text<Shared>(json_text);
}

// The "items" member is required here: an empty list is fine, a missing one is an error.
dori::Result<std::vector<Shared>> read_shared_list(std::string_view json_text) {
  return read_member_list<Shared>(json_text, "items", false);
}

namespace {

// `missing` is what a 404 tells the player; the status and the address go to
// the log.
dori::Result<http::Response> fetch(const std::string& url, std::size_t body_limit, std::string_view missing) {
  bool too_long = false;
  auto response = send_get(url, body_limit, too_long);
  // Comes before the response check, otherwise a body that was cut off could be reported as a
  // connection problem.
  if (too_long) return dori::Error("The reply from Dori is larger than " + mib(body_limit) + ".");
  if (!response) {
    const dori::Error transport = response.error().to_error();
    // Keeps the kind of the transport error for callers that branch on it, and the details as the
    // cause.
    return dori::Error(transport.kind, "Couldn't reach Dori").with_cause(transport);
  }
  if (response->status >= 400) {
    log_info("Dori answered " + std::to_string(response->status) + " for " + url);
    // With no text given for a missing item, a 404 gets the general sentence for its status.
    const bool gone = response->status == 404 && !missing.empty();
    return dori::Error(dori::ErrorKind::HttpStatus,
                       gone ? std::string(missing) : network::status_sentence(response->status));
  }
  return std::move(*response);
}

}  // namespace

dori::Result<http::Response> get(const std::string& url, std::size_t body_limit) { return fetch(url, body_limit, {}); }

std::optional<std::string> preview(const std::string& base, const std::string& id) {
  auto segment = encoded_id(id);
  if (!segment) return std::nullopt;
  // A record without a picture answers 404: no line in the log for that.
  bool too_long = false;
  auto response = send_get(base + "/v1/schematics/" + *segment + "/preview", kPreviewLimit, too_long);
  // A missing picture is not an error to the caller, so a bad id, a network failure, an oversized
  // body and an error status all give nothing.
  if (too_long || !response || response->status >= 400) return std::nullopt;
  return std::move(response->body);
}

dori::Status download(const std::string& base, const Shared& schematic, const std::filesystem::path& folder,
                      std::string_view extension) {
  auto segment = encoded_id(schematic.id);
  if (!segment) return segment.error();
  auto response = fetch(base + "/v1/schematics/" + *segment + "/file", kFileLimit,
                        "That schematic isn't available any more");
  if (!response) return response.error();
  // The name the server sends wins over the title, but it goes through the same cleaning, so a "/"
  // in it becomes "_".
  const std::string name = file_name(schematic, usable_header(response->header("X-Dori-File-Name")), extension);
  // A profile's schematics folder belongs to its game: the folder is not
  // followed when it is a link, and nothing in it is written through.
  auto opened = folder_io::open_last_step(folder, true);
  if (!opened) return opened.error();
  return folder_io::write_at(opened->get(), name, response->body);
}

dori::Result<std::vector<SearchHit>> read_market_posts(std::string_view json_text) {
  // A reply without "posts" counts as no results, unlike the "items" list above.
  return read_member_list<SearchHit>(json_text, "posts", true);
}

dori::Result<std::vector<SearchHit>> search_market(const std::string& api_base, std::string_view query) {
  if (api_base.empty()) return dori::Error("RavedizOviziz's address isn't set.");
  // The query is free text, so it is encoded to keep characters such as "&" from starting another
  // parameter.
  const std::string url = api_base + "/posts/search?q=" + modrinth::form_encode(query);
  bool too_long = false;
  auto response = send_get(url, kMarketReplyLimit, too_long);
  if (too_long) return dori::Error("The reply from RavedizOviziz is larger than " + mib(kMarketReplyLimit) + ".");
  if (!response) {
    const dori::Error transport = response.error().to_error();
    return dori::Error(transport.kind, "Interrupted contacting RavedizOviziz").with_cause(transport);
  }
  if (response->status >= 400) {
    return dori::Error(dori::ErrorKind::HttpStatus,
                       "HTTP " + std::to_string(response->status) + " from RavedizOviziz: " + url);
  }
  // Any status below 400 gets here, and the body must then parse as a search reply.
  return read_market_posts(response->body);
}

}  // namespace dori_core::schematic
