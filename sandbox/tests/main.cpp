// The test binary doubles as the sandbox helper: the real sandbox runs
// start it again inside bubblewrap with the helper arguments. It is also the
// fake game's tool for what a shell cannot do.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dori/sandbox/helper.hpp"

namespace {

// Connects to the abstract Unix socket `name`; 0 when it answered.
int connect_abstract(std::string_view name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (fd < 0 || name.size() + 1 > sizeof addr.sun_path) return 2;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), size);
  ::close(fd);
  return rc == 0 ? 0 : 1;
}

// With DORI_TEST_EXIT_MARK set, the program's exit handlers write that file.
void mark_exit_handlers() {
  static const char* mark = std::getenv("DORI_TEST_EXIT_MARK");
  if (mark == nullptr) return;
  std::atexit([] {
    if (const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  });
}

}  // namespace

int main(int argc, char** argv) {
  mark_exit_handlers();
  if (auto code = modrinth_sandbox::run_helper_if_requested(argc, argv)) return *code;
  if (argc == 3 && std::string_view(argv[1]) == "--connect-abstract") return connect_abstract(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
