#pragma once
// The fixer's file operations inside one profile folder: turning mod files
// on and off, moves that never replace a file, backups, removals and the
// line files (options.txt, iris.properties). A path outside the profile is
// refused, and no link inside the profile is followed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"

namespace dori_doctor::fix_runner {

namespace fs = std::filesystem;

// The file `path` means, whichever of its plain and ".disabled" names
// exists; nothing when neither does.
std::optional<fs::path> locate(const fs::path& profile_dir, const fs::path& path);
// Turns a mod file on (no ".disabled") or off (".disabled" added); fails
// with "the file is gone" when neither name exists.
dori::Status set_enabled(const fs::path& profile_dir, const fs::path& path, bool on);
// Renames in one step, never over an existing file; fails with
// "{from} -> {to}: {system error}".
dori::Status move_file(const fs::path& profile_dir, const fs::path& from, const fs::path& to);
// Moves a file into backups/{its folder's name} of the profile, under its
// own name or, when that is taken, a free numbered one.
dori::Status back_up(const fs::path& profile_dir, const fs::path& file);
// Deletes a file, or a folder with everything in it; nothing there is
// success. Links are deleted, never followed.
dori::Status remove_path(const fs::path& profile_dir, const fs::path& path);

// The SHA-1 of a regular file of the profile.
dori::Result<std::string> sha1_of(const fs::path& profile_dir, const fs::path& file);

// The lines of a UTF-8 text file (split at CR, LF and CR LF); nothing when
// the file is missing.
dori::Result<std::optional<std::vector<std::string>>> read_lines(const fs::path& profile_dir, const fs::path& file);
// Replaces the file with every line followed by "\n", through a new
// temporary file and a rename.
dori::Status write_lines(const fs::path& profile_dir, const fs::path& file, const std::vector<std::string>& lines);

}  // namespace dori_doctor::fix_runner
