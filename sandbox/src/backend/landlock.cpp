#include "dori/sandbox/backend/landlock.hpp"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "dori/unique_fd.hpp"

namespace modrinth_sandbox::backend::landlock {
namespace {

#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
constexpr std::uint64_t kTruncate = LANDLOCK_ACCESS_FS_TRUNCATE;
#else
constexpr std::uint64_t kTruncate = 1ULL << 14;  // ABI 3, newer than these headers
#endif

std::uint64_t handled_writes(int abi) {
  std::uint64_t out = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                      LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                      LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) out |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) out |= kTruncate;
  return out;
}

}  // namespace

int abi_version() {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

dori::Status restrict_writes(const std::vector<std::filesystem::path>& writable) {
  const int abi = abi_version();
  if (abi == 0) return dori::ok();
  const std::uint64_t handled = handled_writes(abi);
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled;
  dori::UniqueFd ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0)));
  if (!ruleset) return dori::Error::from_errno().wrap("creating the Landlock rules");
  for (const auto& path : writable) {
    dori::UniqueFd target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st{};
    if (!target || ::fstat(target.get(), &st) != 0) continue;
    landlock_path_beneath_attr rule{};
    // A file takes only the rights that apply to files.
    rule.allowed_access = S_ISDIR(st.st_mode) ? handled : handled & (LANDLOCK_ACCESS_FS_WRITE_FILE | kTruncate);
    rule.parent_fd = target.get();
    if (::syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
      return dori::Error::from_errno().wrap("adding a Landlock rule for " + path.string());
  }
  if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
    return dori::Error::from_errno().wrap("applying the Landlock rules");
  return dori::ok();
}

}  // namespace modrinth_sandbox::backend::landlock
