// Opening today's door against the service on the loopback: the swing and
// the reply meeting in either order, one request per door, the failure
// path, the present's ceremony, the confetti and the reveal.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/shell_desk.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "screens/advent/page_texts.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "paint/paint_fixture.hpp"
#include "pump_tasks.hpp"
#include "scene3d/scene_fixture.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher::screens::advent {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_core::Json;
using dori_ui::ui::Ui;

void pulse_ms(Ui& ui, int ms) {
  for (int t = 0; t < ms; t += 16) dori_ui::anim::pulse(ui, true);
}

// Pulses with the desk's clock moving along: frame timers see the time pass.
void frames_ms(testing::ShellDesk& desk, int ms) {
  for (int t = 0; t < ms; t += 16) {
    desk.clock.advance(std::chrono::milliseconds(16));
    dori_ui::anim::pulse(desk.ui, true);
  }
}

using page_texts::has;
using page_texts::texts_under;

// Finds the first node under `root` whose text is `text`.
std::optional<NodeId> find_text(const Ui& ui, NodeId root, std::string_view text) {
  const dori_ui::node::Node* n = ui.node(root);
  if (!n) return std::nullopt;
  if (ui.text(root) == text) return root;
  for (const auto child : n->children) {
    if (auto found = find_text(ui, child, text)) return found;
  }
  return std::nullopt;
}

Json calendar(bool opened) {
  Json days = Json::array();
  days.push_back(Json{{"day", 11}, {"state", "opened"}, {"reward", {{"type", "coins"}, {"amount", 150}}}});
  if (opened) {
    days.push_back(Json{{"day", 12}, {"state", "opened"}, {"reward", {{"type", "coins"}, {"amount", 1500}}}});
  } else {
    days.push_back(Json{{"day", 12}, {"state", "today"}});
  }
  return Json{{"running", true}, {"today", 12}, {"openedToday", opened}, {"days", days}};
}

std::string opened_reply() {
  Json reply = calendar(true);
  reply["reward"] = Json{{"type", "coins"}, {"amount", 1500}, {"day", 12}, {"name", "1,500 Coins"}};
  reply["balance"] = 1200;
  return reply.dump();
}

ServiceOptions with_day(std::optional<std::string> day, bool tour = false) {
  ServiceOptions options;
  options.tour.advent_day = std::move(day);
  options.tour.on = tour;
  return options;
}

struct Opening {
  ServiceWorld service;
  testing::ShellDesk desk;
  dori_net::social::store::StoreState& store() { return *desk.app->net()->store; }
  std::atomic<bool> hold{false};
  int wallets_changed = 0;
  // Completions parked by earlier tests of the process are not waited for.
  std::uint64_t first_job = widgets::completions::last_id();

  explicit Opening(ServiceOptions options = {}) : desk(false, service.data_dir(), std::move(options)) {
    desk.app->net()->core->token->set(ServiceWorld::kToken);
    service.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1200,"owned":[]})"));
    answer(Reply::json(opened_reply()));
  }
  ~Opening() {
    hold = false;
    EXPECT_TRUE(launcher_test::pump_until(desk.ui, [this] { return settled(); }));
  }
  // The open route answers with the reply, once the test lets it go when held.
  void answer(Reply reply) {
    service.server().route("POST", "/v1/advent/open", [this, reply](const RecordedRequest&) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (hold && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return reply;
    });
  }
  PagePtr open(const Json& state) {
    build(desk.ui, state, nullptr, std::make_shared<const std::function<void(Ui&)>>([this](Ui& u) {
            ++wallets_changed;
            refresh_wallet(u);
          }),
          [](Ui&) {});
    pulse_ms(desk.ui, 1200);  // the entrance
    return current_page();
  }
  std::size_t opens() { return service.server().count("POST", "/v1/advent/open"); }
  bool settled() const { return widgets::completions::waiting_after(first_job) == 0; }
  bool replied() {
    return launcher_test::pump_until(desk.ui, [this] { return opens() >= 1 && settled(); });
  }
  std::size_t overlays(const PagePtr& page) const { return desk.ui.node(page->card)->children.size() - 3; }
};

NodeId today_cell(const Ui& ui, const PagePtr& page) {
  for (const NodeId cell : ui.node(page->grid)->children) {
    if (has(texts_under(ui, cell), "12")) return cell;
  }
  return NodeId{};
}

TEST(AdventOpening, DoorSwingGeometry) {
  Ui ui;
  const NodeId leaf = ui.region();
  door_swing(ui, leaf, 0);
  EXPECT_FALSE(ui.node(leaf)->style.get().effect && *ui.node(leaf)->style.get().effect);
  const struct {
    double value;
    double far_x, lift, brightness;
  } cases[] = {
      {1.0, 10.237, 16.675, -0.45},
      {0.5, 84 * std::cos(41.5 * M_PI / 180), 84 * std::sin(41.5 * M_PI / 180) * 0.2, -0.225},
  };
  for (const auto& c : cases) {
    door_swing(ui, leaf, c.value);
    const auto& effect = ui.node(leaf)->style.get().effect;
    ASSERT_TRUE(effect && *effect);
    const auto& t = std::get<dori_ui::css::PerspectiveTransform>((*effect)->value);
    EXPECT_NEAR(t.upper_right_x, c.far_x, 1e-3) << c.value;
    EXPECT_NEAR(t.upper_right_y, -c.lift, 1e-3) << c.value;
    EXPECT_NEAR(t.lower_right_x, c.far_x, 1e-3) << c.value;
    EXPECT_NEAR(t.lower_right_y, 96 + c.lift, 1e-3) << c.value;
    EXPECT_EQ(t.lower_left_y, 96);
    EXPECT_DOUBLE_EQ(std::get<dori_ui::css::ColorAdjust>(t.input->value).brightness, c.brightness);
  }
  door_swing(ui, leaf, 0);
  EXPECT_FALSE(ui.node(leaf)->style.get().effect && *ui.node(leaf)->style.get().effect);
}

// An early reply waits for the 620 ms swing; a late one is shown the moment
// it comes. Either way the present shows once and one request went out.
TEST(AdventOpening, SwingAndReplyMeetInEitherOrder) {
  for (const bool late : {false, true}) {
    Opening o;
    const PagePtr page = o.open(calendar(false));
    o.hold = late;
    run_open_action(o.desk.ui);
    run_open_action(o.desk.ui);  // a double click
    EXPECT_TRUE(page->opening);
    if (!late) {
      ASSERT_TRUE(o.replied());
      EXPECT_EQ(o.overlays(page), 0u) << "parked until the swing ends";
      pulse_ms(o.desk.ui, 640);
      EXPECT_EQ(o.overlays(page), 1u);
    } else {
      pulse_ms(o.desk.ui, 1000);  // the swing ends first
      EXPECT_EQ(o.overlays(page), 0u);
      o.hold = false;
      ASSERT_TRUE(o.replied());
      EXPECT_EQ(o.overlays(page), 1u) << "shown at once";
    }
    EXPECT_EQ(o.opens(), 1u) << late;
    // The reply is the page's state now, its balance the store's; the
    // wallet is fetched again.
    EXPECT_TRUE(flag_of(*page->state.borrow(), "openedToday"));
    EXPECT_EQ(o.store().with_fields([](const auto& f) { return f.balance; }), std::optional<std::int32_t>(1200));
    EXPECT_EQ(o.wallets_changed, 1);
    EXPECT_TRUE(launcher_test::pump_until(
        o.desk.ui, [&] { return o.service.server().count("GET", "/v1/store/wallet") >= 1; }));
    pulse_ms(o.desk.ui, 200);
    EXPECT_EQ(o.overlays(page), 1u) << "shown exactly once";
  }
}

// A reward that names no day of its own: the reveal's eyebrow says the
// number of the door the player clicked, not "DOOR 0".
TEST(AdventOpening, ARewardWithoutADayIsTheClickedDoors) {
  Opening o;
  Json reply = Json::parse(opened_reply());
  reply["reward"].erase("day");
  o.answer(Reply::json(reply.dump()));
  const PagePtr page = o.open(calendar(false));
  run_open_action(o.desk.ui);
  ASSERT_TRUE(o.replied());
  pulse_ms(o.desk.ui, 640);
  ASSERT_EQ(o.overlays(page), 1u);
  pulse_ms(o.desk.ui, 1000);  // the present has dropped
  run_present_action(o.desk.ui);
  pulse_ms(o.desk.ui, 3000);
  const auto texts = texts_under(o.desk.ui, page->root);
  EXPECT_TRUE(has(texts, "DOOR 12  \u00b7  COINS")) << ::testing::PrintToString(texts);
  EXPECT_FALSE(has(texts, "DOOR 0  \u00b7  COINS"));
}

// The day override goes into the path, trimmed; without one there is no
// query. The body is an empty object, sent with the session.
TEST(AdventOpening, TheRequestAsSent) {
  for (const auto& [day, query] : {std::pair<std::optional<std::string>, std::string>{std::nullopt, ""},
                                   {" 5 ", "day=5"}}) {
    Opening o(with_day(day));
    o.open(calendar(false));
    run_open_action(o.desk.ui);
    ASSERT_TRUE(o.replied());
    const auto requests = o.service.server().requests();
    const auto post = std::find_if(requests.begin(), requests.end(),
                                   [](const RecordedRequest& r) { return r.path == "/v1/advent/open"; });
    ASSERT_NE(post, requests.end());
    EXPECT_EQ(post->query, query);
    EXPECT_EQ(Json::parse(post->body), Json::object());
    EXPECT_EQ(post->header("Authorization"), std::string("Bearer ") + ServiceWorld::kToken);
    pulse_ms(o.desk.ui, 640);
  }
}

// The wallet fetched again after an opening is one of the page's background
// jobs: while its request is out the page's jobs have not all ended, so a
// world that waits for them outlives it. A request that outlived its world's
// data folder would go to the built-in service instead of the loopback.
TEST(AdventOpening, TheWalletFetchedAfterAnOpeningIsAJobThatIsWaitedFor) {
  std::atomic<bool> wallet_held{true};  // outlives the world's server
  Opening o;
  o.service.server().route("GET", "/v1/store/wallet", [&wallet_held](const RecordedRequest&) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (wallet_held && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Reply::json(R"({"balance":1200,"owned":[]})");
  });
  o.open(calendar(false));
  run_open_action(o.desk.ui);
  ASSERT_TRUE(o.replied());
  pulse_ms(o.desk.ui, 640);  // the present shows as the swing ends, and the wallet goes out
  ASSERT_TRUE(launcher_test::pump_until(
      o.desk.ui, [&] { return o.wallets_changed == 1 && o.service.server().count("GET", "/v1/store/wallet") >= 1; }));
  EXPECT_FALSE(o.settled()) << "the wallet's request is still out";
  wallet_held = false;
  EXPECT_TRUE(launcher_test::pump_until(o.desk.ui, [&] { return o.settled(); }));
}

// In the tour the sample answers: the present shows and nothing is sent.
TEST(AdventOpening, TheTourAnswersFromItsSample) {
  Opening o(with_day("12", true));
  const PagePtr page = o.open(calendar(false));
  run_open_action(o.desk.ui);
  EXPECT_TRUE(launcher_test::pump_until(o.desk.ui, [&] { return o.settled(); }));
  pulse_ms(o.desk.ui, 640);
  EXPECT_EQ(o.overlays(page), 1u);
  EXPECT_EQ(o.opens(), 0u);
  EXPECT_TRUE(flag_of(*page->state.borrow(), "preview"));
}

// The far corner of the leaf's swing, none while the door is shut.
std::optional<double> swing_of(const Ui& ui, NodeId cell) {
  const auto& effect = ui.node(ui.node(cell)->children.back())->style.get().effect;
  if (!effect || !*effect) return std::nullopt;
  return std::get<dori_ui::css::PerspectiveTransform>((*effect)->value).upper_right_x;
}

// A failed opening (the service's error, or a reply without a reward): no
// present, the door swings shut over 380 ms, the sentence or "Couldn't open
// the door" in the status line, the calendar as it was, and a click on the
// door opens it again.
TEST(AdventOpening, AFailedOpeningSwingsTheDoorShutForAnotherTry) {
  const struct {
    Reply reply;
    const char* status;
  } cases[] = {
      {Reply::json(R"({"error":"The calendar is resting"})", 500), "The calendar is resting"},
      {Reply::json(calendar(false).dump()), "Couldn't open the door"},
  };
  for (const auto& c : cases) {
    Opening o;
    o.answer(c.reply);
    const PagePtr page = o.open(calendar(false));
    Ui& ui = o.desk.ui;
    const NodeId door = today_cell(ui, page);
    dori_ui::event::InputEvent click;
    click.type = dori_ui::event::EventType::Clicked;
    dori_ui::event::deliver_direct(ui, door, click);
    ASSERT_TRUE(o.replied());
    pulse_ms(ui, 640);  // the swing ends at 620 ms and meets the failure
    EXPECT_FALSE(page->opening) << c.status;
    EXPECT_EQ(o.overlays(page), 0u);
    EXPECT_EQ(ui.text(page->status), c.status);
    EXPECT_EQ(*page->state.borrow(), calendar(false)) << "the calendar stays as it was";
    ASSERT_TRUE(swing_of(ui, door)) << "still open as it starts to shut";
    EXPECT_GT(*swing_of(ui, door), 10.237);
    pulse_ms(ui, 352);
    EXPECT_TRUE(swing_of(ui, door)) << "not shut before 380 ms";
    pulse_ms(ui, 32);
    EXPECT_FALSE(swing_of(ui, door)) << c.status;
    // Another try through the door's own click.
    o.answer(Reply::json(opened_reply()));
    dori_ui::event::deliver_direct(ui, door, click);
    EXPECT_TRUE(page->opening);
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return o.opens() == 2 && o.settled(); }));
    pulse_ms(ui, 640);
    EXPECT_EQ(o.overlays(page), 1u) << c.status;
  }
}

// "Reset test doors" asks the service and shows the doors it answers.
TEST(AdventOpening, ResetShowsTheServicesDoors) {
  Opening o;
  o.service.server().route("POST", "/v1/advent/reset", Reply::json(calendar(false).dump()));
  Json opened = calendar(true);
  opened["preview"] = true;
  const PagePtr page = o.open(opened);
  const auto reset = find_text(o.desk.ui, page->root, "Reset test doors");
  ASSERT_TRUE(reset);
  o.desk.ui.fire_action(*reset);
  ASSERT_TRUE(launcher_test::pump_until(o.desk.ui, [&] {
    return o.service.server().count("POST", "/v1/advent/reset") == 1 && o.settled();
  }));
  EXPECT_FALSE(flag_of(*page->state.borrow(), "openedToday"));
  EXPECT_TRUE(has(texts_under(o.desk.ui, page->grid), "OPEN"));
  EXPECT_EQ(o.desk.ui.text(page->status), "Door 12 is ready. 12 days until Christmas Eve.");
}

// The present group's placement in the scene.
struct Pose {
  double lift = 0, sx = 0, sy = 0, sz = 0, tilt = 0;
};
Pose pose_of(const std::shared_ptr<dori_ui::scene3d::view::SubScene>& sub) {
  const auto state = sub->borrow();
  const auto& present = state->scene.node(state->scene.node(state->root).children.front());
  const auto& tilt = state->scene.transform(present.transforms.front());
  return {present.translate[1], present.scale[0], present.scale[1], present.scale[2], tilt.values[0]};
}

// The overlay's scene, once the swing has ended.
std::shared_ptr<dori_ui::scene3d::view::SubScene> present_of(Opening& o, const PagePtr& page) {
  run_open_action(o.desk.ui);
  EXPECT_TRUE(o.replied());
  for (int t = 0; t < 700 && o.overlays(page) == 0; t += 16) dori_ui::anim::pulse(o.desk.ui, true);
  if (o.overlays(page) != 1) return nullptr;
  const NodeId overlay = o.desk.ui.node(page->card)->children.back();
  return o.desk.ui.data_of<dori_ui::scene3d::view::SubScene>(o.desk.ui.node(overlay)->children[3]);
}

// An opening whose present has just appeared over the page.
struct Present : Opening {
  PagePtr page = open(calendar(false));
  std::shared_ptr<dori_ui::scene3d::view::SubScene> sub = present_of(*this, page);
  Ui& ui = desk.ui;
  NodeId overlay() const { return ui.node(page->card)->children.back(); }
};

// The drop: from 5 up to the floor by 560 ms, squashed at 660 ms, sprung
// back by 900 ms.
TEST(AdventPresent, DropsInAndBounces) {
  Present o;
  const auto& sub = o.sub;
  ASSERT_TRUE(sub);
  Ui& ui = o.ui;
  // Sampled on 16 ms pulses against the key frames: the fall from -5 on
  // its spline to the floor at 560 ms, the scale Y held there meanwhile;
  // X and Z widen to 1.1 and Y squashes to 0.82 at 660 ms; all spring back
  // to 1 by 900 ms.
  const dori_ui::anim::Interpolator fall = dori_ui::anim::Interpolator::spline_of(0.55, 0.0, 0.9, 0.6);
  const dori_ui::anim::Interpolator out = dori_ui::anim::Interpolator::ease_out();
  const struct {
    int ms;
    double lift, sy, sx;
  } rows[] = {
      {0, -5, 1, 1},
      {288, 5 * fall.ease(288.0 / 560) - 5, 1, 0.1 * out.ease(288.0 / 660) + 1},
      {560, 0, 1, 0.1 * out.ease(560.0 / 660) + 1},
      {656, 0, (0.82 - 1) * out.ease(96.0 / 100) + 1, 0.1 * out.ease(656.0 / 660) + 1},
      {672, 0, (1 - 0.82) * back_out(12.0 / 240) + 0.82, (1 - 1.1) * back_out(12.0 / 240) + 1.1},
      {896, 0, (1 - 0.82) * back_out(236.0 / 240) + 0.82, (1 - 1.1) * back_out(236.0 / 240) + 1.1},
      {912, 0, 1, 1},
  };
  int at = 0;
  for (const auto& row : rows) {
    for (; at < row.ms; at += 16) dori_ui::anim::pulse(ui, true);
    const Pose p = pose_of(sub);
    EXPECT_NEAR(p.lift, row.lift, 1e-9) << row.ms;
    EXPECT_NEAR(p.sy, row.sy, 1e-9) << row.ms;
    EXPECT_NEAR(p.sx, row.sx, 1e-9) << row.ms;
    EXPECT_NEAR(p.sz, row.sx, 1e-9) << row.ms;
  }
}

// The lid group's placement and hinge, and the present's turn.
struct Lid {
  double y = 0, z = 0, hinge = 0;
};
Lid lid_of(const std::shared_ptr<dori_ui::scene3d::view::SubScene>& sub) {
  const auto state = sub->borrow();
  const auto& present = state->scene.node(state->scene.node(state->root).children.front());
  const auto& lid = state->scene.node(present.children.back());
  const auto& hinge = state->scene.transform(lid.transforms.front());
  EXPECT_EQ(lid.translate[0], 0);
  EXPECT_EQ((std::array<double, 6>{hinge.values[1], hinge.values[2], hinge.values[3], hinge.values[4],
                                   hinge.values[5], hinge.values[6]}),
            (std::array<double, 6>{0, 0, 0, 1, 0, 0}))
      << "about the X axis through the lid's origin";
  return {lid.translate[1], lid.translate[2], hinge.values[0]};
}
double turn_of(const std::shared_ptr<dori_ui::scene3d::view::SubScene>& sub) {
  const auto state = sub->borrow();
  const auto& present = state->scene.node(state->scene.node(state->root).children.front());
  const auto& turn = state->scene.transform(present.transforms.back());
  EXPECT_EQ((std::array<double, 3>{turn.values[4], turn.values[5], turn.values[6]}), (std::array<double, 3>{0, 1, 0}));
  return turn.values[0];
}

// The drop lasts 900 ms: 57 pulses of 16 ms end it.
constexpr int kDropPulses = 57;

// Left alone, the present turns from -28 to 332 degrees in every 9000 ms
// cycle, each cycle starting again from -28, and opens by itself 7000 ms
// after it appeared; its label shows only between the drop and the opening.
TEST(AdventPresent, TurnsInNineSecondCyclesAndOpensItselfAfterSeven) {
  Present o;
  const auto& sub = o.sub;
  ASSERT_TRUE(sub);
  Ui& ui = o.ui;
  const NodeId overlay = o.overlay();
  const NodeId label = *find_text(ui, overlay, "CLICK THE PRESENT");
  for (int k = 1; k < kDropPulses; ++k) dori_ui::anim::pulse(ui, true);
  EXPECT_EQ(ui.node(label)->opacity, 0) << "hidden while it drops";
  EXPECT_EQ(turn_of(sub), -28);
  const std::size_t spins = o.page->animations.borrow()->size();
  dori_ui::anim::pulse(ui, true);  // 912 ms: the drop has ended
  ASSERT_EQ(o.page->animations.borrow()->size(), spins + 1) << "the turn joined the page's endless animations";
  const std::size_t turn = o.page->animations.borrow()->back();
  ASSERT_TRUE(ui.animation(turn));
  EXPECT_EQ(ui.animation(turn)->cycle_count, -1);
  EXPECT_EQ(ui.animation(turn)->duration, 9000);
  double highest = -1e9;
  bool opened_at_seven = false;
  // Pulse 438 is 7008 ms after the overlay appeared; the turn's second
  // cycle begins at its own 9000 ms.
  for (int k = kDropPulses + 1; ui.animation(turn)->elapsed < 9056; ++k) {
    const bool shown = ui.node(label)->visible;
    dori_ui::anim::pulse(ui, true);
    const double elapsed = ui.animation(turn)->elapsed;
    ASSERT_EQ(elapsed, 16.0 * (k - kDropPulses));
    const double u = elapsed - std::floor(elapsed / 9000) * 9000;
    const double want = (332.0 - -28.0) * (u / 9000) + -28.0;
    ASSERT_NEAR(turn_of(sub), want, 1e-9) << elapsed << " ms into the turn";
    highest = std::max(highest, turn_of(sub));
    if (k == 58) {
      EXPECT_GT(ui.node(label)->opacity, 0) << "shown after the drop";
    }
    if (k == 437) {
      EXPECT_TRUE(ui.node(label)->visible) << "not yet opened at 6992 ms";
    }
    if (k == 438) opened_at_seven = shown && !ui.node(label)->visible;
  }
  EXPECT_TRUE(opened_at_seven) << "opened by itself at 7000 ms";
  EXPECT_NEAR(highest, 331.68, 1e-9) << "the last pulse of the first cycle";
  EXPECT_NEAR(turn_of(sub), -28 + 360 * 56.0 / 9000, 1e-9) << "the second cycle starts again from -28";
  EXPECT_TRUE(find_text(ui, overlay, "Awesome!")) << "revealed";
}

// A click once the drop has ended: the shake with its swell, the lid blown
// up, back and over on its hinge, and the box dropped away, each sampled
// against its key frames; a second click, the smoke-test hook and the 7 s
// timer change nothing; closing the page stops the turn and the rays.
TEST(AdventPresent, OpensThroughShakeLidAndDropToTheExactPoses) {
  namespace anim = dori_ui::anim;
  Present o;
  const auto& sub = o.sub;
  ASSERT_TRUE(sub);
  Ui& ui = o.ui;
  for (int k = 0; k < kDropPulses; ++k) anim::pulse(ui, true);
  const NodeId overlay = o.overlay();
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  dori_ui::event::deliver_direct(ui, sub->host, click);
  EXPECT_FALSE(ui.node(*find_text(ui, overlay, "CLICK THE PRESENT"))->visible);
  run_present_action(ui);
  dori_ui::event::deliver_direct(ui, sub->host, click);

  const anim::Interpolator both = anim::Interpolator::ease_both();
  const anim::Interpolator in = anim::Interpolator::ease_in();
  const anim::Interpolator out = anim::Interpolator::ease_out();
  const anim::Interpolator rise = anim::Interpolator::spline_of(0.1, 0.7, 0.3, 1.0);
  const double swing1 = -(5 + 1.6 * 1), swing2 = 5 + 1.6 * 2, swing8 = 5 + 1.6 * 8;
  const struct {
    int ms;  // since the click
    double tilt, scale, lift;
    Lid lid;
  } rows[] = {
      // The shake: between the swings at 231 and 333 ms, the swell a
      // straight line to 1.12 over 826 ms; the lid rests on the box.
      {240, (swing2 - swing1) * both.ease(9.0 / 102) + swing1, 0.12 * (240.0 / 826) + 1, 0, {-0.82, 0, 0}},
      // Back to upright over the last 70 ms.
      {800, (0 - swing8) * (44.0 / 70) + swing8, 0.12 * (800.0 / 826) + 1, 0, {-0.82, 0, 0}},
      // The lid's 700 ms start with the pulse after the shake ended, at
      // 832 ms. 128 ms in: the lid's first values replace its rest height;
      // the box crouches towards 0.2 and shrinks from the shake's 1.12.
      {960, 0, (0.2 - 1.12) * in.ease(128.0 / 700) + 1.12, 0.2 * (128.0 / 460),
       {-4.6 * rise.ease(128.0 / 520), 1.4 * out.ease(128.0 / 520), -70 * out.ease(128.0 / 520)}},
      // Past 520 ms the lid holds; the box falls from 0.2 towards 2.6.
      {1360, 0, (0.2 - 1.12) * in.ease(528.0 / 700) + 1.12, (2.6 - 0.2) * in.ease(68.0 / 240) + 0.2, {-4.6, 1.4, -70}},
      // 1526 ms: all at their ends.
      {1536, 0, 0.2, 2.6, {-4.6, 1.4, -70}},
  };
  int at = 0;
  for (const auto& row : rows) {
    for (; at < row.ms; at += 16) anim::pulse(ui, true);
    const Pose p = pose_of(sub);
    EXPECT_NEAR(p.tilt, row.tilt, 1e-9) << row.ms;
    EXPECT_NEAR(p.sx, row.scale, 1e-9) << row.ms;
    EXPECT_NEAR(p.sy, row.scale, 1e-9) << row.ms;
    EXPECT_NEAR(p.sz, row.scale, 1e-9) << row.ms;
    EXPECT_NEAR(p.lift, row.lift, 1e-9) << row.ms;
    const Lid lid = lid_of(sub);
    EXPECT_NEAR(lid.y, row.lid.y, 1e-9) << row.ms;
    EXPECT_NEAR(lid.z, row.lid.z, 1e-9) << row.ms;
    EXPECT_NEAR(lid.hinge, row.lid.hinge, 1e-9) << row.ms;
  }
  EXPECT_FALSE(ui.live(sub->host)) << "the reveal took the present away";
  // The 7 s timer passes: still one reveal, the box where it ended.
  pulse_ms(ui, 7000 - 912 - 1536 + 32);
  EXPECT_EQ(ui.lookup_all(overlay, ".primary-button").size(), 1u);
  EXPECT_NEAR(pose_of(sub).sx, 0.2, 1e-9);
  EXPECT_NEAR(lid_of(sub).hinge, -70, 1e-9);

  const NodeId rays = ui.node(ui.node(overlay)->children[1])->children.front();
  const double turned = turn_of(sub), rays_at = ui.node(rays)->rotate;
  pulse_ms(ui, 32);
  EXPECT_NE(turn_of(sub), turned) << "turning behind the panel";
  EXPECT_NE(ui.node(rays)->rotate, rays_at);
  close(ui, o.page);
  const double stopped = turn_of(sub), rays_stopped = ui.node(rays)->rotate;
  pulse_ms(ui, 96);
  EXPECT_EQ(turn_of(sub), stopped);
  EXPECT_EQ(ui.node(rays)->rotate, rays_stopped);
}

// Unlit, the rays stand still: their turn starts with the reveal that
// lights them, so that until then the overlay repaints only the present.
TEST(AdventPresent, TheRaysTurnOnlyOnceLit) {
  Present o;
  Ui& ui = o.ui;
  for (int k = 0; k < kDropPulses; ++k) dori_ui::anim::pulse(ui, true);
  const NodeId rays = ui.node(ui.node(o.overlay())->children[1])->children.front();
  const double at = ui.node(rays)->rotate;
  pulse_ms(ui, 480);
  EXPECT_EQ(ui.node(rays)->opacity, 0);
  EXPECT_EQ(ui.node(rays)->rotate, at) << "unlit: not turning";
  run_present_action(ui);
  pulse_ms(ui, 2400);  // the opening, then the reveal
  EXPECT_GT(ui.node(rays)->opacity, 0);
  const double lit = ui.node(rays)->rotate;
  pulse_ms(ui, 32);
  EXPECT_NE(ui.node(rays)->rotate, lit) << "lit: turning";
}

// A click during the drop already opens it: it shakes, and 1526 ms later
// the box has dropped away to a fifth of its size and the reveal shows.
TEST(AdventPresent, AClickDuringTheDropOpensIt) {
  Present o;
  const auto& sub = o.sub;
  ASSERT_TRUE(sub);
  Ui& ui = o.ui;
  pulse_ms(ui, 300);
  const NodeId overlay = o.overlay();
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  dori_ui::event::deliver_direct(ui, sub->host, click);
  EXPECT_FALSE(ui.node(*find_text(ui, overlay, "CLICK THE PRESENT"))->visible);
  pulse_ms(ui, 128);
  EXPECT_GT(std::abs(pose_of(sub).tilt), 1) << "it shakes";
  pulse_ms(ui, 1500);
  const Pose away = pose_of(sub);
  EXPECT_NEAR(away.sx, 0.2, 1e-9);
  EXPECT_NEAR(away.lift, 2.6, 1e-9);
  EXPECT_NEAR(away.tilt, 0, 1e-9);
  EXPECT_FALSE(ui.live(sub->host)) << "the reveal took the present away";
  EXPECT_TRUE(find_text(ui, overlay, "Awesome!"));
}

// The present at rest, drawn on the processor: the red box with its gold
// ribbons and bow in a 320 x 320 host, seen from the fixed camera.
TEST(AdventPresent, AtRestAsPainted) {
  const dori::testsupport::ScopedEnv cpu("DORI_3D_CPU", "1");
  const dori_ui::testing::RenderSwitches in_place(false);
  Ui ui;
  const ScenePtr scene = present_scene(ui);
  const NodeId root = ui.stack_pane({scene->scene->host});
  ui.set_style(root, "-fx-background-color: #04060F;");
  const std::size_t window = dori_ui::testing::add_window(ui, root);
  ui.windows()[window].width = 320;
  ui.windows()[window].height = 320;
  ui.layout();
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] {
    const auto* canvas = ui.node(scene->scene->canvas)->kind.get<dori_ui::node::CanvasData>();
    return canvas && canvas->image && canvas->image->width() == 320;
  }));
  ui.layout();
  const auto picture = dori_ui::testing::paint_surface(ui, window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "advent_present_rest_x1"));
}

TEST(AdventPresent, ShakeTimes) {
  const std::array<double, 9> want{120, 231, 333, 426, 510, 585, 651, 708, 756};
  EXPECT_EQ(shake_times(), want);
}

TEST(AdventReveal, KindsAndAmounts) {
  const struct {
    Json reward;
    const char* kind;
  } kinds[] = {
      {Json{{"type", "coins"}, {"mystery", true}}, "Mystery coins"},
      {Json{{"type", "coins"}, {"mystery", "true"}}, "Coins"},
      {Json{{"type", "item"}, {"itemType", "pet"}}, "Pet"},
      {Json{{"type", "item"}, {"itemType", "cape"}}, "Cloak"},
      {Json{{"type", "item"}, {"itemType", "aura"}}, "Aura"},
      {Json{{"type", "item"}, {"itemType", "wear"}}, "Bodywear"},
      {Json{{"type", "item"}, {"itemType", "wings"}}, "Wings"},
      {Json{{"type", "item"}, {"itemType", "emote"}}, "Emote"},
      {Json{{"type", "item"}, {"itemType", "killfx"}}, "Kill effect"},
      {Json{{"type", "item"}, {"itemType", "shield"}}, "Shield"},
      {Json{{"type", "item"}, {"itemType", "hat"}}, "Cosmetic"},
      {Json::object(), "Cosmetic"},
  };
  for (const auto& c : kinds) EXPECT_EQ(kind_label(c.reward), c.kind) << c.reward.dump();
  EXPECT_EQ(reward_amount(Json{{"amount", 1500}}), 1500);
  EXPECT_EQ(reward_amount(Json::object()), 1);
  EXPECT_EQ(reward_amount(Json{{"amount", "12"}}), 0);
  EXPECT_EQ(reward_amount(Json{{"amount", 2.9}}), 2);
}

// The reveal of the reward over the page, its overlay's nodes stand-ins.
OpeningPtr reveal_over(Ui& ui, const PagePtr& page, Json reward) {
  auto opening = std::make_shared<PresentOpening>();
  opening->page = page;
  opening->reward = std::move(reward);
  for (NodeId* n : {&opening->nodes.root, &opening->nodes.confetti, &opening->nodes.flash, &opening->nodes.rays,
                    &opening->nodes.glow}) {
    *n = ui.stack_pane({});
  }
  ui.insert_child(page->card, Ui::kEnd, opening->nodes.root);
  reveal_reward(ui, opening);
  return opening;
}

// The reveal's panel for each kind of reward, built over a live page.
TEST(AdventReveal, PanelTexts) {
  const struct {
    Json reward;
    bool preview;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  } cases[] = {
      {Json{{"type", "coins"}}, false, {"DOOR 0  \u00b7  COINS", "+1 COINS", "Awesome!"}, {"Open Locker"}},
      {Json{{"type", "coins"}, {"mystery", true}, {"amount", 40}, {"day", 3}},
       false,
       {"DOOR 3  \u00b7  MYSTERY COINS", "+40 COINS", "Mystery door - everyone gets a different amount."},
       {}},
      {Json{{"type", "item"}, {"itemType", "wear"}, {"name", "Santa Hat"}, {"day", 5}},
       false,
       {"DOOR 5  \u00b7  BODYWEAR", "Santa Hat", "\u00d71  \u00b7  YOURS FOREVER", "Open Locker", "Awesome!"},
       {}},
      {Json{{"type", "item"}, {"itemType", "wear"}}, true, {"Owner preview - nothing was granted."}, {"Open Locker"}},
      {Json{{"type", "coins"}, {"instead", "Santa Hat"}, {"bonus", Json::object()}},
       false,
       {"You already own Santa Hat - so it's coins instead.", "PERFECT CALENDAR!  +  "},
       {}},
  };
  for (const auto& c : cases) {
    testing::ShellDesk desk(false);
    Json state = calendar(false);
    state["preview"] = c.preview;
    build(desk.ui, state, nullptr, nullptr, [](Ui&) {});
    const OpeningPtr opening = reveal_over(desk.ui, current_page(), c.reward);
    const auto texts = texts_under(desk.ui, opening->nodes.root);
    for (const char* t : c.shown) EXPECT_TRUE(has(texts, t)) << c.reward.dump() << ": " << t;
    for (const char* t : c.absent) EXPECT_FALSE(has(texts, t)) << c.reward.dump() << ": " << t;
    pulse_ms(desk.ui, 3000);
  }
}

// "Open Locker" ends the opening, closes the page and takes the player there.
TEST(AdventReveal, OpenLockerLeavesForTheLocker) {
  testing::ShellDesk desk(false);
  int lockers = 0;
  int left = 0;
  build(desk.ui, calendar(false), std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++lockers; }), nullptr,
        [&](Ui&) { ++left; });
  const PagePtr page = current_page();
  page->opening = true;
  const OpeningPtr opening =
      reveal_over(desk.ui, page, Json{{"type", "item"}, {"itemType", "wear"}, {"name", "Santa Hat"}});
  const auto locker = find_text(desk.ui, opening->nodes.root, "Open Locker");
  ASSERT_TRUE(locker);
  desk.ui.fire_action(*locker);
  EXPECT_FALSE(page->opening);
  EXPECT_EQ(lockers, 1);
  pulse_ms(desk.ui, 400);
  EXPECT_FALSE(desk.ui.live(page->root));
  EXPECT_EQ(left, 1);
}

// The reveal: the flash grows and dies away, the rays and the glow light
// up, and 140 ms later the panel springs in past its place and settles;
// "Awesome!" fades the overlay out over 240 ms and hands the page back,
// its opening over and today's door drawn open.
TEST(AdventReveal, FlashPanelEntranceAndAwesome) {
  testing::ShellDesk desk(false);
  build(desk.ui, calendar(true), nullptr, nullptr, [](Ui&) {});
  Ui& ui = desk.ui;
  const PagePtr page = current_page();
  page->opening = true;
  const OpeningPtr opening = reveal_over(ui, page, Json{{"type", "coins"}, {"amount", 1500}, {"day", 12}});
  const OverlayNodes& n = opening->nodes;
  const NodeId panel = ui.node(n.root)->children.back();
  const auto node = [&](NodeId id) -> const dori_ui::node::Node& { return *ui.node(id); };
  EXPECT_EQ(node(n.flash).opacity, 1);
  EXPECT_EQ(node(panel).opacity, 0);
  EXPECT_EQ(node(panel).translate_y, 40);
  EXPECT_EQ(node(panel).scale_x, 0.86);
  pulse_ms(ui, 128);
  EXPECT_EQ(node(panel).opacity, 0) << "not before 140 ms";
  EXPECT_GT(node(n.flash).scale_x, 1);
  pulse_ms(ui, 32);
  EXPECT_GT(node(panel).opacity, 0);
  double highest = 0, lowest = 40;
  for (int t = 160; t < 800; t += 16) {
    dori_ui::anim::pulse(ui, true);
    highest = std::max(highest, node(panel).scale_x);
    lowest = std::min(lowest, node(panel).translate_y);
  }
  EXPECT_GT(highest, 1.01) << "grows past its size (a tenth of the 0.14 it grows)";
  EXPECT_LT(lowest, -1) << "rises past its place";
  EXPECT_EQ(node(panel).translate_y, 0);
  EXPECT_EQ(node(panel).scale_x, 1);
  EXPECT_EQ(node(panel).opacity, 1);
  EXPECT_EQ(node(n.flash).opacity, 0);
  EXPECT_EQ(node(n.flash).scale_x, 42);
  EXPECT_EQ(node(n.rays).opacity, 1);
  EXPECT_EQ(node(n.glow).opacity, 1);

  const auto awesome = find_text(ui, n.root, "Awesome!");
  ASSERT_TRUE(awesome);
  ui.fire_action(*awesome);
  ui.fire_action(*awesome);  // pressed twice: one fade, one end
  pulse_ms(ui, 224);
  EXPECT_TRUE(ui.live(n.root)) << "fading out over 240 ms";
  EXPECT_TRUE(page->opening);
  pulse_ms(ui, 32);
  EXPECT_FALSE(ui.live(n.root));
  EXPECT_FALSE(page->opening);
  EXPECT_EQ(ui.text(page->status), "Door 12 is open. The next one waits for you tomorrow.");
  EXPECT_FALSE(has(texts_under(ui, page->grid), "OPEN")) << "today's door drawn open";
}

TEST(AdventConfetti, NinetyPiecesGoneAfterTheirTime) {
  const auto burst = [](Ui& ui, NodeId layer) {
    const NodeId origin = ui.region();
    ui.node(origin)->width = 800;
    ui.node(origin)->height = 600;
    confetti(ui, layer, origin);
    std::vector<std::pair<double, std::string>> pieces;
    for (const NodeId p : ui.node(layer)->children) {
      const auto* shape = ui.node(p)->kind.get<dori_ui::node::Shape>();
      const auto& r = std::get<dori_ui::node::Rectangle>(shape->geometry);
      const auto& fill = ui.node(p)->style.get().fill;
      pieces.emplace_back(r.width, fill && *fill ? hex_rgb(std::get<dori_ui::color::Color>(**fill)) : "");
    }
    return pieces;
  };
  testing::ShellDesk desk;
  Ui& ui = desk.ui;
  const NodeId layer = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  ui.insert_child(desk.handles.window_root, Ui::kEnd, layer);
  const auto first = burst(ui, layer);
  ASSERT_EQ(first.size(), 90u);
  int big = 0;
  std::set<std::string> colours;
  for (const auto& [side, fill] : first) {
    EXPECT_TRUE(side == 6 || side == 3 || side == 4) << side;
    big += side == 6;
    colours.insert(fill);
  }
  EXPECT_EQ(colours, (std::set<std::string>{"#FF4A4A", "#46F08A", "#FFD24A", "#55B8FF", "#FFFFFF", "#FF7AD9"}));
  EXPECT_NEAR(big, 27, 12) << "about 30 % of side 6";
  // Every piece starts at the origin, (400, 280); the first frame moves
  // nothing but snaps it to the 3 px grid.
  const NodeId some = ui.node(layer)->children.front();
  EXPECT_EQ(ui.node(some)->layout_x, 400);
  EXPECT_EQ(ui.node(some)->layout_y, 280);
  dori_ui::anim::pulse(ui, true);
  EXPECT_EQ(ui.node(some)->layout_x, 399);
  EXPECT_EQ(ui.node(some)->layout_y, 279);
  // One piece destroyed by someone else is skipped.
  const NodeId gone = ui.node(layer)->children.back();
  ui.detach(gone);
  ui.remove(gone);
  frames_ms(desk, 300);
  EXPECT_NE(ui.node(some)->layout_x, 399) << "it flew";
  for (const NodeId p : ui.node(layer)->children) {
    const dori_ui::node::Node* n = ui.node(p);
    EXPECT_EQ(std::fmod(n->layout_x, 3.0), 0) << "on the 3 px grid";
    EXPECT_EQ(std::fmod(n->layout_y, 3.0), 0) << "on the 3 px grid";
  }
  frames_ms(desk, 2300);
  EXPECT_FALSE(ui.node(layer)->children.empty()) << "still there at 2.6 s";
  frames_ms(desk, 200);
  EXPECT_TRUE(ui.node(layer)->children.empty());
  for (const auto& timer : ui.frame_timers()) {
    if (timer.name && std::string_view(timer.name) == "dori_launcher::screens::advent::confetti") {
      EXPECT_FALSE(timer.active);
    }
  }
  // The same origin gives the same burst.
  EXPECT_EQ(burst(ui, layer), first);
}

}  // namespace
}  // namespace dori_launcher::screens::advent
