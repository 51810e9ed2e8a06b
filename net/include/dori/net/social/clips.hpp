#pragma once
// Sharing a recorded clip: the upload's query from the clip's metadata, the
// upload (the video streamed from its file, then the thumbnail) and the share
// link kept in the clip's metadata file. Every call blocks: the clip-sharing
// worker thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::social::clips {

using Query = std::vector<std::pair<std::string, std::string>>;

struct Uploaded {
  std::string id;
  std::string url;
  std::int64_t expires_at = 0;  // `expiresAt`; 0 when the reply has no usable value
};

// "seconds" (in Java's number form: 30.0, 4.0E-4), then the metadata's
// "width", "height", "fps" and "trigger" that read as text.
Query upload_query(const std::optional<dori_core::Json>& metadata, double seconds);
// Java's Double.toString of the value.
std::string java_double(double value);
// POST {base}/v1/clips/upload{query} (video/mp4, 900 s), then the thumbnail
// (under 1 MiB) to /v1/clips/thumb?id={id}, its outcome dropped.
dori::Result<Uploaded> upload(const dori_net::http::Agent& agent, const std::string& base, const std::string& token,
                              const std::filesystem::path& video, const std::filesystem::path& thumbnail,
                              const Query& query);
// "shareUrl" and, when the link expires, "shareExpires" in {clip folder}/{name}.json;
// a metadata file that is not a JSON object, is larger than
// kMaxSideFileBytes or is no regular file is left alone.
inline constexpr std::size_t kMaxSideFileBytes = 1u << 20;
void save_share(const std::filesystem::path& clip, const std::string& name, const Uploaded& uploaded);

}  // namespace dori_net::social::clips
