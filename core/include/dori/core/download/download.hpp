#pragma once
// Verified downloads: files reach the disk beside their final name, are
// checked against their SHA-1 (or SHA-512) and only then moved into place. Files verified
// once are trusted while their size and modification time stay the same.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/net/http.hpp"
#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

struct stat;

namespace dori_core {
struct Env;
}

namespace dori_core::download {

// Called with counts of bytes that add up to the bytes written or found.
using Progress = std::function<void(std::uint64_t bytes)>;

inline constexpr std::uint32_t kFileSeconds = 120;
inline constexpr std::size_t kFetchLimit = 64ull * 1024 * 1024;

// A new agent: the whole of each request bounded by `seconds`, connecting by
// 15 s, up to 10 redirects followed (never from https to http), statuses
// returned as responses.
dori_net::http::Agent http_agent(std::uint32_t seconds);

// GET with a new agent of that limit; the whole body, at most `limit`
// bytes (what the file carries: a checksum, a list).
dori::Result<std::string> fetch(const std::string& url, std::uint32_t seconds, std::size_t limit = kFetchLimit);
// Whether the address is http:// or https:// (any letter case): the only
// addresses a file named by the catalogue or a pack is fetched from.
bool is_web_address(std::string_view url);

// A digest a file is checked against, in hexadecimal digits compared with
// ASCII case ignored.
struct Checksum {
  enum class Kind { Sha1, Sha512, Sha256 };
  Kind kind = Kind::Sha1;
  std::string hex;
};

// Makes `path` exist with the expected content. `expected_sha1` is compared
// with ASCII case ignored; a negative `expected_size` means unknown.
// Downloads of the same path run one at a time. The bytes go to a new file
// with a random name in the opened folder (never through what stands there)
// and are moved over the name only once checked; a link in the file's place
// counts as no file, and a link in the folder's place is refused (the
// missing folders are made).
dori::Status download_verified(const Env& env, const std::string& url, const std::filesystem::path& path,
                               const std::optional<std::string>& expected_sha1, std::int64_t expected_size,
                               const Progress& progress = {});
// The same, checked against a SHA-1 or SHA-512 digest.
dori::Status download_checked(const Env& env, const std::string& url, const std::filesystem::path& path,
                              const Checksum& expected, std::int64_t expected_size, const Progress& progress = {});

// The same for `name` in the opened folder `dir` (a folder another program
// may change, as a profile's): the file is checked every time, never taken
// from the verified-files table.
dori::Status download_checked_at(const Env& env, const std::string& url, int dir, const std::string& name,
                                 const Checksum& expected, std::int64_t expected_size, const Progress& progress = {});
// The same with the SHA-1 the catalogue may give (none: the file is taken
// as it comes).
dori::Status download_verified_at(const Env& env, const std::string& url, int dir, const std::string& name,
                                  const std::optional<std::string>& expected_sha1, std::int64_t expected_size,
                                  const Progress& progress = {});

// The file's SHA-1 as 40 lower-case hexadecimal digits; only a regular
// file is read.
dori::Result<std::string> sha1_file(const std::filesystem::path& path);
// The same for a file the caller opened (with O_NONBLOCK, so that a FIFO
// never waits); an invalid `file` gives the failure in errno.
dori::Result<std::string> sha1_opened(dori::UniqueFd file);
// The SHA-1 of bytes in memory; empty if the digest is unavailable.
std::string sha1_hex(std::string_view bytes);
// The SHA-512 of bytes in memory as 128 lower-case hexadecimal digits; empty
// if the digest is unavailable.
std::string sha512_hex(std::string_view bytes);
// The same for SHA-256, 64 digits: the content id of the cosmetics files.
std::string sha256_hex(std::string_view bytes);

// The verified-files cache ({data_dir}/cache/verified-files.tsv). The table
// is loaded once per process, by the first of these calls.
void load_verified_files(const Env& env);
void record_verified(const Env& env, const std::filesystem::path& path, const std::string& sha1);
// Whether the file at `path` (the text of the path download_verified is
// given), whose status is `st`, is one download_verified takes as it is
// without reading it: a regular file of `expected_size` bytes (any when
// negative) recorded in the table as holding `sha1` at its size and
// modification time.
bool recorded_verified(const Env& env, const std::string& path, const struct stat& st, const std::string& sha1,
                       std::int64_t expected_size);
// Writes the table when it changed since the last save; failures are ignored
// and retried by the next save.
void save_verified_files(const Env& env);

// Runs job(0) ... job(jobs - 1) on worker_count(jobs) threads that take the
// next index from a shared counter and go on after a failure. Returns the
// first failure recorded, once every worker has ended.
inline constexpr std::size_t kMaxWorkers = 24;
std::size_t worker_count(std::size_t jobs);
dori::Status run_workers(std::size_t jobs, const std::function<dori::Status(std::size_t index)>& job);

}  // namespace dori_core::download
