// The cached name style: loading it off the UI thread, the status line,
// applies and forgetting, the saved file, drags written at a pace, and the
// sample chat line.

#include <gtest/gtest.h>

#include "dori/core/shared/name_style.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "screens/locker/name_style_editor_fixture.hpp"

namespace dori_launcher::screens::locker::name_style_editor {
namespace {

using testing::EditorScene;
using testing::NameStyle;
using testing::preset;
namespace model = dori_core::shared::name_style;

// Exercises the cached style behind the editor and the file it is kept in. A load fills the cache
// from the file, an apply changes the cache at once and hands the file to a writer, and forgetting
// clears the cache so that the next load reads again. The writer spaces its writes, so tests that
// depend on this drive a fake clock and wait for the saved file before they count or compare. The
// last test covers the sample chat line, which uses none of this.
constexpr const char* kOn =
    "On. Every Dori player sees your name like this - changes reach your running game right away.";
constexpr const char* kOff = "Off. Switch it on at the top of the editor.";

// The read starts once a frame has passed (the Locker's first is painted
// first), so frames run while it is waited for.
void load(EditorScene& e) {
  int done = 0;
  ensure_loaded(e.ui, std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&](dori_ui::ui::Ui&) { ++done; }));
  // The pulse sits inside the condition so that a frame runs on every try; without one, the read
  // would never start. A failed assertion here leaves only this helper, not the test that called
  // it.
  ASSERT_TRUE(launcher_test::pump_until(e.ui, [&] {
    dori_ui::anim::pulse(e.ui, true);
    return done == 1;
  }));
}

TEST(NameStyleState, LoadsTheFileOffTheUiThread) {
  EditorScene e;
  ASSERT_TRUE(dori_core::data::name_style::save(e.dir.path(), preset("Inferno"), true));
  // The file already says on, so this shows that the status comes from the cache and not from the
  // disk.
  EXPECT_EQ(status_text(), kOff) << "before a load";
  EXPECT_FALSE(loaded());
  load(e);
  EXPECT_EQ(status_text(), kOn);
  EXPECT_EQ(current(), preset("Inferno"));

  // Another part writes the file; after forgetting the next load reads it,
  // the flag too.
  ASSERT_TRUE(dori_core::data::name_style::save(e.dir.path(), preset("Frost"), false));
  EXPECT_EQ(current(), preset("Inferno")) << "the cache stands until forgotten";
  forget_remembered_style();
  load(e);
  EXPECT_EQ(current(), preset("Frost"));
  EXPECT_EQ(status_text(), kOff);
}

TEST(NameStyleState, AMissingOrBrokenFileGivesTheDefaultOff) {
  // The second content is valid JSON with a string where the flag belongs and a style of just two
  // fields. The third is an array instead of an object.
  for (const char* content : {"", "{\"enabled\": \"TRUE\", \"style\": \"2|wave\"}", "[1]"}) {
    EditorScene e;
    if (*content) dori::testsupport::write_file(dori_core::data::equip_file::path(e.dir.path(), "name-style.json"),
                                                content);
    load(e);
    EXPECT_EQ(current(), model::default_style()) << content;
  }
}

TEST(NameStyleState, AppliesReachTheFileAndTheCache) {
  EditorScene e;
  int refreshed = 0;
  auto refresh = std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&](dori_ui::ui::Ui&) { ++refreshed; });
  set_enabled(true);
  apply(e.ui, preset("Frost"));
  apply(e.ui, preset("Dori"), refresh);
  // Checked straight after the call: the refresh runs before apply returns and does not wait for
  // the file. Only the second apply was given one, hence 1.
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(current(), preset("Dori"));
  const auto file = e.saved();
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["style"], "1|wave|10|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn");
  EXPECT_EQ((*file)["enabled"], true);
  EXPECT_EQ(dori_core::data::name_style::style(e.dir.path()), preset("Dori")) << "the second apply is what stays";

  // What the Locker runs after each save runs on the writer, after the file.
  std::atomic<int> synced{0};
  set_after_save([&] { ++synced; });
  apply(e.ui, preset("Inferno"));
  e.saved();
  // The hook refers to a local variable and is kept outside the test, so it has to be taken off
  // before synced goes away.
  set_after_save({});
  EXPECT_EQ(synced.load(), 1);
}

TEST(NameStyleState, ForgettingDropsAWriteNotYetStarted) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  EditorScene e;
  apply(e.ui, preset("Frost"));
  // Lets the first write finish, so that the next apply falls into the gap after it and is still
  // waiting when the style is forgotten.
  e.saved();
  ASSERT_TRUE(dori_core::data::name_style::save(e.dir.path(), preset("Inferno"), true));  // a loadout put on
  apply(e.ui, preset("Dori"));  // waits for the gap: the clock stands
  forget_remembered_style();
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(dori_core::data::name_style::style(e.dir.path()), preset("Inferno"));
  // Waits for the writer and reads again, so a late write would be noticed as well as an immediate
  // one.
  e.saved();
  EXPECT_EQ(dori_core::data::name_style::style(e.dir.path()), preset("Inferno")) << "the loadout's style stays";
}

TEST(NameStyleState, ADragWritesAtAPaceAndEndsOnTheLastValue) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  EditorScene e;
  e.start_with(preset("Dori"));
  const auto nodes = e.build();
  const NodeId speed = e.of_type(nodes[4], "Slider").front();
  // The write of the starting style has to be finished before the count is taken, or it would be
  // charged to the drag.
  e.saved();
  const std::size_t before = writes();
  // Moves the speed from 11 to 40 in steps of 10 ms. One write per move would make 30, but at most
  // 4 are allowed, and the last must hold 40.
  for (int i = 1; i <= 30; ++i) {
    e.ui.set_slider_value(speed, 10 + i);
    clock.advance(std::chrono::milliseconds(10));
  }
  clock.advance(std::chrono::milliseconds(200));  // past the gap after the last move
  EXPECT_EQ(current().speed, 40);
  const std::string last = e.saved_style();
  EXPECT_EQ(last, "1|wave|40|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn");
  EXPECT_LE(writes() - before, 4u) << "30 moves in 300 ms";
  EXPECT_GE(writes() - before, 1u);
}

TEST(NameStyleState, ChatLines) {
  EditorScene e;
  const auto colours = [&](NodeId line) {
    std::vector<std::string> out;
    for (const NodeId n : e.ui.children(line)) {
      const std::string style = e.style_of(n);
      // "-fx-text-fill: " is 15 characters long, so the seven after it are the colour, such as
      // "#FFFF55". This works only while the colour comes first in the style, as the check of
      // mono_label at the end pins down.
      out.push_back(e.ui.node(n)->type_name == "Canvas" ? "name" : style.substr(15, 7));
    }
    return out;
  };
  EXPECT_EQ(colours(chat_line(e.ui, "", std::string("Aspen"), std::string(" joined the game"))),
            (std::vector<std::string>{"name", "#FFFF55"}));
  EXPECT_EQ(colours(chat_line(e.ui, "<", std::string("Aspen"), std::string(">"))),
            (std::vector<std::string>{"#FFFFFF", "name", "#FFFFFF"}));
  // Without a name there is no Canvas, and the two labels stand next to each other.
  EXPECT_EQ(colours(chat_line(e.ui, "<", std::nullopt, std::string("hi"))),
            (std::vector<std::string>{"#FFFFFF", "#FFFFFF"}));
  const NodeId line = chat_line(e.ui, "", std::string("Aspen"), std::nullopt);
  const NodeId name = e.ui.children(line).front();
  // The Canvas is wider than the measured name: a name measuring 40 at size 15 gets 40 × 1.5 + 30
  // = 90.
  EXPECT_DOUBLE_EQ(e.ui.node(name)->kind.get<dori_ui::node::CanvasData>()->width,
                   name_preview::measure("Aspen", 0, 15) * 1.5 + 30);
  const NodeId label = mono_label(e.ui, "x", "#FFFF55");
  EXPECT_EQ(e.style_of(label), "-fx-text-fill: #FFFF55; -fx-font-family: 'Geist Mono'; -fx-font-size: 13px;");
}

}  // namespace
}  // namespace dori_launcher::screens::locker::name_style_editor
