// Writes the fuzz targets' binary seeds: mod jars, profile archives,
// pictures, skin and cloak pictures, name-server replies, SQLite databases,
// level.dat files, schematics, other launchers' homes, voice datagrams,
// server favicons, cosmetics files and wing and wear meshes. The text seeds
// are written by hand.
//   dori_fuzz_seed_writer <repo>/fuzz/seeds

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "asset3d/asset_files.hpp"
#include "codec_fixtures.hpp"
#include "dori/canvas/codec/gif_writer.hpp"
#include "dori/net/net/srv.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/nbt_writer.hpp"
#include "dori/testsupport/sqlite_db.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/voice_wire.hpp"
#include "net/fake_name_server.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace testing = dori_canvas::testing;
using dori_fuzz::ZipEntry;
using Bytes = std::vector<std::uint8_t>;

// The encoders return byte vectors while put_file is given strings; the copy keeps zero bytes,
// since it goes by length.
std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

void mod_jars(const fs::path& dir) {
  // Built first, because its finished bytes become an entry of fabric.jar.
  const std::string inner = dori_fuzz::zip_bytes({{"fabric.mod.json", R"({"id":"inner_lib","version":"2.0"})"}});
  // The same nested jar is listed twice on purpose, so a reader meets one entry a second time.
  const std::string fabric = R"({"schemaVersion":1,"id":"examplemod","name":"Example","version":"1.0",
    "provides":["example"],"depends":{"fabricloader":">=0.15"},"mixins":["example.mixins.json"],
    "jars":[{"file":"META-INF/jars/inner.jar"},{"file":"META-INF/jars/inner.jar"}]})";
  const std::string toml = "[[mods]]\nmodId=\"forge_mod\"\n[[dependencies.forge_mod]]\nmodId=\"minecraft\"\n";
  dori_fuzz::put_file(dir / "fabric.jar", dori_fuzz::zip_bytes({{"fabric.mod.json", fabric, true},
                                                                  {"META-INF/jars/inner.jar", inner},
                                                                  {"com/example/mod/client/Main.class", "\xCA\xFE\xBA\xBE"},
                                                                  {"com/example/Other.class", ""},
                                                                  {"Root.class", ""}}));
  // One jar carries the metadata of three loaders, so the reader has to choose among them or
  // combine them.
  dori_fuzz::put_file(dir / "forge.jar", dori_fuzz::zip_bytes({{"META-INF/mods.toml", toml, true},
                                                                 {"META-INF/neoforge.mods.toml", toml},
                                                                 {"quilt.mod.json", R"({"quilt_loader":{"id":"q_mod"}})"}}));
  dori_fuzz::put_file(dir / "other_client.jar", dori_fuzz::zip_bytes({{"gg/dawn/Client.class", ""}}));
  // A zip without entries is a valid archive and reaches the case of a jar with no metadata at
  // all.
  dori_fuzz::put_file(dir / "empty.jar", dori_fuzz::zip_bytes({}));
}

// Mixes the expected folders with entries that an import has to sort out: two names that differ
// only in case, a config folder one level deeper, a loose jar, a world save, and paths that climb
// out of the target folder, one of them from below mods.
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
  // The metadata is valid JSON but an array where shared.zip has an object. The second entry's
  // name uses backslashes, which separate folders on Windows and are ordinary characters
  // elsewhere.
  dori_fuzz::put_file(dir / "array_metadata.zip",
                      dori_fuzz::zip_bytes({{"dori-profile.json", R"(["1.8.9",null,2048])"},
                                            {"a\\b\\c.jar", "backslashes"}}));
}

// Fills the picture with squares of 8 x 8 pixels in five colours, some of them half or fully
// transparent. The pixel at (8, 8) gets colour (1 + 3) % 5 = 4, the last one. A picture under 8
// pixels in both directions has a single colour.
std::vector<std::uint32_t> pattern(std::uint32_t width, std::uint32_t height) {
  static const std::uint32_t colors[] = {0xFF3A7BD5, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0xFF2E8B57};
  // Widening before the multiplication keeps the product out of 32-bit arithmetic.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) out[y * width + x] = colors[(x / 8 + y / 8 * 3) % 5];
  return out;
}

// The same few pixels go through each encoder, so the seeds differ in format and colour type
// rather than in content, and stay small enough to mutate well.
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
  // The frame of 3 x 2 pixels sits at (1, 1) on a screen of 4 x 4, so it ends at (4, 3), just
  // inside. The six indices are its pixels and point into the three colours.
  dori_fuzz::put_file(dir / "interlaced.gif",
                      text(testing::encode_gif(4, 4, 1, 1, 3, 2, {0, 1, 2, 1, 0, 2}, {0xFF0000, 0x00FF00, 0x0000FF},
                                               2, true)));
  dori_fuzz::put_file(dir / "skin.png", text(testing::encode_png(64, 64, pattern(64, 64))));
  dori_fuzz::put_file(dir / "legacy_skin.png", text(testing::encode_png(64, 32, pattern(64, 32))));
}

// Skins and cloaks within their bounds, and files small on disk that claim
// pictures past them.
void skin_pictures(const fs::path& dir) {
  dori_fuzz::put_file(dir / "skin.png", text(testing::encode_png(64, 64, pattern(64, 64))));
  dori_fuzz::put_file(dir / "legacy_skin.png", text(testing::encode_png(64, 32, pattern(64, 32))));
  dori_fuzz::put_file(dir / "hd_skin.png", text(testing::encode_png(128, 128, pattern(128, 128))));
  dori_fuzz::put_file(dir / "claims_8192.png", dori::testsupport::large_png(8192, 8192));
}

void cloak_pictures(const fs::path& dir) {
  dori_fuzz::put_file(dir / "texture.png", text(testing::encode_png(64, 32, pattern(64, 32))));
  dori_fuzz::put_file(dir / "claims_16384x4096.png", dori::testsupport::large_png(16384, 4096));
  // A frame much smaller than its screen: 3 x 2 pixels at (4, 2) on 64 x 32, so most of the screen
  // is not covered by it.
  dori_fuzz::put_file(dir / "frames.gif",
                      text(testing::encode_gif(64, 32, 4, 2, 3, 2, {0, 1, 2, 1, 0, 2}, {0xFF0000, 0x00FF00, 0x0000FF},
                                               0, false)));
  dori_fuzz::put_file(dir / "late_huge_frame.gif", dori::testsupport::late_huge_frame_gif());
}

void name_server_replies(const fs::path& dir) {
  // The three replies are built from this one query.
  const Bytes query = dori_net::net::srv::build_query("mc.example.org", 0x1234).value();
  dori_fuzz::put_file(dir / "answer.bin", text(dori_net::testing::srv_answer(query, "play.example.org", 25570)));
  // 3 is the DNS response code for a name that does not exist, so this reply carries no target.
  dori_fuzz::put_file(dir / "no_such_name.bin", text(dori_net::testing::srv_answer(query, std::nullopt, 0, 3)));
  // The answer's target ("a", the last three bytes) becomes a name pointer
  // to itself, and the record's data length shrinks by one to match.
  Bytes loop = dori_net::testing::srv_answer(query, "a", 1);
  // The target is encoded as 01 61 00, a length, the letter and the closing zero, so it starts
  // three bytes before the end. Name pointers count from the start of the message, which makes
  // this index usable as the pointer's value.
  const auto at = static_cast<std::uint16_t>(loop.size() - 3);
  loop.resize(at);
  // Priority, weight and port take the six bytes before the target, so the low byte of the data
  // length lies seven before it. It falls from 6 + 3 = 9 to 6 + 2 = 8.
  loop[at - 7] = 8;
  // The two top bits mark a pointer and the other fourteen hold the offset: 0x0050 would be
  // written as C0 50.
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
  // The log exists only for a database in write-ahead mode; for others the seed ends with the
  // database's bytes.
  if (fs::exists(copy.string() + "-wal")) wal = dori::testsupport::read_file(copy.string() + "-wal");
  // The leading length, four bytes big-endian, is what separates database and log when the target
  // reads the seed back.
  dori_fuzz::put_file(file, dori::testsupport::big_endian(bytes.size(), 4) + bytes + wal);
}

// The tables of the DeVovu Client's meta/app.db that the import reads.
constexpr const char* kDevovuTables =
    "CREATE TABLE profiles(id TEXT PRIMARY KEY, path TEXT, name TEXT, game_version TEXT, loader TEXT,"
    " selected_devovu_pack_id TEXT);"
    "CREATE TABLE profile_disabled_devovu_mods(profile_id TEXT, pack_id TEXT, game_version TEXT, mod_id);"
    "CREATE TABLE profile_mods(id INTEGER PRIMARY KEY, profile_id TEXT, file_name TEXT, enabled INTEGER,"
    " file_name_override TEXT);";

void sqlite_databases(const fs::path& dir) {
  // Declared before the databases, so their connections are closed before the folder goes.
  const dori::testsupport::TempDir scratch;
  const char* tables = kDevovuTables;
  {
    dori::testsupport::SqliteDb db(scratch / "plain.db", false, 512);
    db.exec(tables);
    // Covers values the import must not take at face value: a path of blanks, a path that climbs
    // upwards, missing names, a blob in a text column. mod_id has no declared type, so SQLite
    // stores 7 and 2.5 as numbers instead of turning them into text.
    db.exec("INSERT INTO profiles VALUES ('main', 'Main', 'Main', '1.21.4', 'fabric', 'devovu-prod'),"
            " ('blank', '  ', NULL, NULL, NULL, NULL), ('up', '../../x', 'Up', NULL, NULL, NULL);"
            "INSERT INTO profile_disabled_devovu_mods VALUES ('main', 'devovu-prod', NULL, 'sodium'),"
            " ('main', 'devovu-prod', x'01', 7), ('main', 'other', '1.21.4', 2.5);"
            "INSERT INTO profile_mods(profile_id, file_name, enabled, file_name_override) VALUES"
            " ('main', 'a.jar', 1, NULL), ('main', 'b.jar', 0, 'c.jar'), ('main', '../x.jar', 1, NULL);"
            "CREATE INDEX by_name ON profiles(name);");
    // One transaction around the inserts spares a commit for each row.
    db.exec("BEGIN");
    // Sixty names of 49 or 50 characters add about 3 KB to one table, so that its rows need not
    // fit on a single page.
    for (int i = 0; i < 60; ++i) {
      db.run("INSERT INTO profile_mods(profile_id, file_name, enabled) VALUES ('main', ?, 1)",
             {"mod-" + std::to_string(i) + std::string(40, 'x') + ".jar"});
    }
    // A name of 1500 characters makes one row far larger than its neighbours.
    db.run("INSERT INTO profiles(id, path, name) VALUES ('long', 'Long', ?)", {std::string(1500, 'L')});
    db.exec("COMMIT");
    database_seed(dir / "plain.bin", db);
  }
  {
    dori::testsupport::SqliteDb db(scratch / "logged.db", true, 512);
    db.exec(tables);
    // Outside a transaction each statement commits by itself, so the log gathers several commits
    // and can hold one page more than once; the last committed copy counts.
    db.exec("INSERT INTO profiles(id, path, name) VALUES ('one', 'One', 'First')");
    db.exec("UPDATE profiles SET name = 'Second'");
    // Adding a column does not rewrite the rows already there. The row one is stored with fewer
    // values than the table now has columns, and the missing one reads as NULL.
    db.exec("ALTER TABLE profiles ADD COLUMN added TEXT");
    db.exec("INSERT INTO profiles(id, path, name, added) VALUES ('two', 'Two', 'Later', 'new')");
    database_seed(dir / "wal_commits.bin", db);
    // This checkpoint copies the log into the database and lets the next write start the log again
    // from its beginning with new salts. Frames left behind the new ones carry the old salts and
    // must be ignored.
    db.exec("PRAGMA wal_checkpoint(RESTART)");
    db.exec("UPDATE profiles SET name = 'Third' WHERE id = 'one'");
    database_seed(dir / "wal_new_salts.bin", db);
    // With a cache this small SQLite has to write changed pages to the log before the commit. The
    // seed then ends in frames without a commit, and a correct reader still finds the names Third
    // and Later.
    db.exec("PRAGMA cache_size = 2; BEGIN; UPDATE profiles SET name = 'uncommitted'");
    for (int i = 0; i < 40; ++i) db.run("INSERT INTO profile_mods(profile_id, file_name) VALUES ('one', ?)", {std::string(200, 'u')});
    // Taken before the rollback, while the unfinished transaction's frames are in the log.
    database_seed(dir / "wal_uncommitted.bin", db);
    db.exec("ROLLBACK");
  }
}

using dori::testsupport::NbtWriter;
// The values are the tag numbers of the NBT format, from 0 for the end tag to 12 for an array of
// longs, so the order must not change.
enum : std::uint8_t { kEnd, kByte, kShort, kInt, kLong, kFloat, kDouble, kBytes, kString, kList, kCompound, kInts, kLongs };

// A compound of the three numbers x, y and z.
NbtWriter& xyz(NbtWriter& nbt, std::string_view name, std::int32_t x, std::int32_t y, std::int32_t z) {
  // Closes the compound it opens and returns the writer inside the parent, which is why calls can
  // be nested or continued.
  return nbt.compound(name).int_("x", x).int_("y", y).int_("z", z).end();
}

// A level of every key the summary reads, and one of wrong kinds in the
// root; the 31 KB level.dat whose two lists of 16,000,000 empty compounds
// took 2.5 GB to read.
void level_files(const fs::path& dir) {
  NbtWriter level;
  level.compound("Data").string("LevelName", "Fuzz World").int_("GameType", 1).byte("hardcore", 1);
  level.long_("LastPlayed", 1700000000000).compound("Version").string("Name", "1.21.1").end();
  // Entries of a list have no names and no end mark, so the count given must match the entries
  // that follow.
  level.compound("DataPacks").list("Enabled", kString, 2).text("vanilla").text("file/pack.zip").end();
  // Arrays are written by hand: the kind and name, a length of four bytes, then the elements at
  // their own width, one byte, four or eight.
  level.member(kBytes, "Bytes").be(3, 4).raw("abc").member(kInts, "Ints").be(1, 4).be(7, 4);
  // End tags have no content, so this list claims five entries without a byte behind them. The
  // last two calls close Data and the root.
  level.member(kLongs, "Longs").be(1, 4).be(9, 8).list("Ends", kEnd, 5).end().end();
  dori_fuzz::put_file(dir / "level.nbt", level.bytes());
  // The same content packed and unpacked lets the target be reached with and without a gzip layer.
  dori_fuzz::put_file(dir / "level.dat", dori_fuzz::as_gzip(level.bytes()));

  NbtWriter root_keys;
  // The short 0x0100 is not zero, but its low byte is, so a reader that narrows it to a byte gets
  // a different answer.
  root_keys.int_("LevelName", 5).double_("GameType", 7.0).short_("hardcore", 0x0100);
  root_keys.string("LastPlayed", "yesterday").compound("Data").end().end();
  dori_fuzz::put_file(dir / "root_keys.nbt", root_keys.bytes());

  NbtWriter lists;
  // An empty compound in a list is nothing but its end tag, a zero byte, so 16,000,000 zeros are
  // as many entries. The two lists make 32 MB that compress to almost nothing.
  for (const char* name : {"a", "b"}) lists.list(name, kCompound, 16'000'000).raw(std::string(16'000'000, '\0'));
  lists.end();
  dori_fuzz::put_file(dir / "two_lists_of_16m_compounds.dat", dori_fuzz::as_gzip(lists.bytes(), 9));
}

// A Litematica region of a small palette, one with a stored picture, Sponge
// schematics of both versions, one of the launcher's own, and the shape of
// the 175 KB Litematica file that took 649 MB (a huge byte array and
// millions of empty compounds) at a tenth of its size.
void schematics(const fs::path& dir) {
  NbtWriter litematic;
  xyz(litematic.int_("Version", 6).compound("Metadata").string("Name", "Hut"), "EnclosingSize", 2, 2, 2).end();
  // A negative height means the region extends downwards from its position; the number of blocks
  // comes from the absolute values, 2 * 2 * 2 = 8. Regions and Hut stay open for the palette and
  // the blocks.
  xyz(xyz(litematic.compound("Regions").compound("Hut"), "Position", 0, 0, 0), "Size", 2, -2, 2);
  // Each entry of the palette is a compound without a name and needs its own end.
  litematic.list("BlockStatePalette", kCompound, 3).string("Name", "minecraft:air").end();
  litematic.string("Name", "minecraft:stone").end();
  litematic.string("Name", "minecraft:red_wool").compound("Properties").string("facing", "north").end().end();
  // Three palette entries take two bits a block, so eight blocks fill the low 16 bits, 0x9249.
  // Read from the lowest bits up, they are 1, 2, 0, 1, 2, 0, 1, 2: stone, wool, air and so on. The
  // three ends close Hut, Regions and the root.
  litematic.member(kLongs, "BlockStates").be(1, 4).be(0x9249249249249249, 8).end().end().end();
  dori_fuzz::put_file(dir / "hut.litematic.nbt", litematic.bytes());

  NbtWriter stored;
  // The stored picture is an array of four colours, and the file has no regions, so a preview can
  // come only from this array.
  stored.compound("Metadata").member(kInts, "PreviewImageData").be(4, 4);
  for (std::uint32_t argb : {0xFF3A7BD5u, 0x80FF0000u, 0u, 0xFFFFFFFFu}) stored.be(argb, 4);
  stored.end().end();
  dori_fuzz::put_file(dir / "stored_picture.litematic.nbt", stored.bytes());

  NbtWriter sponge2;
  sponge2.int_("Version", 2).short_("Width", 2).short_("Height", 1).short_("Length", 2).compound("Palette");
  // Palette numbers need not be consecutive; 200 is chosen above 127 so that it takes two bytes in
  // the block data.
  sponge2.int_("minecraft:air", 0).int_("minecraft:oak_planks", 1).int_("minecraft:glass", 200).end();
  // Indices are variable-length numbers of seven bits a byte: C8 01 is 0x48 + (1 << 7) = 200. The
  // five bytes thus hold 1, 0, 200, 1, one for each of the 2 * 1 * 2 blocks. The explicit length
  // keeps the zero byte from ending the string.
  sponge2.member(kBytes, "BlockData").be(5, 4).raw(std::string("\x01\x00\xC8\x01\x01", 5)).end();
  dori_fuzz::put_file(dir / "sponge2.schem.nbt", sponge2.bytes());

  NbtWriter sponge3;
  // Version 3 puts everything below Schematic and moves palette and data into Blocks, where
  // version 2 has them in the root.
  sponge3.compound("Schematic").int_("Version", 3).short_("Width", 1).short_("Height", 2).short_("Length", 1);
  sponge3.compound("Blocks").compound("Palette").int_("minecraft:stone", 0).int_("minecraft:water[level=0]", 1).end();
  sponge3.member(kBytes, "Data").be(2, 4).raw(std::string("\x00\x01", 2)).end().end().end();
  dori_fuzz::put_file(dir / "sponge3.schem.nbt", sponge3.bytes());

  // Name, a count, a text, eight bytes, the size, the palette and the
  // indices: big-endian fields.
  const auto be = [](std::uint64_t value, int width) { return dori::testsupport::big_endian(value, width); };
  // Each text is preceded by its length, so changing one means changing the number before it. The
  // size is 2 x 1 x 1, which calls for the two indices at the end, 0 for stone and 1 for air.
  dori_fuzz::put_file(dir / "own.verezevev.bin", be(3, 2) + "Hut" + be(1, 4) + be(4, 4) + "note" + be(0, 8) + be(2, 4) +
                                                     be(1, 4) + be(1, 4) + be(2, 4) + be(15, 4) + "minecraft:stone" +
                                                     be(13, 4) + "minecraft:air" + be(0, 4) + be(1, 4));

  NbtWriter bomb;
  // Filler is no key of the format as the other seeds use it: a reader has to skip 18,000,000
  // bytes rather than keep them.
  bomb.member(kBytes, "Filler").be(18'000'000, 4).raw(std::string(18'000'000, '\0'));
  // The region claims a single block but a palette of 399,000 entries, each an empty compound of
  // one zero byte.
  xyz(bomb.compound("Regions").compound("R"), "Size", 1, 1, 1).list("BlockStatePalette", kCompound, 399'000);
  bomb.raw(std::string(399'000, '\0')).member(kLongs, "BlockStates").be(1, 4).be(0, 8).end().end().end();
  dori_fuzz::put_file(dir / "bomb_shape.litematic", dori_fuzz::as_gzip(bomb.bytes(), 9));
}

// Status replies with favicons: a 16 x 16 PNG, one over the side limit, a
// PNG followed by 48 KiB of other bytes (the shape of the 5 MiB favicons
// that cost 193 ms each on the UI thread), and one without a data prefix.
void server_favicons(const fs::path& dir) {
  namespace wire = dori::testsupport::voice_wire;
  // The picture is pasted into the JSON unescaped, which works because base64 has no quotes or
  // backslashes.
  const auto reply = [](const Bytes& png, bool prefix) {
    return std::string(R"({"version":{"name":"1.21.1","protocol":767},"players":{"max":20,"online":3},)") +
           R"("description":"A server","favicon":")" + (prefix ? "data:image/png;base64," : "") +
           wire::base64(png) + "\"}";
  };
  const Bytes icon = testing::encode_png(16, 16, pattern(16, 16));
  dori_fuzz::put_file(dir / "icon.json", reply(icon, true));
  dori_fuzz::put_file(dir / "too_wide.json", reply(testing::encode_png(600, 1, pattern(600, 1)), true));
  // Growing the vector keeps the finished PNG in front and fills 49,152 bytes behind it, so a
  // decoder that stops at the picture's end still leaves the base64 text some 64 KB longer.
  Bytes trailing = icon;
  trailing.resize(icon.size() + (48 << 10), 0x5A);
  dori_fuzz::put_file(dir / "png_then_48k.json", reply(trailing, true));
  dori_fuzz::put_file(dir / "no_prefix.json", reply(testing::encode_png(2, 2, pattern(2, 2), testing::PngKind::Palette), false));
}

// Another launcher's home: the files' texts in the target's order, with a
// DeVovu Client database the real library wrote.
void other_launchers(const fs::path& dir) {
  const dori::testsupport::TempDir scratch;
  // Declared outside the block so that it outlives the connection.
  std::string app_db;
  {
    dori::testsupport::SqliteDb db(scratch / "app.db", false, 512);
    db.exec(kDevovuTables);
    db.exec("INSERT INTO profiles VALUES ('main', 'Main', 'Main', '1.21.4', 'fabric', 'devovu-prod'),"
            " ('bare', 'Bare', NULL, NULL, NULL, NULL);"
            "INSERT INTO profile_disabled_devovu_mods VALUES ('main', 'devovu-prod', '1.21.4', 'iris');"
            "INSERT INTO profile_mods(profile_id, file_name, enabled) VALUES ('main', 'extra.jar', 1)");
  }
  // Read after the block has closed the database, so the file is complete without a log beside it.
  app_db = dori::testsupport::read_file(scratch / "app.db");
  // Besides ordinary settings there is a line with an empty key and one without a separator.
  const std::string options = "version:3955\nfov:0.5\nlang:en_us\n:nokey\nnovalue\nkey_key.jump:key.keyboard.space\n";
  // The target tells the files apart by their position, so an entry may not be moved or left out.
  // Several hold contradictions or wrong kinds: a component that is the number 7, a uid that is
  // true, and versions in metadata that differ from those beside it.
  const std::vector<std::string> files = {
      "[General]\nname=Fabric Pack\nInstanceType=OneSix\niconKey=default\n",
      R"({"components":[{"uid":"net.minecraft","version":"1.21.1"},{"uid":"net.fabricmc.fabric-loader","version":"0.16.0"},7,{"uid":true}],"formatVersion":1})",
      R"({"name":"Fabulous","game_version":"1.21.1","loader":"Fabric","metadata":{"game_version":"1.20.4","loader":"quilt"}})",
      R"({"name":"Pack","gameVersion":"1.20.1","baseModLoader":{"name":"forge-47.2.0"}})",
      R"({"profiles":{"a":{"name":"Fabric","type":"custom","lastVersionId":"fabric-loader-0.16.0-1.21.1","gameDir":"/tmp/x"}}})",
      options,
      R"({"packs":{"devovu-prod":{"name":"Prod","mods":{"sodium":{"compatibility":{"1.21.4":{"fabric":{"file":"sodium-fabric-0.6.0.jar"}}}},"iris":{}}}}})",
      app_db};
  // Puts the end mark after each file, including the last, so that the layout letter stands alone
  // behind the final mark and an empty layout is still a complete seed.
  const auto seed = [&](const std::string& layout) {
    std::string out;
    for (const std::string& file : files) out += file + std::string(dori_fuzz::kPartEnd);
    return out + layout;
  };
  dori_fuzz::put_file(dir / "home.bin", seed(""));
  dori_fuzz::put_file(dir / "mods_a_file.bin", seed("f"));
  dori_fuzz::put_file(dir / "mods_a_link.bin", seed("l"));
}

// Records of datagrams from the relay (see the target): timing replies,
// member audio of two members with a lost frame and a talk spurt's end,
// a counter again, one far behind, a spoilt tag, a bare datagram and the
// end of the session with control characters in its reason.
void voice_datagrams(const fs::path& dir) {
  // A record has a header of twelve bytes: control and type with one each, the counter with eight
  // and the payload's length with two. The length limits a payload to 65,535 bytes.
  const auto record = [](std::uint8_t control, std::uint8_t type, std::uint64_t counter, const Bytes& payload) {
    using dori::testsupport::big_endian;
    return big_endian(control, 1) + big_endian(type, 1) + big_endian(counter, 8) + big_endian(payload.size(), 2) +
           std::string(payload.begin(), payload.end());
  };
  // The payload starts with sixteen equal bytes that name the member, then the frame number with
  // its highest byte first, then the flags. Frame 5 is written as 00 00 00 05.
  const auto audio = [](std::uint8_t member, std::uint32_t frame, std::uint8_t flags) {
    Bytes out(16, member);
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(frame >> (8 * i)));
    out.push_back(flags);
    // A CELT frame of 20 ms, mono, and a few bytes of it.
    for (std::uint8_t b : {0xF8, 0xFF, 0xFE, 0x10, 0x42}) out.push_back(b);
    return out;
  };
  Bytes timing(16, 0);
  timing.push_back(3);
  // The counters run from 1 to 5, repeat 5, jump to 300 and fall back to 100, which exercises the
  // check for repeated and late datagrams. The frames of member A1 go 1, 2, 5, so 3 and 4 are
  // missing. The record with control 2 is a bare datagram of 40 bytes.
  std::string session = record(0, 130, 1, timing) + record(0, 129, 2, audio(0xA1, 1, 0)) +
                        record(0, 129, 3, audio(0xA1, 2, 0)) + record(0, 129, 4, audio(0xA1, 5, 0)) +
                        record(0, 129, 5, audio(0xB2, 9, 1)) + record(0, 129, 5, audio(0xB2, 10, 0)) +
                        record(0, 129, 300, audio(0xB2, 11, 0)) + record(0, 129, 100, audio(0xB2, 12, 0)) +
                        record(1, 129, 301, audio(0xC3, 1, 0)) + record(2, 0, 0, Bytes(40, 0x51)) +
                        record(0, 130, 302, {}) + record(0, 7, 303, {1, 2, 3});
  // U+0085 takes two bytes in UTF-8 and begins with a byte above 0x7F, like the e-acute after it;
  // a filter has to tell the control character from the letter.
  std::string reason = "Kicked\x01 by the\x7F host\xC2\x85 \xC3\xA9";
  dori_fuzz::put_file(dir / "session.bin", session + record(0, 131, 304, Bytes(reason.begin(), reason.end())));
  // The session ends at once and without a reason, so the empty payload must be accepted.
  dori_fuzz::put_file(dir / "removed.bin", record(0, 131, 1, {}));
  std::string many;
  // Each datagram introduces another member and has a fresh counter, so none of the twenty is
  // dropped as a repeat.
  for (std::uint8_t member = 0; member < 20; ++member) many += record(0, 129, member + 1u, audio(member, 1, 0));
  dori_fuzz::put_file(dir / "twenty_members.bin", many);
}

// A cape bundle, its frames alone, and the 4.6 KB GIF (a 4000 x 3000 screen,
// 200 frames of one pixel) that took 150 s.
void cosmetics_files(const fs::path& dir) {
  namespace gif = dori_canvas::codec::gif;
  // An animation that cannot be encoded becomes an empty string instead of an error.
  const auto write = [](const gif::Animation& animation) {
    const auto bytes = gif::write(animation);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  const auto frame = [](int left, int top, int width, int height, std::uint8_t index) {
    return gif::solid(left, top, width, height, index, 5);
  };
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // The first frame covers the whole screen in red, the second puts a green square of 8 x 8 on it
  // at (4, 2), so the later frame has to be drawn over the earlier one.
  const std::string frames = write(gif::Animation{64, 32, palette, {frame(0, 0, 64, 32, 1), frame(4, 2, 8, 8, 2)}});
  dori_fuzz::put_file(dir / "frames.gif", frames);
  dori_fuzz::put_file(dir / "bundle.rozedodi",
                      dori_fuzz::zip_bytes({{"meta.json", R"({"id":"0123abcd","name":"Night","sourceItemId":"cape_night"})"},
                                            {"physics.json", R"({"stiffness":0.5,"segments":9})"},
                                            {"frames.gif", frames, true}}));
  // The dots run down the diagonal to (199, 199), inside the screen. 1 + i % 3 cycles through the
  // three colours after black.
  std::vector<gif::Frame> dots;
  for (int i = 0; i < 200; ++i) dots.push_back(frame(i, i, 1, 1, static_cast<std::uint8_t>(1 + i % 3)));
  // A decoder that composes the full screen for each frame would handle 12,000,000 pixels two
  // hundred times for two hundred dots.
  dori_fuzz::put_file(dir / "screen_4000x3000_200_dots.gif", write(gif::Animation{4000, 3000, palette, dots}));
}

// A wing mesh of two parts (a triangle, a quad) and a wear mesh of a quad
// with its texture coordinates, as the catalogue's files hold them.
void meshes(const fs::path& wing_dir, const fs::path& wear_dir) {
  // The marker is followed by the number of parts. A part has four numbers, its vertices behind
  // their count and its indices behind theirs; a vertex is a position and two texture coordinates.
  asset3d_test::BigEndianWriter wing;
  wing.raw("WINGMESH").u32(2);
  wing.f32(0).f32(1).f32(0).f32(1).u32(3);
  wing.vertex(0, 0, 0, 0, 0).vertex(1, 0, 0, 1, 0).vertex(0, 1, 0, 0, 1);
  wing.u32(3).u32(0).u32(1).u32(2);
  wing.f32(0.5f).f32(0).f32(-1).f32(2).u32(4);
  wing.vertex(0, 0, 0, 0, 0).vertex(1, 0, 0, 1, 0).vertex(1, 1, 0, 1, 1).vertex(0, 1, 0, 0, 1);
  // Two triangles, 0 1 2 and 0 2 3, share a diagonal to form the quad from four vertices.
  wing.u32(6).u32(0).u32(1).u32(2).u32(0).u32(2).u32(3);
  dori_fuzz::put_file(wing_dir / "two_parts.vmesh", wing.bytes());

  asset3d_test::BigEndianWriter wear;
  wear.raw(std::string(8, '\0')).u32(4);
  wear.vertex(-4, 0, -4, 0, 0).vertex(4, 0, -4, 1, 0).vertex(4, 8, -4, 1, 1).vertex(-4, 8, -4, 0, 1);
  // The seventh index leaves an incomplete triangle and points to vertex 9, while the mesh has
  // vertices 0 to 3, so a reader has to check both the count and the range.
  wear.u32(7).u32(0).u32(1).u32(2).u32(0).u32(2).u32(3).u32(9);
  dori_fuzz::put_file(wear_dir / "quad.bin", wear.bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
    return 2;
  }
  // Below this folder each target has its own subfolder. Skins are written for both the general
  // picture target and the skin target, which read them by different rules.
  const fs::path seeds = argv[1];
  mod_jars(seeds / "mod_jar");
  profile_archives(seeds / "profile_archive");
  pictures(seeds / "image");
  skin_pictures(seeds / "skin_picture");
  cloak_pictures(seeds / "cloak_picture");
  name_server_replies(seeds / "srv_reply");
  sqlite_databases(seeds / "sqlite_reader");
  level_files(seeds / "world_level_dat");
  schematics(seeds / "schematic_preview");
  server_favicons(seeds / "status_favicon");
  other_launchers(seeds / "other_launchers");
  voice_datagrams(seeds / "voice_datagram");
  cosmetics_files(seeds / "cosmetics_files");
  meshes(seeds / "wing_mesh", seeds / "wear_mesh");
  return 0;
}
