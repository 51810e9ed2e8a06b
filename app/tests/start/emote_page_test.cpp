// The emote item page and its stage, headless in the main window's shell:
// the process-wide animation store as the stages use it, the flat figure
// and the player's own figure, the wheel slots the card's button and a
// purchase fill or empty, the texts signed in and out, and the page's
// picture.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/download/download.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/emote_page.hpp"
#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/emote_world.hpp"
#include "start/item_page_fixture.hpp"
#include "start/locker_open.hpp"

namespace dori_launcher::testing {
namespace {

namespace emotes = dori_core::data::emotes;
using item_pages::EmoteStageState;
using Slots = std::vector<std::optional<std::string>>;

// Holds the "dori-emotes" worker inside a job until let go, so that loads
// queued meanwhile are still pending. The job shares its state: it may
// still be waking when the holder is gone.
class HeldWorker {
 public:
  // Returns only once the worker is inside the job, so a load posted after the constructor can't
  // run before the holder goes. Jobs queued earlier run first, and the constructor waits for them
  // too.
  HeldWorker() {
    // The job captures the shared pointer by value and not `this`, so it never touches the holder
    // itself.
    emotes::post_job([hold = hold_] {
      std::unique_lock lock(hold->mutex);
      hold->held = true;
      hold->changed.notify_all();
      // Waiting gives up the mutex, which lets the constructor see `held` and later the destructor
      // set `released`. The predicate covers a wake-up without cause and a release that came
      // before the wait.
      hold->changed.wait(lock, [&] { return hold->released; });
    });
    std::unique_lock lock(hold_->mutex);
    hold_->changed.wait(lock, [this] { return hold_->held; });
  }
  // Lets the worker go on but does not wait for it: the loads queued meanwhile may still be
  // running when the destructor returns. Call drain_worker() afterwards before looking at their
  // results.
  ~HeldWorker() {
    std::lock_guard lock(hold_->mutex);
    hold_->released = true;
    hold_->changed.notify_all();
  }
  // A copy would share the same Hold, and the first of the two to go would release the worker
  // while the other still counts on it being held.
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

 private:
  struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
  };
  // Made by the member initializer, so it exists before the constructor's body posts the job that
  // copies it.
  std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
};

// Every job queued before this call has run.
void drain_worker() {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool ran = false;
  };
  const auto done = std::make_shared<Done>();
  // Relies on jobs running in the order they were posted: once this one has run, so have those
  // before it. Called while a HeldWorker of the same thread is alive it would never return, which
  // is why the tests close the holder's block first.
  emotes::post_job([done] {
    std::lock_guard lock(done->mutex);
    done->ran = true;
    done->changed.notify_all();
  });
  std::unique_lock lock(done->mutex);
  done->changed.wait(lock, [&] { return done->ran; });
}

// How many callbacks wait for the animation `file` to load. A file without an entry counts as 0,
// so the result does not tell an empty list from none. The store is shared with the worker, hence
// the lock.
std::size_t waiters(const std::string& file) {
  emotes::Animations& store = emotes::animations();
  std::lock_guard lock(store.mutex);
  const auto it = store.waiting.find(file);
  return it == store.waiting.end() ? 0 : it->second.size();
}

// Copies the pointer under the cell's lock, since the worker may fill the cell at the same time.
// Null means that no animation has arrived.
std::shared_ptr<const emotes::Emote> in_cell(const item_pages::EmoteAnimationCell& cell) {
  std::lock_guard lock(cell->mutex);
  return cell->emote;
}

struct EmoteWorld : ItemWorld {
  std::string wave_file;

  // The cached skin outlives a single world, so one left by an earlier test is dropped first;
  // otherwise a stage could start with a player's figure that the test did not ask for.
  explicit EmoteWorld(const Slots& slots = {}) {
    screens::cosmetic_ui::forget_cached_skin();
    wave_file = write_emote_files(env().data_dir, server(), slots);
  }
  // Work still under way is settled while the shell is alive, and only then is the skin forgotten;
  // the base class and its shell go after this body.
  ~EmoteWorld() {
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
  }
  const dori_core::Env& env() { return shell.app->env(); }
  // Finds the offer among the files written by the constructor and sets the texts and price the
  // page tests expect, such as the 300 in "Buy for 300".
  emotes::EmoteOffer emote(const std::string& id = "wave") {
    auto found = emotes::find(env(), id);
    EXPECT_TRUE(found) << id;
    found->description = "A friendly wave.";
    found->price = 300;
    found->in_store = true;
    return *found;
  }
  // An emote whose animation file the service serves as `body`.
  emotes::EmoteOffer serving(const std::string& body) {
    emotes::EmoteOffer offer = emote();
    // The file is named by the hash of its content, so another body gives another name, with its
    // own route, its own waiters and its own fetch count.
    offer.anim = dori_core::download::sha256_hex(body);
    server().route("GET", "/v1/assets/file/" + *offer.anim, Reply::text(body));
    return offer;
  }
  std::size_t fetches(const std::string& file) { return server().count("GET", "/v1/assets/file/" + file); }
  // Settles all motion before it returns, so it is no use to a test that wants to see the page
  // before the player's figure is in place; such a test calls show_emote itself.
  void show(const emotes::EmoteOffer& e) {
    item_pages::show_emote(shell.app, ui(), e);
    page = shell.shown_page();
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId stage() { return stage_with<EmoteStageState>(); }
  std::shared_ptr<EmoteStageState> state() { return ui().data_of<EmoteStageState>(stage()); }
  // Read from the file on each call, so a change shows here only after it was written to disk.
  emotes::Wheel wheel() { return emotes::read_wheel(dori_core::settings::read_json_file(wheel_path())); }
  std::filesystem::path wheel_path() {
    return dori_core::settings::account_config_path(env().data_dir, "cosmetics-emotes.json");
  }
  // Has the wheel's full length, not that of the slots given to the constructor: five given slots
  // read back as eight, the last three empty.
  Slots slots() {
    const emotes::Wheel held = wheel();
    return {held.slots.begin(), held.slots.end()};
  }
  // The card's main button pressed and the purchase it started, if any, done
  // and written.
  void press() {
    ui().fire_action(main_button());
    settle();
    // The slots are checked in the file, so the write has to be over before press() returns.
    worn_written();
  }
};

TEST(EmoteStage, TwoStagesWhileTheFileLoadsShareOneJobAndBothCellsFill) {
  EmoteWorld w;
  // The added newline gives the body a hash of its own, so this offer does not share a file with
  // one that serves the plain kWaveAnimation.
  const emotes::EmoteOffer offer = w.serving(std::string(kWaveAnimation) + "\n");
  ASSERT_FALSE(emotes::cached(offer));
  item_pages::Account none;
  NodeId first, second;
  {
    // Without the held worker the first load could be over before the second stage asks, and the
    // sharing of one pending load would go untested.
    HeldWorker held;
    first = item_pages::emote_stage(w.ui(), none, offer, 340, 420);
    second = item_pages::emote_stage(w.ui(), none, offer, 420, 480);
    // Two stages with two waiters each, the stage's cell and its flat figure, make 4.
    EXPECT_EQ(waiters(*offer.anim), 4u) << "each stage's cell and each flat figure wait on one pending load";
  }
  drain_worker();
  EXPECT_EQ(w.fetches(*offer.anim), 1u) << "one job";
  const auto a = w.ui().data_of<EmoteStageState>(first);
  const auto b = w.ui().data_of<EmoteStageState>(second);
  ASSERT_TRUE(in_cell(a->cell));
  // Compares pointers, not contents: both cells hold the one object that the store keeps.
  EXPECT_EQ(in_cell(a->cell), in_cell(b->cell)) << "the same parsed animation";
  EXPECT_EQ(in_cell(a->cell), emotes::cached(offer));
  EXPECT_EQ(waiters(*offer.anim), 0u);

  // A later stage takes the loaded animation at once and queues nothing.
  const NodeId third = item_pages::emote_stage(w.ui(), none, offer, 420, 480);
  EXPECT_EQ(in_cell(w.ui().data_of<EmoteStageState>(third)->cell), emotes::cached(offer));
  EXPECT_EQ(waiters(*offer.anim), 0u);
  // These stages were never put into a page, so no page takes them along and the test removes them
  // itself.
  for (const NodeId n : {first, second, third}) w.ui().remove(n);
}

TEST(EmoteStage, BytesThatAreNoDocumentDropTheWaitersAndTheNextStageLoadsAgain) {
  EmoteWorld w;
  const std::string placeholder = "\x89PNG\r\n\x1a\n not an animation";
  // The offer's hash fits these bytes, so nothing but their content is wrong.
  const emotes::EmoteOffer offer = w.serving(placeholder);
  item_pages::Account none;
  NodeId first;
  {
    HeldWorker held;
    first = item_pages::emote_stage(w.ui(), none, offer, 420, 480);
    EXPECT_EQ(waiters(*offer.anim), 2u) << "the stage's cell and its flat figure wait on one load";
  }
  drain_worker();
  EXPECT_EQ(w.fetches(*offer.anim), 1u);
  EXPECT_EQ(waiters(*offer.anim), 0u) << "the waiters went uncalled";
  EXPECT_FALSE(in_cell(w.ui().data_of<EmoteStageState>(first)->cell));
  EXPECT_FALSE(emotes::cached(offer));

  NodeId second;
  {
    HeldWorker held;
    second = item_pages::emote_stage(w.ui(), none, offer, 420, 480);
    // The failed load left neither a cached animation nor an entry that blocks a new one: the
    // second stage again registers its cell and its flat figure.
    EXPECT_EQ(waiters(*offer.anim), 2u) << "a new load is pending";
  }
  drain_worker();
  EXPECT_EQ(waiters(*offer.anim), 0u);
  EXPECT_FALSE(in_cell(w.ui().data_of<EmoteStageState>(second)->cell));
  EXPECT_FALSE(emotes::cached(offer));

  // Without an animation file there is nothing to ask for.
  const std::size_t requests = w.server().requests().size();
  const emotes::EmoteOffer nod = w.emote("nod");
  ASSERT_FALSE(nod.anim);
  const NodeId third = item_pages::emote_stage(w.ui(), none, nod, 420, 480);
  // A load posted by mistake would have run by the end of this call, so the request count after it
  // is final.
  drain_worker();
  EXPECT_FALSE(in_cell(w.ui().data_of<EmoteStageState>(third)->cell));
  EXPECT_EQ(w.server().requests().size(), requests) << "no job";
  for (const NodeId n : {first, second, third}) w.ui().remove(n);
}

TEST(EmotePage, SignedOutKeepsTheFlatFigureAndAsksToSignIn) {
  EmoteWorld w;
  w.sign_out();
  // Counted before the page opens and compared afterwards, so requests made while the world was
  // set up do not matter.
  const std::size_t skins = w.server().count("GET", "/minecraft/profile");
  w.show(w.emote());
  for (const char* text : {"Sign in to see it on your own skin", "Emotes", "Wave", "A friendly wave.",
                           "Hold B in game for your emote wheel", "Its own particles and sounds",
                           "Seen by every Dori Client player", "Buy for 300"}) {
    EXPECT_TRUE(w.find(text)) << text;
  }
  EXPECT_FALSE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
  const NodeId stage = w.stage();
  w.expect_unframed(stage, 420, 480);
  const auto state = w.state();
  EXPECT_EQ(w.ui().children(stage), std::vector<NodeId>{state->flat});
  const auto figure = dori_ui::emote_figure::figure_of(w.ui(), state->flat);
  ASSERT_TRUE(figure);
  // The figure is 40 smaller than its 420 by 480 stage in both directions: 380 by 440.
  EXPECT_DOUBLE_EQ(figure->width, 380);
  EXPECT_DOUBLE_EQ(figure->height, 440);
  EXPECT_FALSE(figure->still);
  EXPECT_FALSE(state->viewer);
  EXPECT_EQ(w.server().count("GET", "/minecraft/profile"), skins) << "no skin task";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  EXPECT_EQ(item_pages::last_shown(), std::optional<item_pages::Shown>(item_pages::Shown{"emote", "wave"}));
  expect_description(describe_subtree(w.ui(), w.page), "emote_page_signed_out");
}

// The figure's model is built on a worker (a skin's later stages take a
// kept copy at once, see TheFigureIsBuiltOnAWorkerAndKeptForTheSkin).
TEST(EmotePage, ACachedSkinPutsThePlayersFigureInOnceBuilt) {
  EmoteWorld w;
  w.cache_skin();
  const std::size_t skins = w.server().count("GET", "/minecraft/profile");
  const emotes::EmoteOffer wave = w.emote();
  // Not w.show(): its settling runs pulses, and the player's figure could be in place before the
  // check that the flat one comes first.
  item_pages::show_emote(w.shell.app, w.ui(), wave);
  w.page = w.shell.shown_page();
  const auto state = w.state();
  EXPECT_EQ(w.ui().children(w.stage()), std::vector<NodeId>{state->flat}) << "not yet in place";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return state->viewer.has_value(); }));
  EXPECT_EQ(w.ui().children(w.stage()), std::vector<NodeId>{*state->viewer});
  EXPECT_FALSE(w.ui().live(state->flat)) << "the flat figure went";
  const auto viewer = w.ui().data_of<dori_ui::skin3d::emote::EmoteViewerState>(*state->viewer);
  ASSERT_TRUE(viewer);
  // Stage and figure share one cell, so an animation that loads after the figure was built still
  // reaches it.
  EXPECT_EQ(viewer->slot, state->cell) << "the figure plays the stage's cell";
  EXPECT_EQ(w.server().count("GET", "/minecraft/profile"), skins) << "the cached skin, no fetch";
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  EXPECT_TRUE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
  EXPECT_FALSE(w.find("Sign in to see it on your own skin"));
  expect_description(describe_subtree(w.ui(), w.page), "emote_page_signed_in");

  // The wave's animation reaches the playing figure.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return viewer->shown != nullptr; }));
  EXPECT_EQ(viewer->shown, emotes::cached(wave));
}

// The paced loops alive in the Ui.
std::size_t live_timers(Ui& ui) {
  std::size_t n = 0;
  for (const auto& t : ui.frame_timers()) n += t.slot != dori_ui::anim::kTimerFree;
  return n;
}

TEST(EmotePage, APageLeftBeforeItsFigureIsPlacedLeavesNothingRunning) {
  EmoteWorld w;
  w.cache_skin();
  w.shell.app->set_content(w.ui(), w.ui().region());
  ASSERT_TRUE(w.shell.settle_motion());
  // The start's warm-up holder (three nodes) goes after 25 s of frames: on
  // a loaded machine the waits below reach that time.
  ASSERT_TRUE(w.shell.warm_up_over());
  // Taken with one empty region as the content. The same content is set again after the page is
  // left, so equal counts mean that no node or timer of the page remains.
  const std::size_t timers = live_timers(w.ui());
  const std::size_t nodes = w.ui().live_count();
  item_pages::show_emote(w.shell.app, w.ui(), w.emote());
  const NodeId page = w.shell.shown_page();
  w.shell.app->set_content(w.ui(), w.ui().region());
  // No pulse has run since the page was opened, so it goes before its figure could be placed; the
  // settling that follows gives a late figure the chance to show up in the counts.
  w.ui().remove(page);
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(live_timers(w.ui()), timers) << "the figure built for the page went with it";
  EXPECT_EQ(w.ui().live_count(), nodes);
}

TEST(EmotePage, TakingItOffEmptiesItsSlotOnlyAndEquippingTakesTheLowestFree) {
  // "wave" sits in slot 3, slot 1 is free, and "gone" is not among the owned emotes. Taking the
  // wave off must clear slot 3 and leave "gone" alone.
  EmoteWorld w({"dance", std::nullopt, "nod", "wave", "gone"});
  w.set_wallet(5000, {"emote_wave", "emote_dance", "emote_nod"});
  w.show(w.emote());
  EXPECT_EQ(w.ui().text(w.main_button()), "Take it off");
  w.press();
  EXPECT_EQ(w.slots(), (Slots{"dance", std::nullopt, "nod", std::nullopt, "gone", std::nullopt, std::nullopt,
                              std::nullopt}));
  EXPECT_EQ(w.ui().text(w.main_button()), "Equip emote");
  w.press();
  // Slot 3 was freed last, but slot 1 is lower, so the wave does not return to its old place.
  EXPECT_EQ(w.slots()[1], std::optional<std::string>("wave")) << "the lowest free slot";
  EXPECT_EQ(w.slots()[3], std::nullopt);
  EXPECT_EQ(w.ui().text(w.main_button()), "Take it off");
}

TEST(EmotePage, BuyingPutsItIntoTheWheelOrSaysTheWheelIsFull) {
  const struct {
    const char* name;
    Slots slots;
    std::vector<std::string> owned;
    // The slot the bought wave should land in, or none if the wheel is full. A slot whose emote is
    // not owned counts as free: with "dance", "lost" and "nod", where "lost" is missing from
    // `owned`, the wave replaces it in slot 1 and does not go to the empty slot 3.
    std::optional<std::size_t> slot;
    const char* status;
  } cases[] = {
      {"slots 0 and 1 taken", {"dance", "nod"}, {"emote_dance", "emote_nod"}, 2, ""},
      {"a slot without an owned emote", {"dance", "lost", "nod"}, {"emote_dance", "emote_nod"}, 1, ""},
      {"every slot taken",
       {"a", "b", "c", "d", "e", "f", "g", "h"},
       {"emote_a", "emote_b", "emote_c", "emote_d", "emote_e", "emote_f", "emote_g", "emote_h"},
       std::nullopt,
       item_pages::kWheelFullStatus},
  };
  for (const auto& c : cases) {
    EmoteWorld w(c.slots);
    w.set_wallet(5000, c.owned);
    std::vector<std::string> after = c.owned;
    after.push_back("emote_wave");
    // The service's answer carries the new balance, 5000 - 300 = 4700, and the whole list of owned
    // emotes, now with the wave.
    dori_core::Json reply{{"balance", 4700}, {"owned", after}};
    w.server().route("POST", "/v1/store/buy", Reply::json(reply.dump()));
    const Slots before = w.slots();
    w.show(w.emote());
    EXPECT_EQ(w.ui().text(w.main_button()), "Buy for 300") << c.name;
    w.press();
    // Asserted, not expected, because the next line reads the first element. One press must send
    // exactly one purchase.
    ASSERT_EQ(w.posts("/v1/store/buy").size(), 1u) << c.name;
    EXPECT_EQ(dori_core::Json::parse(w.posts("/v1/store/buy")[0].body), dori_core::Json::parse(R"({"itemId":"emote_wave"})"));
    EXPECT_EQ(w.ui().text(w.status()), c.status) << c.name;
    EXPECT_TRUE(w.toasted("It's yours - added to your Locker and equipped")) << c.name;
    if (c.slot) {
      // Starts from the slots before the purchase and changes one, so the comparison also fails if
      // another slot was touched.
      Slots expected = before;
      expected[*c.slot] = "wave";
      EXPECT_EQ(w.slots(), expected) << c.name;
      EXPECT_EQ(w.ui().text(w.main_button()), "Take it off") << c.name;
    } else {
      EXPECT_EQ(w.slots(), before) << c.name << ": the wheel stays as it was";
      EXPECT_EQ(w.ui().text(w.main_button()), "Equip emote") << c.name;
    }
  }
}

TEST(EmotePage, AFailedPurchaseLeavesTheWheelAndTheStorePriceCounts) {
  EmoteWorld w({"dance"});
  w.set_wallet(5000, {"emote_dance"});
  // The offer itself says 300; the store's own entry for the item id says 900, and the button must
  // show that one.
  w.store().change_fields([](social_store::StoreState::Fields& f) { f.prices["emote_wave"] = 900; });
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":"Not for sale"})", 409));
  const Slots before = w.slots();
  w.show(w.emote());
  EXPECT_EQ(w.ui().text(w.main_button()), "Buy for 900") << "the store's price replaces the item's";
  w.press();
  // The text comes from the "error" field of the 409 reply.
  EXPECT_EQ(w.ui().text(w.status()), "Not for sale");
  EXPECT_EQ(w.slots(), before);
}

// The player's 3-D figure is built on a worker, not on the UI thread; a
// later stage of the same skin takes a kept copy at once and shows it on
// the next pulse.
TEST(EmoteStage, TheFigureIsBuiltOnAWorkerAndKeptForTheSkin) {
  EmoteWorld w;
  // A skin no other stage of this process was built of.
  std::vector<std::uint32_t> pixels(64 * 64);
  // Gives a pattern that is opaque throughout: pixel 0 is 0xFF000051 and pixel 1 is 0xFF001F40.
  // Later products grow past 24 bits, but the alpha byte stays FF because it is set with an or.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 7919u + 0x51);
  const auto png = dori_ui::image::Image::from_argb(64, 64, pixels)->encode_png();
  ASSERT_TRUE(png);
  screens::figure::Skin skin;
  skin.png = std::make_shared<const std::vector<std::uint8_t>>(png->begin(), png->end());
  screens::cosmetic_ui::set_cached_skin(w.shell.app->account()->uuid, skin);
  // Read on the UI thread before the first stage and again after the second; an unchanged value
  // shows that neither stage built its figure here.
  const std::uint64_t built = dori_ui::skin3d::emote::emote_models_built_here();

  const auto first = w.ui().data_of<EmoteStageState>(
      item_pages::emote_stage(w.ui(), w.shell.app->account(), w.emote(), 420, 480));
  // Runs the tasks posted so far a single time, without waiting for the worker, so the flat figure
  // must still be there.
  w.ui().run_posted_tasks();
  EXPECT_FALSE(first->viewer) << "the flat figure while the worker builds";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return first->viewer.has_value(); }));

  // Another size than the first stage, so the kept figure belongs to the skin and not to the
  // stage's measures.
  const auto second = w.ui().data_of<EmoteStageState>(
      item_pages::emote_stage(w.ui(), w.shell.app->account(), w.emote(), 340, 420));
  w.ui().run_posted_tasks();
  EXPECT_TRUE(second->viewer) << "the kept figure, on the next pulse";
  EXPECT_EQ(dori_ui::skin3d::emote::emote_models_built_here(), built) << "the UI thread built no figure";
  screens::cosmetic_ui::forget_cached_skin();
}

// A stage below the visible part of a scrolling page runs no frame of its
// figure; scrolled into view, it does.
TEST(EmoteStage, OffScreenItRunsNoFrames) {
  EmoteWorld w;
  w.cache_skin();
  const NodeId spacer = w.ui().region();
  // Taller than the window's visible part, it pushes the stage below it out of view.
  w.ui().set_pref_size(spacer, 400, 3000);
  const NodeId stage = item_pages::emote_stage(w.ui(), w.shell.app->account(), w.emote(), 420, 480);
  const NodeId scroll = w.ui().scroll_pane(w.ui().vbox({spacer, stage}, 0));
  w.shell.app->set_content(w.ui(), scroll);
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  const auto state = w.ui().data_of<EmoteStageState>(stage);
  ASSERT_TRUE(state->viewer);
  const auto figure = w.ui().data_of<dori_ui::skin3d::emote::EmoteViewerState>(*state->viewer);
  // The count so far is the base, since the figure may have run frames before the page came to
  // rest.
  const std::uint64_t frames = figure->frames;
  w.shell.world.pulses(30);
  EXPECT_EQ(figure->frames, frames) << "no frame off screen";

  // 1 is the end of the scroll range, where the stage lies as the last child of the column.
  w.ui().set_vvalue(scroll, 1);
  w.ui().layout();
  // More than three further frames are asked for, so a single repaint caused by the scrolling does
  // not pass as a running figure.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return figure->frames > frames + 3; })) << "frames once in view";
}

// The page signed out at scale 1: the flat figure a third of a second into
// the wave.
TEST(EmotePage, Picture) {
  EmoteWorld w;
  w.sign_out();
  const emotes::EmoteOffer wave = w.emote();
  w.show(wave);
  const auto figure = dori_ui::emote_figure::figure_of(w.ui(), w.state()->flat);
  // The animation arrives from the worker, so the slot is read under its lock. Painting earlier
  // would show a figure without its wave.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    std::lock_guard lock(figure->slot->mutex);
    return figure->slot->emote != nullptr;
  }));
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().set_fixed_clock(0);
  w.ui().layout();
  // The fixed seed makes whatever the painting draws at random come out the same in each run.
  dori_ui::seed_ui_random(9);
  // Frames run while the page settled have left a previous state and particles behind; they are
  // cleared so that the picture does not depend on how many there were.
  figure->state.previous.reset();
  figure->state.particles.clear();
  // Set right before the paint, because the waiting and settling above take real time that would
  // otherwise move the wave past its 330 ms.
  figure->start = dori::clock::steady_now() - std::chrono::milliseconds(330);
  dori_ui::emote_figure::paint(*figure, w.ui(), false);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "emote_page_signed_out_x1", 40));
}

}  // namespace
}  // namespace dori_launcher::testing
