#pragma once
// The small blocks the thread that runs the interface frees, kept for its
// next requests. Every thread shares the one heap (purge.hpp), and glibc's
// own cache of a thread holds only 7 blocks of a size: a page's first frame
// takes and frees thousands, so without these the interface's thread took
// the heap's lock for most of them and waited whenever a worker held it (a
// page's own loads parse their records then): 100-200 waits in the frame.
// Outside the sanitizers, operator new and delete go through them; a block
// is one of the heap's, so any thread may free it.

#include <cstddef>

namespace dori_ui::app::small_blocks {

// The largest request served from the kept blocks, and what they may hold
// in all.
inline constexpr std::size_t kLargestRequest = 1024;
inline constexpr std::size_t kKeptBytes = 4 << 20;

// From now on the calling thread keeps the small blocks it frees.
void keep_on_this_thread();
// Every block the calling thread keeps goes back to the heap; it keeps
// the blocks it frees after this again.
void let_go_on_this_thread();

// A kept block of at least `bytes`, or none.
void* take(std::size_t bytes) noexcept;
// True when the calling thread keeps `block` (a block of the heap); false
// when the caller is to free it.
bool keep(void* block) noexcept;
// The bytes the calling thread keeps.
std::size_t kept_bytes() noexcept;

}  // namespace dori_ui::app::small_blocks
