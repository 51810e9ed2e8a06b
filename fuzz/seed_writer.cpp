// Writes the fuzz targets' binary seeds: mod jars, profile archives,
// pictures, name-server replies and SQLite databases. The text seeds are
// written by hand.
//   dori_fuzz_seed_writer <repo>/fuzz/seeds

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/net/net/srv.hpp"
#include "dori/testsupport/sqlite_db.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "net/fake_name_server.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace testing = dori_canvas::testing;
using dori_fuzz::ZipEntry;
using Bytes = std::vector<std::uint8_t>;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

void mod_jars(const fs::path& dir) {
  const std::string inner = dori_fuzz::zip_bytes({{"fabric.mod.json", R"({"id":"inner_lib","version":"2.0"})"}});
  const std::string fabric = R"({"schemaVersion":1,"id":"examplemod","name":"Example","version":"1.0",
    "provides":["example"],"depends":{"fabricloader":">=0.15"},"mixins":["example.mixins.json"],
    "jars":[{"file":"META-INF/jars/inner.jar"},{"file":"META-INF/jars/inner.jar"}]})";
  const std::string toml = "[[mods]]\nmodId=\"forge_mod\"\n[[dependencies.forge_mod]]\nmodId=\"minecraft\"\n";
  dori_fuzz::put_file(dir / "fabric.jar", dori_fuzz::zip_bytes({{"fabric.mod.json", fabric, true},
                                                                  {"META-INF/jars/inner.jar", inner},
                                                                  {"com/example/mod/client/Main.class", "\xCA\xFE\xBA\xBE"},
                                                                  {"com/example/Other.class", ""},
                                                                  {"Root.class", ""}}));
  dori_fuzz::put_file(dir / "forge.jar", dori_fuzz::zip_bytes({{"META-INF/mods.toml", toml, true},
                                                                 {"META-INF/neoforge.mods.toml", toml},
                                                                 {"quilt.mod.json", R"({"quilt_loader":{"id":"q_mod"}})"}}));
  dori_fuzz::put_file(dir / "other_client.jar", dori_fuzz::zip_bytes({{"gg/dawn/Client.class", ""}}));
  dori_fuzz::put_file(dir / "empty.jar", dori_fuzz::zip_bytes({}));
}

void profile_archives(const fs::path& dir) {
  const std::string meta = R"({"mcVersion":"1.21.1","ramMinMb":1024,"ramMaxMb":4096,"extraJvmArgs":"-Xss2M"})";
  dori_fuzz::put_file(dir / "shared.zip",
                      dori_fuzz::zip_bytes({{"dori-profile.json", meta, true},
                                            {"mods/sodium.jar", "jar bytes"},
                                            {"mods/Sodium.jar", "same name in other letters"},
                                            {"resourcepacks/pack.zip", "pack", true},
                                            {"shaderpacks/shaders.zip", ""},
                                            {"config/sodium-options.json", "{}"},
                                            {"exported/config/iris.properties", "a=b"},
                                            {"loose.jar", "loose"},
                                            {"../outside.jar", "x"},
                                            {"mods/../../outside.jar", "x"},
                                            {"saves/world/level.dat", "not content"}}));
  dori_fuzz::put_file(dir / "array_metadata.zip",
                      dori_fuzz::zip_bytes({{"dori-profile.json", R"(["1.8.9",null,2048])"},
                                            {"a\\b\\c.jar", "backslashes"}}));
}

std::vector<std::uint32_t> pattern(std::uint32_t width, std::uint32_t height) {
  static const std::uint32_t colors[] = {0xFF3A7BD5, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0xFF2E8B57};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) out[y * width + x] = colors[(x / 8 + y / 8 * 3) % 5];
  return out;
}

void pictures(const fs::path& dir) {
  const auto small = pattern(3, 2);
  dori_fuzz::put_file(dir / "rgba.png", text(testing::encode_png(3, 2, small)));
  dori_fuzz::put_file(dir / "palette.png", text(testing::encode_png(3, 2, small, testing::PngKind::Palette)));
  dori_fuzz::put_file(dir / "gray.png", text(testing::encode_png(3, 2, small, testing::PngKind::Gray8)));
  dori_fuzz::put_file(dir / "rgba16_interlaced.png",
                      text(testing::encode_png(3, 2, small, testing::PngKind::Rgba16, true)));
  dori_fuzz::put_file(dir / "photo.jpg", text(testing::encode_jpeg(3, 2, small, 80)));
  dori_fuzz::put_file(dir / "gray.jpg", text(testing::encode_jpeg(3, 2, small, 50, true)));
  dori_fuzz::put_file(dir / "lossless.webp", text(testing::encode_webp_lossless(3, 2, small)));
  dori_fuzz::put_file(dir / "interlaced.gif",
                      text(testing::encode_gif(4, 4, 1, 1, 3, 2, {0, 1, 2, 1, 0, 2}, {0xFF0000, 0x00FF00, 0x0000FF},
                                               2, true)));
  dori_fuzz::put_file(dir / "skin.png", text(testing::encode_png(64, 64, pattern(64, 64))));
  dori_fuzz::put_file(dir / "legacy_skin.png", text(testing::encode_png(64, 32, pattern(64, 32))));
}

void name_server_replies(const fs::path& dir) {
  const Bytes query = dori_net::net::srv::build_query("mc.example.org", 0x1234).value();
  dori_fuzz::put_file(dir / "answer.bin", text(dori_net::testing::srv_answer(query, "play.example.org", 25570)));
  dori_fuzz::put_file(dir / "no_such_name.bin", text(dori_net::testing::srv_answer(query, std::nullopt, 0, 3)));
  // The answer's target ("a", the last three bytes) becomes a name pointer
  // to itself, and the record's data length shrinks by one to match.
  Bytes loop = dori_net::testing::srv_answer(query, "a", 1);
  const auto at = static_cast<std::uint16_t>(loop.size() - 3);
  loop.resize(at);
  loop[at - 7] = 8;
  loop.push_back(static_cast<std::uint8_t>(0xC0 | (at >> 8)));
  loop.push_back(static_cast<std::uint8_t>(at & 0xFF));
  dori_fuzz::put_file(dir / "pointer_loop.bin", text(loop));
}

// One seed of the SQLite reader: the database's length, its bytes and its
// write-ahead log as SQLite left them while the connection was open.
void database_seed(const fs::path& file, const dori::testsupport::SqliteDb& db) {
  const fs::path copy = db.path().string() + ".copy";
  db.snapshot(copy);
  const std::string bytes = dori::testsupport::read_file(copy);
  std::string wal;
  if (fs::exists(copy.string() + "-wal")) wal = dori::testsupport::read_file(copy.string() + "-wal");
  dori_fuzz::put_file(file, dori::testsupport::big_endian(bytes.size(), 4) + bytes + wal);
}

void sqlite_databases(const fs::path& dir) {
  const dori::testsupport::TempDir scratch;
  const char* tables =
      "CREATE TABLE profiles(id TEXT PRIMARY KEY, path TEXT, name TEXT, game_version TEXT, loader TEXT,"
      " selected_devovu_pack_id TEXT);"
      "CREATE TABLE profile_disabled_devovu_mods(profile_id TEXT, pack_id TEXT, game_version TEXT, mod_id);"
      "CREATE TABLE profile_mods(id INTEGER PRIMARY KEY, profile_id TEXT, file_name TEXT, enabled INTEGER,"
      " file_name_override TEXT);";
  {
    dori::testsupport::SqliteDb db(scratch / "plain.db", false, 512);
    db.exec(tables);
    db.exec("INSERT INTO profiles VALUES ('main', 'Main', 'Main', '1.21.4', 'fabric', 'devovu-prod'),"
            " ('blank', '  ', NULL, NULL, NULL, NULL), ('up', '../../x', 'Up', NULL, NULL, NULL);"
            "INSERT INTO profile_disabled_devovu_mods VALUES ('main', 'devovu-prod', NULL, 'sodium'),"
            " ('main', 'devovu-prod', x'01', 7), ('main', 'other', '1.21.4', 2.5);"
            "INSERT INTO profile_mods(profile_id, file_name, enabled, file_name_override) VALUES"
            " ('main', 'a.jar', 1, NULL), ('main', 'b.jar', 0, 'c.jar'), ('main', '../x.jar', 1, NULL);"
            "CREATE INDEX by_name ON profiles(name);");
    db.exec("BEGIN");
    for (int i = 0; i < 60; ++i) {
      db.run("INSERT INTO profile_mods(profile_id, file_name, enabled) VALUES ('main', ?, 1)",
             {"mod-" + std::to_string(i) + std::string(40, 'x') + ".jar"});
    }
    db.run("INSERT INTO profiles(id, path, name) VALUES ('long', 'Long', ?)", {std::string(1500, 'L')});
    db.exec("COMMIT");
    database_seed(dir / "plain.bin", db);
  }
  {
    dori::testsupport::SqliteDb db(scratch / "logged.db", true, 512);
    db.exec(tables);
    db.exec("INSERT INTO profiles(id, path, name) VALUES ('one', 'One', 'First')");
    db.exec("UPDATE profiles SET name = 'Second'");
    db.exec("ALTER TABLE profiles ADD COLUMN added TEXT");
    db.exec("INSERT INTO profiles(id, path, name, added) VALUES ('two', 'Two', 'Later', 'new')");
    database_seed(dir / "wal_commits.bin", db);
    db.exec("PRAGMA wal_checkpoint(RESTART)");
    db.exec("UPDATE profiles SET name = 'Third' WHERE id = 'one'");
    database_seed(dir / "wal_new_salts.bin", db);
    db.exec("PRAGMA cache_size = 2; BEGIN; UPDATE profiles SET name = 'uncommitted'");
    for (int i = 0; i < 40; ++i) db.run("INSERT INTO profile_mods(profile_id, file_name) VALUES ('one', ?)", {std::string(200, 'u')});
    database_seed(dir / "wal_uncommitted.bin", db);
    db.exec("ROLLBACK");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1];
  mod_jars(seeds / "mod_jar");
  profile_archives(seeds / "profile_archive");
  pictures(seeds / "image");
  name_server_replies(seeds / "srv_reply");
  sqlite_databases(seeds / "sqlite_reader");
  return 0;
}
