#pragma once
// Class-data-sharing archives: the runtime's base archive, created once in
// the background, and the profile's dynamic archive on top of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori_core::launch {

// {runtime home}/lib/server/classes.jsa ("classes_coh.jsa" from Java 25),
// the runtime home being two levels above the java executable; nothing when
// the path has fewer than two parent levels.
std::optional<std::filesystem::path> base_archive_path(const std::filesystem::path& java, std::uint32_t major);
// {profile}/dori-cds-{major}.jsa, with "-coh" before ".jsa" from Java 25.
std::filesystem::path dynamic_archive_path(const std::filesystem::path& profile_dir, std::uint32_t major);

// The dynamic-archive flags for a launch (none or four). From Java 19 on,
// when the base archive is missing and this user may write the runtime's
// lib/server folder, its creation starts on a detached thread unless a dump
// for the same archive already runs; the launch never waits for it.
std::vector<std::string> cds_flags(const std::filesystem::path& java, std::uint32_t major,
                                   const std::filesystem::path& profile_dir);

// The dump thread's body: runs `java -Xshare:dump`, logs whether the base
// archive now exists and takes it off the in-progress list.
void create_cds_archive(const std::filesystem::path& java, const std::filesystem::path& base_archive,
                        bool compact_headers);

// The base archives whose dump thread is running.
std::vector<std::filesystem::path> cds_dumps_in_progress();

}  // namespace dori_core::launch
