/*
 * Turns names, paths and checksums from downloaded metadata into checked values, and fetches or
 * recognises library jars by them. The JSON lookups accept a null object and give null or nothing
 * for it, so they can be chained without separate checks. download_library and library_in_place
 * share the .sha1 file beside a jar: the first writes it after a successful download, the second
 * reads it to accept the jar without the network.
 */
#include "game_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <limits>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::launch::detail {

namespace {

constexpr std::uint32_t kChecksumSeconds = 20;
// A published checksum is forty hex digits, maybe a file name after them.
constexpr std::size_t kChecksumBytes = 4u << 10;
// Far above a checksum file's "{sha1}  {name}" line.
constexpr std::size_t kSidecarLimit = 64 * 1024;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

fs::path sidecar_of(const fs::path& path) {
  fs::path sidecar = path;
  sidecar += ".sha1";
  return sidecar;
}

std::optional<std::string> read_sidecar(const fs::path& path) {
  auto text = files::read_file(sidecar_of(path));
  if (!text) return std::nullopt;
  return parse_published_sha1(*text);
}

dori::Result<std::string> published_sha1(const std::string& url) {
  // With no checksum in the metadata this one is all the jar is checked against, so it must not
  // come over a connection that others can alter; plain http passes just for this machine.
  if (!is_https_or_loopback(url)) {
    return dori::Error("No checksum for " + url + ", and its published checksum is only fetched over https");
  }
  auto text = download::fetch(url + ".sha1", kChecksumSeconds, kChecksumBytes);
  if (!text) return text.error().wrap("Couldn't fetch the published checksum of " + url);
  auto sha1 = parse_published_sha1(*text);
  if (!sha1) return dori::Error("The published checksum of " + url + " is not a SHA-1");
  return *sha1;
}

}  // namespace

// A text without ":" gives one part and "a:" gives "a" and an empty one, so the result is never
// empty. The views point into the text behind `name` and last no longer than it.
std::vector<std::string_view> split_coordinates(std::string_view name) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t colon = name.find(':');
    parts.push_back(name.substr(0, colon));
    if (colon == std::string_view::npos) break;
    name = name.substr(colon + 1);
  }
  return parts;
}

std::optional<fs::path> contained_path(std::string_view text) {
  if (text.empty() || text.front() == '/') return std::nullopt;
  if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') return std::nullopt;
  if (text.find('\\') != std::string_view::npos || text.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path out;
  while (!text.empty()) {
    const std::size_t slash = text.find('/');
    const std::string_view step = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    // A ".." step is refused, not resolved, so even a/../b gives nothing, while org//x/./y.jar
    // becomes org/x/y.jar.
    if (step == "..") return std::nullopt;
    out /= fs::path(std::string(step));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Each dot in the group starts a new folder: org.x, y, 1 and classifier z give
// org/x/y/1/y-1-z.jar. Every piece has to pass is_plain_name before it is added.
std::optional<std::string> maven_path(std::string_view group, std::string_view artifact, std::string_view version,
                                      std::string_view classifier) {
  if (!files::is_plain_name(artifact) || !files::is_plain_name(version)) return std::nullopt;
  if (!classifier.empty() && !files::is_plain_name(classifier)) return std::nullopt;
  std::string out;
  while (true) {
    const std::size_t dot = group.find('.');
    const std::string_view step = group.substr(0, dot);
    if (!files::is_plain_name(step)) return std::nullopt;
    out.append(step);
    out += '/';
    if (dot == std::string_view::npos) break;
    group = group.substr(dot + 1);
  }
  out.append(artifact).append("/").append(version).append("/").append(artifact).append("-").append(version);
  if (!classifier.empty()) out.append("-").append(classifier);
  out += ".jar";
  return out;
}

std::string repository_base(const Json& entry) {
  const std::string* url = text_member(&entry, "url");
  std::string base = url ? *url : endpoints::current().fabric_maven;
  if (base.empty() || base.back() != '/') base += '/';
  return base;
}

const Json* member(const Json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const Json* member(const Json& object, const char* key) { return member(&object, key); }

const std::string* text_member(const Json* object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::int64_t> int64_of(const Json* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  // The JSON parser keeps non-negative integers unsigned, so 9223372036854775808 is an integer to
  // it but doesn't fit here and gives nothing instead of turning negative.
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  return value->get<std::int64_t>();
}

bool is_https_or_loopback(std::string_view url) {
  if (dori::ascii::starts_with_ignoring_case(url, "https://")) return true;
  if (!dori::ascii::starts_with_ignoring_case(url, "http://")) return false;
  std::string_view authority = url.substr(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // A user part would mislead the cut at ":" below: in localhost:x@other the host is other, yet
  // the cut would give localhost.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  const std::string h = dori::ascii::lower(host);
  return h == "127.0.0.1" || h == "localhost" || h == "[::1]";
}

std::optional<std::string> parse_published_sha1(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::nullopt;
  text = text.substr(start);
  // Only the first word counts, so a file name after the digest is ignored; a word of 39 or 41
  // characters gives nothing.
  const std::string_view digest = text.substr(0, text.find_first_of(" \t\r\n"));
  if (digest.size() != 40) return std::nullopt;
  for (char c : digest) {
    if (!is_hex(c)) return std::nullopt;
  }
  return dori::ascii::lower(digest);
}

bool is_sha1_hex(std::string_view text) {
  if (text.size() != 40) return false;
  // Without a branch per digit: an index names thousands of hashes, and
  // digits and letters come in no order a branch predictor could learn.
  static constexpr auto kDigit = [] {
    std::array<bool, 256> digit{};
    for (char c : std::string_view("0123456789abcdef")) digit[static_cast<unsigned char>(c)] = true;
    return digit;
  }();
  // &= goes through all 40 characters without an early exit. Upper-case digits aren't in the table
  // and fail, unlike in parse_published_sha1.
  bool hex = true;
  for (char c : text) hex &= kDigit[static_cast<unsigned char>(c)];
  return hex;
}

dori::Status download_library(const Env& env, const std::string& url, const fs::path& path,
                              const std::optional<std::string>& sha1, std::int64_t size,
                              const std::function<void(std::uint64_t)>& progress) {
  if (sha1) return download::download_verified(env, url, path, sha1, size, progress);

  // The kept checksum is tried first and needs no checksum request. If it fails, the published one
  // decides: the same digest means a second download would be checked against the same value, so
  // the first error is returned; a different one gets a new try.
  const std::optional<std::string> kept = read_sidecar(path);
  std::optional<dori::Error> kept_failure;
  if (kept) {
    auto st = download::download_verified(env, url, path, kept, size, progress);
    if (st) return st;
    kept_failure = st.error();
  }
  // The repository may have published a new checksum since it was kept.
  auto published = published_sha1(url);
  if (!published) return published.error();
  if (kept_failure && *published == *kept) return *kept_failure;
  auto st = download::download_verified(env, url, path, *published, size, progress);
  if (!st) return st;
  // Written after the download has passed, so a checksum whose jar failed never replaces the kept
  // one. An empty `kept` is unequal to any digest, so the first success also writes the file; a
  // failed write is ignored and costs a new request next time.
  if (*published != kept) (void)files::write_atomic(sidecar_of(path), *published + "\n");
  return st;
}

std::optional<std::uint64_t> library_in_place(const Env& env, int root, const fs::path& root_path,
                                              const fs::path& path, const std::optional<std::string>& sha1,
                                              std::int64_t size) {
  const fs::path relative = path.lexically_relative(root_path);
  // An empty result means no relative path exists, and a leading ".." means the jar lies outside
  // the root; both give nothing, as open_beneath is meant for paths below `root`.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  std::optional<std::string> expected = sha1;
  if (!expected) {
    // O_NONBLOCK keeps the open from hanging if a FIFO stands in place of the checksum file.
    if (auto kept = folder_io::open_beneath(root, sidecar_of(relative), O_RDONLY | O_NONBLOCK)) {
      auto text = folder_io::read_opened(std::move(*kept), sidecar_of(path).string(), kSidecarLimit);
      if (text) expected = parse_published_sha1(*text);
    }
  }
  if (!expected) return std::nullopt;
  // Opened as a path: a link in the last place is opened itself and is no
  // regular file.
  auto file = folder_io::open_beneath(root, relative, O_PATH);
  struct stat st{};
  if (!file || ::fstat(file->get(), &st) != 0) return std::nullopt;
  if (!download::recorded_verified(env, path.string(), st, *expected, size)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string clip(std::string_view text) {
  // 121 bytes become the first 120 and "...", 123 in all; the cut goes by bytes and may split a
  // UTF-8 character.
  constexpr std::size_t kMax = 120;
  if (text.size() <= kMax) return std::string(text);
  return std::string(text.substr(0, kMax)) + "...";
}

}  // namespace dori_core::launch::detail
