#include "app/small_blocks.hpp"

#include <malloc.h>

#include <array>
#include <cstdlib>
#include <new>

namespace dori_ui::app::small_blocks {
namespace {

// glibc's blocks: a header of one word, sizes in steps of 16 from 32. A
// block is kept under the largest step its usable size fills, and serves
// the requests glibc would give a block of that step, so a block never
// serves more than it holds (also where the usable size a sanitizer
// reports is the size asked for).
constexpr std::size_t kStep = 16;
constexpr std::size_t kHeader = sizeof(std::size_t);
constexpr std::size_t kSmallestStep = 2;
constexpr std::size_t kSteps = (kLargestRequest + kHeader + kStep - 1) / kStep + 1;
// How many steps larger a block may be than the one asked for.
constexpr std::size_t kLargerSteps = 3;

constexpr std::size_t step_of_request(std::size_t bytes) {
  const std::size_t step = (bytes + kHeader + kStep - 1) / kStep;
  return step < kSmallestStep ? kSmallestStep : step;
}

struct Free {
  Free* next;
};

struct Kept {
  bool on = false;
  std::size_t bytes = 0;
  std::array<Free*, kSteps> lists{};
};

// Plain data, so that operator new reaches it without a guard.
constinit thread_local Kept t_kept;

// Lets go at the thread's end; the blocks it frees later go to the heap.
struct LetGoAtExit {
  LetGoAtExit() = default;
  LetGoAtExit(const LetGoAtExit&) = delete;
  LetGoAtExit& operator=(const LetGoAtExit&) = delete;
  ~LetGoAtExit() {
    let_go_on_this_thread();
    t_kept.on = false;
  }
};

}  // namespace

void keep_on_this_thread() {
  static thread_local LetGoAtExit at_exit;
  (void)at_exit;
  t_kept.on = true;
}

void let_go_on_this_thread() {
  Kept& kept = t_kept;
  const bool on = kept.on;
  // What free calls while the lists go (nothing, in glibc) goes to the heap.
  kept.on = false;
  for (Free*& list : kept.lists) {
    while (list != nullptr) {
      Free* const block = list;
      list = block->next;
      std::free(block);
    }
  }
  kept.bytes = 0;
  kept.on = on;
}

void* take(std::size_t bytes) noexcept {
  Kept& kept = t_kept;
  if (!kept.on || bytes > kLargestRequest) return nullptr;
  // glibc hands out a larger block where the rest would be too small to
  // keep (a sixth of a page's blocks): a block a few steps larger serves.
  const std::size_t first = step_of_request(bytes);
  const std::size_t last = first + kLargerSteps < kSteps ? first + kLargerSteps : kSteps - 1;
  for (std::size_t step = first; step <= last; ++step) {
    if (Free* const block = kept.lists[step]) {
      kept.lists[step] = block->next;
      kept.bytes -= step * kStep;
      return block;
    }
  }
  return nullptr;
}

bool keep(void* block) noexcept {
  Kept& kept = t_kept;
  if (!kept.on || block == nullptr) return false;
  const std::size_t step = (::malloc_usable_size(block) + kHeader) / kStep;
  if (step < kSmallestStep || step >= kSteps || kept.bytes + step * kStep > kKeptBytes) return false;
  Free* const free_block = static_cast<Free*>(block);
  free_block->next = kept.lists[step];
  kept.lists[step] = free_block;
  kept.bytes += step * kStep;
  return true;
}

std::size_t kept_bytes() noexcept { return t_kept.bytes; }

}  // namespace dori_ui::app::small_blocks

// The sanitizers bring operator new and delete of their own, which check
// every block: there the blocks go to them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DORI_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DORI_SANITIZED_HEAP 1
#endif

#ifndef DORI_SANITIZED_HEAP
// The array, sized and nothrow forms of libstdc++ call these two.
void* operator new(std::size_t bytes) {
  if (void* const block = dori_ui::app::small_blocks::take(bytes)) return block;
  for (;;) {
    if (void* const block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept {
  if (!dori_ui::app::small_blocks::keep(block)) std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#endif
#undef DORI_SANITIZED_HEAP
