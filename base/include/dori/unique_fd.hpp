#pragma once
// An owned file descriptor, closed when its owner goes, and a full write.

#include <unistd.h>

#include <cstddef>
#include <utility>

#include "dori/result.hpp"

namespace dori {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Gives the descriptor up without closing it, for an owner that closes it.
  int release() { return std::exchange(fd_, -1); }
  // Closes now; false (errno set) when the close reported a failure, which
  // for a written file can mean lost data.
  bool close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

// Writes all of `data`, going on after short writes and EINTR.
Status write_all(int fd, const char* data, std::size_t size);

}  // namespace dori
