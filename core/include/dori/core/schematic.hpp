#pragma once
// Shared schematics on the launcher's service (the record of one, its list
// reply, the GET behind every schematic request, the preview fetch and the
// file download) and the posts of the outside market RavedizOviziz. Every
// call that sends a request blocks; run it on a worker thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_core::schematic {

struct Shared {
  std::string id;
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  // The file's format: "litematic" for a Litematica file.
  std::string format;
  std::string author;
  std::uint64_t downloads = 0;
};

// One shared schematic from a JSON object. Unknown keys are skipped, missing
// ones stay empty; a repeated key, a value of another type (null included),
// "tags" that are not a list of texts or a "downloads" that is not a whole
// number from 0 to 2^64 - 1 is an error.
dori::Result<Shared> read_shared(std::string_view json_text);
// The service's list reply: an object whose "items" is the list of records,
// in order. Anything else (no "items", null, a record that can't be read)
// fails the whole list.
dori::Result<std::vector<Shared>> read_shared_list(std::string_view json_text);

inline constexpr std::size_t kPreviewLimit = 4ull * 1024 * 1024;
inline constexpr std::size_t kFileLimit = 32ull * 1024 * 1024;
inline constexpr std::size_t kListLimit = 64ull * 1024 * 1024;

// GET with the catalogue's fixed User-Agent and a 20 s agent. The body is
// kept up to `body_limit` bytes; a longer one fails the call. Fails with
// "Couldn't reach Dori" (the transport failure as its cause) or the status's
// sentence for a status of 400 or more, whose body is not read; the status
// goes to the log.
dori::Result<dori_net::http::Response> get(const std::string& url, std::size_t body_limit = kListLimit);

// The preview picture's bytes (at most 4 MiB); nothing on any failure.
std::optional<std::string> preview(const std::string& base, const std::string& id);

// Saves the schematic's file (at most 32 MiB) in `folder`, creating it, as a
// cleaned name that stays inside the folder followed by `extension` (the
// extension of the folder's kind of file, so the folder's listing finds it);
// the file replaces one of the same name in one step. A 404 fails with
// "That schematic isn't available any more".
dori::Status download(const std::string& base, const Shared& schematic, const std::filesystem::path& folder,
                      std::string_view extension);

// One tag of a market post; null or missing texts are none.
struct Tag {
  std::optional<std::string> name;
  std::optional<std::string> color_hex;  // "colorHex"
  std::optional<std::string> slug;
};

// One post of the market's search.
struct SearchHit {
  std::optional<std::string> title;
  std::optional<std::string> slug;
  std::optional<std::string> thumbnail;
  std::optional<std::string> author_username;  // "authorUsername"
  std::optional<std::string> display_type;     // "displayType"
  std::uint64_t download_count = 0;            // "downloadCount"; null is an error
  std::uint64_t view_count = 0;                // "viewCount"; null is an error
  std::optional<std::vector<Tag>> tags;
};

inline constexpr std::size_t kMarketReplyLimit = 32ull * 1024 * 1024;

// The market's search reply: an object whose "posts" is the list of posts
// (none when it is missing). Fails with "not a JSON object", "posts is not
// a list" or the reader's text for the first post that can't be read.
dori::Result<std::vector<SearchHit>> read_market_posts(std::string_view json_text);

// Searches the market's API base ("{base}/posts/search?q={query}", the query
// form-encoded as it is, with the catalogue's User-Agent and a 20 s agent).
// Fails without a request when the base is empty; with "Interrupted
// contacting RavedizOviziz" when the request fails on the way, "HTTP {} from
// RavedizOviziz: {}" (status and address) for a status of 400 or more, and
// for a reply above 32 MiB or one read_market_posts refuses.
dori::Result<std::vector<SearchHit>> search_market(const std::string& api_base, std::string_view query);

}  // namespace dori_core::schematic
