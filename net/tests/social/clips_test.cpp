// Clip upload and share against the loopback service.

#include "dori/net/social/clips.hpp"

#include "social_fixture.hpp"

namespace dori_net::social::clips {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;
using testing::Reply;

// Java writes a double in plain digits from 0.001 up to, but not including, ten million, and with
// an exponent outside that range. So 0.001 stays as it is, 0.0004 becomes "4.0E-4" and 12'000'000
// becomes "1.2E7". Zero keeps its sign.
TEST(ClipQueryTest, SecondsInJavasFormAndTextMembers) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{30, "30.0"}, Case{12.5, "12.5"}, Case{0.0004, "4.0E-4"}, Case{12'000'000, "1.2E7"},
                        Case{0.001, "0.001"}, Case{0, "0.0"}, Case{-0.0, "-0.0"}, Case{1e21, "1.0E21"}}) {
    EXPECT_EQ(java_double(c.value), c.text) << c.value;
  }
  // The seconds come first, from the second argument. Of the members, numbers and texts are taken
  // as text, while the null trigger and the height given as a list are left out.
  auto query = upload_query(Json{{"trigger", nullptr}, {"width", 1920}, {"fps", "60"}, {"height", Json::array()}}, 30);
  EXPECT_EQ(query, (Query{{"seconds", "30.0"}, {"width", "1920"}, {"fps", "60"}}));
}

// Only the video is written here. A test that wants a thumbnail writes `thumb_` itself; without
// that file the upload still succeeds.
class ClipsTest : public testing::SocialTest {
 protected:
  ClipsTest() {
    write_file(video_, "mp4 bytes");
    // The id holds a space and an "&" so that the thumbnail request shows whether it is encoded.
    server().route("POST", "/v1/clips/upload",
                   Reply::json(R"({"id":"c 1&x","url":"https://clips.example/c1","expiresAt":1700000000000})"));
    server().route("POST", "/v1/clips/thumb", Reply::json("{}"));
  }
  dori::Result<Uploaded> send(const Query& query) {
    return upload(dori_net::http::Agent(), world_.base_url(), "tok", video_, thumb_, query);
  }
  fs::path video_ = world_.data_dir() / "clips/c1.mp4";
  fs::path thumb_ = world_.data_dir() / "clips/c1.jpg";
};

TEST_F(ClipsTest, UploadsTheVideoThenTheThumbnail) {
  // One byte under 1 MiB (1'048'576 bytes), the largest thumbnail that is still sent.
  write_file(thumb_, std::string(1'048'575, 'j'));
  auto uploaded = send({{"seconds", "4.0E-4"}, {"trigger", "boss kill"}});
  ASSERT_TRUE(uploaded) << uploaded.error().text();
  EXPECT_EQ(uploaded->id, "c 1&x");
  EXPECT_EQ(uploaded->expires_at, 1700000000000);
  const auto video = sent("/v1/clips/upload").at(0);
  EXPECT_EQ(video.query, "seconds=4.0E-4&trigger=boss+kill");
  EXPECT_EQ(video.body, "mp4 bytes");
  EXPECT_EQ(video.header("Content-Type"), "video/mp4");
  EXPECT_EQ(video.header("Authorization"), "Bearer tok");
  const auto thumb = sent("/v1/clips/thumb").at(0);
  EXPECT_EQ(thumb.query, "id=c+1%26x");  // the id form-encoded
  EXPECT_EQ(thumb.header("Content-Type"), "image/jpeg");

  write_file(thumb_, std::string(1'048'576, 'j'));
  // A thumbnail that is too large does not fail the upload: the video goes up and the result is
  // good.
  ASSERT_TRUE(send({}));
  EXPECT_EQ(sent("/v1/clips/thumb").size(), 1u);  // too large: not sent
}

// A refused upload gives the error text of a JSON reply, or "HTTP" and the status when the body is
// not JSON.
TEST_F(ClipsTest, FailuresAndOddReplies) {
  server().route("POST", "/v1/clips/upload", Reply::json(R"({"error":"Clip too large"})", 413));
  EXPECT_EQ(send({}).error().text(), "Clip too large");
  server().route("POST", "/v1/clips/upload", Reply::text("too large", 413));
  EXPECT_EQ(send({}).error().text(), "HTTP 413");
  // A fraction, a missing member and a number too large for a signed 64-bit integer (2^64 - 1) all
  // give an expiry of 0. The upload counts as done even so, and the missing id does not fail it
  // either.
  for (const char* body :
       {R"({"url":"u","expiresAt":1.5})", R"({"url":"u"})", R"({"url":"u","expiresAt":18446744073709551615})"}) {
    server().route("POST", "/v1/clips/upload", Reply::json(body));
    auto uploaded = send({});
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->expires_at, 0) << body;
  }
}

TEST_F(ClipsTest, ShareLinkKeptBesideTheClip) {
  const fs::path meta = world_.data_dir() / "clips/c1.json";
  write_file(meta, R"({"trigger":"x","shareExpires":5})");
  // An expiry of 0 means none is known, so the stored 5 stays. The other members and their order
  // are kept, and the link is added at the end.
  save_share(video_, "c1", Uploaded{"id", "https://l", 0});
  EXPECT_EQ(read_file(meta), R"({"trigger":"x","shareExpires":5,"shareUrl":"https://l"})");
  save_share(video_, "c1", Uploaded{"id", "https://m", 9});
  EXPECT_EQ(read_file(meta), R"({"trigger":"x","shareExpires":9,"shareUrl":"https://m"})");

  write_file(meta, "{broken");
  // Details that cannot be parsed are left untouched, not replaced by a file that holds the link
  // alone.
  save_share(video_, "c1", Uploaded{"id", "https://l", 9});
  EXPECT_EQ(read_file(meta), "{broken");
  // An id that leads out of the clip's folder writes nothing; this one would have landed in the
  // data folder itself.
  save_share(video_, "../c2", Uploaded{"id", "https://l", 9});
  EXPECT_FALSE(fs::exists(world_.data_dir() / "c2.json"));
  // Where no details exist yet a file is made, holding only the link, as the expiry of 0 is not
  // written.
  save_share(video_, "new", Uploaded{"id", "https://n", 0});
  EXPECT_EQ(read_file(world_.data_dir() / "clips/new.json"), R"({"shareUrl":"https://n"})");
}

}  // namespace
}  // namespace dori_net::social::clips
