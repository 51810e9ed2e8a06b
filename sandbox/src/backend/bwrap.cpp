/*
 * Starts a program inside a bubblewrap sandbox on Linux and hands back its process ids, status
 * pipe and private temporary folder. `BwrapEnv::create` first proves with a trial run that bwrap
 * works here, and each later spawn reuses the paths it found. A spawn makes the temporary folder,
 * classifies the paths, gathers what the host offers, turns both into bwrap arguments, and then
 * waits for bwrap to report the sandbox's first process. Descriptor numbers are the shared
 * contract: `start` places them in order from `kStatusFd`, and the arguments name them by that
 * same order. The lock on the temporary folder tells concurrent starts which folders are still in
 * use.
 */
#include "dori/sandbox/backend/bwrap.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "backend/c_strings.hpp"
#include "dori/sandbox/helper.hpp"

namespace modrinth_sandbox::backend::bwrap {
namespace {

// On a host with merged system folders these are links into /usr, elsewhere real folders;
// `probe_host` tells which and `bwrap_args` rebuilds each the same way.
constexpr std::array<const char*, 6> kRootEntries = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// The namespaces, and no capabilities (bwrap started by root keeps all of
// them in the sandbox otherwise).
constexpr std::array<const char*, 11> kNamespaces = {
    "--unshare-user",    "--unshare-pid",  "--unshare-ipc", "--unshare-uts", "--unshare-cgroup", "--disable-userns",
    "--die-with-parent", "--new-session", "--as-pid-1",    "--cap-drop",    "ALL"};
// Both the maker and the remover of temporary folders go by this prefix, so folders left under a
// different one would never be cleaned up.
constexpr std::string_view kTempPrefix = "modrinth-sandbox-";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTempAttempts = 1 << 16;
// The first descriptor of the held objects in bwrap, after its pipes.
static_assert(kInfoFd == kStatusFd + 1);
// Must agree with the order in `spawn`: status pipe, info pipe, then held objects. The first held
// object is number 2 in that list, so `start` puts it on kStatusFd + 2, which is this value.
constexpr int kHeldFd = kInfoFd + 1;

// An error while looking, such as a parent folder that may not be searched, counts as absent.
bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A variable set to the empty string is treated like one that is not set.
std::optional<std::string> lookup(const std::map<std::string, std::string>& env, const std::string& name) {
  auto it = env.find(name);
  if (it == env.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// Walks PATH in order and gives the first match. Relative and empty entries are skipped, so the
// current folder never supplies the program.
std::optional<fs::path> find_on_path(const std::string& name) {
  const char* search = std::getenv("PATH");
  // The default applies only when PATH is unset; a PATH that is set but empty has no folders and
  // finds nothing.
  std::string_view dirs = search != nullptr ? search : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const fs::path dir(dirs.substr(0, colon));
    // With "/a:/b" the first round takes "/a" and leaves "/b"; the second finds no colon and
    // leaves nothing, which ends the loop.
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (!dir.is_absolute()) continue;
    const fs::path candidate = dir / name;
    struct stat st{};
    // The regular file test is needed because `access` with X_OK also succeeds on a folder that
    // may be searched. `stat` follows links, so a link to a program counts.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

struct Pipe {
  dori::UniqueFd read;
  dori::UniqueFd write;
};

// Both ends close on exec, so a child gets only the ends that `start` duplicates for it.
dori::Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return dori::Error::from_errno();
  return Pipe{dori::UniqueFd(fds[0]), dori::UniqueFd(fds[1])};
}

// Owns the two spawn records for one call. It cannot be copied, because both copies would then
// destroy the same records.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attr_);
    ::posix_spawn_file_actions_init(&actions_);
    // The caller blocks the signals it forwards; the sandbox starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigset_t forwarded;
    sigemptyset(&forwarded);
    // A signal mask and ignored signals both survive exec, so the mask is emptied and these
    // signals are also put back to their default action.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&forwarded, sig);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setsigdefault(&attr_, &forwarded);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

// Starts `program` with `passed` on the descriptors from kStatusFd on, in
// their order.
dori::Result<pid_t> start(const fs::path& program, const CStrings& argv, const CStrings& envp,
                          const std::vector<int>& passed, bool quiet) {
  // Each goes through a copy numbered above every place, so that placing one
  // never overwrites another still to be placed.
  std::vector<dori::UniqueFd> copies;
  // With three descriptors the places are kStatusFd to kStatusFd + 2 and the copies start at
  // kStatusFd + 3. A copy is thus never already on its place, where dup2 would do nothing and
  // could leave close-on-exec set.
  for (int fd : passed) {
    copies.emplace_back(::fcntl(fd, F_DUPFD_CLOEXEC, kStatusFd + static_cast<int>(passed.size())));
    if (!copies.back()) return dori::Error::from_errno();
  }
  SpawnAttributes spawn;
  // Position i lands on kStatusFd + i, without close-on-exec. The copies themselves close on exec,
  // and in this process when `copies` goes out of scope.
  for (std::size_t i = 0; i < copies.size(); ++i)
    ::posix_spawn_file_actions_adddup2(&spawn.actions_, copies[i].get(), kStatusFd + static_cast<int>(i));
  if (quiet) {
    ::posix_spawn_file_actions_addopen(&spawn.actions_, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&spawn.actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, so `rc` is what gets reported.
  if (int rc = ::posix_spawn(&pid, program.c_str(), &spawn.actions_, &spawn.attr_, argv.data(), envp.data()); rc != 0)
    return dori::Error::from_errno(rc);
  return pid;
}

// A signal may interrupt the wait, so it is repeated until the child has been collected.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The process id bwrap reports for the sandbox's first process, or -1 when
// it ended before making the sandbox.
pid_t read_child_pid(int fd) {
  // Reads until the first closing brace instead of the end of the pipe, which relies on bwrap
  // writing one flat object. If bwrap dies first the read ends with 0, but only when this process
  // has closed its own write end.
  std::string text;
  char block[512];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
    if (text.find('}') != std::string::npos) break;
  }
  // With exceptions off, broken or empty text parses to a discarded value. That is not an object,
  // so it leads to -1 like a missing field.
  const auto info = nlohmann::json::parse(text, nullptr, false);
  if (!info.is_object() || !info.contains("child-pid") || !info["child-pid"].is_number_integer()) return -1;
  return info["child-pid"].get<pid_t>();
}

// Opens a private temporary folder and takes its lock; none when it is not
// one of this user's folders or another run holds it.
dori::UniqueFd lock_temp(const fs::path& path, int how) {
  // O_NOFOLLOW refuses a link put under the name. The owner check and the lock both work on this
  // descriptor, so they concern the same folder even if the name changes meanwhile.
  dori::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st{};
  // With LOCK_NB a folder held elsewhere fails at once; without it the call waits. The lock lasts
  // as long as the returned descriptor stays open.
  if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid() || ::flock(folder.get(), how) != 0)
    return {};
  return folder;
}

// Removes the private temporary folders that no run holds: those of runs
// whose wrapper was killed before it could remove its own.
void remove_abandoned(const fs::path& base) {
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().starts_with(kTempPrefix)) continue;
    // A running sandbox keeps its folder locked, so this fails for it and the folder stays. On
    // success the lock is held until the removal is done.
    const dori::UniqueFd lock = lock_temp(it->path(), LOCK_EX | LOCK_NB);
    std::error_code ignored;
    // A failed removal does not stop the start; a later start comes across the folder again.
    if (lock) fs::remove_all(it->path(), ignored);
  }
}

// Makes a folder with a random name and returns it locked. The lock is what keeps
// `remove_abandoned` in other processes away from it.
dori::Result<TempFolder> make_private_temp(const fs::path& base) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    // Three collisions in a row suggest a generator running in step with another process, so it is
    // seeded afresh from the kernel. If that fails, the old sequence goes on.
    if (attempt == 3) {
      std::uint64_t seed = 0;
      if (::getentropy(&seed, sizeof seed) == 0) rng.seed(seed);
    }
    std::string name(kTempPrefix);
    // Six characters out of 62 give about 56.8 billion names.
    for (int i = 0; i < 6; ++i) name += kAlphabet[pick(rng)];
    const fs::path path = base / name;
    // mkdir fails when anything has the name already, even a dangling link, so an existing folder
    // is never adopted. Mode 0700 keeps other users out from the first moment.
    if (::mkdir(path.c_str(), 0700) != 0) {
      // Only a taken name is worth another try; a missing or unwritable base folder would fail the
      // same way every time.
      if (errno != EEXIST && errno != EADDRINUSE) return dori::Error::from_errno();
      continue;
    }
    // Another start may have taken the new folder for an abandoned one and
    // removed it before the lock was taken: then the next name is tried.
    dori::UniqueFd lock = lock_temp(path, LOCK_EX);
    struct stat st{};
    // The descriptor stays valid after the folder is removed, but its link count drops to 0, which
    // shows that the race was lost.
    if (lock && ::fstat(lock.get(), &st) == 0 && st.st_nlink > 0) return TempFolder(path, std::move(lock));
  }
  return dori::Error(dori::ErrorKind::Io, "too many temporary files exist in " + base.string(),
                     std::make_error_code(std::errc::file_exists));
}

// Resolves every link, so that the path bound into the sandbox and the path run there are the same
// real file.
dori::Result<fs::path> canonical_program(const fs::path& program) {
  std::error_code ec;
  fs::path out = fs::canonical(program, ec);
  if (ec) return dori::Error("executable file " + program.string() + " doesn't exist").with_cause(dori::Error::io(ec));
  return out;
}

// Each held file to keep read-only must be a regular file itself.
dori::Status check_read_only_files(const std::vector<Held>& files) {
  // Looks at the open descriptor and not the path, because the descriptor is what gets bound
  // later.
  for (const auto& file : files) {
    struct stat st{};
    if (::fstat(file.fd, &st) != 0)
      return dori::Error("protecting " + file.path.string()).with_cause(dori::Error::from_errno());
    if (!S_ISREG(st.st_mode)) return dori::Error("protecting " + file.path.string() + ": not a regular file");
  }
  return dori::ok();
}

// Each part becomes an argument of its own and no shell reads them, so spaces in paths need no
// quoting.
void push_pair(std::vector<std::string>& out, const char* option, const fs::path& from, const fs::path& to) {
  out.emplace_back(option);
  out.push_back(from.string());
  out.push_back(to.string());
}

// Binds `path` from the descriptor the plan holds it on, else by its name.
void push_bind(std::vector<std::string>& out, const Plan& plan, const char* by_name, const char* by_fd,
               const fs::path& path) {
  // The number written here is the one inside bwrap that `hold` assigned, not the caller's own
  // descriptor.
  if (auto held = plan.held.find(path); held != plan.held.end())
    out.insert(out.end(), {by_fd, std::to_string(held->second), path.string()});
  else
    push_pair(out, by_name, path, path);
}

// Puts the command's held folders and read-only files in the plan, on the
// descriptors after bwrap's two pipes; gives the caller's descriptors in
// that order. bwrap closes each once bound (and the helper what else it
// inherits), so the game gets none of them.
std::vector<int> hold(const SandboxCommand& command, Plan& plan) {
  // The size of `fds` serves as the counter: the first object gets kHeldFd, the second kHeldFd +
  // 1. The caller must append the result right after the two pipes, unchanged, or the arguments
  // name the wrong objects.
  std::vector<int> fds;
  const auto place = [&](const fs::path& path, int fd) {
    plan.held[path] = kHeldFd + static_cast<int>(fds.size());
    fds.push_back(fd);
  };
  for (const auto& path : plan.write) {
    // The write paths are canonical by now, so a held folder given through a link does not match
    // and its path is bound by name. A trailing slash makes no difference.
    const auto same = [&](const Held& folder) { return pathset::component_equal(folder.path, path); };
    if (auto folder = std::find_if(command.held_folders.begin(), command.held_folders.end(), same);
        folder != command.held_folders.end())
      place(path, folder->fd);
  }
  for (const auto& file : command.read_only_files) {
    plan.read_only_files.push_back(file.path);
    place(file.path, file.fd);
  }
  return fds;
}

// What a game never needs from /etc and must not read, even run as root:
// the password hashes and ssh's folder with the host keys.
void find_secrets(Host& host) {
  std::error_code ec;
  for (fs::directory_iterator it("/etc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matching by prefix also catches the backups that account tools leave, such as "shadow-".
    if (!name.starts_with("shadow") && !name.starts_with("gshadow") && name != "ssh") continue;
    std::error_code unknown;
    const auto status = it->symlink_status(unknown);
    // Files and folders are kept apart because they need different covers: `bwrap_args` puts
    // /dev/null over a file and an empty tmpfs over a folder.
    if (fs::is_directory(status)) host.hidden_dirs.push_back(it->path());
    else if (fs::is_regular_file(status)) host.hidden_files.push_back(it->path());
  }
  // Directory order is unspecified; sorting gives the same arguments on each run.
  std::sort(host.hidden_files.begin(), host.hidden_files.end());
  std::sort(host.hidden_dirs.begin(), host.hidden_dirs.end());
}

// Runs `true` in a sandbox of the same kinds, its root bound by name or,
// with `held`, from a held descriptor as the game's files are: what refuses
// it here would refuse the game. Nothing when bwrap cannot be started.
std::optional<bool> trial(const Config& config, bool held) {
  std::vector<std::string> args = {config.bwrap.string()};
  args.insert(args.end(), kNamespaces.begin(), kNamespaces.end());
  // The root is the only descriptor passed here, so it takes the first place, kStatusFd, which
  // belongs to the status pipe in a real spawn.
  if (held) args.insert(args.end(), {"--ro-bind-fd", std::to_string(kStatusFd), "/"});
  else args.insert(args.end(), {"--ro-bind", "/", "/"});
  args.emplace_back("true");
  auto argv = CStrings::from(args);
  auto envp = CStrings::from({});
  dori::UniqueFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!argv || !envp || !root) return std::nullopt;
  // Quiet, because a refusal is an expected answer here and bwrap's own message would only confuse
  // the user.
  auto pid = start(config.bwrap, *argv, *envp, held ? std::vector<int>{root.get()} : std::vector<int>{}, true);
  if (!pid) return std::nullopt;
  const int status = reap(*pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Collects what the sandbox should mirror from the host. `env` is the environment the sandboxed
// program will get, so the sockets found match the variables it will see.
Host probe_host(const std::map<std::string, std::string>& env) {
  Host host;
  for (const char* name : kRootEntries) {
    std::error_code ec;
    const auto status = fs::symlink_status(name, ec);
    if (ec) continue;
    // A link keeps its target in the entry, while an empty target marks a real folder;
    // `bwrap_args` chooses between --symlink and --ro-bind by that.
    if (fs::is_symlink(status)) host.root.push_back({name, fs::read_symlink(name, ec)});
    else if (fs::is_directory(status)) host.root.push_back({name, {}});
  }

  find_secrets(host);

  for (const char* device : {"/dev/dri", "/dev/snd"})
    if (present(device)) host.devices.emplace_back(device);
  std::error_code ec;
  // The number of these nodes differs between machines (nvidia0, nvidia1, nvidiactl), so they are
  // found by prefix.
  std::vector<fs::path> nvidia;
  for (fs::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with("nvidia")) nvidia.push_back(it->path());
  std::sort(nvidia.begin(), nvidia.end());
  host.devices.insert(host.devices.end(), nvidia.begin(), nvidia.end());

  // /run is private in the sandbox; a name server file that lives there
  // comes along.
  if (auto target = fs::canonical("/etc/resolv.conf", ec); !ec && pathset::holds("/run", target))
    host.resolv_conf = target;

  if (lookup(env, "DISPLAY") && fs::is_directory("/tmp/.X11-unix", ec)) host.display.emplace_back("/tmp/.X11-unix");
  // Each display path is bound at the same place inside, so a relative one would have no fixed
  // meaning and is skipped.
  if (auto xauth = lookup(env, "XAUTHORITY"); xauth && fs::path(*xauth).is_absolute() && present(*xauth))
    host.display.emplace_back(*xauth);
  auto runtime = lookup(env, "XDG_RUNTIME_DIR");
  if (runtime && fs::path(*runtime).is_absolute() && fs::is_directory(*runtime, ec)) {
    host.runtime_dir = fs::path(*runtime);
    if (auto wayland = lookup(env, "WAYLAND_DISPLAY")) {
      // The variable may hold a full path or a bare name: "wayland-0" with the runtime folder
      // /run/user/1000 gives /run/user/1000/wayland-0.
      const fs::path socket = fs::path(*wayland).is_absolute() ? fs::path(*wayland) : *host.runtime_dir / *wayland;
      if (present(socket)) host.display.push_back(socket);
    }
  }
  auto pulse = lookup(env, "PULSE_SERVER");
  // The 5 is the length of "unix:". A server given in another form, such as a TCP address, falls
  // through to the usual socket in the runtime folder.
  if (pulse && pulse->starts_with("unix:") && present(pulse->substr(5))) {
    host.display.emplace_back(pulse->substr(5));
  } else if (host.runtime_dir && present(*host.runtime_dir / "pulse/native")) {
    host.display.push_back(*host.runtime_dir / "pulse/native");
  }
  if (host.runtime_dir && present(*host.runtime_dir / "pipewire-0")) host.display.push_back(*host.runtime_dir / "pipewire-0");
  return host;
}

// bwrap carries out its mounts in argument order and a later one covers an earlier one at the same
// place. The order below is therefore part of the meaning: broad trees first, exceptions after
// them.
std::vector<std::string> bwrap_args(const Host& host, const Plan& plan) {
  std::vector<std::string> out(kNamespaces.begin(), kNamespaces.end());
  push_pair(out, "--ro-bind", "/usr", "/usr");
  for (const auto& entry : host.root) {
    if (entry.link.empty()) push_pair(out, "--ro-bind", entry.path, entry.path);
    else push_pair(out, "--symlink", entry.link, entry.path);
  }
  push_pair(out, "--ro-bind", "/etc", "/etc");
  // These covers must follow the bind of /etc, which would otherwise lie on top of them and show
  // the real files again.
  for (const auto& file : host.hidden_files) push_pair(out, "--ro-bind", "/dev/null", file);
  for (const auto& dir : host.hidden_dirs) out.insert(out.end(), {"--tmpfs", dir.string(), "--remount-ro", dir.string()});
  push_pair(out, "--ro-bind", "/sys", "/sys");
  // A new /proc shows only the processes of the new pid namespace, and the new /dev has just basic
  // nodes. The host's devices come after it, or it would hide them, and use --dev-bind because
  // other binds forbid device access.
  out.insert(out.end(), {"--proc", "/proc", "--dev", "/dev"});
  for (const auto& device : host.devices) push_pair(out, "--dev-bind", device, device);
  // Both start empty and must come before everything bound below them: the name server file, the
  // display sockets and the private temporary folder when it lies in /tmp.
  out.insert(out.end(), {"--tmpfs", "/tmp", "--tmpfs", "/run"});
  if (host.resolv_conf) push_pair(out, "--ro-bind", *host.resolv_conf, *host.resolv_conf);
  // --perms applies only to the operation right after it. Making the folder here gives it mode
  // 0700 before sockets are bound into it.
  if (host.runtime_dir) out.insert(out.end(), {"--perms", "0700", "--dir", host.runtime_dir->string()});
  for (const auto& socket : host.display) push_pair(out, "--ro-bind", socket, socket);
  // Readable, then writable, then read-only files. With /a readable, /a/b writable and /a/b/c
  // read-only, each later bind narrows the one before; in reverse, /a would cover both.
  for (const auto& path : plan.read) push_pair(out, "--ro-bind", path, path);
  for (const auto& path : plan.write) push_bind(out, plan, "--bind", "--bind-fd", path);
  for (const auto& path : plan.read_only_files) push_bind(out, plan, "--ro-bind", "--ro-bind-fd", path);
  if (!plan.working_dir.empty()) out.insert(out.end(), {"--chdir", plan.working_dir.string()});
  // The "--" ends bwrap's own options, so what follows is the command to run.
  out.insert(out.end(), {"--info-fd", std::to_string(kInfoFd), "--"});

  // bwrap runs the helper, not the program. For two writable folders its arguments end as: status
  // descriptor, 2, /x, /y, "--", program, program arguments. The count says where the paths stop.
  out.push_back(plan.helper.string());
  out.emplace_back(kHelperArgument);
  out.push_back(std::to_string(kStatusFd));
  out.push_back(std::to_string(plan.write.size()));
  for (const auto& path : plan.write) out.push_back(path.string());
  out.emplace_back("--");
  out.push_back(plan.program.string());
  out.insert(out.end(), plan.args.begin(), plan.args.end());
  return out;
}

// Fills in only the paths the caller left empty, then tries the sandbox for real, since an
// installed bwrap may still be refused by the kernel.
dori::Result<Config> probe(Config config) {
  if (config.bwrap.empty()) {
    auto found = find_on_path("bwrap");
    if (!found) return dori::Error("bubblewrap (bwrap) is not installed");
    config.bwrap = *found;
  }
  if (config.helper.empty()) {
    std::error_code ec;
    // Without a configured helper, this same executable is run again inside the sandbox in that
    // role.
    config.helper = fs::canonical("/proc/self/exe", ec);
    if (ec) return dori::Error::io(ec, "finding this program");
  }
  const auto works = trial(config, true);
  if (!works) return dori::Error("bubblewrap (bwrap) is not installed");
  if (*works) return config;
  // If binding the root by name works where the descriptor failed, the namespaces are allowed and
  // only the option is lacking. This second trial serves just to pick the right message.
  if (trial(config, false).value_or(false))
    return dori::Error("bubblewrap (bwrap) is older than 0.8: the sandbox needs its --bind-fd");
  return dori::Error("this system does not allow unprivileged user namespaces");
}

// The steps depend on each other: the temporary folder must exist before the environment and the
// paths are settled, and the plan must be complete before the arguments are built.
dori::Result<SandboxChild> spawn(const Config& config, SandboxCommand command) {
  auto program = canonical_program(command.program);
  if (!program) return program.error();

  std::error_code ec;
  const fs::path temp_base = fs::canonical(fs::temp_directory_path(ec), ec);
  if (ec) return dori::Error::io(ec).wrap("resolving the temporary directory");
  // Cleaning up first means that this run's own folder is not among those examined.
  remove_abandoned(temp_base);
  auto temp = make_private_temp(temp_base);
  if (!temp) return temp.error().wrap("creating sandbox temporary directory");

  // The folder must be writable inside the sandbox and known to the program. Java does not use
  // TMPDIR on Linux, hence the property, which goes to the front because options after the main
  // class would reach the game instead.
  command.write_paths.push_back(temp->path());
  command.env["TMPDIR"] = temp->path().string();
  command.args.insert(command.args.begin(), "-Djava.io.tmpdir=" + temp->path().string());
  const auto env = build_environment(command);

  // Must come before `pathset::classify`, which leaves out paths that do not exist.
  for (const auto& dir : command.create_dirs) {
    if (fs::create_directories(dir, ec); ec)
      return dori::Error("creating directory " + dir.string()).with_cause(dori::Error::io(ec));
  }

  // bwrap must find the helper, the program and the working folder inside the sandbox, so these
  // become readable even if the caller did not list them.
  std::vector<fs::path> readable = std::move(command.read_paths);
  readable.push_back(*program);
  readable.push_back(config.helper);
  if (!command.working_dir.empty()) readable.push_back(command.working_dir);
  auto exposure = pathset::classify(command.rules, std::move(readable), std::move(command.write_paths));
  if (!exposure) return exposure.error();

  if (auto checked = check_read_only_files(command.read_only_files); !checked) return checked.error();

  // The two empty members are filled by `hold`, which must therefore run before `bwrap_args`.
  Plan plan{std::move(exposure->read), std::move(exposure->write), {}, {}, command.working_dir,
            config.helper, *program, std::move(command.args)};
  const std::vector<int> held = hold(command, plan);
  std::vector<std::string> argv_text = {config.bwrap.string()};
  auto args = bwrap_args(probe_host(env), plan);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  auto argv = CStrings::from(argv_text);
  if (!argv) return argv.error().wrap("sandbox path contained a null byte").wrap("spawning child");
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  auto envp = CStrings::from(env_text);
  if (!envp) return envp.error().wrap("spawning child");

  auto status = make_pipe();
  auto info = make_pipe();
  if (!status || !info) return (status ? info.error() : status.error()).wrap("spawning child");
  // This order is what kStatusFd, kInfoFd and kHeldFd stand for; another order would hand bwrap
  // the wrong descriptors.
  std::vector<int> passed = {status->write.get(), info->write.get()};
  passed.insert(passed.end(), held.begin(), held.end());
  auto pid = start(config.bwrap, *argv, *envp, passed, false);
  if (!pid) return pid.error().wrap("spawning child");
  // While this process kept a write end open, the pipe would never reach its end, and
  // `read_child_pid` would hang if bwrap failed early.
  status->write.reset();
  info->write.reset();

  SandboxChild child;
  child.pid = *pid;
  child.sandbox_pid = read_child_pid(info->read.get());
  if (child.sandbox_pid <= 0) {
    // Collects the failed bwrap so that no zombie stays behind. An end by signal has no exit
    // status and is reported as 1.
    const int code = reap(*pid);
    return dori::Error("spawning child")
        .with_cause(dori::Error("bubblewrap could not set up the sandbox (exit status " +
                                std::to_string(WIFEXITED(code) ? WEXITSTATUS(code) : 1) + ")"));
  }
  ::fcntl(status->read.get(), F_SETFL, O_NONBLOCK);
  // The read end is non-blocking by now, so asking for a status that has not arrived returns at
  // once.
  child.status_fd = std::move(status->read);
  // The folder's lock goes along with it, so the folder counts as in use for as long as the caller
  // keeps the child.
  child.temp = std::move(*temp);
  return child;
}

// Probing happens once here; its result, with both paths filled in, serves every later spawn.
dori::Result<std::shared_ptr<BwrapEnv>> BwrapEnv::create(Config config) {
  auto probed = probe(std::move(config));
  if (!probed) return probed.error();
  return std::make_shared<BwrapEnv>(std::move(*probed));
}

dori::Result<SandboxChild> BwrapEnv::spawn(SandboxCommand command) {
  // The job owns copies of the configuration and the command, so it does not refer back to this
  // object.
  const Config config = config_;
  // --die-with-parent rests on Linux's parent death signal, which follows the thread that made the
  // child. Spawning on a thread that ends early would take the sandbox down with it.
  return await_spawn(run_on_spawner([config, command = std::move(command)]() mutable {
    return bwrap::spawn(config, std::move(command));
  }));
}

}  // namespace modrinth_sandbox::backend::bwrap
