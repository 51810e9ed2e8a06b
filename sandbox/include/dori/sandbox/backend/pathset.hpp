#pragma once
// Which paths a sandboxed program may read and which it may also change:
// blocking rules, the exposure check every offered path passes, and sorted
// minimal path sets for the final read and write lists.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace modrinth_sandbox::backend::pathset {

namespace fs = std::filesystem;

// Declaration order is the numbering the exposure check relies on.
enum class Level {
  HardBlock,       // never exposed, not even through a folder that holds it
  HardBlockWrite,  // readable, never writable
  SoftBlock,       // only an explicit exposure of it or below reaches it
  SoftBlockWrite,  // writable only when exposed for writing explicitly
  Unblock,         // lifts earlier blocks of both kinds
  UnblockRead,     // lifts earlier read blocks only
};

struct PathRule {
  Level level = Level::HardBlock;
  fs::path path;  // as the caller gave it

  // `HardBlock("/home/u/.ssh")`: the level's name and the quoted path.
  std::string diagnostic() const;
};

// The path's components without empty names and "." (a leading "." stays).
std::vector<std::string> components(const fs::path& path);
// True when `path` is `dir` or lies below it, comparing whole components.
bool holds(const fs::path& dir, const fs::path& path);
// Components compared byte-wise, one after another.
bool component_less(const fs::path& a, const fs::path& b);
bool component_equal(const fs::path& a, const fs::path& b);

// Canonicalises the nearest existing ancestor and appends the plain names
// below it; nothing when no ancestor exists or a ".." lies below it.
std::optional<fs::path> resolve_path(const fs::path& path);

// The rules in the order they were added, matched ASCII-case-folded.
class PathSet {
 public:
  // A rule with an empty path is dropped.
  void add(PathRule rule);
  // Whether `path` may be exposed; the value tells whether writing is allowed.
  dori::Result<bool> check_expose(const fs::path& path) const;

 private:
  struct Entry {
    PathRule rule;
    fs::path match;                 // resolved, lower-cased
    std::optional<fs::path> given;  // as passed, lower-cased, when it differs
  };
  std::vector<Entry> entries_;
};

// Paths in component order, none equal to or inside another.
class SortedPaths {
 public:
  void insert(const fs::path& path);
  const std::vector<fs::path>& paths() const { return paths_; }
  // Where `path` would be inserted.
  std::size_t lower_bound(const fs::path& path) const;

 private:
  std::vector<fs::path> paths_;
};

// Sorts in component order and drops neighbours equal component-wise.
void sort_unique(std::vector<fs::path>& paths);

struct ReadWriteSets {
  SortedPaths all;       // writable and readable paths
  SortedPaths writable;  // writable paths only
};
ReadWriteSets split_read_write(const std::vector<fs::path>& readable, const std::vector<fs::path>& writable);

// SoftBlockWrite rules for the folders of a colon-separated search path,
// leaving out relative entries, the root and folders that hold `keep`.
std::vector<PathRule> write_protect_search_path(std::string_view search_path, const std::optional<fs::path>& keep);

// The built-in blocked places below `home`, in their four groups' order.
std::vector<PathRule> blocked_paths(const fs::path& home);

// The final lists a backend exposes: canonical folders and files.
struct Exposure {
  std::vector<fs::path> read;   // read-only, none inside a writable path
  std::vector<fs::path> write;  // read-write
};
// Judges the readable and writable paths against `rules` as they pass, in
// that order; a refused exposure fails the whole classification.
dori::Result<Exposure> classify(const std::vector<PathRule>& rules, std::vector<fs::path> readable,
                                std::vector<fs::path> writable);

}  // namespace modrinth_sandbox::backend::pathset
