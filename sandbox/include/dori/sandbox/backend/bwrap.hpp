#pragma once
// The Linux backend: the command runs inside bubblewrap (new user, pid, ipc,
// uts and cgroup namespaces, the network shared, no capabilities) that sees
// only an allow-list of system folders without the secrets of /etc, the
// display and sound sockets, and the command's read and write lists (what
// the caller holds open bound from its descriptor); the program's own
// helper mode starts it in there.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/sandbox/backend/backend.hpp"

namespace modrinth_sandbox::backend::bwrap {

namespace fs = std::filesystem;

// The descriptors the sandbox's helper and bwrap find their pipes on.
inline constexpr int kStatusFd = 3;
inline constexpr int kInfoFd = 4;

// What this machine offers the sandbox, looked up once per spawn.
struct Host {
  struct RootEntry {
    fs::path path;       // /bin, /lib64, ...
    fs::path link;       // its target when it is a link (merged /usr), else empty
  };
  std::vector<RootEntry> root;
  std::vector<fs::path> devices;        // GPU and sound devices
  std::optional<fs::path> resolv_conf;  // the target of /etc/resolv.conf when it lies in /run
  std::optional<fs::path> runtime_dir;  // XDG_RUNTIME_DIR, made private in the sandbox
  std::vector<fs::path> display;        // display and sound sockets, the X authority file
  // Secrets in /etc the sandbox covers: files with an empty device, folders
  // with an empty read-only one.
  std::vector<fs::path> hidden_files;
  std::vector<fs::path> hidden_dirs;
};

// Looks at the real system; `env` is the child's environment.
Host probe_host(const std::map<std::string, std::string>& env);

// The sandbox of one spawn.
struct Plan {
  std::vector<fs::path> read;            // read-only
  std::vector<fs::path> write;           // read-write
  std::vector<fs::path> read_only_files; // read-only over a writable folder
  // Paths of `write` and `read_only_files` bound from an object held open:
  // the descriptor number bwrap finds it on. Others are bound by name.
  std::map<fs::path, int> held;
  fs::path working_dir;
  fs::path helper;                       // the program that runs the helper mode
  fs::path program;                      // canonical
  std::vector<std::string> args;
};

// bwrap's arguments (after its own name), ending with the helper command.
std::vector<std::string> bwrap_args(const Host& host, const Plan& plan);

struct Config {
  fs::path bwrap;   // found on PATH when empty
  fs::path helper;  // this program when empty
};

// Finds bwrap and checks that it can make its namespaces here and bind a
// held descriptor.
dori::Result<Config> probe(Config config = {});

// Prepares and starts one command; runs on the spawner thread.
dori::Result<SandboxChild> spawn(const Config& config, SandboxCommand command);

class BwrapEnv final : public Backend {
 public:
  // Fails closed: "bubblewrap (bwrap) is not installed", "bubblewrap (bwrap)
  // is older than 0.8: the sandbox needs its --bind-fd", "this system does
  // not allow unprivileged user namespaces".
  static dori::Result<std::shared_ptr<BwrapEnv>> create(Config config = {});
  explicit BwrapEnv(Config config) : config_(std::move(config)) {}
  const char* name() const override { return "BwrapEnv"; }
  dori::Result<SandboxChild> spawn(SandboxCommand command) override;

 private:
  Config config_;
};

}  // namespace modrinth_sandbox::backend::bwrap
