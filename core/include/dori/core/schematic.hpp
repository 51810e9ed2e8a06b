#pragma once
// Shared schematics on the launcher's service: the record of one, the GET
// behind every schematic request, the preview fetch and the file download.
// Every call blocks; run it on a worker thread.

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

struct Tag {
  std::string name;
  std::string color_hex;  // "colorHex"
  std::string slug;
};

struct Shared {
  std::string id;
  std::string title;
  std::string description;
  std::vector<Tag> tags;
  // "litematic" for a Litematica file; anything else is the launcher's own
  // format.
  std::string format;
  std::string author;
  std::int64_t downloads = 0;
};

// One shared schematic from a JSON object. Unknown keys are skipped, missing
// ones stay empty; a repeated key, a value of another type (null included) or
// a "downloads" that is not a whole signed 64-bit number is an error.
dori::Result<Shared> read_shared(std::string_view json_text);

// ".litematic" for the format "litematic", else ".verezevev".
std::string_view file_extension(const Shared& schematic);

inline constexpr std::size_t kPreviewLimit = 4ull * 1024 * 1024;
inline constexpr std::size_t kFileLimit = 32ull * 1024 * 1024;
inline constexpr std::size_t kListLimit = 64ull * 1024 * 1024;

// GET with the catalogue's fixed User-Agent and a 20 s agent. The body is
// kept up to `body_limit` bytes; a longer one fails the call. Fails with
// "Couldn't reach Dori" (the transport failure as its cause) or
// "HTTP {} from Dori" for a status of 400 or more, whose body is not read.
dori::Result<dori_net::http::Response> get(const std::string& url, std::size_t body_limit = kListLimit);

// The preview picture's bytes (at most 4 MiB); nothing on any failure.
std::optional<std::string> preview(const std::string& base, const std::string& id);

// Saves the schematic's file (at most 32 MiB) in `folder`, creating it, under
// a cleaned name that stays inside the folder; the file replaces one of the
// same name in one step.
dori::Status download(const std::string& base, const Shared& schematic, const std::filesystem::path& folder);

}  // namespace dori_core::schematic
