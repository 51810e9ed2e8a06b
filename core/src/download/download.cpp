/*
 * Brings remote content to disk and accepts it only if it matches the expected digest, when the
 * caller gives one. The path-based entry points take a per-path lock, open the parent folder and
 * then work through its descriptor; the descriptor-based ones skip both the lock and the table of
 * verified files. Before the network is used, a file already in place is judged by its size, then
 * by the table, then by hashing it. That table is shared by the whole process under its own mutex,
 * is read on first use and reaches the disk only through save_verified_files, so a caller has to
 * save for new records to outlive the process.
 */
#include "dori/core/download/download.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/download/detail.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/thread.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::download {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr std::size_t kHashBlock = 64 * 1024;
// Largest piece written and hashed between two progress calls: a 40 KiB block from the network is
// reported as 16, 16 and 8 KiB.
constexpr std::size_t kWriteBlock = 16 * 1024;

struct Meta {
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

Meta meta_of(const struct stat& st) {
  Meta m;
  m.size = static_cast<std::uint64_t>(st.st_size);
  // Times before 1970 stay 0, so a stamp has no minus sign in it. A time of 12 s and 345678901 ns
  // becomes 12000 + 345 = 12345.
  if (st.st_mtim.tv_sec >= 0) {
    m.modified_ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  }
  return m;
}

// Follows a link, unlike regular_metadata, and so describes the file that the path finally leads
// to.
dori::Result<Meta> metadata(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return dori::Error::from_errno();
  return meta_of(st);
}

// "{size}|{modified_ms}|", the part of a fingerprint the file's status gives.
class Stamp {
 public:
  // Size 1024 and time 5000 give "1024|5000|", a length of 10. to_chars writes no terminating
  // null, so the length has to be kept beside the text.
  explicit Stamp(const Meta& m) {
    char* end = std::to_chars(text_, text_ + sizeof text_, m.size).ptr;
    *end++ = '|';
    end = std::to_chars(end, text_ + sizeof text_, m.modified_ms).ptr;
    *end++ = '|';
    length_ = static_cast<std::size_t>(end - text_);
  }
  // Points into this object, so the view must not outlive the Stamp.
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[48];  // two 20-digit numbers and their bars
  std::size_t length_;
};

// "{size}|{modified_ms}|{digest in lower case}"
std::string fingerprint(const Meta& m, const std::string& digest) {
  return std::string(Stamp(m).view()) + dori::ascii::lower(digest);
}

// Whether `print` is fingerprint(m, digest), told without building one.
bool is_fingerprint(std::string_view print, const Meta& m, std::string_view digest) {
  const Stamp stamp(m);
  // Comparing the total length first keeps print[i] in range for the whole digest, and refuses a
  // stored text that has characters left over after it.
  if (!print.starts_with(stamp.view()) || print.size() != stamp.view().size() + digest.size()) return false;
  print.remove_prefix(stamp.view().size());
  for (std::size_t i = 0; i < digest.size(); ++i) {
    if (print[i] != dori::ascii::lower(digest[i])) return false;
  }
  return true;
}

using Kind = Checksum::Kind;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const char* unavailable(Kind kind) {
  switch (kind) {
    case Kind::Sha512: return "SHA-512 unavailable";
    case Kind::Sha256: return "SHA-256 unavailable";
    case Kind::Sha1: break;
  }
  return "SHA-1 unavailable";
}

// A value outside the named kinds ends at SHA-1 here and in unavailable alike, so the algorithm
// and the error text stay in step. A new kind needs a case in both.
const EVP_MD* algorithm_of(Kind kind) {
  switch (kind) {
    case Kind::Sha512: return EVP_sha512();
    case Kind::Sha256: return EVP_sha256();
    case Kind::Sha1: break;
  }
  return EVP_sha1();
}

// Null when the context cannot be allocated or the algorithm is refused. Callers have to test it:
// digest_hex turns it into an empty string, the others into the error from unavailable.
DigestContext digest_context(Kind kind) {
  DigestContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (ctx && EVP_DigestInit_ex(ctx.get(), algorithm_of(kind), nullptr) != 1) ctx.reset();
  return ctx;
}

// Ends the digest, after which the context takes no more data. The high half of a byte comes
// first, so 0xa7 becomes "a7"; the result is in lower case.
dori::Result<std::string> finish_hex(EVP_MD_CTX* ctx, Kind kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return dori::Error(unavailable(kind));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

// The digest of an opened file, read when it is a regular file (opened
// with O_NONBLOCK, a FIFO never waits).
dori::Result<std::string> digest_opened(dori::UniqueFd in, Kind kind) {
  // The reason is taken from errno, so nothing that may change errno can run between the caller's
  // open and this test.
  if (!in.valid()) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(in.get(), &st) != 0) return dori::Error::from_errno();
  // A folder can be opened for reading too, and a device may never reach an end. Asking the
  // descriptor, not the path, makes the answer hold for the very file that is read below.
  if (!S_ISREG(st.st_mode)) return dori::Error::from_errno(EINVAL);
  DigestContext ctx = digest_context(kind);
  if (!ctx) return dori::Error(unavailable(kind));
  std::vector<unsigned char> block(kHashBlock);
  for (;;) {
    ssize_t n = ::read(in.get(), block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return dori::Error::from_errno();
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), block.data(), static_cast<std::size_t>(n)) != 1) {
      return dori::Error(unavailable(kind));
    }
  }
  return finish_hex(ctx.get(), kind);
}

dori::Result<std::string> digest_file(const fs::path& path, Kind kind) {
  return digest_opened(dori::UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), kind);
}

// A digest is never empty (SHA-1 gives 40 characters, SHA-256 64, SHA-512 128), so an empty string
// can only mean that the library failed.
std::string digest_hex(std::string_view bytes, Kind kind) {
  DigestContext ctx = digest_context(kind);
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
  auto hex = finish_hex(ctx.get(), kind);
  return hex ? *hex : std::string();
}

// The size and time of `name` in `dir` when it is a regular file (a link
// is not followed).
std::optional<Meta> regular_metadata(int dir, const std::string& name) {
  struct stat st{};
  // A missing name, a link, a folder and a failed look-up all give none, which sends download_at
  // to the network.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return meta_of(st);
}

// Whether `name` in `dir` is a regular file holding the expected digest.
bool holds_digest(int dir, const std::string& name, const Checksum& expected) {
  // The open fails on a link, so one put in place after regular_metadata looked is refused as
  // well.
  dori::UniqueFd in(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  auto digest = digest_opened(std::move(in), expected.kind);
  // A file that cannot be read counts as not matching, and is therefore downloaded again rather
  // than reported as an error.
  return digest && dori::ascii::equal_ignoring_case(*digest, expected.hex);
}

// The process-wide verified-files table.
struct Table {
  // Guards every other field; ensure_loaded relies on its caller for it.
  std::mutex mutex;
  bool loaded = false;
  // Set by ensure_loaded, and the place save_verified_files writes to.
  fs::path file;
  // Path to fingerprint. The key is the path's text as the caller spelled it, so two spellings of
  // one file are two entries.
  std::unordered_map<std::string, std::string> entries;
  // Whether entries hold something not yet written, which lets a save without news return at once.
  bool changed = false;
};

Table& table() {
  static Table t;
  return t;
}

// Loads the table on first use; the caller holds its lock.
void ensure_loaded(Table& t, const Env& env) {
  // The first caller's data_dir settles the file for all later calls; an env with another folder
  // changes nothing once this flag is set.
  if (t.loaded) return;
  t.file = env.data_dir / "cache" / "verified-files.tsv";
  auto text = files::read_file(t.file);
  // A file that cannot be read gives an empty table, which costs no more than hashing the files
  // again.
  t.entries = text ? detail::parse_verified_files(*text) : std::unordered_map<std::string, std::string>{};
  t.changed = false;
  t.loaded = true;
}

// The record counts only while size and modification time are those seen when it was made. A
// touched file no longer matches, and download_at falls back to hashing it.
bool is_trusted(const Env& env, const std::string& path, const Meta& m, const std::string& digest) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  ensure_loaded(t, env);
  auto it = t.entries.find(path);
  return it != t.entries.end() && is_fingerprint(it->second, m, digest);
}

// A file already in place counts as downloaded: its size is reported once.
dori::Status accept_present(const Meta& m, const Progress& progress) {
  if (progress) progress(m.size);
  return dori::ok();
}

dori::Error status_error(std::uint16_t status, const std::string& what, const std::string& url) {
  return dori::Error(dori::ErrorKind::HttpStatus, "HTTP " + std::to_string(status) + " " + what + " " + url);
}

// A response that is not a success: an error status, or a redirect that was
// not followed (a downgrade to http, too many hops, no Location).
bool failed_status(std::uint16_t status) { return status >= 300; }

// One download attempt into a new file beside `name` in `dir`, moved over
// it once it checks out.
dori::Status attempt(const std::string& url, int dir, const std::string& name, const std::optional<Checksum>& expected,
                     const Progress& progress) {
  auto out = folder_io::NewFile::create(dir, name);
  if (!out) return out.error();
  // Stays null when no checksum is expected, and the sink then skips the hashing.
  DigestContext digest(nullptr, &EVP_MD_CTX_free);
  if (expected) {
    digest = digest_context(expected->kind);
    if (!digest) return dori::Error(unavailable(expected->kind));
  }

  // The sink can only answer true or false, so the error itself is kept here. It is looked at
  // before the response, since a transfer stopped by the sink would otherwise be told without its
  // cause.
  std::optional<dori::Error> write_failure;
  auto sink = [&](const http::Response& head, std::string_view block) {
    if (failed_status(head.status)) return true;  // an error page never reaches the file
    while (!block.empty()) {
      // The same piece is written and then hashed, so the digest covers the bytes of the file in
      // order and nothing has to be read back.
      const std::size_t n = std::min(block.size(), kWriteBlock);
      if (auto st = dori::write_all(out->fd(), block.data(), n); !st) {
        write_failure = st.error();
        return false;
      }
      if (digest && EVP_DigestUpdate(digest.get(), block.data(), n) != 1) {
        write_failure = dori::Error(unavailable(expected->kind));
        return false;
      }
      if (progress) progress(n);
      block.remove_prefix(n);
    }
    return true;
  };
  auto response = http::request_to(http_agent(kFileSeconds), http::Request::get(url), sink);
  if (write_failure) return *write_failure;
  if (!response) return response.error().to_error().wrap("downloading " + url);
  // The sink let an error page pass as a success, so the status is judged here. This has to come
  // before the checksum, or a 404 would be told as a mismatch.
  if (failed_status(response->status)) return status_error(response->status, "downloading", url);

  if (expected) {
    auto hex = finish_hex(digest.get(), expected->kind);
    if (!hex) return hex.error();
    // Either letter case will do in the expected digest; finish_hex itself gives lower case.
    if (!dori::ascii::equal_ignoring_case(*hex, expected->hex)) {
      return dori::Error("Checksum mismatch downloading " + url + " (expected " + expected->hex + ")");
    }
  }
  return out->commit();
}

// Makes `name` in `dir` hold the expected content; `path` names it in the
// verified-files table, none keeps it out of the table.
dori::Status download_at(const Env& env, const std::string& url, int dir, const std::string& name,
                         const fs::path* path, const std::optional<Checksum>& expected, std::int64_t expected_size,
                         const Progress& progress) {
  if (auto m = regular_metadata(dir, name); m) {
    // A negative size means that none is known. The sign is tested before the cast, because -1 as
    // an unsigned number would be the largest 64-bit value and match no file.
    const bool size_ok = expected_size < 0 || static_cast<std::uint64_t>(expected_size) == m->size;
    if (size_ok) {
      // With no digest to compare, a regular file of the right size is enough, and with no size
      // either, its presence is.
      if (!expected) return accept_present(*m, progress);
      if (path && is_trusted(env, *path, *m, expected->hex)) return accept_present(*m, progress);
      if (holds_digest(dir, name, *expected)) {
        // Lets the next call for this path answer from the table without reading the file.
        if (path) record_verified(env, *path, expected->hex);
        return accept_present(*m, progress);
      }
    }
  }
  dori::Status result;
  // Two tries at most, each with a new file and a new digest, whatever made the first one fail.
  // When both fail, the caller gets the error of the second.
  for (int i = 0; i < 2; ++i) {
    result = attempt(url, dir, name, expected, progress);
    if (result) break;
  }
  // Has to follow the commit, because record_verified looks up the size and time of the file under
  // its final name.
  if (result && expected && path) record_verified(env, *path, expected->hex);
  return result;
}

dori::Status download_locked(const Env& env, const std::string& url, const fs::path& path,
                             const std::optional<Checksum>& expected, std::int64_t expected_size,
                             const Progress& progress) {
  // True of an empty path and of a bare root, neither of which can name a file.
  if (!path.has_relative_path()) return dori::Error("no parent for " + path.string());
  const std::string name = files::file_name_string(path);
  if (name.empty()) return dori::Error("no file name");
  // The folder is opened once, and never through a link in its last step:
  // the file is created and moved inside it, whatever is renamed or linked
  // in its path meanwhile.
  const fs::path parent = path.parent_path();
  // A bare file name has no parent and is meant for the current folder.
  auto dir = parent.empty() ? folder_io::open(".") : folder_io::open_last_step(parent, true);
  if (!dir) return dir.error();
  return download_at(env, url, dir->get(), name, &path, expected, expected_size, progress);
}

dori::Status download_one_at_a_time(const Env& env, const std::string& url, const fs::path& path,
                                    const std::optional<Checksum>& expected, std::int64_t expected_size,
                                    const Progress& progress) {
  // Two downloads of one path (an index may name an object twice) must not
  // share the part file: the second waits and then finds the file in place.
  files::PathLock one_at_a_time(path);
  dori::Status st = download_locked(env, url, path, expected, expected_size, progress);
  // A system error of the file's own (the disk, a lock) names the file.
  if (!st && st.error().kind == dori::ErrorKind::Io && !st.error().path) return st.error().at_path(path.string());
  return st;
}

// `name` in the opened folder `dir`, kept out of the verified-files table.
dori::Status download_into(const Env& env, const std::string& url, int dir, const std::string& name,
                           const std::optional<Checksum>& expected, std::int64_t expected_size,
                           const Progress& progress) {
  // The name is used relative to `dir`, so a separator or ".." in it would lead out of that
  // folder.
  if (!files::is_plain_name(name)) return dori::Error("no file name");
  // Without a path there is no table entry: a file in place is hashed on each call that expects a
  // checksum.
  return download_at(env, url, dir, name, nullptr, expected, expected_size, progress);
}

std::optional<Checksum> sha1_checksum(const std::optional<std::string>& sha1) {
  if (!sha1) return std::nullopt;
  return Checksum{Kind::Sha1, *sha1};
}

}  // namespace

// `seconds` becomes the total limit and differs between callers: attempt passes kFileSeconds,
// fetch what it was given. Connecting has its own 15 seconds either way.
http::Agent http_agent(std::uint32_t seconds) {
  http::AgentOptions options;
  options.connect_limit = std::chrono::seconds(15);
  options.policy = http::RedirectPolicy::Normal;
  options.max_redirects = 10;
  options.total_limit = std::chrono::seconds(seconds);
  return http::make_agent(options);
}

// Looks at the scheme alone and in any letter case; what follows it is not checked.
bool is_web_address(std::string_view url) {
  return dori::ascii::starts_with_ignoring_case(url, "https://") ||
         dori::ascii::starts_with_ignoring_case(url, "http://");
}

namespace {

// A body limit as the error says it: "64 MiB", "4 KiB", "5 bytes".
std::string limit_words(std::size_t limit) {
  // The largest unit that divides the limit evenly is used: 65536 gives "64 KiB", while 1536
  // divides by neither and gives "1536 bytes".
  if (limit >= (1u << 20) && limit % (1u << 20) == 0) return std::to_string(limit >> 20) + " MiB";
  if (limit >= 1024 && limit % 1024 == 0) return std::to_string(limit >> 10) + " KiB";
  return std::to_string(limit) + " bytes";
}

}  // namespace

// Collects a body in memory. A body of exactly `limit` bytes is still accepted, and an error page
// is passed over without being stored.
dori::Result<std::string> fetch(const std::string& url, std::uint32_t seconds, std::size_t limit) {
  std::string body;
  bool too_long = false;
  auto sink = [&](const http::Response& head, std::string_view block) {
    if (failed_status(head.status)) return true;
    // The body never grows past the limit, so this subtraction cannot wrap around. With a limit of
    // 10 and 8 bytes held, a block of 2 fits and a block of 3 ends the transfer.
    if (block.size() > limit - body.size()) {
      too_long = true;
      return false;
    }
    body.append(block);
    return true;
  };
  auto response = http::request_to(http_agent(seconds), http::Request::get(url), sink);
  // Comes before the response is looked at, so the caller hears about the limit and not about a
  // request that was cut off.
  if (too_long) return dori::Error("response body over " + limit_words(limit) + " from " + url);
  if (!response) return response.error().to_error().wrap("fetching " + url);
  if (failed_status(response->status)) return status_error(response->status, "fetching", url);
  return body;
}

// Without a SHA-1 both the digest check and the table are left out, and a file in place is
// accepted on its size alone.
dori::Status download_verified(const Env& env, const std::string& url, const fs::path& path,
                               const std::optional<std::string>& expected_sha1, std::int64_t expected_size,
                               const Progress& progress) {
  return download_one_at_a_time(env, url, path, sha1_checksum(expected_sha1), expected_size, progress);
}

dori::Status download_checked(const Env& env, const std::string& url, const fs::path& path,
                              const Checksum& expected, std::int64_t expected_size, const Progress& progress) {
  return download_one_at_a_time(env, url, path, expected, expected_size, progress);
}

dori::Status download_checked_at(const Env& env, const std::string& url, int dir, const std::string& name,
                                 const Checksum& expected, std::int64_t expected_size, const Progress& progress) {
  return download_into(env, url, dir, name, expected, expected_size, progress);
}

dori::Status download_verified_at(const Env& env, const std::string& url, int dir, const std::string& name,
                                  const std::optional<std::string>& expected_sha1, std::int64_t expected_size,
                                  const Progress& progress) {
  return download_into(env, url, dir, name, sha1_checksum(expected_sha1), expected_size, progress);
}

dori::Result<std::string> sha1_file(const fs::path& path) { return digest_file(path, Kind::Sha1); }

// Reading starts at the descriptor's current position, so bytes consumed before the call are not
// part of the digest.
dori::Result<std::string> sha1_opened(dori::UniqueFd file) { return digest_opened(std::move(file), Kind::Sha1); }

std::string sha1_hex(std::string_view bytes) { return digest_hex(bytes, Kind::Sha1); }

std::string sha512_hex(std::string_view bytes) { return digest_hex(bytes, Kind::Sha512); }

std::string sha256_hex(std::string_view bytes) { return digest_hex(bytes, Kind::Sha256); }

// Only decides when the file is read: looking up, recording and saving each load the table
// themselves if that has not happened yet.
void load_verified_files(const Env& env) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  ensure_loaded(t, env);
}

// `sha1` may be a digest of any Kind, since download_at passes its expected one whatever the
// algorithm. Nothing is hashed here; the caller must have compared the content already.
void record_verified(const Env& env, const fs::path& path, const std::string& sha1) {
  auto m = metadata(path);
  // A file that cannot be looked up stays unrecorded without an error, and is simply hashed the
  // next time.
  if (!m) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  ensure_loaded(t, env);
  t.entries[path.string()] = fingerprint(*m, sha1);
  t.changed = true;
}

// Answers from the caller's status and the table without opening the file itself. False means that
// nothing is known of it, not that its content is wrong.
bool recorded_verified(const Env& env, const std::string& path, const struct stat& st, const std::string& sha1,
                       std::int64_t expected_size) {
  if (!S_ISREG(st.st_mode)) return false;
  const Meta m = meta_of(st);
  if (expected_size >= 0 && static_cast<std::uint64_t>(expected_size) != m.size) return false;
  return is_trusted(env, path, m, sha1);
}

void save_verified_files(const Env& env) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  ensure_loaded(t, env);
  if (!t.changed) return;
  std::string text;
  for (const auto& [path, print] : t.entries) {
    text += path;
    text += '\t';
    text += print;
    text += '\n';
  }
  // The flag stays set when the write fails, so the next save tries again.
  if (files::write_atomic(t.file, std::move(text))) t.changed = false;
}

std::size_t worker_count(std::size_t jobs) { return std::min(jobs, kMaxWorkers); }

// Runs every job even after one has failed, and returns the failure that was recorded first, which
// need not be that of the lowest index. `job` is called from several threads at once.
dori::Status run_workers(std::size_t jobs, const std::function<dori::Status(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<dori::Error> failure;
  auto work = [&] {
    // fetch_add gives an index to one worker only. Each worker takes one number too many before it
    // stops: 3 jobs on 2 threads leave the counter at 5.
    for (std::size_t i = next.fetch_add(1); i < jobs; i = next.fetch_add(1)) {
      dori::Status st;
      // A job that did not end normally has no status to give, so one is made for it and the
      // worker goes on with the next index.
      if (!dori::thread::guard([&] { st = job(i); })) st = dori::Error("a download worker stopped unexpectedly");
      if (!st) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = st.error();
      }
    }
  };
  {
    // A jthread joins when it is destroyed, so the end of this block waits for the workers. Only
    // after that can `failure` be read without its mutex.
    std::vector<std::jthread> workers;
    const std::size_t count = worker_count(jobs);
    try {
      for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those running (or this one) finish the list.
    }
    // Reached when no thread could be started, and also for 0 jobs, where the loop ends at once.
    if (workers.empty()) work();
  }
  if (failure) return *failure;
  return dori::ok();
}

namespace detail {

// Reads what save_verified_files writes, one path, tab and fingerprint a line. A line that does
// not fit is skipped and the others are kept.
std::unordered_map<std::string, std::string> parse_verified_files(std::string_view text) {
  std::unordered_map<std::string, std::string> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Takes lines ended by "\r\n" as well. Only a line that had its newline is trimmed; a last
    // line without one keeps its '\r'.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    // The first tab divides the line, and a path that appears twice keeps the value of its last
    // line.
    entries[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
  }
  return entries;
}

// Records not yet saved are dropped, and the next use loads the file of whichever env it is given.
void forget_verified_files_for_tests() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.loaded = false;
  t.file.clear();
  t.entries.clear();
  t.changed = false;
}

}  // namespace detail

}  // namespace dori_core::download
