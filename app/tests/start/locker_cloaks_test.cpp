// The Locker's CLOAKS section headless in the main window's shell: a
// signed-in player who owns two store cloaks, made one of their own and
// wears nothing, with the fixture server as the service.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/completions.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "memory_peak.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace capes = dori_core::data::cape_library;
namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using locker::Community;
using locker::Upload;

// The wallet of the signed-in player. The two ids are the sources CloaksWorld gives to Red and
// Blue, which makes those two store cloaks that the player owns. It serves both as the route's
// answer and as the wallet applied by hand.
constexpr const char* kOwnedCloaks = R"({"balance":0,"owned":["cape_red","cape_blue"]})";

// A 64 x 32 cloak texture of one colour (RGBA bytes); the mark goes into
// the corner no face of the cloak shows, so marked textures look alike but
// have pictures of their own.
dori_core::data::gif_frames::RgbaImage texture(std::uint8_t shade, std::uint8_t mark = 0) {
  dori_core::data::gif_frames::RgbaImage t{64, 32, std::vector<std::uint8_t>(64 * 32 * 4)};
  for (std::size_t i = 0; i < t.pixels.size(); i += 4) {
    // Red and green always add up to 255 and blue stays 0: shade 10 gives 10, 245, 0 with full
    // alpha. The mark changes the blue of the first pixel alone.
    t.pixels[i] = shade;
    t.pixels[i + 1] = static_cast<std::uint8_t>(255 - shade);
    t.pixels[i + 3] = 255;
  }
  t.pixels[2] = mark;
  return t;
}

// A PNG of one ARGB colour, as a string so that the same bytes can be hashed and served as a
// reply's body. The width is widened before the product, so the pixel count is not worked out in
// 32 bits.
std::string png_of(std::uint32_t argb, std::uint32_t w, std::uint32_t h) {
  const auto bytes = dori_canvas::codec::encode_png(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, argb));
  return std::string(bytes->begin(), bytes->end());
}

// An upload with the fields the texts and badges depend on. Its hash is a filler: tests that match
// an upload to a cloak or look at a request's body set their own.
Upload upload_of(const char* status, bool shared = false, std::optional<std::string> reason = std::nullopt,
                 std::int64_t worn = 0) {
  Upload u;
  u.hash = "h";
  u.status = status;
  u.shared = shared;
  u.reason = std::move(reason);
  u.worn = worn;
  return u;
}

// A Community entry as the gallery holds it. The cape id is what a library cloak's source is
// compared with, and the hash is what its picture and texture are fetched by.
Community community(std::string name, std::string hash, std::string cape_id, std::string uploader = "",
                    std::int64_t worn = 0) {
  Community c;
  c.name = std::move(name);
  c.hash = std::move(hash);
  c.cape_id = std::move(cape_id);
  c.uploader = std::move(uploader);
  c.worn = worn;
  return c;
}

// A signed-in shell with its loopback service and three library cloaks: Red and Blue with store
// ids as their source, and one of the player's own with no source. The page state is shared by the
// whole process, so the world empties it on the way in and again on the way out. The destructor's
// body runs before the members go, so that happens while the shell still stands.
struct CloaksWorld {
  BuiltShell shell{true};
  std::string red, blue, own;

  // What the launcher's own service was asked: the stage's skin fetch for
  // the signed-in player goes to the same loopback server.
  std::vector<dori::testsupport::RecordedRequest> service_requests() {
    // Filtered by path and kept in the order of arrival, so tests can read the first or last entry
    // as the first or last call to the service.
    std::vector<dori::testsupport::RecordedRequest> asked;
    for (auto& r : server().requests()) {
      if (r.path.starts_with("/v1/")) asked.push_back(std::move(r));
    }
    return asked;
  }

  // Every world's own cloak has its own picture, so the run's upload and
  // rename attempts of one test never stand for another's.
  explicit CloaksWorld(std::uint8_t shade) {
    *locker::state() = locker::LockerState{};
    shell.sign_in();
    write_file(data_dir() / "config" / "network.json", R"({"serverUrl": ")" + server().base_url() + "\"}");
    // The routes stand before the token is set, so whatever a session sets off is answered by
    // them.
    server().route("GET", "/v1/store/wallet", Reply::json(kOwnedCloaks));
    server().route("GET", "/v1/cloaks/mine", Reply::json(R"({"uploads":[]})"));
    shell.app->net()->core->token->set("session-1");
    // The wallet is applied directly as well. The store cloaks are owned from the first build,
    // with no wait for a request.
    EXPECT_TRUE(dori_net::social::store::apply_wallet(*shell.app->net()->store, Json::parse(kOwnedCloaks)));
    red = make("Red", texture(10), "cape_red");
    blue = make("Blue", texture(20), "cape_blue");
    own = make("My Cape", texture(shade), std::nullopt);
  }
  ~CloaksWorld() {
    *locker::state() = locker::LockerState{};
    // The picture cache outlives a world too. Tests compare its size with exact numbers such as 9
    // or 96, which pictures left by an earlier test would spoil.
    locker::forget_community_pictures();
  }

  // Puts a cloak into the library and returns its id. The source decides where it counts: a store
  // id, a "custom:" id for a Community cloak, or none for the player's own. A failure is reported
  // and gives an empty id, since ASSERT cannot be used in a function that returns a value.
  std::string make(const char* name, const dori_core::data::gif_frames::RgbaImage& picture, std::optional<std::string> source) {
    auto made = capes::create_from_texture(env(), name, picture, {}, std::move(source));
    EXPECT_TRUE(made) << name;
    return made ? made->id : std::string();
  }
  const dori_core::Env& env() const { return shell.app->env(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  Ui& ui() { return shell.ui(); }
  fs::path data_dir() const { return shell.data_dir(); }
  NodeId open() { return open_locker(shell, 1); }
  NodeId page() { return shell.shown_page(); }
  // Compares whole texts, not parts of them: "3" is not found in "My Uploads  3", and the two
  // spaces in such a label count.
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // Changes the segment through the state instead of a click: 0 is Dori Cloaks, 1 My Uploads and 2
  // Community. The state alone changes nothing on screen, hence the rebuild, and the layout gives
  // the new nodes their bounds.
  void segment(std::uint8_t i) {
    locker::state()->cloak_tab = i;
    locker::rebuild(ui(), page());
    ui().layout();
  }
};

// Runs the text functions on plain uploads with no page. A status outside the known words reads as
// "In review", and a rejection without a reason gets a general one.
TEST(LockerCloakTexts, BadgesAndReviewLines) {
  const struct {
    Upload upload;
    const char* badge;
    const char* colour;
    const char* line;
  } cases[] = {
      {upload_of("approved"), "Approved", "#3DDC97", "Approved - not shared with others"},
      {upload_of("approved", true, std::nullopt, 1), "Approved", "#3DDC97", "Approved - in Community, worn by 1"},
      {upload_of("approved", true), "Approved", "#3DDC97", "Approved - in Community"},
      {upload_of("rejected"), "Rejected", "#FF6B6B", "Rejected: not for Community"},
      {upload_of("rejected", false, "blurry"), "Rejected", "#FF6B6B", "Rejected: blurry"},
      {upload_of("pending"), "In review", "#E9B949", "In review - Community shows it once it's approved"},
      {upload_of("odd word"), "In review", "#E9B949", "In review - Community shows it once it's approved"},
  };
  for (const auto& c : cases) {
    const auto badge = locker::upload_badge(c.upload, true, true);
    ASSERT_TRUE(badge) << c.line;
    EXPECT_EQ(badge->first, c.badge);
    EXPECT_EQ(badge->second, c.colour);
    EXPECT_EQ(locker::upload_status(c.upload), c.line);
  }
  using Badge = std::pair<std::string, std::string>;
  // With no upload the two flags decide. The list being loaded and a player being signed in
  // together give "Uploading"; when either is false there is no badge at all.
  EXPECT_EQ(locker::upload_badge(std::nullopt, true, true), (Badge{"Uploading", "#9A9AA6"}));
  EXPECT_EQ(locker::upload_badge(std::nullopt, false, true), std::nullopt) << "not loaded yet";
  EXPECT_EQ(locker::upload_badge(std::nullopt, true, false), std::nullopt) << "nobody signed in";

  // The toast is worked out from the upload as it was before the switch. One that was shared is
  // therefore being taken back, and an unshared one is being offered.
  EXPECT_EQ(locker::share_toast(upload_of("approved", true)), "Only you share it now");
  EXPECT_EQ(locker::share_toast(upload_of("approved")), "Others can wear it from Community");
  EXPECT_EQ(locker::share_toast(upload_of("pending")), "Others can wear it once it's approved");
}

TEST(LockerCloakTexts, CommunityLinesQueryAndNames) {
  EXPECT_EQ(locker::community_tooltip(community("Neon", "h", "c", "Ann", 12)), "by Ann \u00B7 12 worn");
  EXPECT_EQ(locker::community_tooltip(community("Neon", "h", "c", "", 12)), "12 worn");
  // Loading goes before an error, an error before the search, and a blank search counts as none.
  // The same error text is thus hidden in the first call and shown in the second.
  EXPECT_EQ(locker::community_empty_text(true, std::string("down"), "x"), "Loading Community cloaks...");
  EXPECT_EQ(locker::community_empty_text(false, std::string("down"), "x"), "down");
  EXPECT_EQ(locker::community_empty_text(false, std::nullopt, " x "), "Nothing found");
  EXPECT_EQ(locker::community_empty_text(false, std::nullopt, "   "),
            "No Community cloaks yet - approved uploads that players share show up here");

  EXPECT_EQ(locker::kept_query(std::string(50, 'q')), std::string(40, 'q'));
  // Characters, not bytes: 45 two-byte letters keep 40 of them whole.
  std::string wide;
  for (int i = 0; i < 45; ++i) wide += "\u00E9";
  // The 45 letters take 90 bytes and the 40 kept take 80. A cut at 40 bytes would have left 20
  // letters, and a cut at an odd byte half of one.
  EXPECT_EQ(locker::kept_query(wide), wide.substr(0, 80));
  EXPECT_EQ(locker::kept_query(" a b "), " a b ") << "not trimmed";

  const struct {
    const char* typed;
    std::optional<std::string> wanted;
  } names[] = {{"Cape", std::nullopt}, {"  Cape ", std::nullopt}, {"   ", std::nullopt}, {"", std::nullopt},
               {" New ", "New"},         {"cape", "cape"}};
  // No value means there is nothing to write: the typed name is blank or, once trimmed, equal to
  // the present one. The comparison minds case, so "cape" is a new name for "Cape".
  for (const auto& n : names) EXPECT_EQ(locker::new_cloak_name(n.typed, "Cape"), n.wanted) << n.typed;
}

TEST(LockerCloaks, TheSectionCountsItsSegmentsAndSettlesTheSelection) {
  CloaksWorld w(30);
  w.open();
  // The 3 beside the title is the two store cloaks and the one of the player's own. "No cloak" is
  // a card but is not counted.
  for (const char* text : {"Cloaks", "3", "Dori Cloaks  2", "My Uploads  1", "Community", "No cloak", "Red", "Blue"}) {
    EXPECT_TRUE(w.shows(text)) << text;
  }
  EXPECT_FALSE(w.shows("My Cape")) << "an own cloak is not a store cloak";
  EXPECT_EQ(locker::state()->chosen_cloak, w.own) << "nothing worn: the first cloak";

  // Worn outside the page: known once a build's read of the equip files
  // has landed.
  ASSERT_TRUE(capes::set_equipped(w.env(), w.blue));
  locker::rebuild(w.ui(), w.page());
  ASSERT_TRUE(w.shell.settle_motion());
  // The choice is spoilt after the motion has settled. Before that the page might not know yet
  // that Blue is worn and would have nothing worn to fall back on.
  locker::state()->chosen_cloak = "gone";
  locker::rebuild(w.ui(), w.page());
  EXPECT_EQ(locker::state()->chosen_cloak, w.blue) << "a cloak no longer there: the worn one";

  w.segment(1);
  for (const char* text : {"Upload", "Any picture or GIF", "My Cape"}) EXPECT_TRUE(w.shows(text)) << text;
  // The "No cloak" card belongs to the store segment, so it must be gone once My Uploads is shown.
  EXPECT_FALSE(w.shows("No cloak"));

  // A Community cloak worn from the library is counted nowhere.
  capes::LibraryCape held = *capes::create_from_texture(w.env(), "Neon", texture(40), {}, "custom:9");
  // Neon's source is neither one of the owned store ids nor empty, so it fits neither count. The
  // library now holds four cloaks and the labels still say 1 and 2.
  locker::rebuild(w.ui(), w.page());
  EXPECT_TRUE(w.shows("My Uploads  1"));
  EXPECT_TRUE(w.shows("Dori Cloaks  2"));
  (void)held;
}

TEST(LockerCloaks, AnEmptyLibraryShowsNoCloakAloneWithCountsOfNone) {
  CloaksWorld w(31);
  // The bundles are removed from disk before the page opens, so its first build already finds an
  // empty library. The listing is read again for each id and leaves out what went before.
  for (const std::string& id : {w.red, w.blue, w.own}) {
    for (const auto& cape : capes::list(w.env())) {
      if (cape.id == id) fs::remove(cape.path);
    }
  }
  w.open();
  EXPECT_TRUE(w.shows("Dori Cloaks  0"));
  EXPECT_TRUE(w.shows("My Uploads  0"));
  EXPECT_TRUE(w.shows("No cloak"));
  // With nothing worn and no first cloak to take, the selection has to stay empty and not name a
  // cloak that was deleted.
  EXPECT_EQ(locker::state()->chosen_cloak, std::nullopt);
}

// The cloaks' grid 500 px wide: three columns of 159.5 (500 less two gaps
// of 10, a third, less half a pixel), the fourth card on the next row.
TEST(LockerCloaks, AGridOf500PxHasThreeColumnsOf159AndAHalf) {
  // A bare interface with no shell is enough here, since the grid and its cells need no player,
  // service or library.
  Ui ui;
  const NodeId grid = locker::tile_grid(ui);
  std::vector<NodeId> cells;
  for (const char* name : {"No cloak", "Red", "Blue", "My Cape"}) {
    cells.push_back(locker::item_cell(ui, ui.stack_pane({}), locker::CellLook{std::nullopt, "#5ac8ff", name, false},
                                      std::make_shared<const std::function<void(Ui&)>>([](Ui&) {})));
    ui.insert_child(grid, Ui::kEnd, cells.back());
  }
  const std::size_t window = dori_ui::testing::add_window(ui, ui.vbox({grid}, 0));
  ui.set_window_size(window, 500, 600);
  // The cells' widths follow from the grid's own width, so the layout runs twice before they are
  // read.
  ui.layout();
  ui.layout();
  ASSERT_EQ(ui.node(grid)->width, 500);
  for (const NodeId cell : cells) {
    const dori_ui::node::Node* n = ui.node(cell);
    // (500 - 20) / 3 is 160, less half a pixel 159.5. The smallest, preferred and largest widths
    // are the same, which keeps a long name or a wide picture from stretching a cell.
    EXPECT_EQ(n->pref_width, 159.5);
    EXPECT_EQ(n->min_width, 159.5);
    EXPECT_EQ(n->max_width, 159.5);
  }
  const auto top = [&](std::size_t i) { return ui.bounds_in_scene(cells[i]).y; };
  // Three cells and two gaps take 498.5 px and fit in 500. A fourth would need 668 px.
  EXPECT_EQ(top(0), top(2)) << "three on the first row";
  EXPECT_GT(top(3), top(2)) << "the fourth wraps";
  // Two cells and two gaps put the third at 339 px when the row starts at the left edge, just
  // under the 341 allowed here.
  EXPECT_LT(ui.bounds_in_scene(cells[2]).x, 500 - 159);
}

// Follows ensure_uploads through its three duties: sending cloaks the service does not list,
// sending names that differ, and returning the list. The steps build on one another, because what
// was tried for a cloak is remembered for the run.
TEST(LockerCloaks, TheUploadsSyncUploadsEachNewCloakOnceAndRenamesOncePerName) {
  CloaksWorld w(32);
  const capes::LibraryCape mine = [&] {
    for (const auto& cape : capes::wearable(w.env())) {
      if (cape.id == w.own) return cape;
    }
    return capes::LibraryCape{};
  }();
  const std::string hash = *dori_core::data::cloak_uploads::library_hash(mine);
  // The first answer lacks the cloak, which makes it due for an upload. The second has it under
  // the library's hash, so the list returned at the end can hold one entry.
  w.server().sequence("GET", "/v1/cloaks/mine",
                      {Reply::json(R"({"uploads":[]})"),
                       Reply::json(R"({"uploads":[{"hash":")" + hash + R"(","name":"My Cape"}]})")});
  w.server().route("POST", "/v1/cape/upload", Reply::json(R"({"hash":")" + hash + "\"}"));
  const auto list = locker::ensure_uploads(w.env());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  const auto sent = w.service_requests();
  // Looked up by path, since the list requests are in the same log before and after it.
  const auto upload = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == "/v1/cape/upload"; });
  ASSERT_NE(upload, sent.end());
  // The name travels in the query, where its space is written as a plus. The body is the picture
  // alone.
  EXPECT_EQ(upload->query, "library=1&shared=1&name=My+Cape");
  EXPECT_EQ(upload->header("Content-Type"), "image/png");
  EXPECT_EQ(upload->header("Authorization"), "Bearer session-1");
  EXPECT_EQ(w.server().count("GET", "/v1/cloaks/mine"), 2u) << "fetched again after the upload";

  // The service renamed it: the library's name is sent once for that name.
  w.server().clear_log();
  // The hash still matches, so this is the same cloak under another name, and a rename is due
  // instead of an upload.
  w.server().route("GET", "/v1/cloaks/mine",
                   Reply::json(R"({"uploads":[{"hash":")" + hash + R"(","name":"Elsewhere"}]})"));
  w.server().route("POST", "/v1/cloaks/rename", Reply::json("{}"));
  // The list goes on saying "Elsewhere" after the first call. The second would send the name again
  // if the attempt were not remembered.
  ASSERT_TRUE(locker::ensure_uploads(w.env()));
  ASSERT_TRUE(locker::ensure_uploads(w.env()));
  EXPECT_EQ(w.server().count("POST", "/v1/cloaks/rename"), 1u);
  EXPECT_EQ(w.server().count("POST", "/v1/cape/upload"), 0u);

  // A failed upload is not tried again in the run; a failed list is none.
  const std::string other = w.make("Second", texture(33), std::nullopt);
  // With the list empty again both own cloaks look as if they were missing. My Cape has had its
  // attempt, so one upload in two calls can only be Second's, refused once and then left alone.
  w.server().clear_log();
  w.server().route("GET", "/v1/cloaks/mine", Reply::json(R"({"uploads":[]})"));
  w.server().route("POST", "/v1/cape/upload", Reply::json(R"({"error":"full"})", 500));
  ASSERT_TRUE(locker::ensure_uploads(w.env()));
  ASSERT_TRUE(locker::ensure_uploads(w.env()));
  EXPECT_EQ(w.server().count("POST", "/v1/cape/upload"), 1u) << "My Cape was offered before; Second failed once";
  w.server().route("GET", "/v1/cloaks/mine", Reply::json("{}", 502));
  // No value stands for a list that could not be had. An empty list would claim that the player
  // has no uploads.
  EXPECT_EQ(locker::ensure_uploads(w.env()), std::nullopt);
  (void)other;
}

TEST(LockerCloaks, TheCommunityLoadSendsTheTrimmedQueryAndReportsFailures) {
  CloaksWorld w(34);
  w.server().route("GET", "/v1/cloaks/community",
                   Reply::json(R"({"cloaks":[{"hash":"a","capeId":"custom:1","name":"Neon"},{"hash":"b"}]})"));
  // The outer spaces are trimmed and the inner one is sent as a plus, giving "q=a+b". The blank
  // search further down leaves the parameter out altogether.
  const auto found = locker::community_request(w.env(), "new", " a b ");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u) << "an element without capeId is left out";
  ASSERT_TRUE(locker::community_request(w.env(), "popular", "   "));
  const auto sent = w.service_requests();
  // Gathered by path so that the stage's own requests to this server do not get in between.
  std::vector<std::string> queries;
  for (const auto& r : sent) {
    if (r.path == "/v1/cloaks/community") queries.push_back(r.query);
  }
  EXPECT_EQ(queries, (std::vector<std::string>{"limit=96&sort=new&q=a+b", "limit=96&sort=popular"}));

  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"error":"down"})", 500));
  EXPECT_EQ(locker::community_request(w.env(), "new", "").error().message, "The Dori server is unavailable right now")
      << "a code word reads as what the status means";
  // An answer with no JSON in it, as a gateway might send. The message then has to come from the
  // status alone, and none of the markup may reach the player.
  Reply html = Reply::text("<html>bad gateway</html>", 502);
  html.content_type = "text/html";
  w.server().route("GET", "/v1/cloaks/community", html);
  EXPECT_EQ(locker::community_request(w.env(), "new", "").error().message, "The Dori server is unavailable right now");
}

// A still of 16384 x 4096 in a few kilobytes, well within the reply cap:
// refused by its header (nor kept on disk); a 2K texture is shrunk to its
// cell (at most twice its 96 px, by a whole factor) and the pictures kept
// are weighed by their pixels.
TEST(LockerCloaks, ACommunityPicturePastACloakTextureIsRefusedByItsHeaderAndTheKeptAreWeighed) {
  // Three pictures of very different sizes go through the same loads, with the memory held, the
  // cache's size and the folder on disk checked afterwards.
  CloaksWorld w(36);
  const std::string small = png_of(0xFF204060u, 44, 34);
  const std::string large = dori::testsupport::large_png(16384, 4096);
  const std::string two_k = dori::testsupport::large_png(2048, 1024);
  std::vector<Community> list;
  for (const std::string* png : {&small, &large, &two_k}) {
    const std::string hash = dori_core::download::sha256_hex(*png);
    w.server().route("GET", "/v1/cape/thumb/" + hash, Reply::text(*png));
    list.push_back(community("Cloak " + std::to_string(list.size()), hash, "custom:" + std::to_string(list.size()), "Ann", 1));
  }
  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"cloaks":[]})"));
  locker::state()->cloak_tab = 2;
  w.open();
  // The page's own request has to end first. Its empty answer would otherwise land later and
  // replace the list set by hand below.
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  // Measured from here on, so opening the shell and the page is not counted with the pictures.
  dori_bench::PeakAbove peak;
  peak.start();
  // The key holds the sort and the search, here "new" and nothing, which is what the page shows.
  // The list therefore passes as already loaded and the rebuild goes straight to its pictures.
  locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
  locker::rebuild(w.ui(), w.page());
  const auto thumbs_asked = [&] {
    std::size_t n = 0;
    for (const auto& r : w.service_requests()) n += r.path.starts_with("/v1/cape/thumb/") ? 1 : 0;
    return n;
  };
  // Idle loads alone would not do, since none are running before the first begins, and the kept
  // count never reaches 3. Three requests and nothing left to run together mean that all are dealt
  // with.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const locker::PictureLoads loads = locker::picture_loads();
    return loads.running + loads.waiting == 0 && thumbs_asked() == 3;
  }));
  peak.stop();
  // 16384 x 4096 pixels of 4 bytes are 256 MiB. The bound of 96 MiB leaves room for ordinary work
  // but would be passed by one full decode.
  EXPECT_LT(peak.kib(), 96 * 1024) << "KiB held: no 256 MiB of pixels";
  EXPECT_EQ(locker::picture_loads().kept, 2u) << "the small picture and the 2K one";
  // A sixth of 2048 x 1024 is rounded up to 342 x 171, so 233,928 bytes for that picture and 5,984
  // for the small one make 239,912.
  EXPECT_EQ(locker::picture_loads().kept_bytes, 44u * 34 * 4 + 342u * 171 * 4) << "2048 x 1024 shrunk by 6";
  EXPECT_FALSE(fs::exists(w.data_dir() / "cache" / "cloak-thumbs" / (list[1].hash + ".png")));
}

// Nine pictures against a limit of six, so that some loads have to wait for others to end.
TEST(LockerCloaks, CommunityGalleryShowsItsLinesAndPicturesSixLoadsAtATime) {
  CloaksWorld w(35);
  std::vector<Community> list;
  for (int i = 0; i < 9; ++i) {
    // The blue changes with the index, from 0 to 160. Nine different pictures have nine hashes, so
    // none can be served from another's place in the cache.
    const std::string png = png_of(0xFF000000u | static_cast<std::uint32_t>(i * 20), 44, 34);
    const std::string hash = dori_core::download::sha256_hex(png);
    Reply reply = Reply::text(png);
    reply.content_type = "image/png";
    // The delay keeps loads open long enough to overlap. With instant answers the limit might
    // never be reached, and the check would show little.
    reply.delay = std::chrono::milliseconds(30);
    w.server().route("GET", "/v1/cape/thumb/" + hash, reply);
    list.push_back(community("Cloak " + std::to_string(i), hash, "custom:" + std::to_string(i), "Ann", i));
  }
  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"cloaks":[]})"));
  locker::state()->cloak_tab = 2;
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  w.ui().layout();
  EXPECT_TRUE(w.shows("No Community cloaks yet - approved uploads that players share show up here"));

  locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
  locker::rebuild(w.ui(), w.page());
  // Read straight after the rebuild, before any pulse, so a build that started all nine at once
  // would be caught here.
  EXPECT_LE(locker::picture_loads().running, locker::kPictureLoads);
  std::size_t most = 0;
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    // The highest number seen is taken while waiting, because the count at the end says nothing
    // about the middle.
    most = std::max(most, locker::picture_loads().running);
    return locker::picture_loads().kept == 9u;
  }));
  EXPECT_LE(most, locker::kPictureLoads);
  std::size_t fetched = 0;
  for (const auto& r : w.service_requests()) fetched += r.path.starts_with("/v1/cape/thumb/") ? 1 : 0;
  EXPECT_EQ(fetched, 9u);

  // A rebuild shows the kept pictures at once and asks for none.
  w.server().clear_log();
  locker::rebuild(w.ui(), w.page());
  // Nothing is running or waiting right after the rebuild, so the pictures came from the cache.
  // The emptied log is looked at again further down, once all the cards are up.
  EXPECT_EQ(locker::picture_loads().running + locker::picture_loads().waiting, 0u);
  // The cards are built a few milliseconds a frame: a loaded machine needs
  // more frames for all nine.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Cloak 8"); }));
  EXPECT_TRUE(w.service_requests().empty());
  for (const char* text : {"Cloak 0", "Newest", "Popular"}) EXPECT_TRUE(w.shows(text)) << text;
}

// Takes the worker's part of wearing directly, with no page, through a held cloak, two refusals, a
// fresh download and bytes that are no picture.
TEST(LockerCloaks, WearingACommunityCloakDownloadsItOnceAndVerifiesIt) {
  CloaksWorld w(36);
  const std::string held = w.make("Neon", texture(50), "custom:neon");
  w.server().clear_log();
  // No route serves this hash. The call can succeed only by finding the held cloak through its
  // "custom:neon" source.
  const auto worn = locker::wear_community_work(w.env(), community("Neon", std::string(64, 'a'), "custom:neon"));
  ASSERT_TRUE(worn) << worn.error().message;
  EXPECT_EQ(*worn, held);
  EXPECT_EQ(capes::equipped(w.data_dir()), held);
  EXPECT_TRUE(w.service_requests().empty()) << "a cloak the library holds is worn with no request";

  const std::string gone(64, 'b');
  w.server().route("GET", "/v1/cape/" + gone, Reply::text("", 404));
  // A missing cloak gets a message of its own, while a failing service gets the general one for
  // its status.
  EXPECT_EQ(locker::wear_community_work(w.env(), community("X", gone, "custom:x")).error().message,
            "That cloak isn't available any more");
  w.server().route("GET", "/v1/cape/" + gone, Reply::text("", 500));
  EXPECT_EQ(locker::wear_community_work(w.env(), community("X", gone, "custom:x")).error().message,
            "The Dori server is unavailable right now");

  const std::string png = png_of(0xFF3366CCu, 64, 32);
  const std::string hash = dori_core::download::sha256_hex(png);
  w.server().route("GET", "/v1/cape/" + hash, Reply::text(png));
  const auto fresh = locker::wear_community_work(w.env(), community("Sky", hash, "custom:sky"));
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_EQ(capes::equipped(w.data_dir()), *fresh);
  // The first call put the cloak into the library under "custom:sky". This one finds it there and
  // returns the same id, which leaves the download count at 1.
  const auto again = locker::wear_community_work(w.env(), community("Sky", hash, "custom:sky"));
  EXPECT_EQ(again ? *again : "", *fresh);
  EXPECT_EQ(w.server().count("GET", "/v1/cape/" + hash), 1u) << "downloaded once";

  // Bytes that are not a picture are not a cloak.
  const std::string junk = "not a picture at all";
  // The hash is the true one for these bytes, so the refusal comes from reading them as a picture
  // and not from a mismatch.
  const std::string junk_hash = dori_core::download::sha256_hex(junk);
  w.server().route("GET", "/v1/cape/" + junk_hash, Reply::text(junk));
  EXPECT_TRUE(locker::wear_community_work(w.env(), community("J", junk_hash, "custom:j"))
                  .error()
                  .message.starts_with("Not a readable cloak: "));
}

TEST(LockerCloaks, APrimaryClickOnAHeldCommunityCardWearsItAndSaysSo) {
  CloaksWorld w(37);
  const std::string held = w.make("Neon", texture(60), "custom:neon");
  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"cloaks":[]})"));
  locker::state()->cloak_tab = 2;
  const NodeId page = w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  // The card's action is called as a click would call it. The "Getting" toast is there before any
  // pulse, while the wearing itself is waited for.
  locker::community_card_action(w.ui(), page, community("Neon", std::string(64, 'c'), "custom:neon"));
  EXPECT_TRUE(w.shows("Getting \"Neon\"..."));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Wearing \"Neon\""); }));
  EXPECT_EQ(locker::state()->chosen_cloak, held);
  EXPECT_EQ(capes::equipped(w.data_dir()), held);
}

// Checks the order of importance in a rename: the bundle on disk decides whether it worked, and
// telling the service is an extra that may fail.
TEST(LockerCloaks, RenamingRewritesTheBundleAndTellsTheServiceOnce) {
  CloaksWorld w(38);
  capes::LibraryCape mine;
  for (const auto& cape : capes::wearable(w.env())) {
    if (cape.id == w.own) mine = cape;
  }
  w.server().route("POST", "/v1/cloaks/rename", Reply::json("{}", 500));
  Upload upload = upload_of("approved");
  upload.hash = "h1";
  ASSERT_TRUE(locker::rename_work(w.env(), mine, "Night", upload)) << "a failed service rename is dropped";
  EXPECT_EQ(capes::read_bundle(mine.path)->cape.name, "Night");
  const auto sent = w.service_requests();
  ASSERT_EQ(w.server().count("POST", "/v1/cloaks/rename"), 1u);
  // The last request is the rename, with the upload's hash and not the library's id, since that is
  // what the service knows the cloak by.
  EXPECT_EQ(sent.back().body, R"({"hash":"h1","name":"Night"})");

  w.server().clear_log();
  ASSERT_TRUE(locker::rename_work(w.env(), mine, "Day", std::nullopt));
  EXPECT_TRUE(w.service_requests().empty()) << "no upload, no request";
  fs::path missing = mine.path;
  // The suffix is joined to the file name itself, which gives a path where no bundle lies. Here
  // the write fails, and so does the rename.
  missing += ".gone";
  capes::LibraryCape lost = mine;
  lost.path = missing;
  EXPECT_FALSE(locker::rename_work(w.env(), lost, "X", std::nullopt));
}

// Counts the slots that hold an animation. A slot stays in animation_count after its animation has
// ended, so that number alone would not show one being given back.
std::size_t live_animations(Ui& ui) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) n += ui.animation(i) ? 1 : 0;
  return n;
}

TEST(LockerCloaks, TheSearchAppliesOnceAfterTheLastKeyAndKeepsFocusAndCaret) {
  CloaksWorld w(39);
  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"cloaks":[]})"));
  locker::state()->cloak_tab = 2;
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  w.ui().layout();
  const auto field = locker::state()->community_search;
  ASSERT_TRUE(field && w.ui().live(*field));
  // The search field must have the focus before typing, since the test is about carrying it over
  // to the field of the rebuilt section.
  w.ui().focus(*field);
  ASSERT_EQ(w.ui().focused_node(w.shell.handles.window), field);
  EXPECT_TRUE(locker::state()->community_search_focus);
  // Both counts once the entrances have ended: the section's own at the
  // first, the rebuilt section's at the last (still running three pulses
  // after its build, or not, as the machine's speed falls).
  const auto still = [&] { return w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }); };
  ASSERT_TRUE(still());
  const std::size_t before = live_animations(w.ui());
  w.server().clear_log();
  // Three changes with no pulse between them, as fast typing would make. A timer for each key
  // would add three records and, later, three requests.
  for (const char* typed : {"n", "ne", "neo"}) w.ui().set_input_text(*field, typed);
  EXPECT_LE(live_animations(w.ui()), before + 1) << "one timer for all the keys";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.server().count("GET", "/v1/cloaks/community") >= 1; }));
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  // The wait above ends at the first request. A second one set off by "n" or "ne" would show in
  // these pulses and break the count of exactly 1.
  w.shell.world.pulses(3);
  const auto sent = w.service_requests();
  ASSERT_EQ(w.server().count("GET", "/v1/cloaks/community"), 1u);
  EXPECT_EQ(sent.front().query, "limit=96&sort=new&q=neo");
  // The list is as empty as before, but now there is a search, so the text changes from the
  // invitation to "Nothing found".
  EXPECT_TRUE(w.shows("Nothing found"));
  const auto again = locker::state()->community_search;
  ASSERT_TRUE(again && w.ui().live(*again));
  EXPECT_NE(*again, *field) << "the section was built again";
  EXPECT_EQ(w.ui().focused_node(w.shell.handles.window), again);
  EXPECT_EQ(w.ui().text(*again), "neo");
  // The caret stands after the third letter, where typing would go on. A new field with its caret
  // at 0 would put the next key in front of "neo".
  EXPECT_EQ(w.ui().node(*again)->kind.get<dori_ui::node::TextInputData>()->caret, 3u);
  // What the rebuild freed gives its records back over the pulses after it
  // (the stage's figure placeholder, shown while a loaded machine places the
  // figure again, a pulse after its nodes go): a timer kept would hold its
  // slot for good.
  ASSERT_TRUE(still());
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return live_animations(w.ui()) <= before; }))
      << "the timer's slot was given back: " << live_animations(w.ui()) << " records against " << before;
}

// How many ImageViews under the node show a picture.
std::size_t pictures_under(Ui& ui, NodeId node) {
  // A node that is gone counts as 0, so the count can be taken while the page is being rebuilt.
  // Views whose picture has not arrived are passed over.
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return 0;
  std::size_t count = 0;
  if (const auto* view = n->kind.get<dori_ui::node::ImageViewData>()) count += view->image.has_value() ? 1 : 0;
  for (const NodeId child : n->children) count += pictures_under(ui, child);
  return count;
}

TEST(LockerCloaks, MyUploadsWithTheirBadgesAndTheCommunityGalleryPictures) {
  // The folder lists the bundles in no fixed order: the three own cloaks
  // look alike, and the badges go to them in the order they are shown.
  CloaksWorld w(41);
  // The marks give the three cloaks different pictures, and with them different hashes, while the
  // painted page stays the same whichever comes first.
  w.make("My Cape", texture(41, 1), std::nullopt);
  w.make("My Cape", texture(41, 2), std::nullopt);
  std::vector<Upload> uploads;
  const char* states[] = {"approved", "rejected", "pending"};
  std::size_t i = 0;
  for (const auto& cape : capes::wearable(w.env())) {
    // Store cloaks have a source and are passed over. The second condition keeps the index within
    // the three states.
    if (capes::source_item_id(cape) || i == 3) continue;
    Upload u = upload_of(states[i++], true);
    u.hash = *dori_core::data::cloak_uploads::library_hash(cape);
    uploads.push_back(u);
    // The hash is filed under the bundle's path by hand, so the first build can match cloak and
    // upload without a load.
    locker::state()->cloak_hashes[cape.path.native()] = u.hash;
  }
  locker::state()->uploads = uploads;
  locker::state()->cloak_tab = 1;
  w.open();
  for (const char* text : {"Approved", "Rejected", "In review", "My Uploads  3"}) EXPECT_TRUE(w.shows(text)) << text;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return pictures_under(w.ui(), w.page()) >= 3; }));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  // Paint that depends on the time would differ from run to run. The clock is held at 0 once the
  // pictures are in and the motions have ended.
  w.ui().set_fixed_clock(0);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_cloak_uploads_x1"));
  // Time runs again for the picture loads and motions waited for next.
  w.ui().set_fixed_clock(std::nullopt);

  std::vector<Community> list;
  const char* names[] = {"Neon", "Frost Bite", "Ember", "Night Sky", "Toxic", "Sunset"};
  const std::uint32_t colours[] = {0xFF4FD8FFu, 0xFF9BE7FFu, 0xFFFF7A2Au, 0xFF2A2A6Au, 0xFF7CFF00u, 0xFFFF9966u};
  for (std::size_t c = 0; c < 6; ++c) {
    const std::string png = png_of(colours[c], 22, 17);
    const std::string hash = dori_core::download::sha256_hex(png);
    w.server().route("GET", "/v1/cape/thumb/" + hash, Reply::text(png));
    list.push_back(community(names[c], hash, "custom:g" + std::to_string(c), "Ann", static_cast<std::int64_t>(c)));
  }
  locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
  w.segment(2);
  // My Uploads added nothing to this cache, so its count is that of the six Community pictures.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return locker::picture_loads().kept == 6u; }));
  w.ui().layout();
  EXPECT_GE(pictures_under(w.ui(), w.page()), 6u);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_cloak_community_x1"));
}

// How many requests the server is answering at once, and the most so far.
struct InFlight {
  // The route's handler runs on the server's threads, several at once. Both counts are therefore
  // read and changed under this lock.
  std::mutex mutex;
  std::size_t now = 0;
  std::size_t most = 0;
};

// 96 Community cards: the picture loads never take more than their few
// threads (the server never has more of their requests at once), a rebuild
// with every picture known starts none, and 50 filter clicks leave no node
// or animation slot behind.
TEST(LockerCloaks, ACommunityOfNinetySixStaysBoundedAndFlat) {
  CloaksWorld w(44);
  std::vector<Community> list;
  const auto loads = std::make_shared<InFlight>();
  for (int c = 0; c < 96; ++c) {
    // The factor gives 96 different colours. The largest, 95 * 2531 = 240,445, stays below 24 bits
    // and leaves the alpha alone.
    const std::string png = png_of(0xFF000000u | static_cast<std::uint32_t>(c * 2531), 44, 34);
    const std::string hash = dori_core::download::sha256_hex(png);
    w.server().route("GET", "/v1/cape/thumb/" + hash, [loads, png](const dori::testsupport::RecordedRequest&) {
      {
        const std::lock_guard lock(loads->mutex);
        // The count goes up before the comparison, so the request that has just come in is part of
        // the highest number.
        loads->most = std::max(loads->most, ++loads->now);
      }
      // The wait is outside the lock so that requests can overlap. Held through it, the lock would
      // let them in one by one and the highest number would be 1.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      {
        const std::lock_guard lock(loads->mutex);
        --loads->now;
      }
      return Reply::text(png);
    });
    list.push_back(community("Cloak " + std::to_string(c), hash, "custom:n" + std::to_string(c), "Ann", c));
  }
  w.server().route("GET", "/v1/cloaks/community", Reply::json(R"({"cloaks":[]})"));
  locker::state()->community_cache = locker::CommunityList{"new|", {}, std::nullopt};
  locker::state()->cloak_tab = 2;
  w.open();
  // One build of the section with its layout, in milliseconds. It is used with no cards, with 96
  // new ones and with all their pictures kept.
  const auto timed = [&] {
    const auto start = std::chrono::steady_clock::now();
    locker::rebuild(w.ui(), w.page());
    w.ui().layout();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const double empty_ms = timed();
  locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
  const auto cold = std::chrono::steady_clock::now();
  const double first_ms = timed();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return locker::picture_loads().kept == 96u; }));
  const double all_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cold).count();
  // The server answers more requests at once than that (a pool of 8): a
  // load started past the limit would show there. The process's count of
  // threads does not tell: a load's thread that has handed its picture over
  // still has to end, ten steps nicer than the rest, while the next load
  // starts, and on a loaded machine it ends last.
  std::size_t at_once = 0;
  {
    const std::lock_guard lock(loads->mutex);
    at_once = loads->most;
  }
  EXPECT_LE(at_once, locker::kPictureLoads) << "the picture loads are bounded";
  // At least one request must have been counted, or the upper bound would hold for a counter that
  // never moved.
  EXPECT_GE(at_once, 1U);
  const double warm_ms = timed();
  EXPECT_EQ(locker::picture_loads().running + locker::picture_loads().waiting, 0u);

  const auto nodes = [&] { return w.ui().live_count(); };
  // Cards are added over several frames, so node counts can be compared only when all 96 stand.
  // Before that a smaller count might just mean an unfinished build.
  const auto all_cards = [&] {
    return w.shell.world.pulse_until([&] { return w.ui().lookup_all(w.page(), ".locker-cell").size() == 96u; });
  };
  // A few rebuilds come before the baseline, so that what the first ones leave in place is not
  // taken for growth later.
  for (int k = 0; k < 5; ++k) w.segment(static_cast<std::uint8_t>(2));
  ASSERT_TRUE(all_cards());
  const std::size_t nodes_before = nodes();
  const std::size_t slots_before = live_animations(w.ui());
  for (int k = 0; k < 50; ++k) {
    // The filter goes through 0, 1 and 2 and ends on 1. It is set back to 0 below, so both counts
    // are taken of the same view.
    locker::state()->cloak_filter = static_cast<std::uint8_t>(k % 3);
    locker::rebuild(w.ui(), w.page());
  }
  locker::state()->cloak_filter = 0;
  locker::rebuild(w.ui(), w.page());
  ASSERT_TRUE(all_cards());
  w.shell.world.pulses(3);
  // The small allowance covers passing nodes. One node left behind by each of the 50 clicks would
  // already go past it.
  EXPECT_LE(nodes(), nodes_before + 16);
  EXPECT_LE(live_animations(w.ui()), slots_before + 2);
  // The times are recorded and not compared with a limit, since they depend on the machine.
  RecordProperty("empty_build_ms", std::to_string(empty_ms));
  RecordProperty("first_build_ms", std::to_string(first_ms));
  RecordProperty("all_pictures_ms", std::to_string(all_ms));
  RecordProperty("warm_build_ms", std::to_string(warm_ms));
  RecordProperty("loads_at_once", std::to_string(at_once));
  RecordProperty("nodes_slots", std::to_string(nodes_before) + "->" + std::to_string(nodes()) + " " +
                                    std::to_string(slots_before) + "->" + std::to_string(live_animations(w.ui())));
}

// Presses the dialog button of that text, in whichever layer shows it.
bool press(CloaksWorld& w, const std::string& text) {
  // A dialog may stand in a layer above the page, so the layers are searched in turn and the first
  // match is fired. False means that no layer shows the text.
  for (const NodeId layer : w.ui().windows()[w.shell.handles.window].layers) {
    if (const auto button = w.shell.find_text(layer, text)) {
      w.ui().fire_action(*button);
      return true;
    }
  }
  return false;
}

// Reads the library anew, so the path is the present one. An unknown id gives an empty entry, with
// no path to a bundle.
capes::LibraryCape cape_of(CloaksWorld& w, const std::string& id) {
  for (const auto& cape : capes::list(w.env())) {
    if (cape.id == id) return cape;
  }
  return {};
}

// Runs the call as the interface's thread does: a bundle read or an equip
// write in it fails the test through the blocking-call guard.
void on_ui_thread(CloaksWorld& w, std::function<void(Ui&)> call) {
  // The task is run before this returns, so callers may capture their locals by reference.
  w.ui().post_task(std::move(call), "cloak test");
  w.ui().run_posted_tasks();
}

// A cloak made after the uploads were loaded is hashed by the next load,
// not by the build that shows it; wearing and taking off write on a worker.
TEST(LockerCloaks, ABuildHashesNoBundleAndWearingWritesOnAWorker) {
  CloaksWorld w(47);
  locker::state()->cloak_tab = 1;
  w.open();
  // The first load has to be over before the new cloak is made. If it were still running it might
  // hash that cloak itself, and the next check would prove nothing.
  ASSERT_TRUE(w.shell.world.pulse_until([] {
    auto s = locker::state();
    return s->uploads && !s->uploads_loading;
  }));

  const capes::LibraryCape fresh = cape_of(w, w.make("Fresh", texture(48), std::nullopt));
  // Worked out beside the launcher's cache, so the build still has to hash it.
  const std::string hash = dori_core::download::sha256_hex(*capes::validate_bundle(fresh.path, "texture.png"));
  w.server().route("GET", "/v1/cloaks/mine",
                   Reply::json(R"({"uploads":[{"hash":")" + hash + R"(","name":"Fresh","status":"approved"}]})"));
  on_ui_thread(w, [&](Ui& u) { locker::rebuild(u, w.page()); });
  // Looked at before any pulse: the build has shown the cloak, and its hash is still unknown. The
  // entry waited for below comes from the load that the build set off.
  EXPECT_FALSE(locker::state()->cloak_hashes.contains(fresh.path.native()));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return locker::state()->cloak_hashes.contains(fresh.path.native()); }));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Approved"); })) << "the load's hash finds its upload";
  EXPECT_EQ(locker::state()->cloak_hashes[fresh.path.native()], hash);

  // The last argument says whether the cloak is worn now: false puts it on, true takes it off. The
  // action runs as a posted task, and the file is looked at after the toast.
  on_ui_thread(w, [&](Ui& u) { (*locker::wear_or_take_off(w.page(), fresh.id, false))(u); });
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Cloak equipped"); }));
  EXPECT_EQ(capes::equipped(w.data_dir()), fresh.id);
  on_ui_thread(w, [&](Ui& u) { (*locker::wear_or_take_off(w.page(), fresh.id, true))(u); });
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !capes::equipped(w.data_dir()); }));

  ASSERT_TRUE(capes::set_equipped(w.env(), w.red));
  w.segment(0);
  const auto none = w.shell.find_text(w.page(), "No cloak");
  ASSERT_TRUE(none);
  // The segment was just built again, and the click needs the label's bounds in the scene, so the
  // layout is run before they are read.
  w.ui().layout();
  const auto at = w.ui().bounds_in_scene(*none);
  const std::pair<double, double> middle{at.x + at.width / 2, at.y + at.height / 2};
  // A real click goes through the pointer: moved to the middle of the label, pressed and let go.
  // This also checks that the label lets the click through to its card.
  dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, middle);
  dori_ui::event::handle_pointer_button(w.ui(), w.shell.handles.window, dori_ui::event::MouseButton::Primary, true, {});
  dori_ui::event::handle_pointer_button(w.ui(), w.shell.handles.window, dori_ui::event::MouseButton::Primary, false, {});
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !capes::equipped(w.data_dir()); })) << "the No cloak card takes it off";
}

// A cloak worn or taken off in the page is worn in the build its write's
// completion makes: the equip files are read again beside the write, so
// that build does not show the cloak worn before.
TEST(LockerCloaks, AWornOrTakenOffCloakShowsInTheBuildItsWriteMakes) {
  CloaksWorld w(49);
  w.open();
  // Reads which cards of the catalog are marked as worn. The second child of a cell is the bar
  // below its picture, and the bar's first child is the name.
  const auto worn = [&] {
    w.ui().layout();
    std::vector<std::string> names;
    const NodeId catalog = w.ui().lookup_all(w.page(), ".locker-catalog").at(0);
    for (const NodeId cell : w.ui().lookup_all(catalog, ".locker-cell-worn")) {
      const NodeId bar = w.ui().children(cell).at(1);
      names.push_back(w.ui().label_display_text(w.ui().children(bar).front()));
    }
    return names;
  };
  ASSERT_EQ(worn(), std::vector<std::string>{"No cloak"});
  const struct {
    const char* name;
    bool take_off;
    std::vector<std::string> worn;
  } cases[] = {{"wear", false, {"Red"}}, {"take off", true, {"No cloak"}}};
  for (const auto& c : cases) {
    std::uint64_t write = 0;
    on_ui_thread(w, [&](Ui& u) {
      (*locker::wear_or_take_off(w.page(), w.red, c.take_off))(u);
      // The id is taken in the same task as the action, before another completion can be filed and
      // become the last one.
      write = widgets::completions::last_id();
    });
    // Waits for this one completion and no longer. The next check then sees the build it made,
    // where a stale read would still show the cloak worn before.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !widgets::completions::parked(write); })) << c.name;
    EXPECT_EQ(worn(), c.worn) << c.name << ": the build the write's completion makes";
    ASSERT_TRUE(w.shell.settle_motion()) << c.name;
    // The second look comes after the page has settled, so a later read of the equip files must
    // not turn the mark back.
    EXPECT_EQ(worn(), c.worn) << c.name << ": once read again";
  }
}

TEST(LockerCloaks, DeletingAsksFirstClearsTheWornCloakAndDeletesTheUploadOnlyWhenThereIsOne) {
  CloaksWorld w(45);
  const NodeId page = w.open();
  const capes::LibraryCape mine = cape_of(w, w.own);
  ASSERT_TRUE(capes::set_equipped(w.env(), w.own));
  locker::state()->chosen_cloak = w.own;
  w.server().clear_log();
  (*locker::delete_cloak(page, mine, std::nullopt))(w.ui());
  EXPECT_TRUE(w.shows("Delete \"My Cape\"?"));
  EXPECT_TRUE(w.shows("It's removed from your cloak library."));
  ASSERT_TRUE(press(w, "Cancel"));
  // A deletion that ignored the answer would run on a worker, so it is given a few pulses to show
  // before the file is looked for.
  w.shell.world.pulses(3);
  EXPECT_TRUE(fs::exists(mine.path)) << "Cancel does nothing";

  (*locker::delete_cloak(page, mine, std::nullopt))(w.ui());
  ASSERT_TRUE(press(w, "OK"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !fs::exists(mine.path); }));
  // Waited for apart from the bundle, because the two changes on disk need not be seen in the same
  // pulse.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !capes::equipped(w.data_dir()); }));
  EXPECT_EQ(capes::equipped(w.data_dir()), std::nullopt) << "the worn cloak is taken off with it";
  EXPECT_EQ(w.server().count("POST", "/v1/cloaks/delete"), 0u) << "no upload, no request";

  // One with an upload: the service is told, the worn cloak left alone.
  ASSERT_TRUE(capes::set_equipped(w.env(), w.red));
  const capes::LibraryCape other = cape_of(w, w.make("Second", texture(46), std::nullopt));
  w.server().route("POST", "/v1/cloaks/delete", Reply::json("{}"));
  Upload upload = upload_of("approved");
  upload.hash = "up-1";
  (*locker::delete_cloak(page, other, upload))(w.ui());
  EXPECT_TRUE(w.shows("It's removed from your uploads and from Community too."));
  ASSERT_TRUE(press(w, "OK"));
  // The request is the only thing waited for. By the time the service has it, the bundle must be
  // gone and the page's state brought up to date.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.server().count("POST", "/v1/cloaks/delete") == 1u; }));
  EXPECT_EQ(w.service_requests().back().body, R"({"hash":"up-1"})");
  EXPECT_FALSE(fs::exists(other.path));
  EXPECT_EQ(capes::equipped(w.data_dir()), w.red);
  EXPECT_EQ(locker::state()->chosen_cloak, w.red) << "the next build settles on the worn cloak";
  EXPECT_FALSE(locker::state()->uploads.has_value()) << "emptied for the next My Uploads";
}

TEST(LockerCloaks, SharingSaysWhatComesAndReportingAsksFirst) {
  CloaksWorld w(47);
  const NodeId page = w.open();
  w.server().route("POST", "/v1/cloaks/share", Reply::json("{}"));
  w.server().route("POST", "/v1/cloaks/report", Reply::json("{}"));
  locker::state()->uploads = std::vector<Upload>{};
  Upload upload = upload_of("pending");
  upload.hash = "up-2";
  (*locker::share_toggle(page, upload))(w.ui());
  // The upload is pending and not shared, so the switch turns sharing on and the toast speaks of
  // the approval to come. It shows before the request has been seen.
  EXPECT_TRUE(w.shows("Others can wear it once it's approved"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.server().count("POST", "/v1/cloaks/share") == 1u; }));
  EXPECT_EQ(w.service_requests().back().body, R"({"hash":"up-2","shared":true})");

  // Unlike sharing, a report opens a question first and is sent after OK. The body carries the
  // cloak's hash and a fixed reason.
  locker::report_community(w.ui(), page, community("Neon", "hash-9", "custom:9"));
  EXPECT_TRUE(w.shows("Report \"Neon\" to the Dori team? Staff look at it again and take it down if it breaks the rules."));
  ASSERT_TRUE(press(w, "OK"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Reported - thanks"); }));
  EXPECT_EQ(w.service_requests().back().body, R"({"hash":"hash-9","reason":"Reported from the launcher Locker"})");
}

TEST(LockerCloaks, TheStoreCloaksSegmentDescribed) {
  // One store cloak: the folder lists bundles in no fixed order.
  CloaksWorld w(48);
  // Blue's bundle is removed before the page opens, which leaves Red and makes the label read 1.
  fs::remove(cape_of(w, w.blue).path);
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  const auto section = w.shell.find_text(w.page(), "Dori Cloaks  1");
  ASSERT_TRUE(section);
  NodeId panel = *section;
  // Climbs from the label to the panel directly under the catalog, so that the description covers
  // the whole section but not the page around it.
  while (w.ui().node(panel)->parent && !w.ui().has_class(*w.ui().node(panel)->parent, "locker-catalog")) {
    panel = *w.ui().node(panel)->parent;
  }
  expect_description(describe_subtree(w.ui(), panel), "locker_cloaks_store_segment");
}

TEST(LockerCloaks, TheRenameDialogWritesOnlyANewNonBlankName) {
  CloaksWorld w(49);
  const NodeId page = w.open();
  const capes::LibraryCape mine = cape_of(w, w.own);
  w.server().route("POST", "/v1/cloaks/rename", Reply::json("{}"));
  Upload upload = upload_of("approved");
  upload.hash = "up-3";
  // Opens the dialog, checks it and answers OK with the given text. An ASSERT that fails in here
  // leaves the lambda and not the test, so the checks after a call still run.
  const auto rename_to = [&](const std::string& typed) {
    (*locker::rename_cloak(page, mine, upload))(w.ui());
    EXPECT_TRUE(w.shows("The name shows in Community too - a new name is reviewed again"));
    const auto field = w.ui().focused_node(w.shell.handles.window);
    ASSERT_TRUE(field);
    EXPECT_EQ(w.ui().text(*field), "My Cape") << "the field is focused with the name";
    w.ui().set_input_text(*field, typed);
    ASSERT_TRUE(press(w, "OK"));
  };
  const std::string before = dori::testsupport::read_file(mine.path);
  // The same name, a blank one and the same name with spaces around it. The bundle's bytes are
  // compared, so even writing the old name again would be noticed.
  for (const char* same : {"My Cape", "   ", " My Cape "}) {
    rename_to(same);
    w.shell.world.pulses(3);
    EXPECT_EQ(dori::testsupport::read_file(mine.path), before) << "\"" << same << "\" writes nothing";
  }
  EXPECT_EQ(w.server().count("POST", "/v1/cloaks/rename"), 0u);
  // Trimmed to "Night" before it is written, shown and sent. The toast is waited for, as the
  // bundle is written on a worker.
  rename_to("  Night ");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Renamed to \"Night\""); }));
  EXPECT_EQ(capes::read_bundle(mine.path)->cape.name, "Night");
  EXPECT_EQ(w.server().count("POST", "/v1/cloaks/rename"), 1u);
  // The loaded list still holds the old name, so it is dropped and has to be fetched again.
  EXPECT_FALSE(locker::state()->uploads.has_value());

  (*locker::rename_cloak(page, mine, std::nullopt))(w.ui());
  EXPECT_TRUE(w.shows("Give your cloak a name"));
  ASSERT_TRUE(press(w, "Cancel"));
}

}  // namespace
}  // namespace dori_launcher::testing
