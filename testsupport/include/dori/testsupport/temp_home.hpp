#pragma once
// A temporary folder that serves as the user's home for one test.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori::testsupport {

namespace fs = std::filesystem;

// Creates a fresh folder, points HOME at it and restores HOME (and removes the
// folder) when it goes out of scope.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const fs::path& path() const { return path_; }
  // The launcher's data folder inside this home (not created).
  fs::path data_dir() const { return path_ / ".dado-divovu"; }

 private:
  fs::path path_;
  std::optional<std::string> old_home_;
};

// A fresh empty folder removed at scope end, without touching HOME.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

// Removes the folders of TempHomes and TempDirs already gone that exist again:
// a thread that outlived its test (a background job writing its log) made
// them anew. Called once no such thread is left, at a test program's end.
void remove_temp_folders_made_again();

// Small file helpers for fixtures.
void write_file(const fs::path& path, const std::string& bytes);
std::string read_file(const fs::path& path);
// The file's bytes, or nothing when it is missing or unreadable.
std::string read_or_empty(const fs::path& path);
// The bytes of each copy of `file` a save kept aside ("{name}.broken-*"
// beside it), in name order.
std::vector<std::string> kept_aside(const fs::path& file);
// Removes those copies, for a test's next case.
void remove_kept_aside(const fs::path& file);

}  // namespace dori::testsupport
