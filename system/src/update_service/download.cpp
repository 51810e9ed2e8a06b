/*
 * Downloads a release asset to a file and accepts it only when its SHA-256 matches the release
 * list. download refuses an asset without a usable digest, then Downloader::run makes numbered
 * attempts, each a fetch that ends in verify. The file at the destination carries the progress:
 * whatever an attempt leaves there is where the next one resumes, also in a later call. Attempts
 * start at the Dori server if it has an address for the asset, and move to GitHub when it is busy
 * or keeps failing.
 */
#include "dori/system/update_service/download.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/unique_fd.hpp"
#include "update_service/http.hpp"

namespace dori_system::update_service {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr std::int64_t kProgressStep = 262'144;
constexpr std::size_t kHashBlock = 65'536;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Null when the context can't be allocated or initialised; both callers test for that before they
// hash.
DigestContext sha256_context() {
  DigestContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
  return ctx;
}

// Ends the hash, so the context takes no more data afterwards. An empty string means failure,
// since a real digest has at least one byte.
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

// -1 when the file can't be examined, which keeps a missing file apart from an empty one.
std::int64_t file_length(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::string duration_text(std::chrono::milliseconds d) {
  return d.count() % 1000 == 0 ? std::to_string(d.count() / 1000) + " s" : std::to_string(d.count()) + " ms";
}

// A Content-Length as a signed decimal with an optional sign; -1 otherwise.
std::int64_t content_length(const std::optional<std::string>& value) {
  if (!value || value->empty()) return -1;
  std::string_view text = *value;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Eighteen digits at most, 999,999,999,999,999,999, fit in 64 signed bits, so the loop below
  // needs no overflow check.
  if (text.empty() || text.size() > 18) return -1;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// What run does next: Mismatch goes to the next attempt without a pause, Busy repeats the same
// attempt at GitHub, and Failed is logged and waited out.
enum class Outcome { Done, Mismatch, Busy, Failed };

struct Attempt {
  Outcome outcome = Outcome::Done;
  dori::Error failure;
  std::uint16_t status = 0;  // with Busy
};

Attempt failed(dori::Error e) { return Attempt{Outcome::Failed, std::move(e), 0}; }

class Downloader {
 public:
  // Works out both addresses from the one in the release list by swapping the prefix and keeping
  // the rest. An address with neither prefix is used as it is, and service_ stays empty. The
  // arguments are held by reference, so they must outlive the object.
  Downloader(const UpdateService& us, const Asset& asset, const fs::path& destination, const ProgressFn& progress)
      : us_(us), asset_(asset), destination_(destination), progress_(progress) {
    const std::string& url = asset.browser_download_url;
    if (url.starts_with(us.service_download_base)) {
      service_ = url;
      github_ = us.github_download_prefix + url.substr(us.service_download_base.size());
    } else {
      if (url.starts_with(us.github_download_prefix)) {
        service_ = us.service_download_base + url.substr(us.github_download_prefix.size());
      }
      github_ = url;
    }
  }

  dori::Status run() {
    std::optional<dori::Error> last;
    for (std::uint32_t n = 1; n <= kDownloadAttempts; ++n) {
      Attempt attempt;
      for (;;) {  // an attempt the Dori server was too busy for is made again at GitHub
        // The Dori server gets attempts 1 and 2 at most; switched_ ends its turn for the rest of
        // the run.
        const bool to_service = n <= 2 && service_ && !switched_;
        if (!to_service && service_ && (n == 3 || switched_)) {
          log(us_.env, "Dori server download of " + asset_.name + " didn't work - switching to GitHub");
        }
        attempt = fetch(to_service ? *service_ : github_, to_service, n);
        if (attempt.outcome == Outcome::Done) {
          log(us_.env, "Downloaded " + asset_.name + " (" + std::to_string(std::max<std::int64_t>(
                                                                 file_length(destination_), 0)) +
                           " bytes, attempt " + std::to_string(n) + ")");
          return dori::ok();
        }
        // Busy comes only from the Dori server and sets switched_, so the inner loop runs twice at
        // most.
        if (attempt.outcome != Outcome::Busy) break;
        log(us_.env, "Dori server answered " + std::to_string(attempt.status) + " for " + asset_.name +
                         " - GitHub instead");
        switched_ = true;
      }
      if (attempt.outcome == Outcome::Mismatch) continue;
      log(us_.env, "Attempt " + std::to_string(n) + "/" + std::to_string(kDownloadAttempts) + " for " + asset_.name +
                       " failed: " + attempt.failure.full());
      last = attempt.failure;
      if (n < kDownloadAttempts) {
        // Doubles from one second: 1, 2, 4, 8, then 15 where 16 would follow. The last attempt is
        // followed by no pause.
        us_.pause(std::chrono::milliseconds(std::min<std::int64_t>(1000LL << (n - 1), 15'000)));
      }
    }
    dori::Error final("Download of " + asset_.name + " failed after " + std::to_string(kDownloadAttempts) +
                      " attempts: " + (last ? last->text() : std::string("unknown error")));
    if (last) final.cause = last->cause;
    return final;
  }

 private:
  // One request at most, continuing from what is on disk. On failure the partial file stays for
  // the next attempt to extend.
  Attempt fetch(const std::string& url, bool to_service, std::uint32_t n) {
    std::int64_t offset = std::max<std::int64_t>(file_length(destination_), 0);
    // A file longer than the asset can't be the start of it, so it is dropped rather than resumed.
    if (asset_.size > 0 && offset > asset_.size) {
      if (::unlink(destination_.c_str()) != 0) return failed(dori::Error::from_errno());
      offset = 0;
    }
    // All bytes are already there, so only the checksum is left to do; a Range starting at the end
    // would ask for nothing.
    if (asset_.size > 0 && offset == asset_.size) return verify();

    auto request = http::Request::get(url);
    request.header("User-Agent", user_agent(us_.env));
    // With 100 bytes on disk this asks for "bytes=100-", that is from the 101st byte on.
    if (offset >= 1) request.header("Range", "bytes=" + std::to_string(offset) + "-");
    auto stream = detail::BodyStream::open(std::move(request), us_.answer_limit, us_.stall_limit);
    if (!stream) return failed(stream.error());
    const std::uint16_t status = stream->status();
    if (status != 200 && status != 206) {
      if (to_service && (status == 404 || status == 429 || status == 503)) {
        return Attempt{Outcome::Busy, dori::Error("Dori server answered " + std::to_string(status)), status};
      }
      return failed(dori::Error(dori::ErrorKind::HttpStatus, "server answered " + std::to_string(status)));
    }
    // A server may ignore the Range and answer 200 with the whole body. The file is then truncated
    // and counted from 0, as appending would repeat the first part.
    const bool resuming = status == 206 && offset >= 1;
    if (!resuming) offset = 0;
    // Content-Length covers only the part being sent: resuming at 100 with a length of 900 gives
    // 1000. If it is absent too, the total comes out below the offset, and the check for an early
    // end can't trigger.
    const std::int64_t total =
        asset_.size > 0 ? asset_.size : offset + content_length(stream->header("Content-Length"));
    log(us_.env, "Attempt " + std::to_string(n) + ": " + asset_.name + " HTTP " + std::to_string(status) +
                     (resuming ? ", resuming at " + std::to_string(offset) : std::string()) + ", total " +
                     std::to_string(total));

    dori::UniqueFd out(::open(destination_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (resuming ? O_APPEND : O_TRUNC),
                              0666));
    if (!out.valid()) return failed(dori::Error::from_errno());
    std::int64_t done = offset;
    // Starts at 0 even when resuming, so a download resumed beyond one step reports its position
    // with the first block.
    std::int64_t reported = 0;
    const auto body_started = dori::clock::steady_now();
    std::string block;
    for (;;) {
      auto more = stream->next(block);
      if (!more) {
        if (more.error().kind != dori::ErrorKind::HttpTimeout) return failed(more.error());
        return failed(dori::Error(dori::ErrorKind::HttpTimeout, "no data for " + duration_text(us_.stall_limit) +
                                                                     " (at " + std::to_string(done) + " bytes)")
                          .with_cause(more.error()));
      }
      if (!*more) break;
      const auto size = static_cast<std::int64_t>(block.size());
      // Checked before the write, so the file never grows past the listed size. done can't exceed
      // that size here, which keeps the subtraction from going negative.
      if (asset_.size > 0 && size > asset_.size - done) {
        return failed(dori::Error("the server sent more than the " + std::to_string(asset_.size) + " bytes of " +
                                  asset_.name));
      }
      if (auto st = dori::write_all(out.get(), block.data(), block.size()); !st) return failed(st.error());
      done += size;
      if (progress_ && (done > reported + kProgressStep || done == total)) {
        const double seconds = std::chrono::duration<double>(dori::clock::steady_now() - body_started).count();
        // Counts only the bytes of this attempt, not those resumed from disk. In the first 0.2
        // seconds the speed is given as 0, because so short a time would yield an erratic figure.
        const auto speed = seconds > 0.2 ? static_cast<std::int64_t>(static_cast<double>(done - offset) / seconds) : 0;
        progress_(Progress{asset_.name, done, total, speed, n});
        reported = done;
      }
    }
    if (total >= 1 && done < total) {
      return failed(dori::Error("connection ended at " + std::to_string(done) + " of " + std::to_string(total) +
                                " bytes"));
    }
    // Closing can still report a failed write, so it must succeed before the file is hashed.
    if (!out.close()) return failed(dori::Error::from_errno());
    return verify();
  }

  // Relies on download having checked that the digest is present. A file that doesn't match is
  // deleted; otherwise the next attempt would find the same bad bytes and resume from them or
  // check them again.
  Attempt verify() {
    auto actual = sha256_file(destination_);
    if (!actual) return failed(actual.error());
    if (dori::ascii::equal_ignoring_case(*actual, *asset_.digest)) return Attempt{};
    log(us_.env, "Checksum mismatch for " + asset_.name + " (expected " + *asset_.digest + ", got " + *actual + ")");
    ::unlink(destination_.c_str());
    // The first mismatch of a run gets a fresh download at once. A later one counts as an ordinary
    // failure, with its own message and the usual pause.
    if (!mismatch_seen_) {
      mismatch_seen_ = true;
      return Attempt{Outcome::Mismatch, {}, 0};
    }
    return failed(dori::Error("Download of " + asset_.name +
                              " was corrupted twice - check your connection or antivirus"));
  }

  const UpdateService& us_;
  const Asset& asset_;
  const fs::path& destination_;
  const ProgressFn& progress_;
  std::optional<std::string> service_;
  std::string github_;
  bool switched_ = false;
  bool mismatch_seen_ = false;
};

}  // namespace

// Hashes the file block by block, so memory use doesn't grow with its size. Gives lowercase hex.
dori::Result<std::string> sha256_file(const fs::path& path) {
  dori::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return dori::Error::from_errno();
  DigestContext ctx = sha256_context();
  if (!ctx) return dori::Error("SHA-256 unavailable");
  std::vector<unsigned char> block(kHashBlock);
  for (;;) {
    const ssize_t n = ::read(in.get(), block.data(), block.size());
    // A signal interrupted the read before any data came; this is no error of the file, so the
    // read is repeated.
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

// Empty on failure, so a caller must not take the result for a digest without checking.
std::string sha256_hex(std::string_view bytes) {
  DigestContext ctx = sha256_context();
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
  return digest_hex(ctx.get());
}

// The length is compared first, which spares hashing a file that can't match. A file that is
// missing or can't be read counts as not matching.
bool file_has_sha256(const fs::path& path, const Asset& asset) {
  if (file_length(path) != asset.size || !asset.digest || !is_sha256_hex(*asset.digest)) return false;
  auto digest = sha256_file(path);
  return digest && dori::ascii::equal_ignoring_case(*digest, *asset.digest);
}

// The digest is checked before any request, as the download could not be accepted without it and
// verify reads it unconditionally.
dori::Status download(const UpdateService& us, const Asset& asset, const fs::path& destination,
                      const ProgressFn& progress) {
  if (!asset.digest || !is_sha256_hex(*asset.digest)) {
    return dori::Error("The release list gives no SHA-256 for " + asset.name + ", so it can't be checked");
  }
  return Downloader(us, asset, destination, progress).run();
}

}  // namespace dori_system::update_service
