#pragma once
// A DeVovu Client installation written for a test: its markers, the mod
// cache, the pack file and meta/app.db with the three tables the import
// reads, filled by the real SQLite library.

#include <filesystem>
#include <memory>
#include <string>

#include "data/import_fixture.hpp"
#include "dori/testsupport/sqlite_db.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace import_test {

class DevovuInstall {
 public:
  explicit DevovuInstall(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_ / "meta" / "mod_cache");
    packs("{}");
    db_ = std::make_unique<dori::testsupport::SqliteDb>(root_ / "meta" / "app.db");
    db_->exec(
        "CREATE TABLE profiles(id TEXT PRIMARY KEY, path TEXT, name TEXT, game_version TEXT, loader TEXT,"
        " selected_devovu_pack_id TEXT);"
        "CREATE TABLE profile_disabled_devovu_mods(profile_id TEXT, pack_id TEXT, game_version TEXT, mod_id);"
        "CREATE TABLE profile_mods(id INTEGER PRIMARY KEY, profile_id TEXT, file_name TEXT, enabled INTEGER,"
        " file_name_override TEXT);");
  }

  const fs::path& root() const { return root_; }
  fs::path cache() const { return root_ / "meta" / "mod_cache"; }
  dori::testsupport::SqliteDb& db() { return *db_; }

  // A profiles row; its folder below profiles/ is made when `make` is set.
  void profile(const std::string& id, const std::string& path, const std::string& name = "",
               const std::string& game_version = "", const std::string& loader = "", const std::string& pack = "",
               bool make = true) {
    db_->run("INSERT INTO profiles VALUES (?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''))",
             {id, path, name, game_version, loader, pack});
    if (make) fs::create_directories(root_ / "profiles" / path);
  }
  fs::path folder(const std::string& path) const { return root_ / "profiles" / path; }

  // A jar in the mod cache.
  fs::path cached(const std::string& name) {
    write_jar(cache() / name);
    return cache() / name;
  }
  void packs(const std::string& json) { dori::testsupport::write_file(root_ / "devovu_modpacks.json", json); }

 private:
  fs::path root_;
  std::unique_ptr<dori::testsupport::SqliteDb> db_;
};

}  // namespace import_test
