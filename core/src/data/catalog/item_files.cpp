/*
 * Fetches cosmetic files by id into a cache folder and hands out their paths or bytes.
 * file_or_placeholder asks fetch_file, which looks on disk first and goes to the network through
 * download_file only when it has to. A full file is stored under its id, which is the SHA-256 of
 * its bytes, and so never goes out of date. A provisional one lies beside it with the ending
 * .preview and counts as fresh only for a limited time.
 */
#include "dori/core/data/catalog/item_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/network/network.hpp"

namespace dori_core::data::catalog {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr std::uint32_t kAgentSeconds = 60;
constexpr std::size_t kFileLimit = 256ull << 20;
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

fs::path files_dir(const fs::path& data_dir) { return data_dir / "cache" / "cosmetics" / "files"; }

std::optional<struct stat> regular_status(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st;
}

// Whether the file was changed less than the window ago (a time ahead of
// the clock counts as old).
bool is_fresh(const struct stat& st) {
  const auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                              std::chrono::nanoseconds(st.st_mtim.tv_nsec));
  const auto age = dori::clock::wall_now() - modified;
  return age >= std::chrono::seconds(0) && age < std::chrono::seconds(kProvisionalSeconds);
}

bool is_picture(std::string_view bytes) {
  return bytes.starts_with(kPngSignature) || bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

}  // namespace

// The id becomes a file name and part of a URL; with only 0-9 and a-f let through, it can hold no
// separator or dot. Capitals are refused too, because fetch_file compares the id with the computed
// digest as plain text.
bool is_file_id(std::string_view file_id) {
  if (file_id.size() != 64) return false;
  for (char c : file_id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A status other than 200 comes back as a Download with an empty body, not as an error; fetch_file
// needs that to tell a 404 from a failed request.
dori::Result<Download> download_file(const std::optional<std::string>& session_token, const std::string& url) {
  http::Request request = http::Request::get(url);
  if (session_token) request.header("Authorization", "Bearer " + *session_token);
  Download out;
  bool too_large = false;
  auto sink = [&](const http::Response& head, std::string_view block) {
    if (head.status != 200) return true;  // an error page is not kept
    // Checked before the block is appended, so the body never grows past the limit; exactly 256
    // MiB still passes.
    if (out.body.size() + block.size() > kFileLimit) {
      too_large = true;
      return false;
    }
    out.body.append(block);
    return true;
  };
  auto response = http::request_to(download::http_agent(kAgentSeconds), std::move(request), sink);
  if (!response) {
    if (too_large) return dori::Error("The item file is larger than 256 MiB");
    return response.error().to_error();
  }
  out.status = response->status;
  out.provisional = response->header("X-Dori-Preview").has_value();
  if (out.status != 200) out.body.clear();
  return out;
}

std::optional<fs::path> fetch_file(const fs::path& data_dir, std::string_view file_id, bool accept_provisional) {
  if (!is_file_id(file_id)) return std::nullopt;
  const fs::path folder = files_dir(data_dir);
  const fs::path main = folder / std::string(file_id);
  const fs::path preview = folder / (std::string(file_id) + ".preview");
  if (regular_status(main)) return main;
  // A fresh preview answers without a request, even for a caller that does not accept previews:
  // that one gets nothing until the window has passed.
  if (auto st = regular_status(preview); st && is_fresh(*st)) {
    return accept_provisional ? std::optional<fs::path>(preview) : std::nullopt;
  }
  const auto base = network::service_address(data_dir);
  if (!base) return std::nullopt;

  const auto stored = [&]() -> std::optional<fs::path> {
    const auto token = network::backend()->session_token();
    auto answer = download_file(token, *base + "/v1/assets/file/" + std::string(file_id));
    // Only a 404 leads to the second address; any other failure ends the attempt.
    if (answer && answer->status == 404) answer = download_file(token, *base + "/v1/cosmetics/file/" + std::string(file_id));
    if (!answer || answer->status != 200) return std::nullopt;
    if (answer->provisional) {
      // Provisional bytes are not matched against the id, so their size and leading signature are
      // checked in place of the digest.
      if (answer->body.size() > kProvisionalLimit || !is_picture(answer->body)) return std::nullopt;
      if (!files::write_atomic(preview, std::move(answer->body))) return std::nullopt;
      return preview;
    }
    if (download::sha256_hex(answer->body) != file_id) return std::nullopt;
    // The preview is removed only after this write has succeeded, so a failed write leaves it
    // available.
    if (!files::write_atomic(main, std::move(answer->body))) return std::nullopt;
    (void)files::remove_any(preview);
    return main;
  }();
  if (stored) {
    if (*stored == preview && !accept_provisional) return std::nullopt;
    return stored;
  }
  // Nothing new was stored, so a preview past its window still serves a caller that accepts one.
  if (accept_provisional && regular_status(preview)) return preview;
  return std::nullopt;
}

// The placeholder stands in both when no path was found and when the file found can't be read back
// within the size limit.
std::string file_or_placeholder(const fs::path& data_dir, std::string_view file_id, bool accept_provisional) {
  if (const auto path = fetch_file(data_dir, file_id, accept_provisional)) {
    if (auto bytes = folder_io::read_regular(AT_FDCWD, *path, kFileLimit)) return std::move(*bytes);
  }
  return std::string(PLACEHOLDER_PNG);
}

}  // namespace dori_core::data::catalog
