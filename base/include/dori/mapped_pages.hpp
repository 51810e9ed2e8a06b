#pragma once
// Pages of memory of their own, given back to the system as they go: a
// buffer let go of is not left behind as free heap, resident until the heap
// is trimmed. Untouched pages cost nothing; fresh pages read as zeros.

#include <sys/mman.h>

#include <cstddef>
#include <utility>

namespace dori {

class MappedPages {
 public:
  MappedPages() = default;
  explicit MappedPages(std::size_t bytes) {
    if (bytes == 0) return;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    data_ = p;
    bytes_ = bytes;
  }
  ~MappedPages() { reset(); }
  MappedPages(MappedPages&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  MappedPages& operator=(MappedPages&& other) noexcept {
    if (this != &other) {
      reset();
      data_ = std::exchange(other.data_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  MappedPages(const MappedPages&) = delete;
  MappedPages& operator=(const MappedPages&) = delete;

  // Null when the pages could not be had (or none were asked for).
  template <class T = unsigned char>
  T* data() const {
    return static_cast<T*>(data_);
  }
  std::size_t bytes() const { return bytes_; }
  void reset() {
    if (data_) ::munmap(data_, bytes_);
    data_ = nullptr;
    bytes_ = 0;
  }

 private:
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace dori
