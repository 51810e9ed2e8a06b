/*
 * Covers three areas: offers read from the cosmetics catalogue, the wheel of eight slots kept in a
 * JSON file, and animations fetched over HTTP. Ownership comes from the installed fake backend,
 * and files live in the temporary folders of the fixture. Animation requests go to a background
 * worker that checks, parses and stores the result, then calls back the waiters. That store and
 * worker belong to the process and are shared by the tests, while each served animation is keyed
 * by the SHA-256 of its body, so different bodies never meet in the store.
 */
#include "dori/core/data/emotes/emotes.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/download/download.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/thread.hpp"

namespace {

namespace emotes = dori_core::data::emotes;
namespace fs = std::filesystem;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::eventually;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;
using emotes::EmoteOffer;

// Fields in more are merged over the two set here.
Json emote(const std::string& id, Json more = Json::object()) {
  Json out{{"id", id}, {"type", "emote"}};
  out.update(more);
  return out;
}

// An offer's id is the item id without "emote_", so "wave" and "emote", which lack that prefix,
// give no offer, and neither does the cape. A hidden item is listed for a player who owns it:
// "emote_secret" is, "emote_gone" is not.
TEST(EmoteOffers, FromTheCatalogueItems) {
  InstalledBackend backend;
  backend->own({"emote_wave", "emote_secret"});
  Folders folders;
  folders.write_catalog(catalog_of(
      {emote("emote_wave", {{"price", "300"}, {"inStore", "TRUE"}}), emote("wave"), emote("emote"),
       emote("emote_dab", {{"name", "Dab"}, {"accent", "#123456"}, {"files", {{"anim", "f1"}}}, {"price", 4294967297}}),
       emote("emote_secret", {{"status", "hidden"}}), emote("emote_gone", {{"status", "hidden"}}),
       Json{{"id", "emote_cape"}, {"type", "cape"}}}));
  const auto offers = emotes::catalog(folders.env);
  ASSERT_EQ(offers.size(), 3u);
  // Without a name the full item id is shown, without an accent the default color. Price and store
  // flag are read from text.
  EXPECT_EQ(offers[0], (EmoteOffer{"wave", "emote_wave", "", "#8b7cf6", std::nullopt, 300, true}));
  // The price 4294967297 is 2^32 + 1 and comes out as 1, its low 32 bits.
  EXPECT_EQ(offers[1], (EmoteOffer{"dab", "Dab", "", "#123456", "f1", 1, false}));
  EXPECT_EQ(offers[2].id, "secret") << "hidden, listed for its owner";
  EXPECT_EQ(emotes::find(folders.env, "dab"), offers[1]);
  // Lookup is by exact id, not by the display name.
  EXPECT_EQ(emotes::find(folders.env, "Dab"), std::nullopt);
  EXPECT_EQ(emotes::owned(folders.env).size(), 2u);
  ASSERT_EQ(emotes::in_store(folders.env).size(), 1u);
  EXPECT_TRUE(emotes::is_owned("wave"));
  // Ownership is asked with the short id; the item id with its prefix doesn't match.
  EXPECT_FALSE(emotes::is_owned("emote_wave"));
}

// Nine entries are given and the ninth is ignored. A number becomes text, while null and an object
// leave their slot empty. Missing entries are empty too, and "slots" that is no array gives an
// empty wheel.
TEST(EmoteWheel, ReadFromTheSlotsArray) {
  const auto wheel = emotes::read_wheel(Json::parse(R"({"slots": ["a", null, 42, {"x": 1}, "e", "f", "g", "h", "i"]})"));
  EXPECT_EQ(wheel.slots[0], "a");
  EXPECT_EQ(wheel.slots[1], std::nullopt);
  EXPECT_EQ(wheel.slots[2], "42");
  EXPECT_EQ(wheel.slots[3], std::nullopt);
  EXPECT_EQ(wheel.slots[7], "h");
  const auto three = emotes::read_wheel(Json::parse(R"({"slots": ["a", "b", "c"]})"));
  EXPECT_EQ(three.slots[2], "c");
  for (std::size_t i = 3; i < 8; ++i) EXPECT_EQ(three.slots[i], std::nullopt) << i;
  EXPECT_EQ(emotes::read_wheel(Json::parse(R"({"slots": "a"})")), emotes::Wheel{});
}

class EmoteWheelFile : public ::testing::Test {
 protected:
  fs::path file() const { return data() / "config" / "cosmetics-emotes.json"; }
  // Holds the time recorded under "emotes", apart from the wheel file.
  fs::path seen() const { return data() / "config" / "locker-show.json"; }
  const fs::path& data() const { return folders_.env.data_dir; }
  // Goes through read_wheel, so it shows all eight slots whatever length the file's array has, and
  // says nothing about ownership.
  std::vector<std::optional<std::string>> slots() const {
    const auto wheel = emotes::read_wheel(Json::parse(read_file(file())));
    return {wheel.slots.begin(), wheel.slots.end()};
  }
  // Reads the raw file, since the tests compare entries such as the number 5 exactly as stored. A
  // file without the key gives null.
  Json known() const { return Json::parse(read_file(file()))["known"]; }

  Account account_;
  Folders folders_;
  InstalledBackend backend_;
};

// Placing an emote that is already on the wheel swaps the two slots: A moves from 2 to 5 and B
// from 5 to 2. Placing C, which was nowhere, simply overwrites B. "known" gains just the emote
// being placed, and clearing a slot adds nothing.
TEST_F(EmoteWheelFile, SettingASlotSwapsAndRemembers) {
  backend_->own({"emote_A", "emote_B"});
  write_file(file(), R"({"slots": [null, null, "A", null, null, "B"], "known": ["A", 5], "theme": "x"})");
  ASSERT_TRUE(emotes::set_slot(folders_.env, 5, "A"));
  EXPECT_EQ(slots()[2], "B");
  EXPECT_EQ(slots()[5], "A");
  ASSERT_TRUE(emotes::set_slot(folders_.env, 2, "C"));
  ASSERT_TRUE(emotes::set_slot(folders_.env, 2, "C"));
  EXPECT_EQ(known(), Json::parse(R"(["A", 5, "C"])")) << "appended once";
  ASSERT_TRUE(emotes::set_slot(folders_.env, 3, std::nullopt));
  EXPECT_EQ(known(), Json::parse(R"(["A", 5, "C"])"));
  // Compared as text to pin the layout: two-space indents, no line end after the last brace, and
  // keys such as "theme" carried over in their order.
  EXPECT_EQ(read_file(file()),
            "{\n  \"slots\": [\n    null,\n    null,\n    \"C\",\n    null,\n    null,\n    \"A\",\n    null,\n"
            "    null\n  ],\n  \"known\": [\n    \"A\",\n    5,\n    \"C\"\n  ],\n  \"theme\": \"x\"\n}");
  EXPECT_EQ(emotes::slot_of(data(), "C"), 2u) << "owned or not";
  // Setting accepts an emote the player doesn't own, and the reading side filters it: slot() and
  // owned_slots() hide C, though slot_of() still finds it in the file.
  EXPECT_EQ(emotes::slot(data(), 2), std::nullopt) << "C is not owned";
  EXPECT_EQ(emotes::slot(data(), 5), "A");
  EXPECT_EQ(emotes::slot(data(), 8), std::nullopt);
  const emotes::Wheel owned = emotes::owned_slots(data());
  EXPECT_EQ(owned.slots[2], std::nullopt);
  EXPECT_EQ(owned.slots[5], "A");
}

// Slots run from 0 to 7. The refused call leaves the wheel file uncreated but has already recorded
// the time. Clearing slot 0 then creates the file with all eight slots and an empty "known".
TEST_F(EmoteWheelFile, SlotEightIsNoSlotButTheTimeIsRecorded) {
  const auto set = emotes::set_slot(folders_.env, 8, "A");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, "no such slot");
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("emotes"));
  ASSERT_TRUE(emotes::set_slot(folders_.env, 0, std::nullopt));
  EXPECT_EQ(slots().size(), 8u);
  EXPECT_EQ(known(), Json::array());
}

// The player owns eight emotes but "sold" is not among them, so slot 4 counts as free.
TEST_F(EmoteWheelFile, AddingFindsTheFirstSlotWithoutAnOwnedEmote) {
  backend_->own({"emote_a", "emote_b", "emote_c", "emote_d", "emote_f", "emote_g", "emote_h", "emote_i"});
  write_file(file(), R"({"slots": ["a", "b", "c", "d", "sold", "f", "g", "h"]})");
  // Being on the wheel is what counts here, owned or not; otherwise "sold" would be written over
  // its own slot or another.
  ASSERT_TRUE(emotes::add_to_wheel(folders_.env, "sold")) << "already on the wheel: nothing";
  EXPECT_EQ(slots()[4], "sold");
  ASSERT_TRUE(emotes::add_to_wheel(folders_.env, "i"));
  EXPECT_EQ(slots()[4], "i") << "the slot of an emote the player no longer owns";
  const std::string full = read_file(file());
  // A full wheel is no error: the call succeeds and the file stays byte for byte the same.
  ASSERT_TRUE(emotes::add_to_wheel(folders_.env, "unowned"));
  EXPECT_EQ(read_file(file()), full) << "every slot holds an owned emote";
}

TEST_F(EmoteWheelFile, AFailedSaveReports) {
  // Makes the write fail, so the error must carry both the message for the player and the
  // underlying cause.
  account_.break_folder(data());
  const auto set = emotes::set_slot(folders_.env, 1, "A");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, "Couldn't save the emote wheel");
  EXPECT_TRUE(set.error().cause);
}

class EmoteAnimations : public ::testing::Test {
 protected:
  // An offer whose animation the service serves as `body`.
  EmoteOffer serve(const std::string& body) {
    // The hash of the body is both the address and the expected checksum. The short offer id is
    // taken from it too, so failure messages can tell offers apart.
    const std::string id = dori_core::download::sha256_hex(body);
    server_.route("GET", "/v1/assets/file/" + id, Reply::text(body));
    EmoteOffer offer;
    offer.id = "e" + id.substr(0, 6);
    offer.anim = id;
    return offer;
  }

  FixtureServer server_;
  // Declared after server_, whose address it needs, and so restored before the server goes away.
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
};

// Two requests for one animation share a single download and get the same object, both on the
// worker's thread. Once it is loaded, a request calls back on the caller's own thread before it
// returns.
TEST_F(EmoteAnimations, LoadedOnceOnTheWorkerForEveryWaiter) {
  const EmoteOffer offer = serve(R"({"frames": [[[1, 2, 3]]], "fps": 10})");
  EXPECT_EQ(emotes::cached(offer), nullptr);
  std::mutex mutex;
  std::vector<std::shared_ptr<const emotes::Emote>> got;
  std::vector<std::string> threads;
  const auto callback = [&](const std::shared_ptr<const emotes::Emote>& e) {
    // Callbacks run on the worker while the test polls the lists, so both sides take the lock.
    std::lock_guard lock(mutex);
    got.push_back(e);
    threads.push_back(dori::thread::current_name());
  };
  emotes::request_animation(folders_.env.data_dir, offer, callback);
  emotes::request_animation(folders_.env.data_dir, offer, callback);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return got.size() == 2;
  }));
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->name, offer.id);
  EXPECT_EQ(got[0]->frames[2], 3.0f);
  EXPECT_EQ(threads, (std::vector<std::string>{"dori-emotes", "dori-emotes"}));
  EXPECT_EQ(emotes::cached(offer), got[0]);
  EXPECT_EQ(server_.count("GET", "/v1/assets/file/" + *offer.anim), 1u);

  emotes::request_animation(folders_.env.data_dir, offer, callback);
  // Read without the lock: both worker callbacks have run, and the third came from this thread.
  EXPECT_EQ(got.size(), 3u) << "a loaded animation is handed over at once";
  EXPECT_EQ(threads.back(), dori::thread::current_name());
  EXPECT_EQ(emotes::cached(EmoteOffer{}), nullptr);
}

// Each offer fails for a different reason: a frame that is no array, a document that is no object,
// a body over the size limit, and content that doesn't match its hash. None of them calls back or
// enters the store.
TEST_F(EmoteAnimations, OnlyVerifiedSmallAnimationsAreParsed) {
  const EmoteOffer bad = serve(R"({"frames": [3], "fps": 10})");
  const EmoteOffer array = serve(R"([{"frames": [], "fps": 10}])");
  // Trailing spaces are allowed after a document, so the length is what stops this one.
  const EmoteOffer big = serve("{\"frames\": [], \"fps\": 10}" + std::string(emotes::kAnimationLimit, ' '));
  EmoteOffer wrong = serve(R"({"frames": [], "fps": 1})");
  // Replaces the reply under the same address. The new body would parse as well as the old, so the
  // hash check alone can refuse it.
  server_.route("GET", "/v1/assets/file/" + *wrong.anim, Reply::text(R"({"frames": [], "fps": 2})"));
  // A plain int is enough: the worker would change it before storing done, and the test reads it
  // after loading done.
  int called = 0;
  for (const EmoteOffer& offer : {bad, array, big, wrong}) {
    emotes::request_animation(folders_.env.data_dir, offer, [&](const auto&) { ++called; });
  }
  // The worker runs jobs in order: one more job after them has seen them all through.
  const EmoteOffer good = serve(R"({"frames": [], "fps": 10})");
  std::atomic<bool> done = false;
  emotes::request_animation(folders_.env.data_dir, good, [&](const auto&) { done = true; });
  ASSERT_TRUE(eventually([&] { return done.load(); }));
  EXPECT_EQ(called, 0);
  for (const EmoteOffer& offer : {bad, array, big, wrong}) EXPECT_EQ(emotes::cached(offer), nullptr) << offer.id;

  // A later request tries again.
  server_.route("GET", "/v1/assets/file/" + *wrong.anim, Reply::text(R"({"frames": [], "fps": 1})"));
  std::atomic<bool> again = false;
  emotes::request_animation(folders_.env.data_dir, wrong, [&](const auto&) { again = true; });
  ASSERT_TRUE(eventually([&] { return again.load(); }));
}

// A small file of empty frames made millions of frames, kept for the run:
// past the longest emote it is refused, and what is kept is weighed.
TEST_F(EmoteAnimations, AFileOfCountlessEmptyFramesIsRefusedAndTheKeptOnesAreWeighed) {
  std::string frames;
  // The text takes 2 + 99,999 * 3 = 299,999 bytes, but as poses of 36 four-byte floats the frames
  // would need 14.4 MB.
  for (int i = 0; i < 100'000; ++i) frames += i ? ",[]" : "[]";
  const EmoteOffer countless = serve("{\"frames\": [" + frames + "], \"fps\": 10}");
  const EmoteOffer one = serve(R"({"frames": [[[1, 2, 3]]], "fps": 10})");
  std::atomic<int> called = 0;
  for (const EmoteOffer& offer : {countless, one}) {
    emotes::request_animation(folders_.env.data_dir, offer, [&](const auto&) { ++called; });
  }
  std::atomic<bool> after = false;
  // A job queued behind both loads. When it has run they are finished, including the one that
  // never calls back.
  emotes::post_job([&] { after = true; });
  ASSERT_TRUE(eventually([&] { return after.load(); }));
  EXPECT_EQ(called.load(), 1);
  EXPECT_EQ(emotes::cached(countless), nullptr);
  const std::shared_ptr<const emotes::Emote> kept = emotes::cached(one);
  ASSERT_TRUE(kept);
  EXPECT_GE(kept->bytes(), emotes::kPoseValues * sizeof(float));
  emotes::Animations& store = emotes::animations();
  // The worker changes the store under this mutex, so its size is read with the lock held.
  const std::lock_guard lock(store.mutex);
  EXPECT_LE(store.loaded.bytes(), emotes::kKeptAnimationBytes);
  // The total includes the emote just kept, so it can't be smaller than that one. Other tests may
  // have left more in the store, which rules out an exact number.
  EXPECT_GE(store.loaded.bytes(), kept->bytes());
}

// Space after the closing brace is accepted, any other text after it is not, and neither is space
// before the opening brace.
TEST_F(EmoteAnimations, OnlyWhitespaceMayFollowTheDocument) {
  const struct {
    const char* name;
    std::string body;
    bool parsed;
  } cases[] = {
      {"spaces, tabs and line ends", "{\"frames\": [], \"fps\": 10} \t\r\n", true},
      {"a second value", "{\"frames\": [], \"fps\": 10} {}", false},
      {"text", "{\"frames\": [], \"fps\": 10}x", false},
      {"a leading space", " {\"frames\": [], \"fps\": 10}", false},
  };
  for (const auto& c : cases) {
    // Each body differs and so has its own hash, which keeps one case from finding another's
    // animation in the store.
    const EmoteOffer offer = serve(c.body);
    std::atomic<bool> called = false;
    emotes::request_animation(folders_.env.data_dir, offer, [&](const auto&) { called = true; });
    // A refused body never calls back, so the test waits for a job queued behind the load instead
    // of for the callback.
    std::atomic<bool> after = false;
    emotes::post_job([&] { after = true; });
    ASSERT_TRUE(eventually([&] { return after.load(); })) << c.name;
    EXPECT_EQ(called.load(), c.parsed) << c.name;
    EXPECT_EQ(emotes::cached(offer) != nullptr, c.parsed) << c.name;
  }
}

// No route is set for this hash, so the load fails in both rounds. The request count has to grow
// each time, by however much, which shows that the failure left neither a stored result nor a
// waiting entry that would swallow the next request.
TEST_F(EmoteAnimations, AMissingFileLoadsAgainOnTheNextRequest) {
  EmoteOffer offer;
  offer.id = "gone";
  offer.anim = std::string(64, 'a');
  std::size_t asked = 0;
  for (int round = 1; round <= 2; ++round) {
    emotes::request_animation(folders_.env.data_dir, offer, [](const auto&) { FAIL() << "no emote to hand over"; });
    std::atomic<bool> after = false;
    emotes::post_job([&] { after = true; });
    ASSERT_TRUE(eventually([&] { return after.load(); }));
    EXPECT_EQ(emotes::cached(offer), nullptr);
    const std::size_t now = server_.count("GET", "/v1/assets/file/" + *offer.anim);
    EXPECT_GT(now, asked) << "round " << round << ": a request after a failure queues a load of its own";
    asked = now;
  }
}

// Refuses the emote worker's jobs while it lives, as when its thread could
// not be started.
struct NoEmoteWorker {
  // The destructor lifts the refusal even when an ASSERT leaves the test early, so later tests get
  // their worker back.
  NoEmoteWorker() { emotes::refuse_jobs_for_tests(true); }
  ~NoEmoteWorker() { emotes::refuse_jobs_for_tests(false); }
  // A copy would lift the refusal when it was destroyed, while the first object still counts on
  // it.
  NoEmoteWorker(const NoEmoteWorker&) = delete;
  NoEmoteWorker& operator=(const NoEmoteWorker&) = delete;
};

// A request whose job is refused must also remove its waiters. If the entry stayed, the later
// request would join it and wait for a load that nobody had started.
TEST_F(EmoteAnimations, WithoutItsWorkerARequestFailsAndNothingWaits) {
  const EmoteOffer offer = serve(R"({"frames": [[[4, 5, 6]]], "fps": 12})");  // not loaded by another test
  std::atomic<int> called = 0;
  {
    const NoEmoteWorker none;
    EXPECT_FALSE(emotes::post_job([] {}));
    // Two requests, as the second would be the one to join an entry left by the first.
    for (int i = 0; i < 2; ++i) emotes::request_animation(folders_.env.data_dir, offer, [&](const auto&) { ++called; });
    // Declared after none, so the mutex is released before the refusal is lifted.
    std::lock_guard lock(emotes::animations().mutex);
    ASSERT_EQ(emotes::animations().waiting.count(*offer.anim), 0u) << "the waiters are dropped";
  }
  EXPECT_EQ(called.load(), 0);
  // Downloads happen on the worker, so with its jobs refused the server is never asked.
  EXPECT_EQ(server_.count("GET", "/v1/assets/file/" + *offer.anim), 0u);
  // A request once the worker takes jobs loads it.
  emotes::request_animation(folders_.env.data_dir, offer, [&](const auto&) { ++called; });
  ASSERT_TRUE(eventually([&] { return called.load() == 1; }));
  EXPECT_TRUE(emotes::cached(offer));
}

}  // namespace
