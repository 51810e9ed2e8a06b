#pragma once
// Test seams of the file helpers.

#include <cstddef>
#include <filesystem>

namespace dori_core::files {

using RenameFn = int (*)(const char* from, const char* to);
using RenameAtFn = int (*)(int from_dir, const char* from, int to_dir, const char* to);

namespace detail {
// Replaces the rename call of the atomic writers (nullptr restores it);
// returns the previous one. Tests only.
RenameFn set_rename_for_tests(RenameFn fn);
// The rename in use: the system's, or the one a test put in its place. For
// writers outside this module that replace files the same way.
RenameFn current_rename();
// The same for the writers that replace a file inside an opened folder.
RenameAtFn set_renameat_for_tests(RenameAtFn fn);
RenameAtFn current_renameat();
// The paths in the lock table, and the holders and waiters of one path's
// lock (a recursive holder counts once per hold). Tests only.
std::size_t path_lock_entries_for_tests();
std::size_t path_lock_users_for_tests(const std::filesystem::path& path);
}  // namespace detail

}  // namespace dori_core::files
