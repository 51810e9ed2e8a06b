#pragma once
// Watches folders for the files opened or made in them (inotify).

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dori_launcher::testing {

// The files and folders opened in the watched folders while it lives.
class OpenWatch {
 public:
  explicit OpenWatch(const std::vector<std::filesystem::path>& folders) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& f : folders) EXPECT_GE(inotify_add_watch(fd_, f.c_str(), IN_OPEN | IN_CREATE), 0) << f;
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // The names opened or made since the last call ("." for a folder itself).
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        out.push_back(e->len > 0 ? std::string(e->name) : ".");
        at += sizeof(inotify_event) + e->len;
      }
    }
    return out;
  }

 private:
  int fd_;
};

}  // namespace dori_launcher::testing
