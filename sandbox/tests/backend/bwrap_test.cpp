/*
 * Checks how the bubblewrap backend describes a sandbox, without starting one. One test compares
 * the whole argument list for a fixed host and plan, so order counts as much as content. Another
 * probes a temporary runtime folder with real sockets to see which of them are passed on. The last
 * runs build_environment against this process's own environment, changed for the length of the
 * test by ScopedEnv.
 */
#include "dori/sandbox/backend/bwrap.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using namespace modrinth_sandbox::backend;

TEST(BwrapArguments, ForASampleCommand) {
  bwrap::Host host;
  // An entry with a link target is recreated with --symlink; /sbin has an empty target and is
  // bound read-only instead.
  host.root = {{"/bin", "usr/bin"}, {"/sbin", ""}, {"/lib64", "usr/lib64"}};
  host.devices = {"/dev/dri", "/dev/snd"};
  host.resolv_conf = "/run/systemd/resolve/stub-resolv.conf";
  host.runtime_dir = "/run/user/1000";
  host.display = {"/tmp/.X11-unix", "/home/u/.Xauthority", "/run/user/1000/wayland-0",
                  "/run/user/1000/pulse/native"};
  // Hidden files are covered by /dev/null and hidden folders by an empty read-only tmpfs. Both
  // have to follow the bind of /etc, which would otherwise cover them again.
  host.hidden_files = {"/etc/gshadow", "/etc/shadow"};
  host.hidden_dirs = {"/etc/ssh"};
  bwrap::Plan plan;
  plan.read = {"/home/u/.dado-divovu/gamedata/assets", "/home/u/.dado-divovu/runtimes/java-21"};
  plan.write = {"/home/u/.dado-divovu/instances/p", "/tmp/modrinth-sandbox-Ab12Cd"};
  plan.read_only_files = {"/home/u/.dado-divovu/instances/p/instance.json"};
  // Paths with a held descriptor are mounted through it: the instance folder becomes --bind-fd 5,
  // while the temporary folder, which has none, gets a plain --bind. The read-only file sits
  // inside the writable instance, so its mount has to come after that folder's.
  plan.held = {{"/home/u/.dado-divovu/instances/p", 5}, {"/home/u/.dado-divovu/instances/p/instance.json", 6}};
  plan.working_dir = "/home/u/.dado-divovu/instances/p";
  plan.helper = "/opt/dori/dori-launcher";
  plan.program = "/home/u/.dado-divovu/runtimes/java-21/bin/java";
  plan.args = {"-Djava.io.tmpdir=/tmp/modrinth-sandbox-Ab12Cd", "-cp", "a.jar", "net.Main", "--demo"};

  // bubblewrap applies mounts in the order given, so the fresh /tmp and /run stand before
  // everything bound below them. After the first `--` comes the helper's own command line: status
  // descriptor 3, then a count of 2, the two writable folders, and a second `--` before the
  // program.
  const std::vector<std::string> want = {
      "--unshare-user", "--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-cgroup", "--disable-userns",
      "--die-with-parent", "--new-session", "--as-pid-1", "--cap-drop", "ALL",
      "--ro-bind", "/usr", "/usr",
      "--symlink", "usr/bin", "/bin",
      "--ro-bind", "/sbin", "/sbin",
      "--symlink", "usr/lib64", "/lib64",
      "--ro-bind", "/etc", "/etc",
      "--ro-bind", "/dev/null", "/etc/gshadow",
      "--ro-bind", "/dev/null", "/etc/shadow",
      "--tmpfs", "/etc/ssh", "--remount-ro", "/etc/ssh",
      "--ro-bind", "/sys", "/sys",
      "--proc", "/proc", "--dev", "/dev",
      "--dev-bind", "/dev/dri", "/dev/dri",
      "--dev-bind", "/dev/snd", "/dev/snd",
      "--tmpfs", "/tmp", "--tmpfs", "/run",
      "--ro-bind", "/run/systemd/resolve/stub-resolv.conf", "/run/systemd/resolve/stub-resolv.conf",
      "--perms", "0700", "--dir", "/run/user/1000",
      "--ro-bind", "/tmp/.X11-unix", "/tmp/.X11-unix",
      "--ro-bind", "/home/u/.Xauthority", "/home/u/.Xauthority",
      "--ro-bind", "/run/user/1000/wayland-0", "/run/user/1000/wayland-0",
      "--ro-bind", "/run/user/1000/pulse/native", "/run/user/1000/pulse/native",
      "--ro-bind", "/home/u/.dado-divovu/gamedata/assets", "/home/u/.dado-divovu/gamedata/assets",
      "--ro-bind", "/home/u/.dado-divovu/runtimes/java-21", "/home/u/.dado-divovu/runtimes/java-21",
      "--bind-fd", "5", "/home/u/.dado-divovu/instances/p",
      "--bind", "/tmp/modrinth-sandbox-Ab12Cd", "/tmp/modrinth-sandbox-Ab12Cd",
      "--ro-bind-fd", "6", "/home/u/.dado-divovu/instances/p/instance.json",
      "--chdir", "/home/u/.dado-divovu/instances/p",
      "--info-fd", "4",
      "--",
      "/opt/dori/dori-launcher", "--modrinth-sandbox-helper", "3", "2",
      "/home/u/.dado-divovu/instances/p", "/tmp/modrinth-sandbox-Ab12Cd", "--",
      "/home/u/.dado-divovu/runtimes/java-21/bin/java",
      "-Djava.io.tmpdir=/tmp/modrinth-sandbox-Ab12Cd", "-cp", "a.jar", "net.Main", "--demo"};
  EXPECT_EQ(bwrap::bwrap_args(host, plan), want);
}

// Leaves a socket file behind: closing the descriptor does not remove the bound path. The function
// returns void because ASSERT_EQ needs that, and a failure ends only this helper, not the calling
// test. sun_path is short, so a long path would be cut off.
void make_socket(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

TEST(BwrapHost, OnlyDisplayAndSoundSocketsOfTheRuntimeFolder) {
  TempDir tmp;
  const fs::path run = fs::canonical(tmp.path());
  // The first three belong to display and sound; the bus, the key agent and the GnuPG agent must
  // not show up in the result.
  for (const char* name : {"wayland-1", "pulse/native", "pipewire-0", "bus", "keyring/ssh", "gnupg/S.gpg-agent"})
    make_socket(run / name);
  write_file(run / "xauth", "cookie");
  const auto host = bwrap::probe_host({{"XDG_RUNTIME_DIR", run.string()},
                                       {"WAYLAND_DISPLAY", "wayland-1"},
                                       {"XAUTHORITY", (run / "xauth").string()},
                                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (run / "bus").string()},
                                       {"SSH_AUTH_SOCK", (run / "keyring/ssh").string()}});
  EXPECT_EQ(host.runtime_dir, run);
  // The order is part of the check. The bus and the SSH agent stay out even though variables point
  // straight at them, and no X11 socket is expected because DISPLAY is not given.
  EXPECT_EQ(host.display, (std::vector<fs::path>{run / "xauth", run / "wayland-1", run / "pulse/native",
                                                 run / "pipewire-0"}));
  // The argument builder binds /usr by itself, so listing it here would mount it twice. /home has
  // to stay out, or the user's files would be visible beyond what a plan names.
  for (const auto& entry : host.root) EXPECT_FALSE(entry.path == "/usr" || entry.path == "/home") << entry.path;
}

TEST(SandboxEnvironment, TakesOverOnlyNamedVariables) {
  ScopedEnv path("Path", "/from/launcher");
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  ScopedEnv secret("SSH_AUTH_SOCK", "/run/agent");
  SandboxCommand command;
  command.inherit_env = {"PATH", "LANG", "DISPLAY"};
  command.env = {{"lang", "own"}, {"A", "1"}};
  const auto env = build_environment(command);
  // The command asks for PATH, the environment holds Path: the match ignores case and the result
  // keeps the environment's spelling.
  EXPECT_EQ(env.at("Path"), "/from/launcher");
  EXPECT_EQ(env.at("lang"), "own");
  EXPECT_FALSE(env.contains("LANG")) << "the command's own value wins, whatever its case";
  // Set in the environment but not named in inherit_env, so it does not get through.
  EXPECT_FALSE(env.contains("SSH_AUTH_SOCK"));
  EXPECT_EQ(env.at("A"), "1");
}

}  // namespace
