/*
 * Copies a folder tree into an import target without replacing what is there, and reports progress
 * for one step within the whole import. copy_folder lists the files, plans which are missing,
 * checks the free space and only then copies. Its progress callback gets a StepAdapter as context,
 * from which step_progress works out the overall fraction and world_copy_progress also the status
 * text. Single files that can't be read or copied are logged and passed over.
 */
#include "dori/core/data/client_import/copy.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;

double ImportProgress::units_done() {
  std::lock_guard lock(mutex);
  return done;
}

void ImportProgress::add(double units) {
  std::lock_guard lock(mutex);
  done += units;
}

namespace {

double overall(StepAdapter& step, double fraction) {
  // NaN is caught first, because clamp would let it through.
  const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  const double total = std::max(step.import->total, 1.0);
  // With a total of 4 units, 1 done and a step of weight 2 at one half, this gives (1 + 2 * 0.5) /
  // 4 = 0.5. The total is raised to at least 1 above, so there is no division by zero.
  return std::min((step.import->units_done() + step.weight * f) / total, 1.0);
}

std::int64_t rounded_percent(double fraction) {
  // Halves go up: 0.125 becomes floor(13.0) = 13.
  const double value = std::floor(fraction * 100 + 0.5);
  if (std::isnan(value)) return 0;
  // Converting a double outside the range of int64 is undefined, so both ends are cut off before
  // the cast.
  if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

// The lookup of a path that does not follow a link in its last place.
bool present(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

void step_progress(void* adapter, double fraction) {
  auto& step = *static_cast<StepAdapter*>(adapter);
  if (step.import->progress) step.import->progress(overall(step, fraction));
}

void world_copy_progress(void* adapter, double fraction) {
  step_progress(adapter, fraction);
  auto& step = *static_cast<StepAdapter*>(adapter);
  // The percentage is that of the world copy alone, while the progress value above covers the
  // whole import.
  if (step.import->status) step.import->status("Worlds  \u00b7  " + std::to_string(rounded_percent(fraction)) + "%");
}

// Adds to the list and total it is given, which is how the recursion gathers one result; the
// caller must start with both at zero.
void collect_files(const fs::path& folder, std::vector<fs::path>& list, std::uint64_t& total) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    log_info("Import: skipped unreadable " + folder.string() + " (can't list it)");
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A listing that breaks off keeps the files found so far.
    if (ec) break;
    const fs::path path = folder / it->path().filename();
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
      log_info("Import: skipped unreadable " + path.string() + " (" + std::generic_category().message(errno) + ")");
      continue;
    }
    // lstat does not follow links, so links and special files match neither branch and are left
    // out; a link back to a parent can't cause endless recursion.
    if (S_ISREG(st.st_mode)) {
      list.push_back(path);
      total += static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
      collect_files(path, list, total);
    }
  }
}

bool room_for(const fs::path& target, std::uint64_t bytes) {
  const auto available = files::available_space(target);
  // When the free space can't be determined, the copy is allowed to go ahead.
  return !available || *available >= bytes;
}

dori::Status copy_folder(const fs::path& source, const fs::path& root, const fs::path& target,
                         CopyProgress progress, void* context) {
  std::error_code ec;
  // A missing source is not a failure; there is simply nothing to copy.
  if (!fs::is_directory(source, ec)) return dori::ok();
  std::vector<fs::path> list;
  std::uint64_t total = 0;
  collect_files(source, list, total);

  struct Planned {
    fs::path relative;
    std::uint64_t size = 0;
    bool there = false;
  };
  std::vector<Planned> plan;
  std::uint64_t to_copy = 0;
  for (const fs::path& file : list) {
    const fs::path relative = file.lexically_relative(source);
    if (relative.empty() || *relative.begin() == "..") {
      return dori::Error(file.string() + " does not lie below " + source.string());
    }
    struct stat st{};
    const std::uint64_t size = ::lstat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A link at the target counts as there even if it leads nowhere, so it is not replaced.
    const bool there = present(root / target / relative);
    if (!there) to_copy += size;
    plan.push_back({relative, size, there});
  }
  // Only missing files count towards the space needed, and the check comes before the first byte
  // is written.
  if (!room_for(root / target, to_copy)) return dori::Error(std::string(kNoRoom));

  std::uint64_t copied = 0;
  std::uint64_t reported = 0;
  std::size_t failures = 0;
  for (const Planned& item : plan) {
    if (!item.there) {
      const dori::Status done = folder_io::copy_beneath(source, item.relative, root, target / item.relative, false);
      // Something that came meanwhile stays as it is.
      if (!done && done.error().code != std::errc::file_exists) {
        ++failures;
        log_info("Import: couldn't copy " + (source / item.relative).string() + " (" + done.error().text() + ")");
      }
    }
    // Files already there, and those that failed, count as well; otherwise the fraction could not
    // reach 1.
    copied += item.size;
    if (copied == total || copied - reported > kProgressBytes) {
      if (progress) progress(context, total == 0 ? 1.0 : static_cast<double>(copied) / static_cast<double>(total));
      reported = copied;
    }
  }
  // Sizes may change between listing and planning, so the sum can miss the total; this call
  // reports the end in any case, also for an empty folder.
  if (progress) progress(context, 1.0);
  if (failures > 0) {
    log_info("Import: " + std::to_string(failures) + " file(s) from " + source.string() +
             " couldn't be copied (in use or no permission)");
  }
  // Failed files do not change the result, so success does not mean that every file was copied.
  return dori::ok();
}

}  // namespace dori_core::data::client_import
