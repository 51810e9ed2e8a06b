#pragma once
// The profile files the launcher trusts: a sandboxed game may read them,
// never change them. The sandbox wrapper binds each one read-only over its
// name and holds a read lock (an open-file-description lock) on it for the
// game's run. Replacing such a name takes the read-only bind off it in the
// game's view, so while a sandbox holds a file the launcher writes that
// very file in place; otherwise it replaces it atomically. The launcher
// reads, saves and removes these files only through here: one writer, whose
// saves its readers never see half done.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::trusted_files {

inline constexpr std::array<std::string_view, 7> kNames = {
    "instance.json",       "doctor.json",       "installed-mods.json", "installed-resourcepacks.json",
    "installed-shaderpacks.json", "fabric-loader.txt", "party-sync.json"};

// A trusted file held for a sandbox's run: open for reading, with the read
// lock that lasts as long as the descriptor.
struct Held {
  dori::UniqueFd file;
  bool created = false;  // it was missing and made (empty) for the run
};

// Holds the trusted file `name` in the opened profile folder `dir`, never
// through a link, making it when missing. Anything but a regular file there
// fails; the file held is the one at the name once the lock is taken.
dori::Result<Held> hold(int dir, std::string_view name);

// Once a run let go of it: removes `name` in `dir` when it is still empty
// and nothing holds it (another run of the profile, a save under way).
void remove_if_unused(int dir, std::string_view name);

// Reads the trusted file `name` of the profile folder `profile` when it is a
// regular file reached without a link; never while this process saves it.
dori::Result<std::string> read(const std::filesystem::path& profile, std::string_view name, std::size_t limit);

// Saves `bytes` as the trusted file `name` of `profile` (made when missing),
// never through a link. While a sandbox holds the file it is written in
// place (a full copy is written beside it first and removed once the file
// is synced; a failure keeps the copy and names it), otherwise replaced
// atomically. With `usable`, an existing non-empty file it refuses, or one
// of more than `limit` bytes, is kept as "{name}.broken-{millis}" first.
dori::Status write(const std::filesystem::path& profile, std::string_view name, std::string_view bytes,
                   const std::function<bool(const std::string& bytes)>& usable = {},
                   std::size_t limit = static_cast<std::size_t>(-1));

// Removes the trusted file `name` of `profile`; a missing one counts as
// removed. While a sandbox holds it, it is emptied in place instead: an
// empty trusted file counts as none.
dori::Status remove(const std::filesystem::path& profile, std::string_view name);

}  // namespace dori_core::trusted_files
