/*
 * Checks cape bundles, zip files that hold pictures or an animation together with physics.json and
 * meta.json. Bundles are made through the library or written by hand, then read back both through
 * the library and directly with libzip, which shows entry order, times, modes and the stored
 * bytes. The reading tests fix which bundles are accepted, and the others fix that replacing
 * frames or renaming changes one entry and keeps the rest. Failed changes must leave the old file
 * as it was, with nothing beside it.
 */
#include "dori/core/data/cape_library/bundle.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <ctime>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/json.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace {

namespace cape_library = dori_core::data::cape_library;
namespace fs = std::filesystem;
using cape_library::CapePhysicsPresetData;
using cosmetics_test::Folders;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;
using dori_core::data::gif_frames::RgbaImage;

RgbaImage picture(std::uint32_t width, std::uint32_t height) {
  // The vector starts as zeros, so green is never set; width is widened before multiplying so that
  // the byte count is worked out in size_t.
  RgbaImage p{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // The top half red, the bottom half blue, all opaque.
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Four bytes a pixel, row after row: in a picture 64 wide, x = 1 and y = 1 start at (64 + 1)
      // * 4 = 260.
      std::uint8_t* px = p.pixels.data() + (std::size_t{y} * width + x) * 4;
      px[0] = y < height / 2 ? 255 : 0;
      px[2] = y < height / 2 ? 0 : 255;
      px[3] = 255;
    }
  }
  return p;
}

// Width and height from a PNG's IHDR.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  // Puts four bytes together with the highest first. Going through unsigned char keeps a byte
  // above 127 from being sign-extended and spoiling the bits above it.
  auto word = [&](std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(png[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(png[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(png[at + 2])} << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The 8-byte signature, the chunk length and the chunk type take 16 bytes, so the width starts
  // at 16 and the height at 20.
  return {word(16), word(20)};
}

// One zip entry as it lies in the archive, with its data still compressed, so two bundles can be
// compared without unpacking.
struct Entry {
  std::string name;
  std::time_t modified = 0;
  std::uint16_t method = 0;
  std::string compressed;  // the bytes as stored
};

std::vector<Entry> entries_of(const fs::path& bundle) {
  int code = 0;
  // zip_discard closes the archive without writing. When the open fails the pointer is null, the
  // deleter is not called, and the caller gets an empty list.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(bundle.c_str(), ZIP_RDONLY, &code), &zip_discard);
  std::vector<Entry> out;
  if (!archive) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st);
    Entry e{st.name, st.mtime, st.comp_method, std::string(st.comp_size, '\0')};
    // ZIP_FL_COMPRESSED hands out the raw stored bytes, which is why the buffer is sized by
    // comp_size and not by the unpacked size.
    zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    zip_fread(file, e.compressed.data(), e.compressed.size());
    zip_fclose(file);
    out.push_back(std::move(e));
  }
  return out;
}

// Names come in archive order, which the tests compare as well.
std::vector<std::string> names_of(const fs::path& bundle) {
  std::vector<std::string> out;
  for (const Entry& e : entries_of(bundle)) out.push_back(e.name);
  return out;
}

// Midnight on 1 January 1980, the earliest time a zip entry can carry: tm_year counts from 1900
// and the month stays 0. Zip times have no zone, so the value is made from local time, and -1 lets
// mktime work out daylight saving by itself.
std::time_t dos_epoch() {
  std::tm tm{};
  tm.tm_year = 80;
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class CapeBundle : public ::testing::Test {
 protected:
  fs::path capes() const { return folders_.env.data_dir / "capes"; }
  // A bundle written by hand in the capes folder.
  fs::path hand_made(const std::vector<ZipMember>& members) const {
    // The name is the same on each call, so a later bundle takes the place of an earlier one in
    // the same test.
    const fs::path path = capes() / "hand.rozedodi";
    fs::create_directories(capes());
    write_zip(path, members);
    return path;
  }
  Folders folders_;
};

TEST_F(CapeBundle, ATextureBecomesTextureAndElytraPictures) {
  const auto flat = cape_library::create_from_texture(folders_.env, "Night Sky", picture(64, 32), {}, std::nullopt);
  ASSERT_TRUE(flat) << flat.error().full();
  EXPECT_FALSE(flat->animated);
  EXPECT_EQ(png_size(*cape_library::validate_bundle(flat->path, "texture.png")), std::make_pair(64u, 32u));
  // A 64x32 picture yields no elytra entry, and asking for it gives an error that names the entry
  // and the bundle.
  const auto no_elytra = cape_library::validate_bundle(flat->path, "elytra.png");
  ASSERT_FALSE(no_elytra);
  EXPECT_EQ(no_elytra.error().message, "Cloak bundle is missing its elytra.png: " + flat->path.string());
  EXPECT_EQ(no_elytra.error().kind, dori::ErrorKind::Io);

  const auto square = cape_library::create_from_texture(folders_.env, "Square", picture(128, 128), {}, "custom:1");
  ASSERT_TRUE(square);
  EXPECT_EQ(names_of(square->path), (std::vector<std::string>{"texture.png", "elytra.png", "physics.json", "meta.json"}));
  // The square picture of 128x128 is divided into two of 128x64, one for each entry.
  EXPECT_EQ(png_size(*cape_library::validate_bundle(square->path, "texture.png")), std::make_pair(128u, 64u));
  EXPECT_EQ(png_size(*cape_library::validate_bundle(square->path, "elytra.png")), std::make_pair(128u, 64u));
  const auto read = cape_library::read_bundle(square->path);
  ASSERT_TRUE(read);
  // What the file says must equal what the creating call returned, field for field.
  EXPECT_EQ(read->cape, *square);
  EXPECT_EQ(read->source_item_id, "custom:1");
}

TEST_F(CapeBundle, PicturesOfOtherSizesAreRefusedBeforeAnythingIsWritten) {
  // 64x48 and 64x128 have the wrong shape. The others are twice as wide as high: 32x16 is too
  // small, 2112x1056 lies above the 2048x1024 accepted below, and 100x50 is refused although it
  // lies between the accepted sizes.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{64, 48}, {32, 16}, {2112, 1056}, {100, 50}, {64, 128}};
  for (const auto& [w, h] : sizes) {
    const auto made = cape_library::create_from_texture(folders_.env, "x", picture(w, h), {}, std::nullopt);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "Not a cloak texture (" + std::to_string(w) + "x" + std::to_string(h) + ").");
  }
  // Not even the folder exists, so the size is checked before the first write.
  EXPECT_FALSE(fs::exists(capes()));
  EXPECT_TRUE(cape_library::create_from_texture(folders_.env, "big", picture(2048, 1024), {}, std::nullopt));
}

TEST_F(CapeBundle, EntriesComeInOrderDeflatedWithTheFixedTime) {
  const CapePhysicsPresetData physics{0.1f, 2.0f, 0.25f, 1.0f, 12};
  const auto made = cape_library::create_bundle(folders_.env, "Night Sky", {{"a.bin", "aaaa"}, {"b.bin", "bbbb"}},
                                                physics, "cape_night", false);
  ASSERT_TRUE(made) << made.error().full();
  // 32 hex digits and 4 dashes; after two groups of 8 and 4 digits with their dashes, the digit at
  // index 14 names the version.
  EXPECT_EQ(made->id.size(), 36u);
  EXPECT_EQ(made->id[14], '4') << "a version-4 UUID";
  // The file name is the lower-case name with a dash for the space, then the first eight
  // characters of the id.
  EXPECT_EQ(made->path, capes() / ("night-sky-" + made->id.substr(0, 8) + ".rozedodi"));
  const auto entries = entries_of(made->path);
  ASSERT_EQ(entries.size(), 4u);
  // The caller's entries come first in the order given, then physics.json, and meta.json last.
  const char* names[] = {"a.bin", "b.bin", "physics.json", "meta.json"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_EQ(entries[i].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[i].modified, dos_epoch()) << names[i];
  }
  EXPECT_EQ(*cape_library::validate_bundle(made->path, "meta.json"),
            "{\n  \"id\": \"" + made->id + "\",\n  \"name\": \"Night Sky\",\n  \"sourceItemId\": \"cape_night\",\n"
            "  \"custom\": false\n}");
  // The floats are written in their short form, 0.1 and not the longer digits of the widened
  // value.
  EXPECT_EQ(*cape_library::validate_bundle(made->path, "physics.json"),
            "{\n  \"stiffness\": 0.1,\n  \"gravityMultiplier\": 2.0,\n  \"damping\": 0.25,\n"
            "  \"windResponsiveness\": 1.0,\n  \"segments\": 12\n}");
  struct stat st{};
  ASSERT_EQ(::stat(made->path.c_str(), &st), 0);
  // The umask can be read just by setting another one, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The bundle gets the mode of any newly created file: with a umask of 022 that is 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(cape_library::read_bundle(made->path)->cape.physics, physics);
}

TEST_F(CapeBundle, NamesMadeOfSymbolsAndEscapedTexts) {
  const auto made = cape_library::create_animated(folders_.env, "<&>", "GIF89a", {}, std::nullopt);
  ASSERT_TRUE(made);
  // The slug "-", then the separator.
  EXPECT_EQ(made->path.filename().string(), "--" + made->id.substr(0, 8) + ".rozedodi");
  EXPECT_EQ(*cape_library::validate_bundle(made->path, "meta.json"),
            "{\n  \"id\": \"" + made->id + "\",\n  \"name\": \"\\u003c\\u0026\\u003e\",\n  \"custom\": true\n}");
  EXPECT_EQ(cape_library::read_bundle(made->path)->cape.name, "<&>");
}

TEST_F(CapeBundle, AnAnimationIsCustomExactlyWithoutASourceItem) {
  // The frames are stored as given: these short texts are no complete GIF, yet both calls succeed.
  const auto custom = cape_library::create_animated(folders_.env, "Mine", "GIF89a-1", {}, std::nullopt);
  const auto sourced = cape_library::create_animated(folders_.env, "Store", "GIF89a-2", {}, "cape_red_code");
  ASSERT_TRUE(custom && sourced);
  EXPECT_EQ(names_of(custom->path), (std::vector<std::string>{"frames.gif", "physics.json", "meta.json"}));
  EXPECT_NE(cape_library::validate_bundle(custom->path, "meta.json")->find("\"custom\": true"), std::string::npos);
  EXPECT_NE(cape_library::validate_bundle(sourced->path, "meta.json")->find("\"custom\": false"), std::string::npos);
  EXPECT_EQ(*cape_library::validate_bundle(sourced->path, "frames.gif"), "GIF89a-2");
  for (const auto& made : {*custom, *sourced}) {
    const auto read = cape_library::read_bundle(made.path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->cape.animated);
    EXPECT_EQ(read->cape, made);
  }
  EXPECT_EQ(cape_library::read_bundle(sourced->path)->source_item_id, "cape_red_code");
  // A bundle without a source item reads back as an empty text.
  EXPECT_EQ(cape_library::read_bundle(custom->path)->source_item_id, "");
}

// One hand-made bundle with the verdict expected; the physics are compared just for accepted
// bundles and default to the preset of a file that sets none.
struct BundleCase {
  const char* name;
  std::vector<ZipMember> members;
  bool accepted;
  CapePhysicsPresetData physics = {};
};

TEST_F(CapeBundle, TheReaderAcceptsOnlyWholeBundles) {
  // Expected when physics.json sets the segments alone: the other fields keep their defaults.
  CapePhysicsPresetData eight;
  eight.segments = 8;
  // meta.json is required, and physics.json may be absent. As an array the meta is read by
  // position: id, name, source item, custom; a fifth element refuses it. Null counts as absent,
  // but a wrong type refuses the bundle, and so does 4294967296, which is 2^32 and one too many
  // for 32 bits. An animation needs a source item, where even an empty text will do, or custom set
  // to true. In the last case the name alone is 1 MiB long.
  const BundleCase cases[] = {
      {"an empty meta object", {{"meta.json", "{}"}}, true},
      {"meta as an array", {{"meta.json", R"(["id-1", "Name", null, false])"}}, true},
      {"meta as a too long array", {{"meta.json", R"(["id-1", "Name", null, false, 1])"}}, false},
      {"no meta.json", {{"physics.json", "{}"}, {"texture.png", "png"}}, false},
      {"meta that is not JSON", {{"meta.json", "{"}}, false},
      {"meta of wrong types", {{"meta.json", R"({"id": 5})"}}, false},
      {"custom as a text", {{"meta.json", R"({"custom": "true"})"}}, false},
      {"null members count as missing", {{"meta.json", R"({"id": null, "name": null, "custom": null})"}}, true},
      {"segments alone", {{"meta.json", "{}"}, {"physics.json", R"({"segments": 8})"}}, true, eight},
      {"physics of only null", {{"meta.json", "{}"}, {"physics.json", "null"}}, true},
      {"fractional segments", {{"meta.json", "{}"}, {"physics.json", R"({"segments": 8.5})"}}, false},
      {"segments past 32 bits", {{"meta.json", "{}"}, {"physics.json", R"({"segments": 4294967296})"}}, false},
      {"stiffness as a text", {{"meta.json", "{}"}, {"physics.json", R"({"stiffness": "0.5"})"}}, false},
      {"an animation without a source", {{"frames.gif", "GIF"}, {"meta.json", R"({"id": "a", "name": "b"})"}}, false},
      {"an animation marked custom", {{"frames.gif", "GIF"}, {"meta.json", R"({"custom": true})"}}, true},
      {"an animation with a source", {{"frames.gif", "GIF"}, {"meta.json", R"({"sourceItemId": ""})"}}, true},
      {"a meta.json past 1 MiB", {{"meta.json", "{\"name\": \"" + std::string(1 << 20, 'n') + "\"}"}}, false},
  };
  for (const BundleCase& c : cases) {
    const fs::path path = hand_made(c.members);
    const auto read = cape_library::read_bundle(path);
    EXPECT_EQ(read.has_value(), c.accepted) << c.name;
    // A refused bundle holds no value, so the physics can be looked at just after a successful
    // read.
    if (read) {
      EXPECT_EQ(read->cape.physics, c.physics) << c.name;
    }
  }
  // The array may also be shorter than four; the places left out count as absent.
  const auto meta_array = cape_library::read_bundle(hand_made({{"meta.json", R"(["id-1", "Name"])"}}));
  ASSERT_TRUE(meta_array);
  EXPECT_EQ(meta_array->cape.id, "id-1");
  EXPECT_EQ(meta_array->cape.name, "Name");
  EXPECT_FALSE(cape_library::read_bundle(capes() / "missing.rozedodi"));
  write_file(capes() / "text.rozedodi", "not a zip");
  EXPECT_FALSE(cape_library::read_bundle(capes() / "text.rozedodi"));
}

TEST_F(CapeBundle, ReplacingTheFramesKeepsEveryOtherEntryAsStored) {
  const auto made = cape_library::create_from_texture(folders_.env, "Cloth", picture(128, 128), {}, "cape_x");
  ASSERT_TRUE(made);
  const auto before = entries_of(made->path);
  ASSERT_TRUE(cape_library::replace_frames(made->path, "GIF89a new frames"));
  const auto after = entries_of(made->path);
  // The cloth bundle had no frames, so one entry is added at the front and the old ones move back
  // by one, hence the i + 1 below.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after[0].name, "frames.gif");
  EXPECT_EQ(after[0].modified, dos_epoch());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i + 1].name, before[i].name);
    // Equal compressed bytes show that the entries were copied as stored and not packed again.
    EXPECT_EQ(after[i + 1].compressed, before[i].compressed) << before[i].name;
    EXPECT_EQ(after[i + 1].modified, before[i].modified) << before[i].name;
  }
  // Now there is a frames.gif already: it is replaced, and no second entry of that name appears.
  ASSERT_TRUE(cape_library::replace_frames(made->path, "GIF89a newer"));
  EXPECT_EQ(names_of(made->path),
            (std::vector<std::string>{"frames.gif", "texture.png", "elytra.png", "physics.json", "meta.json"}));
  EXPECT_EQ(*cape_library::validate_bundle(made->path, "frames.gif"), "GIF89a newer");
  // The added entry alone makes the cape animated. The bundle stays readable because it was made
  // with a source item, which an animation not marked custom needs.
  EXPECT_TRUE(cape_library::read_bundle(made->path)->cape.animated);
  EXPECT_FALSE(fs::exists(made->path.string() + ".tmp"));
}

TEST_F(CapeBundle, AFailedReplacementLeavesTheBundleAndNoTemporaryFile) {
  write_file(capes() / "broken.rozedodi", "not a zip");
  EXPECT_FALSE(cape_library::replace_frames(capes() / "broken.rozedodi", "GIF89a"));
  // The old content must still be there to the byte, so the file may not be opened for writing
  // before the new archive is complete.
  EXPECT_EQ(read_file(capes() / "broken.rozedodi"), "not a zip");
  EXPECT_FALSE(fs::exists(capes() / "broken.rozedodi.tmp"));
  EXPECT_FALSE(cape_library::validate_bundle(capes() / "missing.rozedodi", "meta.json"));
}

// The Unix mode bits of every entry.
std::vector<std::uint32_t> modes_of(const fs::path& bundle) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(bundle.c_str(), ZIP_RDONLY, &code), &zip_discard);
  std::vector<std::uint32_t> out;
  // The archive is tested in the loop condition, so a bundle that cannot be opened gives an empty
  // list and no call on a null pointer.
  for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive.get(), 0); ++i) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive.get(), static_cast<zip_uint64_t>(i), 0, &system, &attributes);
    // For entries made on Unix the upper 16 bits hold the mode, and 07777 cuts off the file type.
    // Another system gives a value no mode can have, so it cannot pass for 0644.
    out.push_back(system == ZIP_OPSYS_UNIX ? (attributes >> 16) & 07777 : 0xFFFFFFFFu);
  }
  return out;
}

TEST_F(CapeBundle, RenamingRewritesOnlyTheNameKeepingKeyOrderAndEveryOtherEntry) {
  // A hand-made bundle whose meta.json carries a key this program does not
  // write, "name" in the middle.
  const fs::path path = hand_made({{"texture.png", "the texture"},
                                   {"meta.json", R"({"id": "abc", "name": "Old", "extra": [1, 2], "custom": false})"},
                                   {"physics.json", "{}"}});
  ASSERT_TRUE(cape_library::rename_bundle(path, "New & Shiny"));
  EXPECT_EQ(names_of(path), (std::vector<std::string>{"texture.png", "meta.json", "physics.json"}));
  // The name changes in its place between "id" and "extra", and the unknown key survives. The text
  // is laid out anew with two spaces and with & escaped, so the members are kept but not the
  // original spacing.
  EXPECT_EQ(*cape_library::validate_bundle(path, "meta.json"),
            "{\n  \"id\": \"abc\",\n  \"name\": \"New \\u0026 Shiny\",\n  \"extra\": [\n    1,\n    2\n  ],\n"
            "  \"custom\": false\n}");
  EXPECT_EQ(*cape_library::validate_bundle(path, "texture.png"), "the texture");
  EXPECT_EQ(*cape_library::validate_bundle(path, "physics.json"), "{}");
  // Times, modes and the packing are checked on the entries that were kept as well as on the new
  // meta.json.
  for (const Entry& e : entries_of(path)) {
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    EXPECT_EQ(e.modified, dos_epoch()) << e.name;
  }
  EXPECT_EQ(modes_of(path), (std::vector<std::uint32_t>{0644, 0644, 0644}));
  EXPECT_EQ(cape_library::read_bundle(path)->cape.name, "New & Shiny");

  // A meta.json that is no object becomes one with the name alone.
  const fs::path odd = hand_made({{"meta.json", "[1]"}});
  // Nothing in an array can be carried over by key, so the result is a new object.
  ASSERT_TRUE(cape_library::rename_bundle(odd, "Solo"));
  EXPECT_EQ(*cape_library::validate_bundle(odd, "meta.json"), "{\n  \"name\": \"Solo\"\n}");

  // Nothing is left beside the bundle, after a success or a failure.
  write_file(capes() / "broken.rozedodi", "not a zip");
  EXPECT_FALSE(cape_library::rename_bundle(capes() / "broken.rozedodi", "X"));
  EXPECT_EQ(read_file(capes() / "broken.rozedodi"), "not a zip");
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(capes())) files.push_back(f.path().filename().string());
  std::sort(files.begin(), files.end());
  // Both hand-made bundles used the same file name, so two files are all there should be; any
  // leftover under whatever name would show up here.
  EXPECT_EQ(files, (std::vector<std::string>{"broken.rozedodi", "hand.rozedodi"}));
}

// meta.json is the bundle's own text, up to a megabyte: one nested too deep
// to be read becomes the name alone, and an object of very many keys is
// renamed keeping them all in their places.
TEST_F(CapeBundle, RenamingAVeryLargeOrDeepMetaFile) {
  // Three base-62 digits can name 238,328 keys, so 120,000 fit without a duplicate that would
  // lower the count checked below.
  constexpr int kKeys = 120'000;
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto key = [&](int i) {
    // The lowest digit comes first: 0 gives "000" and 63 gives "110". The third index reaches 31
    // at most, well inside the 62 characters.
    return std::string{digits[i % 62], digits[i / 62 % 62], digits[i / (62 * 62)]};
  };
  std::string many = R"({"name":"Old")";
  // A member takes 8 bytes, such as ,"000":0 with its comma, so the text comes to about 960,000
  // bytes.
  for (int i = 0; i < kKeys; ++i) many += ",\"" + key(i) + "\":0";
  many += "}";
  const std::string deep = R"({"name":"Old","deep":)" + std::string(300'000, '[') + std::string(300'000, ']') + "}";
  // Both texts have to stay within the entry limit; above it they would be refused for their size,
  // and neither the depth nor the number of keys would be tested.
  ASSERT_LE(many.size(), cape_library::kJsonEntryLimit);
  ASSERT_LE(deep.size(), cape_library::kJsonEntryLimit);

  const fs::path nested = hand_made({{"meta.json", deep}});
  ASSERT_TRUE(cape_library::rename_bundle(nested, "Solo"));
  // Here the other key is given up: a text that cannot be parsed is treated like one that is no
  // object.
  EXPECT_EQ(*cape_library::validate_bundle(nested, "meta.json"), "{\n  \"name\": \"Solo\"\n}");

  const fs::path path = hand_made({{"meta.json", many}});
  ASSERT_TRUE(cape_library::rename_bundle(path, "New"));
  const auto renamed = dori_core::parse_json(*cape_library::validate_bundle(path, "meta.json"));
  ASSERT_TRUE(renamed);
  // The 120,000 keys and the name.
  ASSERT_EQ(renamed->size(), std::size_t{kKeys} + 1);
  auto member = renamed->begin();
  EXPECT_EQ(member.key(), "name");
  EXPECT_EQ(*member, "New");
  // The iterator moves on before each comparison, which steps over "name" first. ASSERT ends the
  // test at the first wrong key, where EXPECT could print 120,000 failures.
  for (int i = 0; i < kKeys && ++member != renamed->end(); ++i) ASSERT_EQ(member.key(), key(i));
}

}  // namespace
