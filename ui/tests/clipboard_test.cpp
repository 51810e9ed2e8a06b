/*
 * Checks that copied text is kept in the process and also written to the system clipboard, that
 * reading prefers the system's text, and that a headless run leaves the system alone. A fake
 * board, handed over through set_system_source, plays the system and counts the writes.
 */
#include "dori/ui/clipboard.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::clipboard {
namespace {

// A system clipboard that another program may have written to.
struct SharedBoard : SystemClipboard {
  std::optional<std::string> text;
  int writes = 0;
  void set_text(std::string_view t) override {
    ++writes;
    text = std::string(t);
  }
  std::optional<std::string> get_text() override { return text; }
};

TEST(Clipboard, HeadlessKeepsTheInProcessCopy) {
  // An empty value still counts as set, so the variable's presence alone makes the run headless.
  dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "");
  ui::Ui ui;
  auto board = std::make_shared<SharedBoard>();
  ui.clipboard().set_system_source([board] { return board; });
  set_text(ui.clipboard(), "abc");
  EXPECT_EQ(get_text(ui.clipboard()), "abc");
  EXPECT_EQ(board->writes, 0);
  set_text(ui.clipboard(), "");
  // Empty text reads back as no text at all, not as an empty string.
  EXPECT_EQ(get_text(ui.clipboard()), std::nullopt);
  EXPECT_EQ(pasteboard(ui.clipboard()), nullptr);
}

TEST(Clipboard, SystemTextFirstThenTheCopy) {
  dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  ui::Ui ui;
  auto board = std::make_shared<SharedBoard>();
  int opened = 0;
  ui.clipboard().set_system_source([board, &opened] {
    ++opened;
    return board;
  });
  set_text(ui.clipboard(), "mine");
  EXPECT_EQ(board->text, "mine");
  // Written past set_text, so the in-process copy still says "mine".
  board->text = "from another program";
  EXPECT_EQ(get_text(ui.clipboard()), "from another program");
  board->text.reset();  // it holds a picture, say
  EXPECT_EQ(get_text(ui.clipboard()), "mine");
  EXPECT_EQ(opened, 1);  // looked up once

  ui::Ui bare;  // no window layer: the copy alone
  set_text(bare.clipboard(), "x");
  EXPECT_EQ(get_text(bare.clipboard()), "x");
}

}  // namespace
}  // namespace dori_ui::clipboard
