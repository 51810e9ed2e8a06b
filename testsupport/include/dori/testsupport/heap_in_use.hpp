#pragma once
// The bytes the program holds on the heap, as the sanitizer or malloc counts
// them.

#include <malloc.h>

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORI_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DORI_HEAP_FROM_ASAN 1
#endif
#ifdef DORI_HEAP_FROM_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace dori::testsupport {

inline std::size_t heap_in_use() {
#ifdef DORI_HEAP_FROM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace dori::testsupport
