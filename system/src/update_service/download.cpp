#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/source.hpp"
#include "dori/unique_fd.hpp"
#include "http.hpp"

namespace dori_system::update_service {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr int kAttempts = 5;
constexpr int kServerAttempts = 2;
// Bounds one attempt as a whole; a stalled server is given up after it.
constexpr std::uint32_t kAttemptSeconds = 300;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext sha256_context() {
  DigestContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
  return ctx;
}

std::string digest_hex(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

// Percent-encodes everything but the characters an asset name keeps as is.
std::string path_segment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '+';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

std::int64_t file_length(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// The first byte of a "Content-Range: bytes {first}-{last}/{size}" header.
std::optional<std::int64_t> range_start(const http::Response& head) {
  auto range = head.header("Content-Range");
  if (!range || !range->starts_with("bytes ")) return std::nullopt;
  std::int64_t first = 0;
  std::size_t i = 6;
  for (; i < range->size() && (*range)[i] >= '0' && (*range)[i] <= '9'; ++i) {
    if (first > (INT64_MAX - 9) / 10) return std::nullopt;
    first = first * 10 + ((*range)[i] - '0');
  }
  if (i == 6 || i == range->size() || (*range)[i] != '-') return std::nullopt;
  return first;
}

// One attempt: GET from `url` into `part`, resuming from its length.
dori::Status fetch_into(const UpdateSource& source, const std::string& url, const ReleaseAsset& asset,
                        const fs::path& part, std::uint32_t attempt, const ProgressFn& progress) {
  std::int64_t have = file_length(part);
  if (have == asset.size) return dori::ok();
  if (have > asset.size) have = 0;
  dori::UniqueFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!out.valid()) return dori::Error::from_errno();
  if (have <= 0) {
    have = 0;
    if (::ftruncate(out.get(), 0) != 0) return dori::Error::from_errno();
  }

  auto request = http::Request::get(url);
  request.header("User-Agent", user_agent(source.env()));
  if (have > 0) request.header("Range", "bytes=" + std::to_string(have) + "-");

  const auto started = dori::clock::steady_now();
  std::int64_t done = have;
  std::int64_t start_done = have;
  bool positioned = false;
  std::optional<dori::Error> failure;
  auto sink = [&](const http::Response& head, std::string_view block) {
    if (head.status != 200 && head.status != 206) return true;  // an error page never reaches the file
    if (!positioned) {
      positioned = true;
      if (head.status == 200 || range_start(head) != have) {
        // The server sends the whole file: start over.
        done = start_done = 0;
        if (::ftruncate(out.get(), 0) != 0) {
          failure = dori::Error::from_errno();
          return false;
        }
      }
      if (::lseek(out.get(), done, SEEK_SET) < 0) {
        failure = dori::Error::from_errno();
        return false;
      }
    }
    if (static_cast<std::int64_t>(block.size()) > asset.size - done) {
      failure = dori::Error("the server sent more than the " + std::to_string(asset.size) + " bytes of " + asset.name);
      return false;
    }
    if (auto st = dori::write_all(out.get(), block.data(), block.size()); !st) {
      failure = st.error();
      return false;
    }
    done += static_cast<std::int64_t>(block.size());
    if (progress) {
      const double seconds = std::chrono::duration<double>(dori::clock::steady_now() - started).count();
      const double speed = seconds > 0 ? static_cast<double>(done - start_done) / seconds : 0;
      progress(Progress{done, asset.size, speed, attempt});
    }
    return true;
  };
  auto response = detail::secure_get(std::move(request), kAttemptSeconds, sink);
  if (failure) return *failure;
  if (!response) return response.error().wrap("downloading " + url);
  if (response->status == 416) {
    // The part file no longer fits what the server has: start over next time.
    ::ftruncate(out.get(), 0);
  }
  if (response->status != 200 && response->status != 206) {
    return dori::Error(dori::ErrorKind::HttpStatus,
                       "HTTP " + std::to_string(response->status) + " downloading " + url);
  }
  if (!out.close()) return dori::Error::from_errno();
  return dori::ok();
}

// The finished part file against the list: its digest, else its size.
dori::Status check(const ReleaseAsset& asset, const fs::path& part) {
  const std::int64_t length = file_length(part);
  if (length != asset.size) {
    return dori::Error("incomplete download of " + asset.name + ": " + std::to_string(length < 0 ? 0 : length) +
                       " of " + std::to_string(asset.size) + " bytes");
  }
  if (!asset.sha256) return dori::ok();
  auto digest = sha256_file(part);
  if (!digest) return digest.error();
  if (dori::ascii::equal_ignoring_case(*digest, *asset.sha256)) return dori::ok();
  ::unlink(part.c_str());  // bad bytes are never resumed
  return dori::Error("Checksum mismatch downloading " + asset.name + " (expected sha256 " + *asset.sha256 + ")");
}

}  // namespace

dori::Result<std::string> sha256_file(const fs::path& path) {
  dori::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return dori::Error::from_errno();
  DigestContext ctx = sha256_context();
  if (!ctx) return dori::Error("SHA-256 unavailable");
  std::vector<unsigned char> block(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(in.get(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), block.data(), static_cast<std::size_t>(n)) != 1) {
      return dori::Error("SHA-256 unavailable");
    }
  }
  std::string hex = digest_hex(ctx.get());
  if (hex.empty()) return dori::Error("SHA-256 unavailable");
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  DigestContext ctx = sha256_context();
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
  return digest_hex(ctx.get());
}

bool file_has_sha256(const fs::path& path, const ReleaseAsset& asset) {
  if (!asset.sha256) return false;
  auto digest = sha256_file(path);
  return digest && dori::ascii::equal_ignoring_case(*digest, *asset.sha256);
}

dori::Status download(const UpdateSource& source, const ReleaseAsset& asset, const fs::path& part,
                      const ProgressFn& progress) {
  dori::Error failure("no attempt");
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (attempt == kServerAttempts + 1) {
      log(source.env(), "Dori server download of " + asset.name + " didn't work - switching to GitHub");
    }
    if (attempt > 1) dori::clock::sleep(std::chrono::seconds(1));
    const std::string url =
        attempt <= kServerAttempts ? source.server_download_base() + path_segment(asset.name) : asset.url;
    dori::Status st = fetch_into(source, url, asset, part, static_cast<std::uint32_t>(attempt), progress);
    if (st) st = check(asset, part);
    if (st) return st;
    failure = st.error();
  }
  return failure;
}

}  // namespace dori_system::update_service
