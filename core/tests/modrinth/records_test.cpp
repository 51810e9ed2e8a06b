/*
 * Pins how catalogue replies become records, with no server involved: a test passes JSON text or a
 * parsed value to a reader and checks the fields or the error. Readers skip keys they do not know,
 * fill absent ones with defaults and accept null only where a field is optional. A known field of
 * the wrong type fails the whole reply instead of being dropped. The full sample replies come from
 * fixture.hpp, so a change there has to be matched by the values expected here.
 */
#include "dori/core/modrinth/records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using namespace dori_core::modrinth;
using ::testing::HasSubstr;
using modrinth_test::kProjectJson;
using modrinth_test::kVersionJson;

TEST(ModrinthRecords, CatalogueVersionReadsItsFieldsAndSkipsTheRest) {
  auto v = read_version(kVersionJson);
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->id, "P7uGFii0");
  EXPECT_EQ(v->project_id, "P7dR8mSH");
  EXPECT_EQ(v->version_number, "0.92.2+1.20.1");
  EXPECT_EQ(v->loaders, std::vector<std::string>{"fabric"});
  // The date stays the text that was sent, fraction included; it is not converted to a time.
  EXPECT_EQ(v->date_published, "2024-06-02T12:00:00.000000Z");
  ASSERT_EQ(v->files.size(), 1u);
  EXPECT_EQ(v->files[0].filename, "fabric-api-0.92.2+1.20.1.jar");
  EXPECT_TRUE(v->files[0].primary);
  EXPECT_EQ(v->files[0].size, 2137422u);
  ASSERT_TRUE(v->files[0].hashes);
  EXPECT_EQ(v->files[0].hashes->sha1, "4e2b0c1f9d");
  ASSERT_TRUE(v->dependencies);
  ASSERT_EQ(v->dependencies->size(), 1u);
  // The sample has null here and a project id beside it: a dependency can name a project without
  // naming a version, so code using it must check.
  EXPECT_FALSE((*v->dependencies)[0].version_id);
  EXPECT_EQ((*v->dependencies)[0].project_id, "mOgUt4GM");
  EXPECT_EQ((*v->dependencies)[0].dependency_type, "optional");
}

TEST(ModrinthRecords, CatalogueProjectReadsItsFieldsAndSkipsTheRest) {
  auto p = read_project(kProjectJson);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(p->slug, "fabric-api");
  EXPECT_EQ(p->body, "# Fabric API");
  EXPECT_EQ(p->downloads, 104528960u);
  EXPECT_EQ(p->followers, 23122u);
  ASSERT_TRUE(p->gallery);
  ASSERT_EQ(p->gallery->size(), 1u);
  EXPECT_TRUE((*p->gallery)[0].featured);
  EXPECT_EQ((*p->gallery)[0].title, "Logo");
  EXPECT_FALSE((*p->gallery)[0].description);
}

TEST(ModrinthRecords, EmptyObjectsTakeTheDefaults) {
  auto v = read_version("{}");
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->id.empty());
  EXPECT_TRUE(v->project_id.empty());
  EXPECT_TRUE(v->files.empty());
  // Missing loaders are absent, not an empty list. project_versions depends on the difference: it
  // keeps a mod version that does not state its loaders and drops one that states none.
  EXPECT_FALSE(v->version_number || v->name || v->game_versions || v->loaders || v->date_published ||
               v->dependencies || v->version_type || v->changelog);

  // White space around the value is accepted, while other trailing text is an error.
  auto p = read_project(" {}\n");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->id.empty() && p->slug.empty() && p->title.empty() && p->description.empty());
  EXPECT_EQ(p->downloads, 0u);
  EXPECT_FALSE(p->categories || p->gallery || p->body || p->icon_url);
}

TEST(ModrinthRecords, NullInOptionalPlacesIsAbsent) {
  auto v = read_version(
      R"({"dependencies":null,"loaders":null,"game_versions":null,"name":null,
          "files":[{"url":"u","filename":"a.jar","hashes":null,"size":0},
                   {"url":"u","filename":"b.jar","hashes":{"sha512":"ff"}}]})");
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_FALSE(v->dependencies || v->loaders || v->game_versions || v->name);
  ASSERT_EQ(v->files.size(), 2u);
  EXPECT_FALSE(v->files[0].hashes);
  EXPECT_EQ(v->files[0].size, 0u);
  ASSERT_TRUE(v->files[1].hashes);
  // Having hashes does not guarantee a sha1; a file may carry only the other digest.
  EXPECT_FALSE(v->files[1].hashes->sha1);
  EXPECT_EQ(v->files[1].hashes->sha512, "ff");
}

TEST(ModrinthRecords, UnknownKeysMayRepeatAndNestAnything) {
  // An unknown key may come twice, while a known one may not, as the "id twice" row below shows.
  // The brace inside the string must not end the object early.
  auto v = read_version(R"({"extra":1,"extra":{"a":[1,{"b":[null,true]}],"c":"}"},"id":"x"})");
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->id, "x");
}

TEST(ModrinthRecords, ArrayInPlaceOfAnObjectIsReadByPosition) {
  // Elements fill the fields in order: id, project id, version number. Fields past the end of the
  // array take their defaults.
  auto v = read_version(R"(["v1","p1","1.0"])");
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->id, "v1");
  EXPECT_EQ(v->project_id, "p1");
  EXPECT_EQ(v->version_number, "1.0");
  EXPECT_TRUE(v->files.empty());

  auto dep = read_version(R"({"dependencies":[["v","p","required"]]})");
  ASSERT_TRUE(dep) << dep.error().text();
  EXPECT_EQ((*dep->dependencies)[0].dependency_type, "required");

  // A dependency has three fields, so the fourth element is an error; surplus elements are not
  // ignored the way unknown keys are.
  auto too_long = read_version(R"({"dependencies":[["v","p","required","more"]]})");
  ASSERT_FALSE(too_long);
  EXPECT_THAT(too_long.error().text(), HasSubstr("invalid length"));
}

TEST(ModrinthRecords, MalformedRepliesFailWithTheReadersMessage) {
  struct Case {
    const char* what;
    const char* text;
    // Selects whose result is checked, since both readers run on each text.
    bool project;
    const char* message;
  };
  // 18446744073709551616 is 2^64, one above the largest u64. The text {"id": is six characters
  // long, hence the end of input at column 6. The array [1] fails as a project because the first
  // position holds a string field.
  const Case cases[] = {
      {"files null", R"({"files":null})", false, "invalid type: null, expected a sequence"},
      {"id null", R"({"id":null})", false, "expected a string"},
      {"id twice", R"({"id":"a","project_id":"p","id":"b"})", false, "duplicate field `id`"},
      {"string for a version", R"("P7uGFii0")", false, "struct ProjectVersion"},
      {"string for a file", R"({"files":["a.jar"]})", false, "struct VersionFile"},
      {"number for hashes", R"({"files":[{"hashes":3}]})", false, "struct FileHashes"},
      {"primary null", R"({"files":[{"primary":null}]})", false, "expected a boolean"},
      {"negative size", R"({"files":[{"size":-1}]})", false, "expected u64"},
      {"one bad list element", R"({"loaders":["fabric",7]})", false, "expected a string"},
      {"trailing characters", R"({"id":"a"} x)", false, "trailing characters at line 1 column"},
      {"two values", "{} {}", false, "trailing characters"},
      {"not JSON", "{\"id\":", false, "EOF while parsing a value at line 1 column 6"},
      {"downloads -1", R"({"downloads":-1})", true, "expected u64"},
      {"downloads 1.5", R"({"downloads":1.5})", true, "floating point `1.5`"},
      {"downloads beyond 64 bits", R"({"downloads":18446744073709551616})", true, "expected u64"},
      {"followers null", R"({"followers":null})", true, "expected u64"},
      {"gallery element", R"({"gallery":[1]})", true, "struct GalleryImage"},
      {"array for a project", R"([1])", true, "expected a string"},
      {"project in a string", R"("fabric-api")", true, "struct Project"},
  };
  for (const auto& c : cases) {
    // Points into project or version, which both live until the end of this loop step.
    const dori::Error* error = nullptr;
    auto project = read_project(c.text);
    auto version = read_version(c.text);
    if (c.project) {
      ASSERT_FALSE(project) << c.what;
      error = &project.error();
    } else {
      ASSERT_FALSE(version) << c.what;
      error = &version.error();
    }
    EXPECT_THAT(error->text(), HasSubstr(c.message)) << c.what;
  }
}

TEST(ModrinthRecords, ListsAndDigestMapsOfVersions) {
  auto list = read_versions("[" + kVersionJson + ",{}]");
  ASSERT_TRUE(list) << list.error().text();
  // The empty object counts as a version made of defaults, so the list has two.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].id, "P7uGFii0");
  // One bad element fails the whole list, where project_members would keep an empty entry.
  EXPECT_FALSE(read_versions("[{}, 3]"));
  EXPECT_FALSE(read_versions("{}"));

  // The keys are the digests themselves, so a caller finds the version for a file by the digest it
  // asked with.
  auto map = read_versions_by_digest(R"({"aa11":)" + kVersionJson + R"(,"bb22":{"id":"x"}})");
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->at("aa11").id, "P7uGFii0");
  EXPECT_EQ(map->at("bb22").id, "x");
  EXPECT_FALSE(read_versions_by_digest("[]"));
}

TEST(ModrinthRecords, StringsKeepEscapesAndRejectBrokenText) {
  auto v = read_version(R"({"name":"a\"b\\c\u00e9\ud83d\ude00\n"})");
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->name, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80\n");
  // A high surrogate without a low one after it stands for no character and has no UTF-8 form.
  EXPECT_FALSE(read_version(R"({"name":"\ud800"})"));
  // This is no raw string, so \n is a real line break, which JSON allows inside a string only as
  // an escape.
  EXPECT_FALSE(read_version("{\"name\":\"a\nb\"}"));
  // C3 opens a two-byte sequence, and the closing quote is no continuation byte.
  EXPECT_FALSE(read_version("{\"name\":\"\xC3\"}"));
  EXPECT_FALSE(read_version(R"({"id":"a",})"));
  EXPECT_FALSE(read_versions("[{},]"));
}

TEST(ModrinthRecords, DeepNestingFailsInsteadOfOverflowing) {
  // The 100000 levels sit under an unknown key, so the depth limit has to hold for values that are
  // skipped as well as for those that are read.
  const std::string deep = R"({"extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto v = read_version(deep);
  ASSERT_FALSE(v);
  EXPECT_THAT(v.error().text(), HasSubstr("recursion limit exceeded"));
}

TEST(ModrinthRecords, ParsedValuesAndWholeValues) {
  auto value = parse_reply(" [1, -2, 3.5, \"x\", {\"a\":null}]\r\n");
  ASSERT_TRUE(value) << value.error().text();
  EXPECT_EQ(value->dump(), R"([1,-2,3.5,"x",{"a":null}])");
  auto broken = parse_reply("[1,\n2");
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().text(), HasSubstr("at line 2 column 1"));

  // An already parsed value is read by the same field rules as text.
  auto v = version_from_value(dori_core::Json::parse(kVersionJson));
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->project_id, "P7dR8mSH");
  auto bad = version_from_value(dori_core::Json("text"));
  ASSERT_FALSE(bad);
  // Compared in full: the message names the offending value but no line or column, as there is no
  // text to point into.
  EXPECT_EQ(bad.error().text(), R"(invalid type: string "text", expected struct ProjectVersion)");
}

}  // namespace
