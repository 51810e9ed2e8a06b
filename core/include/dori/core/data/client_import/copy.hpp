#pragma once
// Copying a source's folders into a profile without replacing a file, and
// the adapters that turn one step's progress into the whole import's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::data::client_import {

// The import's shared progress: finished units behind a lock, the total,
// and the listeners for the overall fraction and the status text.
struct ImportProgress {
  std::mutex mutex;
  double done = 0;
  double total = 1;
  std::function<void(double)> progress;
  std::function<void(std::string_view)> status;

  double units_done();
  void add(double units);
};

// A step of the import worth `weight` units; the context of the adapters.
struct StepAdapter {
  ImportProgress* import = nullptr;
  double weight = 1;
};

// Reports (done + weight x fraction clamped to 0..1) / total, at most 1.
void step_progress(void* adapter, double fraction);
// The same, then the status "Worlds  ·  {}%" with fraction x 100 rounded,
// halves upward.
void world_copy_progress(void* adapter, double fraction);

using CopyProgress = void (*)(void* context, double fraction);

// Appends the regular files below `folder` (links are never followed or
// listed) to `list`, subfolders' files in place, adding their sizes to
// `total`. Unreadable entries are one INFO line each.
void collect_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list,
                   std::uint64_t& total);

// Copies the files below `source` to `target` below the folder `root`
// (typically a profile folder; nothing below it is reached through a link):
// a file already there keeps its content and counts as copied; one that
// cannot be copied is logged, counted and passed over. Progress goes out
// after each 4 MiB copied, when all bytes are done, and once at the end. A
// missing source is success without work. Fails when the disk lacks room
// for the bytes still to copy ("not enough free space on the disk").
dori::Status copy_folder(const std::filesystem::path& source, const std::filesystem::path& root,
                         const std::filesystem::path& target, CopyProgress progress, void* context);

inline constexpr std::uint64_t kProgressBytes = 4u << 20;
inline constexpr std::string_view kNoRoom = "not enough free space on the disk";

// Whether the file system that will hold `target` has room for `bytes`
// (true when it cannot be asked).
bool room_for(const std::filesystem::path& target, std::uint64_t bytes);

}  // namespace dori_core::data::client_import
