#include "dori/launcher/widgets/small.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/guards.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/window_resync.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "widgets/stubborn_board.hpp"

namespace dori_launcher::widgets {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DecodeBase64, PaddingOptionalLineBreaksSkippedOtherCharactersFail) {
  struct Case {
    const char* in;
    std::optional<Bytes> out;
  } cases[] = {
      {"QQ==", Bytes{0x41}},
      {"QQ", Bytes{0x41}},
      {"", Bytes{}},
      {"TWFu", Bytes{'M', 'a', 'n'}},
      {"TWFu\r\nTWFu", Bytes{'M', 'a', 'n', 'M', 'a', 'n'}},
      {"QQ==garbage!", Bytes{0x41}},  // the first "=" ends the input
      {"+/8=", Bytes{0xFB, 0xFF}},
      {"QQ ==", std::nullopt},
      {" QQ==", std::nullopt},
      {"TW-u", std::nullopt},  // the URL alphabet is not this one
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64(c.in), c.out) << c.in;
}

TEST(JsonStringOr, StringsThemselvesOtherValuesTheirJsonText) {
  const auto object = dori_core::Json::parse(
      R"({"s":"text","n":null,"f":false,"t":true,"i":12,"a":[1,"x"],"o":{"k":1}})");
  struct Case {
    const char* key;
    const char* out;
  } cases[] = {{"s", "text"}, {"n", "dflt"},     {"f", "false"},      {"t", "true"},
               {"i", "12"},   {"a", "[1,\"x\"]"}, {"o", "{\"k\":1}"}, {"missing", "dflt"}};
  for (const auto& c : cases) EXPECT_EQ(json_string_or(object, c.key, "dflt"), c.out) << c.key;
  EXPECT_EQ(json_string_or(dori_core::Json::array({1}), "s", "dflt"), "dflt");
  EXPECT_EQ(json_string_or(dori_core::Json("s"), "s", "dflt"), "dflt");
}

TEST(SessionForGame, ExpiringWithinSixHours) {
  constexpr std::int64_t now = 1'700'000'000'000;
  constexpr std::int64_t minute = 60'000;
  dori_net::auth::session::MinecraftSession session{"id-1", "Steve", "token", 0, std::nullopt};
  struct Case {
    std::int64_t expires_in;
    bool expiring;
  } cases[] = {{5 * 60 * minute + 59 * minute, true}, {6 * 60 * minute, true}, {6 * 60 * minute + minute, false}};
  for (const auto& c : cases) {
    session.access_token_expires_at_epoch_millis = now + c.expires_in;
    const GameSignIn got = session_for_game(session, now);
    EXPECT_EQ(got.expiring, c.expiring) << c.expires_in;
    EXPECT_EQ(got.access_token, "token");
    EXPECT_EQ(got.uuid, "id-1");
    EXPECT_EQ(got.username, "Steve");
  }
  session.minecraft_access_token.reset();
  EXPECT_EQ(session_for_game(session, now).access_token, "");
}

TEST(OpenOrLog, OnlyWebAddressesAndAbsolutePathsAreOpenable) {
  struct Case {
    const char* target;
    bool ok;
  } cases[] = {
      {"https://example.com/x", true}, {"HTTP://example.com", true}, {"/home/me/.dado-divovu", true},
      {"-", false},                    {"--help", false},            {"-e https://example.com", false},
      {"relative/path", false},        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"https://", false},             {"", false},                  {"ftp://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(openable(c.target), c.ok) << c.target;
  for (const auto& c : cases) {
    EXPECT_EQ(web_address(c.target), c.ok && c.target[0] != '/') << c.target;
  }
}

TEST(OpenOrLog, HandsOnlyOpenableTargetsToTheOpener) {
  dori::testsupport::TempDir dir;
  const auto args = dir / "args";
  dori::testsupport::write_script(dir.path(), "xdg-open",
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  dori::testsupport::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");

  {
    // Clicks call it: the opener starts on a worker.
    const dori::thread::RefuseAllowances strict;
    const auto ui_thread = dori::thread::mark_ui_thread();
    for (const char* refused : {"--help", "-x", "relative"}) open_or_log(refused);
    open_or_log("https://example.com/a");
    open_or_log("/tmp");
  }

  ASSERT_TRUE(dori::testsupport::eventually(
      [&] { return std::filesystem::exists(args) && dori::testsupport::recorded_args(args).size() >= 2; }));
  auto got = dori::testsupport::recorded_args(args);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp", "https://example.com/a"}));
}

TEST(BackButton, TooltipAndOneAction) {
  dori_ui::ui::Ui ui;
  int first = 0;
  int second = 0;
  const NodeId named = back_button(ui, "Servers", std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
                                                      [&](dori_ui::ui::Ui&) { ++first; }));
  ASSERT_TRUE(ui.node(named)->tooltip);
  EXPECT_EQ(*ui.node(named)->tooltip->text, "Back to Servers");
  EXPECT_EQ(ui.node(named)->tooltip->show_delay_ms, 300u);
  EXPECT_EQ(ui.node(named)->tooltip->hide_delay_ms, 200u);
  EXPECT_TRUE(ui.has_class(named, "button"));
  EXPECT_TRUE(ui.has_class(named, "back-icon-button"));

  set_action(ui, named,
             std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&](dori_ui::ui::Ui&) { ++second; }));
  ui.fire_action(named);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  const NodeId plain = back_button(ui, "", nullptr);
  EXPECT_EQ(*ui.node(plain)->tooltip->text, "Back");
  ui.fire_action(plain);  // no action: nothing happens
}

TEST(RaiseProgress, NeverMovesBack) {
  dori_ui::ui::Ui ui;
  const NodeId bar = ui.progress_bar(0.6);
  const auto value = [&] { return ui.node(bar)->kind.get<dori_ui::node::ProgressData>()->progress; };
  const struct {
    double given;
    double want;
  } steps[] = {{0.4, 0.6}, {std::nan(""), 0.6}, {0.8, 0.8}, {0.8, 0.8}, {1.0, 1.0}};
  for (const auto& s : steps) {
    raise_progress(ui, bar, s.given);
    EXPECT_EQ(value(), s.want) << s.given;
  }
}

TEST(ScrollToEnd, ALiveScrollPaneOnly) {
  dori_ui::ui::Ui ui;
  const NodeId pane = ui.scroll_pane(ui.region());
  scroll_to_end(ui, pane);
  EXPECT_EQ(ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 1.0);
  ui.destroy(pane);
  scroll_to_end(ui, pane);  // a stale handle: nothing happens
}

using testing::StubbornBoard;

TEST(CopyWithFeedback, ThreeTriesThenCopyFailed) {
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  const struct {
    int refusals;
    const char* label;
    int sets;
  } cases[] = {{0, "Copied", 1}, {2, "Copied", 3}, {3, "Copy failed", 3}, {10, "Copy failed", 3}};
  for (const auto& c : cases) {
    dori_ui::ui::Ui ui;
    auto board = std::make_shared<StubbornBoard>(c.refusals);
    ui.clipboard().set_system_source([board] { return board; });
    const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Copy");
    copy_with_feedback(ui, "ABC-123", label);
    EXPECT_EQ(ui.text(label), c.label) << c.refusals;
    EXPECT_EQ(board->sets, c.sets) << c.refusals;
  }
}

TEST(ResyncWindowsLater, RaisesTheRequestAfter800Ms) {
  dori::testsupport::FakeClock clock;
  dori_ui::ui::Ui ui;
  dori_ui::app::take_window_resync();
  resync_windows_later(ui);
  const std::size_t animations = ui.animation_count();
  const auto run_ms = [&](int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock.advance(std::chrono::milliseconds(10));
      dori_ui::anim::pulse(ui, false);
    }
  };
  run_ms(780);
  EXPECT_FALSE(dori_ui::app::take_window_resync());
  run_ms(40);
  EXPECT_TRUE(dori_ui::app::take_window_resync());
  resync_windows_later(ui);
  EXPECT_EQ(ui.animation_count(), animations) << "the first pause was freed and its slot reused";
}

TEST(CoinPicture, RasterisedAtTwiceTheSizeUpTo96) {
  dori_ui::ui::Ui ui;
  res::clear_cache();
  static_cast<void>(coin_picture(ui, 60));
  static_cast<void>(coin_picture(ui, 20));
  EXPECT_TRUE(res::cached(res::image_key("dori-coin.png", 96, 96)));
  EXPECT_TRUE(res::cached(res::image_key("dori-coin.png", 40, 40)));
  EXPECT_FALSE(res::cached(res::image_key("dori-coin.png", 120, 120)));
}

}  // namespace
}  // namespace dori_launcher::widgets
