/*
 * Calls the text editing functions directly on a Ui and an input node, without going through event
 * dispatch, and compares text, caret, anchor, history and clipboard afterwards. Positions are byte
 * offsets into UTF-8 text. The selection lies between anchor and caret, which are equal when
 * nothing is selected. Edits store the earlier text in the undo list, and undoing moves the
 * current one to the redo list.
 */
#include "dori/ui/textinput/editing.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/text/layout.hpp"
#include "dori/ui/textinput/model.hpp"
#include "textinput/input_fixture.hpp"

namespace dori_ui::textinput {
namespace {

using testing::TextInput;

TEST(TextEditing, WordMoves) {
  struct Case {
    const char* text;
    std::uint64_t from;
    bool forward;
    std::uint64_t to;
  };
  // Offsets count bytes: in the case with the accented letter, that letter takes two, so the first
  // word ends at 6 and the next one starts at 7.
  const Case cases[] = {
      {"hello world", 5, true, 6},    // end of a word, a space, a word: start of the second
      {"hello world", 0, true, 6},
      {"a..b", 1, true, 2},           // between a letter and two points: between the points
      {"a..b", 2, true, 3},
      {"ab\ncd", 2, true, 2},         // before a line feed: no move
      {"ab  \ncd", 2, true, 4},       // spaces, then stop before the line feed
      {"snake_case9 x", 0, true, 12},
      {"h\xC3\xA9llo w", 0, true, 7},  // letters beyond ASCII are word characters
      {"hello world", 11, true, 11},
      {"ab\ncd", 3, false, 2},        // start of a line: before the previous line feed
      {"hello world", 11, false, 6},  // end of two words: start of the second
      {"hello world", 6, false, 0},
      {"a..b", 3, false, 2},
      {"   x", 3, false, 0},
      {"", 0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(word_boundary(c.text, c.from, c.forward), c.to) << c.text << " from " << c.from << " " << c.forward;
  }
}

TEST(TextEditing, LinesAndWordSelection) {
  // The bounds leave out the line feed. Offset 2, right before it, still belongs to the first
  // line, and offset 3 to the second.
  EXPECT_EQ(line_bounds("ab\ncd\nef", 4, true), (std::pair<std::uint64_t, std::uint64_t>{3, 5}));
  EXPECT_EQ(line_bounds("ab\ncd\nef", 3, true), (std::pair<std::uint64_t, std::uint64_t>{3, 5}));
  EXPECT_EQ(line_bounds("ab\ncd\nef", 2, true), (std::pair<std::uint64_t, std::uint64_t>{0, 2}));
  // With the last argument false, line feeds do not divide the text and the bounds are the whole
  // of it.
  EXPECT_EQ(line_bounds("ab\ncd", 4, false), (std::pair<std::uint64_t, std::uint64_t>{0, 5}));

  EXPECT_EQ(word_selection("say hello now", 6), (std::pair<std::uint64_t, std::uint64_t>{4, 9}));  // inside
  EXPECT_EQ(word_selection("say hello now", 9), (std::pair<std::uint64_t, std::uint64_t>{4, 9}));  // just after
  EXPECT_EQ(word_selection("say  hi", 4), (std::pair<std::uint64_t, std::uint64_t>{4, 4}));  // between spaces
  // Underscores and digits count as word characters.
  EXPECT_FALSE(has_non_word_char("abc_9"));
  EXPECT_TRUE(has_non_word_char("ab c"));
}

TEST(TextEditing, InsertionNormalisesLineBreaksAndReplacesTheSelection) {
  TextInput area("", true);
  // A carriage return with its line feed becomes one line feed, and so does a carriage return
  // alone. The single-line field below drops them all instead.
  insert_text(area.ui, area.input, "a\r\nb\rc");
  EXPECT_EQ(area.text(), "a\nb\nc");
  TextInput field("");
  insert_text(field.ui, field.input, "a\r\nb\rc");
  EXPECT_EQ(field.text(), "abc");

  TextInput typed("hello world");
  typed.select(6, 11);
  insert_text(typed.ui, typed.input, "there");
  EXPECT_EQ(typed.text(), "hello there");
  // The caret ends behind the inserted text, 6 + 5 = 11, and the anchor joins it, so nothing stays
  // selected.
  EXPECT_EQ(typed.data_of().caret, 11u);
  EXPECT_EQ(typed.data_of().anchor, 11u);
  // Replacing a selection is one change with one event, not a deletion followed by an insertion.
  EXPECT_EQ(typed.text_events, 1);

  insert_text(typed.ui, typed.input, "");  // nothing selected, nothing typed
  EXPECT_EQ(typed.data_of().undo.size(), 1u);
}

TEST(TextEditing, FilterAndEditableRefuseWithoutTrace) {
  TextInput field("abc");
  field.data_of().filter =
      std::make_shared<const std::function<bool(std::string_view)>>([](std::string_view t) { return t.size() < 4; });
  // A selection made beforehand shows that a refused edit moves neither caret nor anchor.
  field.select(1, 2);
  EXPECT_FALSE(replace_range(field.ui, field.input, 1, 2, "xy"));
  EXPECT_EQ(field.text(), "abc");
  EXPECT_EQ(field.data_of().caret, 2u);
  EXPECT_EQ(field.data_of().anchor, 1u);
  EXPECT_TRUE(field.data_of().undo.empty());
  EXPECT_EQ(field.text_events, 0);
  EXPECT_TRUE(replace_range(field.ui, field.input, 1, 2, "x"));

  TextInput fixed("abc");
  fixed.data_of().editable = false;
  insert_text(fixed.ui, fixed.input, "d");
  EXPECT_EQ(fixed.text(), "abc");
}

TEST(TextEditing, UndoHistory) {
  TextInput field("");
  // Each insertion stores the text before it, from the empty text up to 200 characters. That is
  // one entry more than the history holds, so the oldest is dropped.
  for (int i = 0; i < 201; ++i) insert_text(field.ui, field.input, "x");
  EXPECT_EQ(field.data_of().undo.size(), kUndoLimit);
  EXPECT_EQ(field.data_of().undo.front().text, "x");  // the empty text went first

  // The same text again: one entry, however often.
  TextInput same("abc");
  same.select(0, 1);
  insert_text(same.ui, same.input, "a");
  same.select(0, 1);
  insert_text(same.ui, same.input, "a");
  EXPECT_EQ(same.data_of().undo.size(), 1u);

  TextInput edits("ab");
  insert_text(edits.ui, edits.input, "cdef");
  edits.data_of().undo.back().caret = 99;  // a caret past the restored text
  // The stored caret of 99 is cut back to the length of "ab", which is 2. Otherwise it would point
  // outside the text.
  undo_redo(edits.ui, edits.input, true);
  EXPECT_EQ(edits.text(), "ab");
  EXPECT_EQ(edits.data_of().caret, 2u);
  EXPECT_EQ(edits.data_of().redo.size(), 1u);
  undo_redo(edits.ui, edits.input, false);
  EXPECT_EQ(edits.text(), "abcdef");
  undo_redo(edits.ui, edits.input, true);
  // A new edit after an undo clears the redo list, whose entries no longer follow from the current
  // text.
  insert_text(edits.ui, edits.input, "z");
  EXPECT_TRUE(edits.data_of().redo.empty());
  const int events = edits.text_events;
  undo_redo(edits.ui, edits.input, false);  // nothing to redo
  EXPECT_EQ(edits.text_events, events);
}

TEST(TextEditing, CopyAndPasswordFields) {
  dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  TextInput field("hello world");
  field.select(0, 5);
  copy_selection(field.ui, field.input);
  EXPECT_EQ(clipboard::get_text(field.ui.clipboard()), "hello");

  TextInput password("s\xC3\xA9" "cret", false, true);
  // Bytes 0 to 3 are the first two characters, as the second takes two bytes. A password's
  // selection never reaches the clipboard.
  password.select(0, 3);
  copy_selection(password.ui, password.input);
  EXPECT_EQ(clipboard::get_text(password.ui.clipboard()), std::nullopt);
  // A click maps through the three-byte mask characters.
  const InputLayout laid = *layout(password.ui, password.input);
  const text::Glyph& third = laid.layout->lines[0].glyphs[2];
  // The third character starts at byte 3 of the real text but at byte 6 of the mask, so the hit
  // has to be converted by counting characters. The 0.1 puts the point just inside the glyph's
  // left edge.
  EXPECT_EQ(index_at_point(password.ui, password.input, laid.origin_x + third.x + 0.1, 15), 3u);
}

TEST(TextEditing, PointsAndLineMoves) {
  TextInput area("ab\ncd\n", true, false, 200, 200);
  const InputLayout laid = *layout(area.ui, area.input);
  // Points are given relative to the text's origin, with the line as a row number. Lines are 17 px
  // high, and 5 px more lands inside the row.
  const auto at = [&](double x, double line) {
    return index_at_point(area.ui, area.input, laid.origin_x + x, laid.origin_y + 17 * line + 5);
  };
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(500, 0), 2u);  // right of a line: before its line feed
  EXPECT_EQ(at(500, 1), 5u);
  EXPECT_EQ(at(-50, -3), 0u);
  EXPECT_EQ(at(0, 9), 6u);  // below the text: the empty last line

  area.data_of().caret = area.data_of().anchor = 1;
  // From column 1 of "ab" the caret goes to column 1 of "cd": offset 3 + 1 = 4.
  move_line(area.ui, area.input, true, false);
  EXPECT_EQ(area.data_of().caret, 4u);
  // The last argument extends the selection: the anchor stays at 4 while the caret moves to the
  // empty last line at 6.
  move_line(area.ui, area.input, true, true);
  EXPECT_EQ(area.data_of().caret, 6u);
  EXPECT_EQ(area.data_of().anchor, 4u);
  move_line(area.ui, area.input, true, false);  // on the last line: the end
  EXPECT_EQ(area.data_of().caret, 6u);
  area.data_of().caret = 1;
  move_line(area.ui, area.input, false, false);  // on the first line: 0
  EXPECT_EQ(area.data_of().caret, 0u);
}

TEST(TextEditing, StaleAndOtherNodesAreIgnored) {
  ui::Ui ui;
  const node::NodeId region = ui.region();
  // A region holds no text and the id below names no node. The calls without a result only have to
  // return, the others report false and 0.
  insert_text(ui, region, "x");
  EXPECT_FALSE(replace_range(ui, region, 0, 0, "x"));
  undo_redo(ui, node::NodeId{5, 5}, true);
  move_line(ui, region, true, false);
  EXPECT_EQ(index_at_point(ui, region, 0, 0), 0u);
}

}  // namespace
}  // namespace dori_ui::textinput
