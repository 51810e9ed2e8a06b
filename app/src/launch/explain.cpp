/*
 * Turns a failed launch's error into a title and message the player can act on. The error's chain
 * of causes is flattened, outermost first, and each link is sorted by its kind, system code and
 * lower-cased message into memory, disk, network or lock trouble. The first link that fits decides
 * the text. When none does, the result is marked as another error and carries the original
 * message.
 */
#include "dori/launcher/launch/explain.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::launch {
namespace {

// Bounds the walk, so an extremely long chain can't hold up the explanation; deeper links are not
// looked at.
constexpr std::size_t kMostLinks = 32;

// These phrases are matched against lower-cased messages, so each entry in the three tables must
// be lower case. They catch failures that arrive as text without a usable system code.
constexpr std::string_view kDiskTexts[] = {"no space left", "not enough space", "disk full",
                                           "there is not enough space on the disk", "nicht genügend speicherplatz"};
constexpr std::string_view kNetworkTexts[] = {"connection reset", "timed out",         "premature eof",
                                              "received no bytes", "goaway",           "connection closed",
                                              "peer disconnected", "failed to lookup address information"};
constexpr std::string_view kLockTexts[] = {"being used by another process", "access is denied", "zugriff verweigert"};

template <std::size_t N>
bool contains_any(const std::string& text, const std::string_view (&needles)[N]) {
  return std::any_of(std::begin(needles), std::end(needles),
                     [&](std::string_view n) { return text.find(n) != std::string::npos; });
}

// The system error of a link: its own, or the one inside an HTTP client's
// I/O failure.
std::optional<std::error_code> os_kind(const dori::Error& link) {
  if ((link.kind == dori::ErrorKind::Io || link.kind == dori::ErrorKind::HttpIo) && link.code) return link.code;
  return std::nullopt;
}

bool is(const std::optional<std::error_code>& code, std::errc wanted) { return code && *code == wanted; }

bool network_kind(const dori::Error& link) {
  switch (link.kind) {
    case dori::ErrorKind::HttpTimeout:
    case dori::ErrorKind::HttpHostNotFound:
    case dori::ErrorKind::HttpConnect:
    case dori::ErrorKind::HttpTlsConfig:
    case dori::ErrorKind::HttpTlsLibrary:
      return true;
    default:
      return false;
  }
}

enum class Cause { Memory, Disk, Network, Locked };

// The order of the tests decides when a link fits several causes: "no space left" with the code
// timed_out counts as Disk, not Network.
std::optional<Cause> cause_of(const dori::Error& link, const std::string& text) {
  const auto code = os_kind(link);
  if (is(code, std::errc::not_enough_memory)) return Cause::Memory;
  // std::errc has no name for an exceeded disk quota, so the raw number is compared, together with
  // its category, since numbers mean different things in different categories.
  if (contains_any(text, kDiskTexts) || is(code, std::errc::no_space_on_device) ||
      (code && code->value() == EDQUOT && code->category() == std::generic_category())) {
    return Cause::Disk;
  }
  if (network_kind(link) || is(code, std::errc::connection_refused) || is(code, std::errc::connection_reset) ||
      is(code, std::errc::host_unreachable) || is(code, std::errc::network_unreachable) ||
      is(code, std::errc::connection_aborted) || is(code, std::errc::timed_out) || contains_any(text, kNetworkTexts)) {
    return Cause::Network;
  }
  if (is(code, std::errc::permission_denied) || is(code, std::errc::operation_not_permitted) ||
      contains_any(text, kLockTexts)) {
    return Cause::Locked;
  }
  return std::nullopt;
}

// Prefers a host named in the link that matched, then the first one found from the outermost link
// inwards, as another link may hold the address.
std::string host_of(const std::string& matched, const std::vector<std::string>& texts) {
  if (auto host = dori_system::connectivity::host_in_text(matched)) return *host;
  for (const std::string& text : texts) {
    if (auto host = dori_system::connectivity::host_in_text(text)) return *host;
  }
  return "the download server";
}

// The outermost link with a path decides, even when its name is unusable; later paths are not
// tried.
std::string file_of(const std::vector<const dori::Error*>& chain) {
  for (const dori::Error* link : chain) {
    if (!link->path) continue;
    const std::filesystem::path path(*link->path);
    std::filesystem::path name = path.filename();
    // For "/data/mods/" filename() is empty, while parent_path() is "/data/mods" and gives "mods".
    if (name.empty()) name = path.parent_path().filename();  // a path ending in "/"
    if (name.empty() || name == "." || name == "..") return "a game file";
    // A file name may hold bytes that aren't UTF-8, and this one goes into a message on screen.
    return dori::utf8::lossy(name.string());
  }
  return "a game file";
}

}  // namespace

Explanation explain_launch_error(const dori::Error& error) {
  std::vector<const dori::Error*> chain;
  for (const dori::Error* link = &error; link && chain.size() < kMostLinks; link = link->cause.get()) {
    chain.push_back(link);
  }
  std::vector<std::string> texts;
  texts.reserve(chain.size());
  // Keeps texts[i] the message of chain[i]; the loop below relies on the shared index.
  for (const dori::Error* link : chain) texts.push_back(dori_core::unicode_case::lower(link->message));

  Explanation out;
  out.details = error.debug();
  // An outer link wins over its own cause: "timed out" wrapped around "disk full" is explained as
  // a lost connection.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const std::optional<Cause> cause = cause_of(*chain[i], texts[i]);
    if (!cause) continue;
    switch (*cause) {
      case Cause::Memory:
        out.title = "Your PC ran out of memory";
        out.message =
            "Windows / Linux couldn't give the launcher more memory. Close the browser and other programs, then "
            "press Play again.";
        break;
      case Cause::Disk:
        out.title = "Your disk is full";
        out.message =
            "There's no space left to install Minecraft. Free up a few GB (empty the recycle bin, delete old "
            "downloads) and press Play again.";
        break;
      case Cause::Network:
        out.title = "Your internet connection dropped";
        out.message = "The download stopped because the connection to " + host_of(texts[i], texts) +
                      " was lost or too slow. Check your internet (Wi-Fi, VPN, firewall) and press Play again - "
                      "finished files are kept, it continues where it stopped.";
        break;
      case Cause::Locked:
        out.title = "A file is locked";
        out.message = "Windows or an antivirus is blocking " + file_of(chain) +
                      ". Close other Minecraft windows, add the DadoDivovu folder to your antivirus exceptions, and "
                      "press Play again.";
        break;
    }
    return out;
  }
  // The title stays unset here; on_launch_failed sees the flag and builds one from the profile's
  // name.
  out.other_error = true;
  out.message = error.message;
  return out;
}

}  // namespace dori_launcher::launch
