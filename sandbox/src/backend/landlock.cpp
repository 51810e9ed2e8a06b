/*
 * Limits the calling process, through Linux's Landlock, to writing below a given list of paths,
 * and can cut it off from outside signals and abstract sockets. Everything adapts to the kernel's
 * ABI version, since asking for a right the kernel does not know is an error. `scopes_for` works
 * out which scopes the display allows, and `restrict_self` applies them together with the write
 * rules.
 */
#include "dori/sandbox/backend/landlock.hpp"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "dori/unique_fd.hpp"

namespace modrinth_sandbox::backend::landlock {
namespace {

#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
constexpr std::uint64_t kTruncate = LANDLOCK_ACCESS_FS_TRUNCATE;
#else
constexpr std::uint64_t kTruncate = 1ULL << 14;  // ABI 3, newer than these headers
#endif

#ifdef LANDLOCK_SCOPE_SIGNAL
// The project's own constants go straight to the kernel, so the build stops if they ever differ
// from its headers.
static_assert(kAbstractUnixSockets == LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET && kSignals == LANDLOCK_SCOPE_SIGNAL);
using RulesetAttr = landlock_ruleset_attr;
#else
// The rule set of ABI 6, newer than these headers.
struct RulesetAttr {
  // Passed to the kernel as raw memory: the order and width of these fields are fixed by its
  // interface.
  std::uint64_t handled_access_fs;
  std::uint64_t handled_access_net;
  std::uint64_t scoped;
};
#endif

// Only rights that change files are handled. Landlock leaves unhandled rights alone, so reading
// and running stay as they were.
std::uint64_t handled_writes(int abi) {
  std::uint64_t out = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                      LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                      LANDLOCK_ACCESS_FS_MAKE_SYM;
  // Each right is added only from the ABI that knows it; an unknown bit would make the kernel
  // refuse the whole rule set. ABI 1 needs no REFER bit, as it forbids moves between folders
  // anyway.
  if (abi >= 2) out |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) out |= kTruncate;
  return out;
}

// The abstract socket name the X library tries first for `display`
// ("[protocol/]host:number[.screen]"), when it names a local display.
std::optional<std::string> x11_abstract_name(std::string_view display) {
  // "unix/:1.0" gives protocol "unix", an empty host and number 1, so "@/tmp/.X11-unix/X1".
  // "localhost:10.0" names a host and gives nothing. /proc/net/unix shows the leading zero byte of
  // abstract names as "@".
  std::string_view protocol;
  if (const auto slash = display.rfind('/'); slash != std::string_view::npos) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  const std::string_view rest = display.substr(colon + 1);
  unsigned number = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (ec != std::errc() || (end != rest.data() + rest.size() && *end != '.')) return std::nullopt;
  if (protocol != "unix" && !host.empty() && host != "unix") return std::nullopt;  // over TCP
  return "@/tmp/.X11-unix/X" + std::to_string(number);
}

// Whether /proc/net/unix lists a socket bound to `name`.
bool listed(std::string_view unix_sockets, std::string_view name) {
  while (!unix_sockets.empty()) {
    const auto end = unix_sockets.find('\n');
    std::string_view line = unix_sockets.substr(0, end);
    unix_sockets = end == std::string_view::npos ? std::string_view() : unix_sockets.substr(end + 1);
    // The path is the eighth field, the last one.
    const auto space = line.find_last_of(' ');
    // The whole field is compared, so X1 does not match a line for X10. An unbound socket has no
    // path, and its line ends in another field that cannot match.
    if (space != std::string_view::npos && line.substr(space + 1) == name) return true;
  }
  return false;
}

}  // namespace

int abi_version() {
  // With the version flag the call creates nothing and returns the ABI number. It fails where
  // Landlock is missing or switched off, which becomes 0.
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

std::uint64_t scopes_for(std::string_view display, std::string_view unix_sockets) {
  const auto x11 = x11_abstract_name(display);
  // The client tries the abstract socket first, so while one is listed, blocking abstract sockets
  // would stand between it and its display. Signals stay restricted either way.
  if (x11 && listed(unix_sockets, *x11)) return kSignals;
  return kAbstractUnixSockets | kSignals;
}

// Cannot be undone and is inherited by all later children. On a kernel without Landlock it returns
// success and restricts nothing.
dori::Status restrict_self(const std::vector<std::filesystem::path>& writable, std::uint64_t scopes) {
  const int abi = abi_version();
  if (abi == 0) return dori::ok();
  const std::uint64_t handled = handled_writes(abi);
  RulesetAttr attr{};
  attr.handled_access_fs = handled;
  // Before ABI 6 this field must stay zero, or the kernel rejects the record as too large.
  if (abi >= 6) attr.scoped = scopes;
  // Older kernels take the larger record while its newer fields are zero.
  dori::UniqueFd ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0)));
  if (!ruleset) return dori::Error::from_errno().wrap("creating the Landlock rules");
  for (const auto& path : writable) {
    // O_PATH needs no read permission on the target, which only serves to identify it.
    dori::UniqueFd target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st{};
    // A path that cannot be opened gets no rule, so it stays unwritable and the rest go on.
    if (!target || ::fstat(target.get(), &st) != 0) continue;
    landlock_path_beneath_attr rule{};
    // A file takes only the rights that apply to files.
    rule.allowed_access = S_ISDIR(st.st_mode) ? handled : handled & (LANDLOCK_ACCESS_FS_WRITE_FILE | kTruncate);
    rule.parent_fd = target.get();
    if (::syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
      return dori::Error::from_errno().wrap("adding a Landlock rule for " + path.string());
  }
  // The kernel demands no_new_privs or CAP_SYS_ADMIN here and otherwise fails with EPERM.
  if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
    return dori::Error::from_errno().wrap("applying the Landlock rules");
  return dori::ok();
}

}  // namespace modrinth_sandbox::backend::landlock
