/*
 * Checks the two halves of the asset step against a local test server: reading the asset index
 * that a version JSON names, and downloading the objects it lists. The fixture routes replies on
 * server_, and download() wraps download_assets with a progress counter whose final count ends up
 * in done_. Objects are stored by hash, so the tests compare file contents, the number of requests
 * and the progress reported. The last tests download once, clear the request log and download
 * again, to see which objects are accepted without the network.
 */
#include "dori/core/launch/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/launch/listener.hpp"
#include "game_files_fixture.hpp"
#include "log_capture.hpp"
#include "progress_threads.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::GameFilesTest;
using dori::testsupport::kAbcSha1;
using dori::testsupport::kXyzSha1;
using dori::testsupport::LogCapture;
using dori::testsupport::ProgressThreads;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;

constexpr const char* kEmptySha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";  // ""

// What the download step told its listener, from any worker thread.
class TallyListener : public launch::Listener {
 public:
  void phase(std::string_view) override {}
  // Keeps both the highest and the latest fraction: the highest exposes an overshoot above 1.0
  // even when a later report falls back, and the latest depends on the order in which workers
  // report.
  void progress(double fraction) override {
    // Reports may come from several workers at once, so each read and write of the tallies takes
    // the mutex, the getters included.
    std::lock_guard lock(mutex_);
    max_fraction_ = std::max(max_fraction_, fraction);
    last_fraction_ = fraction;
  }
  void bytes(std::uint64_t done, std::uint64_t total) override {
    std::lock_guard lock(mutex_);
    max_done_ = std::max(max_done_, done);
    totals_.push_back(total);
  }
  double max_fraction() {
    std::lock_guard lock(mutex_);
    return max_fraction_;
  }
  double last_fraction() {
    std::lock_guard lock(mutex_);
    return last_fraction_;
  }
  std::uint64_t max_done() {
    std::lock_guard lock(mutex_);
    return max_done_;
  }
  std::vector<std::uint64_t> totals() {
    std::lock_guard lock(mutex_);
    return totals_;
  }

 private:
  std::mutex mutex_;
  double max_fraction_ = 0;
  double last_fraction_ = 0;
  std::uint64_t max_done_ = 0;
  std::vector<std::uint64_t> totals_;
};

// Turns the objects into plain pairs that can be compared with ==, keeping order and duplicates.
std::vector<std::pair<std::string, std::int64_t>> listed(const std::vector<launch::AssetObject>& objects) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& object : objects) out.emplace_back(object.hash, object.size);
  return out;
}

class AssetsTest : public GameFilesTest {
 protected:
  fs::path assets() const { return gamedata() / "assets"; }
  // An object lives in a folder named by the first two digits of its hash, so a9993e... is found
  // at objects/a9/a9993e...
  fs::path object_file(const std::string& hash) const { return assets() / "objects" / hash.substr(0, 2) / hash; }
  // The bytes are not checked against the hash here, which lets a test serve wrong content under a
  // good name.
  void serve_object(const std::string& hash, const std::string& bytes) {
    server_.route("GET", "/objects/" + hash.substr(0, 2) + "/" + hash, Reply::text(bytes));
  }

  // Serves `index` as asset index 17 and returns a version JSON naming it.
  Json serve_index(const std::string& index) {
    // The text goes to a scratch file so that sha1_file can hash it, and the version then names
    // the checksum of exactly the bytes served.
    write_file(dir_ / "index.json", index);
    const auto sha1 = dori_core::download::sha1_file(dir_ / "index.json");
    // EXPECT does not end the function, so the entry below falls back to an empty text instead of
    // reading a missing checksum.
    EXPECT_TRUE(sha1);
    server_.route("GET", "/indexes/17.json", Reply::json(index));
    Json version;
    version["assetIndex"] = {{"id", "17"},
                             {"url", server_.url("/indexes/17.json")},
                             {"sha1", sha1 ? *sha1 : ""},
                             {"size", index.size()}};
    return version;
  }

  // The listener may be left out. The total is passed separately from the objects, so a test can
  // give one that does not match their sizes.
  dori::Status download(const std::vector<launch::AssetObject>& objects, launch::Listener* listener = nullptr,
                        std::uint64_t total = 0) {
    launch::DownloadProgress progress(listener, total);
    auto st = launch::download_assets(env_, objects, progress);
    // Read after download_assets has returned and before the status is looked at, so the count is
    // also there after a failure.
    done_ = progress.done();
    return st;
  }

  std::uint64_t done_ = 0;
};

TEST_F(AssetsTest, IndexIsDownloadedAndListedInFileOrder) {
  // The member z/last.ogg stands before a/first.png, so a list sorted by name would fail the
  // comparison below. The xyz hash appears under two names and has to be listed twice.
  const std::string index = std::string(R"({"objects":{)") + R"("z/last.ogg":{"hash":")" + kXyzSha1 +
                            R"(","size":3},"a/first.png":{"hash":")" + kAbcSha1 + R"(","size":3},)" +
                            R"("same/again.png":{"hash":")" + kXyzSha1 + R"(","size":3}}})";
  const Json version = serve_index(index);

  auto objects = launch::asset_index(env_, version);
  ASSERT_TRUE(objects) << objects.error().full();
  EXPECT_EQ(listed(*objects), (std::vector<std::pair<std::string, std::int64_t>>{
                                  {kXyzSha1, 3}, {kAbcSha1, 3}, {kXyzSha1, 3}}));
  EXPECT_EQ(read_file(assets() / "indexes" / "17.json"), index);
}

TEST_F(AssetsTest, IndexFailures) {
  // The address is one the server could be asked for, so a case that slipped past the checks would
  // show up in the request count below.
  const std::string url = server_.url("/indexes/17.json");
  struct Case {
    const char* name;
    Json version;
    const char* message;
  } cases[] = {
      {"no assetIndex", Json::object(), "no asset index"},
      {"assetIndex not an object", Json{{"assetIndex", "17"}}, "no asset index"},
      {"no id", Json{{"assetIndex", {{"url", url}}}}, "no asset index"},
      {"id not a text", Json{{"assetIndex", {{"id", 17}, {"url", url}}}}, "no asset index"},
      {"no url", Json{{"assetIndex", {{"id", "17"}}}}, "no asset index url"},
      {"url not a text", Json{{"assetIndex", {{"id", "17"}, {"url", 5}}}}, "no asset index url"},
      {"id leaves the folder", Json{{"assetIndex", {{"id", "../../17"}, {"url", url}}}}, "bad asset index id ../../17"},
  };
  for (const auto& c : cases) {
    auto objects = launch::asset_index(env_, c.version);
    ASSERT_FALSE(objects) << c.name;
    EXPECT_EQ(objects.error().text(), c.message) << c.name;
  }
  // Each case has to fail on the version JSON alone, before a request is sent or the game folder
  // is created.
  EXPECT_EQ(server_.requests().size(), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "game"));
}

// A missing objects member, one of another type and an index that is itself an array all give the
// same error, while text that is not JSON gives a parse error.
TEST_F(AssetsTest, IndexWithoutAnObjectsObjectIsEmpty) {
  for (const char* index : {R"({})", R"({"objects":[]})", R"({"objects":"none"})", R"([1,2])"}) {
    auto objects = launch::asset_index(env_, serve_index(index));
    ASSERT_FALSE(objects) << index;
    EXPECT_EQ(objects.error().text(), "empty asset index") << index;
  }
  auto objects = launch::asset_index(env_, serve_index("{not json"));
  ASSERT_FALSE(objects);
  EXPECT_NE(objects.error().text().find("Couldn't parse"), std::string::npos) << objects.error().full();

  // The brackets are balanced and the text is otherwise valid, so the failure comes from depth
  // alone: 200 arrays inside three objects, against a limit of 128.
  const std::string deep = R"({"objects":{"a":{"hash":)" + std::string(200, '[') + std::string(200, ']') + "}}}";
  objects = launch::asset_index(env_, serve_index(deep));
  ASSERT_FALSE(objects);
  EXPECT_TRUE(objects.error().text().ends_with(": JSON nested deeper than 128 levels")) << objects.error().full();
}

TEST_F(AssetsTest, IndexWithTheWrongChecksumIsADownloadError) {
  Json version = serve_index(R"({"objects":{}})");
  // The served index stays valid and only the expected checksum is changed, so the error must come
  // from the comparison. The rejected file must not remain at its final path, where a later launch
  // could find it.
  version["assetIndex"]["sha1"] = kAbcSha1;
  auto objects = launch::asset_index(env_, version);
  ASSERT_FALSE(objects);
  EXPECT_NE(objects.error().full().find("Checksum mismatch"), std::string::npos) << objects.error().full();
  EXPECT_FALSE(fs::exists(assets() / "indexes" / "17.json"));
}

// The cursor is the position at which the next call resumes. The first call returns "ok" and
// leaves it at 1; the second passes over ten members, returns "empty file" and leaves it at 12,
// the size of the object. This relies on members keeping their file order.
TEST(NextAssetObject, PassesOverUnusableMembers) {
  LogCapture log;
  const std::string abc = kAbcSha1;
  const Json objects = Json::parse(R"({
    "ok": {"hash":")" + abc + R"(","size":3},
    "fraction": {"hash":")" + abc + R"(","size":1.5},
    "no size": {"hash":")" + abc + R"("},
    "size text": {"hash":")" + abc + R"(","size":"3"},
    "too big": {"hash":")" + abc + R"(","size":18446744073709551615},
    "numeric hash": {"hash":12345,"size":3},
    "no hash": {"size":3},
    "not an object": 5,
    "escape": {"hash":"../../x","size":3},
    "upper case": {"hash":"A9993E364706816ABA3E25717850C26C9CD0D89D","size":3},
    "short": {"hash":"a9993e36","size":3},
    "empty file": {"hash":")" + std::string(kEmptySha1) + R"(","size":0}
  })");

  std::size_t cursor = 0;
  auto first = launch::next_asset_object(objects, cursor);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->hash, kAbcSha1);
  EXPECT_EQ(first->size, 3);
  EXPECT_EQ(cursor, 1u);
  auto second = launch::next_asset_object(objects, cursor);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->hash, kEmptySha1);
  // A size of zero is valid and must not be mistaken for a missing one.
  EXPECT_EQ(second->size, 0);
  EXPECT_EQ(cursor, objects.size());
  // At the end a further call returns nothing and leaves the cursor where it is, so a caller can
  // loop until the result is empty.
  EXPECT_FALSE(launch::next_asset_object(objects, cursor));
  EXPECT_EQ(cursor, objects.size());

  EXPECT_TRUE(log.has("[WARN] [launch] asset escape left out: its hash is not a SHA-1"));
  EXPECT_TRUE(log.has("[WARN] [launch] asset upper case left out: its hash is not a SHA-1"));
  EXPECT_TRUE(log.has("[WARN] [launch] asset short left out: its hash is not a SHA-1"));
  // Warnings are for members whose hash is a text of the wrong form. The seven with a missing or
  // unusable field, such as a size of 1.5 or one too large for a signed 64-bit number, are passed
  // over silently.
  EXPECT_EQ(log.count("[WARN]"), 3u);
}

// The last case holds a well-formed entry, but inside an array, and still gives nothing.
TEST(NextAssetObject, NothingFromANonObject) {
  for (const char* json : {"null", "[]", R"([{"hash":"a9993e364706816aba3e25717850c26c9cd0d89d","size":3}])"}) {
    std::size_t cursor = 0;
    EXPECT_FALSE(launch::next_asset_object(Json::parse(json), cursor)) << json;
  }
}

TEST_F(AssetsTest, ObjectsLandUnderTheirHashPrefix) {
  serve_object(kAbcSha1, "abc");
  serve_object(kXyzSha1, "xyz");
  TallyListener listener;
  // The total of 6 is the sum of both sizes, so the fraction has to reach exactly 1.0.
  ASSERT_TRUE(download({{kAbcSha1, 3}, {kXyzSha1, 3}}, &listener, 6));
  EXPECT_EQ(read_file(object_file(kAbcSha1)), "abc");
  EXPECT_EQ(read_file(object_file(kXyzSha1)), "xyz");
  EXPECT_EQ(server_.count("GET", std::string("/objects/a9/") + kAbcSha1), 1u);
  EXPECT_EQ(done_, 6u);
  EXPECT_EQ(listener.max_done(), 6u);
  EXPECT_EQ(listener.max_fraction(), 1.0);
  for (auto total : listener.totals()) EXPECT_EQ(total, 6u);
}

TEST_F(AssetsTest, OneBadObjectFailsWithoutStoppingTheOthers) {
  serve_object(kAbcSha1, "abc");
  serve_object(kXyzSha1, "not xyz");
  serve_object(kEmptySha1, "");
  // The bad object is listed with size 7, the true length of "not xyz", so the checksum is what
  // rejects it. It stands first, so the two good objects arrive only if the work goes on after a
  // failure.
  auto st = download({{kXyzSha1, 7}, {kAbcSha1, 3}, {kEmptySha1, 0}});
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().full().find("Checksum mismatch"), std::string::npos) << st.error().full();
  EXPECT_EQ(read_file(object_file(kAbcSha1)), "abc");
  // An object of zero bytes still has to exist as a file.
  EXPECT_EQ(read_file(object_file(kEmptySha1)), "");
  EXPECT_FALSE(fs::exists(object_file(kXyzSha1)));
}

TEST_F(AssetsTest, TheSameHashTwiceGivesOneGoodFile) {
  serve_object(kAbcSha1, "abc");
  ASSERT_TRUE(download({{kAbcSha1, 3}, {kAbcSha1, 3}, {kAbcSha1, 3}}));
  EXPECT_EQ(read_file(object_file(kAbcSha1)), "abc");
  std::vector<fs::path> files;
  // All entries share one target path, so the whole tree is searched to show that no partial or
  // temporary file is left beside the object.
  for (const auto& entry : fs::recursive_directory_iterator(assets())) {
    if (!entry.is_directory()) files.push_back(entry.path());
  }
  EXPECT_EQ(files, std::vector<fs::path>{object_file(kAbcSha1)});
}

// With a total of 0 there is nothing to divide by, yet the fraction has to be 1.0 rather than
// infinite or not a number. The byte count still runs to 6.
TEST_F(AssetsTest, ZeroTotalReportsAFullFractionAndNeverMore) {
  serve_object(kAbcSha1, "abc");
  serve_object(kXyzSha1, "xyz");
  TallyListener listener;
  ASSERT_TRUE(download({{kAbcSha1, 3}, {kXyzSha1, 3}}, &listener, 0));
  EXPECT_EQ(listener.last_fraction(), 1.0);
  EXPECT_EQ(listener.max_fraction(), 1.0);
  EXPECT_EQ(listener.max_done(), 6u);
  EXPECT_EQ(done_, 6u);
}

// The hash becomes part of a path, so one with ../ could lead out of the assets folder. The single
// request logged is the one for the valid object, which is still downloaded.
TEST_F(AssetsTest, AHashThatIsNotASha1IsRefusedBeforeAnyRequest) {
  serve_object(kAbcSha1, "abc");
  auto st = download({{"../../../../escape", 3}, {kAbcSha1, 3}});
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text(), "bad asset hash ../../../../escape");
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(read_file(object_file(kAbcSha1)), "abc");
}

TEST_F(AssetsTest, AWarmCheckTakesVerifiedObjectsOnTheCallingThread) {
  serve_object(kAbcSha1, "abc");
  serve_object(kXyzSha1, "xyz");
  const std::vector<launch::AssetObject> objects = {{kAbcSha1, 3}, {kXyzSha1, 3}, {kAbcSha1, 3}};
  ASSERT_TRUE(download(objects));
  // Forgets the requests of the first download, so those counted below belong to the second.
  server_.clear_log();

  ProgressThreads listener;
  // The total of 9 counts the repeated hash twice, 3 + 3 + 3, and done_ must match it although
  // just two files exist.
  ASSERT_TRUE(download(objects, &listener, 9));
  EXPECT_TRUE(listener.only_this_thread());
  EXPECT_EQ(done_, 9u);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(AssetsTest, AWarmCheckLeavesChangedOrLinkedObjectsToTheFullCheck) {
  const fs::path folder = object_file(kAbcSha1).parent_path();
  const fs::path elsewhere = assets() / "elsewhere";
  struct Case {
    const char* name;
    // Runs after a good download and spoils what lies on disk; the case for another size changes
    // the index entry instead.
    std::function<void()> change;
    std::int64_t listed_size;
    std::size_t requests;
    bool refused = false;  // a linked folder is never written in
  } cases[] = {
      {"bytes changed", [&] { write_file(object_file(kAbcSha1), "abcd"); }, 3, 1},
      {"the index names another size", [] {}, 4, 1},
      {"a link in place of the object",
       [&] {
         // The link leads to the right bytes, so checking size and content alone would accept it.
         // The expected request shows that the object is fetched again because it is a link.
         fs::create_directories(elsewhere);
         fs::rename(object_file(kAbcSha1), elsewhere / kAbcSha1);
         fs::create_symlink(elsewhere / kAbcSha1, object_file(kAbcSha1));
       },
       3, 1},
      {"a link in place of its folder",
       [&] {
         fs::rename(folder, elsewhere);
         fs::create_directory_symlink(elsewhere, folder);
       },
       3, 0, true},
  };
  serve_object(kAbcSha1, "abc");
  for (const Case& c : cases) {
    // Removing a link leaves its target alone, so elsewhere is deleted separately. If it stayed,
    // the rename of the folder in the last case could meet a folder that is not empty.
    fs::remove_all(assets() / "objects");
    fs::remove_all(elsewhere);
    ASSERT_TRUE(download({{kAbcSha1, 3}})) << c.name;
    c.change();
    server_.clear_log();

    ProgressThreads listener;
    ASSERT_EQ(download({{kAbcSha1, c.listed_size}}, &listener).ok(), !c.refused) << c.name;
    // Progress from this thread would mean that the quick check had accepted the object.
    EXPECT_FALSE(listener.threads().contains(std::this_thread::get_id())) << c.name;
    EXPECT_EQ(server_.requests().size(), c.requests) << c.name;
    // With the wrong size of 4 listed, the fetched object is still accepted at 3 bytes. In the
    // refused case this read goes through the linked folder and finds the original file untouched.
    EXPECT_EQ(read_file(object_file(kAbcSha1)), "abc") << c.name;
  }
}

}  // namespace
