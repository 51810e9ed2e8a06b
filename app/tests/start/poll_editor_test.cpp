// The poll editor over the shell against the loopback service: the form a
// new and an existing poll open with, the answer rows and their limits,
// the save request's body from the form (key order included) on a fake
// wall clock, a failed save, the picture's upload, the deletion, and both
// forms described and the new one pictured (DORI_UPDATE_GOLDEN=1 writes
// them anew).

#include "dori/launcher/screens/news/poll_editor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/image.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/staff_world.hpp"

namespace dori_launcher::screens::news::poll_editor {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;

// Milliseconds since 1970, the unit of closesAt. The fake wall clock stands at this value and the
// tests also hand it to save_body and chosen_end, so an expected end is plain arithmetic on it.
constexpr std::int64_t kNow = 1'750'000'000'000;
// 24 x 60 x 60 x 1000 milliseconds.
constexpr std::int64_t kDay = 86'400'000;

// The digit serves to tell pictures apart: picture_name('a') is 32 times "a" and then ".png". The
// upload replies below hand out names of this form.
std::string picture_name(char digit) { return std::string(32, digit) + ".png"; }

// The pixel vector must hold width times height entries, here 32. Both the image and its encoding
// are dereferenced unchecked, so a failure to encode ends the test run and not just one
// expectation.
std::string small_png() {
  const std::vector<std::uint32_t> pixels(8 * 4, 0xFF3366AAu);
  const auto png = dori_ui::image::Image::from_argb(8, 4, pixels)->encode_png();
  return std::string(png->begin(), png->end());
}

// The texts count from 1 while the rows count from 0, so row 1 starts as "Answer text 2". The
// removal test uses this to see which rows are left.
Json answers_of(std::size_t n) {
  Json options = Json::array();
  for (std::size_t i = 0; i < n; ++i) options.push_back(Json{{"text", "Answer text " + std::to_string(i + 1)}, {"votes", 3}});
  return options;
}

// A poll with everything the form can take over, its end two days ahead of kNow. It is built anew
// on each call, so a test may change or erase keys in its own copy.
Json existing_poll() {
  return Json{{"id", "p7"},
              {"question", "Which map do you play most?"},
              {"description", "Pick **one**."},
              {"options", Json::array({Json{{"text", "Islands"}, {"votes", 4}}, Json{{"text", "Caves"}, {"votes", 2}}})},
              {"multi", true},
              {"closesAt", kNow + 2 * kDay},
              {"closed", false},
              {"resultsVisible", true},
              {"showResults", "always"},
              {"totalVotes", 6}};
}

// Holds one editor at a time over the staff shell. Node ids and the form belong to the dialog
// opened last, so a test closes one form before it opens the next and asks for the ids again.
struct EditorWorld : testing::StaffWorld {
  dori::testsupport::FakeClock clock;
  Editor editor;

  // Set while the world is built, so the clock already stands at kNow when a test opens its first
  // form.
  EditorWorld() { clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNow))); }
  // The pulses and the layout bring the dialog up before a test looks into it. The reference
  // returned is to the member, so a later open changes what it refers to.
  Editor& open(const std::optional<Json>& poll) {
    editor = poll_editor::open(ui(), poll);
    shell.world.pulses(2);
    ui().layout();
    return editor;
  }
  std::optional<NodeId> shown(const std::string& text) { return in_dialog(text); }
  // A missing text is a failed expectation and gives a default id, so the test goes on to its
  // other checks instead of reading an empty optional. The search covers the dialog and not the
  // page under it.
  NodeId press(const std::string& text) {
    const std::optional<NodeId> button = shown(text);
    EXPECT_TRUE(button) << text;
    if (button) ui().fire_action(*button);
    return button.value_or(NodeId{});
  }
  // The dialog's buttons, as the bar orders them.
  std::vector<std::string> bar() {
    std::vector<std::string> out;
    for (const auto& b : *editor.buttons) out.push_back(b.label);
    return out;
  }
  const Form& form() { return editor.form; }
  // The answers box may hold the votes hint after the rows, so this can be one longer than the
  // form's list of answers.
  std::vector<NodeId> rows() { return ui().children(form()->answers_box); }
  // The row's second child, after its text field. at() throws for a row that does not exist, and
  // also for the hint if that has no second child.
  NodeId remove_button(std::size_t row) { return ui().children(rows().at(row)).at(1); }
  bool disabled(NodeId n) { return ui().node(n) && ui().node(n)->disabled; }
  // Gives "" for a node that is no text input as well as for a field with no prompt, so comparing
  // with "" would not tell the two apart.
  std::string prompt(NodeId field) {
    const auto* input = ui().node(field)->kind.get<dori_ui::node::TextInputData>();
    return input && input->prompt ? std::string(*input->prompt) : "";
  }
  void type(NodeId field, const std::string& text) { ui().set_input_text(field, text); }
  // Enter pressed in the field, as the keyboard delivers it.
  void enter_in(NodeId field) {
    // The key events are given to the window and not to a field, so the focus has to be moved
    // first. The press is followed by its release, as a real keystroke is.
    ui().focus(field);
    dori_ui::event::handle_key_event(ui(), shell.handles.window, key::kEnter, true, {});
    dori_ui::event::handle_key_event(ui(), shell.handles.window, key::kEnter, false, {});
  }
  std::string status() { return ui().text(form()->status); }
};

TEST(PollEditor, ANewPollOpensWithTwoEmptyAnswersAWeekAndCreate) {
  EditorWorld w;
  w.open(std::nullopt);
  ASSERT_TRUE(w.dialog_open());
  EXPECT_TRUE(w.shown("Ask the community"));
  EXPECT_FALSE(w.shown("New poll")) << "the title is not shown";
  EXPECT_EQ(w.bar(), (std::vector<std::string>{"Cancel", "Create poll"})) << "in the bar's order";
  // Two is the least number of answers, so both rows start blank and neither can be removed. The
  // prompts count from 1.
  ASSERT_EQ(w.form()->answers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(w.ui().text(w.form()->answers[i]), "");
    EXPECT_EQ(w.prompt(w.form()->answers[i]), "Answer " + std::to_string(i + 1));
    EXPECT_TRUE(w.disabled(w.remove_button(i)));
  }
  EXPECT_EQ(w.rows().size(), 2u) << "no hint for a new poll";
  EXPECT_EQ(std::string(*w.ui().combo_value(w.editor.ends)), "1 week");
  // The choices start with "Never ends", followed by 1, 3 and 7 days, so index 3 is the week.
  // Checking both text and index catches a reordered list.
  EXPECT_EQ(w.ui().selected_index(w.editor.ends), 3u);
  EXPECT_FALSE(w.disabled(w.form()->add_button));
  EXPECT_TRUE(w.ui().children(w.form()->picture_holder).empty());
  EXPECT_EQ(w.prompt(w.editor.question), "Question - e.g. \"What should we add next?\"");
  EXPECT_EQ(w.ui().focused_node(w.shell.handles.window), w.editor.question) << "the first field has the focus";

  w.press("Cancel");
  // Settling lets the closing dialog go and would also let a request started by mistake reach the
  // server before the two checks below.
  EXPECT_TRUE(w.shell.world.settle());
  EXPECT_FALSE(w.dialog_open());
  EXPECT_TRUE(w.sent("/v1/admin/news/poll").empty()) << "Cancel sends nothing";
}

TEST(PollEditor, AnswerRowsComeAndGoWithinTheirLimits) {
  EditorWorld w;
  {
    Json one = existing_poll();
    // One stored answer is fewer than a poll may have, so the form fills up with a blank second
    // row.
    one["options"] = Json::array({Json{{"text", "Only"}}});
    w.open(one);
    ASSERT_EQ(w.form()->answers.size(), 2u);
    EXPECT_EQ(w.ui().text(w.form()->answers[0]), "Only");
    EXPECT_EQ(w.ui().text(w.form()->answers[1]), "");
    ASSERT_EQ(w.rows().size(), 3u) << "the rows and the hint";
    EXPECT_EQ(w.ui().text(w.rows().back()), "Changing the number of answers resets the votes.");
    EXPECT_EQ(w.bar(), (std::vector<std::string>{"Delete poll", "Cancel", "Save"}));
    EXPECT_TRUE(w.ui().has_class(*w.shown("Delete poll"), "danger-ghost-button"));
    // Adding rebuilds the rows without the hint. The box therefore holds three children before and
    // after: two rows and the hint, then three rows.
    w.enter_in(w.form()->answers[1]);
    EXPECT_EQ(w.form()->answers.size(), 3u) << "Enter in the last field adds one";
    EXPECT_EQ(w.ui().focused_node(w.shell.handles.window), w.form()->answers[2]);
    EXPECT_EQ(w.rows().size(), 3u) << "the hint went with the first rebuild";
    EXPECT_FALSE(w.disabled(w.remove_button(0))) << "three answers: each can go";
    // Field 1 was the last one when the form opened but has field 2 after it now. Its Enter still
    // adds an answer, which makes four.
    w.enter_in(w.form()->answers[1]);
    EXPECT_EQ(w.form()->answers.size(), 4u) << "a field that was the last once still adds";
    EXPECT_TRUE(w.sent("/v1/admin/news/poll").empty()) << "adding saves nothing";
    // Field 0 had another after it from the start, so its Enter saves. No reply is set up for the
    // save here, and the refusal that comes back gives the status awaited next.
    w.enter_in(w.form()->answers[0]);
    EXPECT_EQ(w.form()->answers.size(), 4u) << "one that never was adds nothing";
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "The Dori server turned that down"; }))
        << "Enter there saves, as in the question";
    EXPECT_EQ(w.sent("/v1/admin/news/poll").size(), 1u);
    w.press("Cancel");
    EXPECT_TRUE(w.shell.world.settle());
  }
  {
    // A stored poll may have more answers than the form lets one add. All twelve are shown, none
    // is cut off, and just the adding is held.
    Json twelve = existing_poll();
    twelve["options"] = answers_of(12);
    w.open(twelve);
    ASSERT_EQ(w.form()->answers.size(), 12u);
    EXPECT_EQ(w.prompt(w.form()->answers[11]), "Answer 12");
    EXPECT_TRUE(w.disabled(w.form()->add_button));
    w.enter_in(w.form()->answers[11]);
    EXPECT_EQ(w.form()->answers.size(), 12u) << "Enter adds nothing beyond ten";
    EXPECT_TRUE(w.dialog_open()) << "nor saves";
    // Adding needs fewer than ten answers. From twelve the removals leave 11, 10 and 9, so the
    // button stays disabled after the first two and is enabled after the third.
    for (int removed = 1; removed <= 3; ++removed) {
      const NodeId gone = w.form()->answers[1];
      w.ui().fire_action(w.remove_button(1));
      EXPECT_FALSE(w.ui().live(gone)) << "the field goes with its row";
      EXPECT_EQ(w.disabled(w.form()->add_button), removed < 3) << removed;
    }
    // Removing row 1 three times took the texts 2, 3 and 4. Text 5 moved up into the row, and its
    // prompt was renumbered to the row's new place.
    EXPECT_EQ(w.ui().text(w.form()->answers[1]), "Answer text 5");
    EXPECT_EQ(w.prompt(w.form()->answers[1]), "Answer 2");
    w.ui().fire_action(w.form()->add_button);
    EXPECT_EQ(w.form()->answers.size(), 10u);
    EXPECT_TRUE(w.disabled(w.form()->add_button)) << "at ten";
    // The action is fired on the disabled button on purpose: the count must stay at ten for this
    // way in as well.
    w.ui().fire_action(w.form()->add_button);
    EXPECT_EQ(w.form()->answers.size(), 10u);
    while (w.form()->answers.size() > 2) w.ui().fire_action(w.remove_button(0));
    // The loop above took rows away down to the minimum of two, where both remove buttons are held
    // again.
    EXPECT_TRUE(w.disabled(w.remove_button(0)));
    EXPECT_TRUE(w.disabled(w.remove_button(1)));
    w.press("Cancel");
  }
}

TEST(PollEditor, TheSaveBodyFollowsTheForm) {
  // The end of the body for a poll with one choice, no end and not closed. Bodies are compared as
  // dumped text, so a key in another place fails the test just as a wrong value does.
  const char* fixed = R"("multi":false,"showResults":"after_vote","closesAt":0,"closed":false})";
  // The week's end is kNow + 604800000 = 1750604800000. " a " keeps its spaces, while answers of
  // nothing but white space, the wide U+3000 among them, are left out. Stored values of another
  // type are dropped: the number 5 as an id, 7 and {"text":3} as options. An end of -3 or the
  // floating 1.5e12 becomes 0. The image key stands between description and options, and is absent
  // without a picture.
  const struct {
    const char* name;
    std::optional<Json> poll;
    std::vector<std::string> answers;  // typed into the fields in order
    std::string body;
  } cases[] = {
      {"new, a week", std::nullopt, {"Minimap", " a "},
       R"({"question":"","description":"","options":["Minimap"," a "],"multi":false,"showResults":"after_vote","closesAt":)" +
           std::to_string(kNow + 7 * kDay) + R"(,"closed":false})"},
      {"blank answers left out", Json{{"id", 5}, {"closesAt", -3}}, {"", "  \t", "\u3000"},
       std::string(R"({"question":"","description":"","options":[],)") + fixed},
      {"existing, everything kept", existing_poll(), {},
       R"({"id":"p7","question":"Which map do you play most?","description":"Pick **one**.","options":["Islands","Caves"],"multi":true,"showResults":"after_vote","closesAt":)" +
           std::to_string(kNow + 2 * kDay) + R"(,"closed":false})"},
      {"a picture and an ended poll",
       Json{{"id", "p8"}, {"image", picture_name('a')}, {"closed", true}, {"closesAt", 1.5e12},
            {"options", Json::array({7, Json{{"text", 3}}, Json{{"text", "Yes"}}})}},
       {},
       R"({"id":"p8","question":"","description":"","image":")" + picture_name('a') +
           R"(","options":["Yes"],"multi":false,"showResults":"after_vote","closesAt":0,"closed":true})"},
  };
  EditorWorld w;
  for (const auto& c : cases) {
    w.open(c.poll);
    // A form opens with two rows, so a third answer needs a row added before it can be typed. The
    // loop adds until row i exists.
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      while (w.form()->answers.size() <= i) w.ui().fire_action(w.form()->add_button);
      w.type(w.form()->answers[i], c.answers[i]);
    }
    EXPECT_EQ(save_body(w.ui(), w.editor, kNow).dump(), c.body) << c.name;
    // Closed and settled before the next case opens its form, so that looking up "Cancel" by its
    // text cannot meet the previous dialog.
    w.press("Cancel");
    EXPECT_TRUE(w.shell.world.settle());
  }
  // What is ticked and typed goes as it is.
  w.open(existing_poll());
  // Unlike blank answers, the question is not tidied: its outer spaces go out as typed, and so
  // does the line break in the description.
  w.type(w.editor.question, "  Spaced  ");
  w.type(w.editor.details, "Line one\nline two");
  // Ticked means "always". The unticked box of the cases above gave "after_vote".
  w.ui().set_selected(w.editor.results, true);
  w.ui().set_selected(w.editor.multi, false);
  w.ui().set_selected(w.editor.closed, true);
  const Json body = save_body(w.ui(), w.editor, kNow);
  EXPECT_EQ(body["question"], "  Spaced  ");
  EXPECT_EQ(body["description"], "Line one\nline two");
  EXPECT_EQ(body["showResults"], "always");
  EXPECT_EQ(body["multi"], false);
  EXPECT_EQ(body["closed"], true);
  w.press("Cancel");
}

TEST(PollEditor, TheEndTimeByChoiceAndTheKeptEnd) {
  const std::int64_t past = kNow - 5 * kDay;
  EditorWorld w;
  w.open(std::nullopt);
  // The offset for each index: none, then 1, 3, 7, 14 and 30 days in milliseconds.
  const std::int64_t after[] = {0, kDay, 259'200'000, 604'800'000, 1'209'600'000, 2'592'000'000};
  for (std::size_t i = 0; i < std::size(after); ++i) {
    w.ui().select(w.editor.ends, i);
    // Index 0 must give a plain 0, which stands for no end. Adding its offset to kNow would make a
    // poll that ends at once.
    EXPECT_EQ(chosen_end(w.ui(), w.editor, kNow), after[i] == 0 ? 0 : kNow + after[i]) << i;
  }
  w.ui().select(w.editor.ends, std::nullopt);
  EXPECT_EQ(chosen_end(w.ui(), w.editor, kNow), 0) << "nothing chosen is the first item";
  w.ui().select(w.editor.ends, 1);
  // The time is raised to 0 before the day is added, so the result is 86400000 and not 86399960.
  EXPECT_EQ(chosen_end(w.ui(), w.editor, -40), kDay) << "a clock before 1970 is 0";
  w.press("Cancel");
  ASSERT_TRUE(w.shell.world.settle());

  Json ended = existing_poll();
  ended["closesAt"] = past;
  w.open(ended);
  // A usable stored end adds an item that keeps it. The durations move down by one, so the day, at
  // index 1 in a new poll, is at index 2 here.
  EXPECT_EQ(std::string(*w.ui().combo_value(w.editor.ends)), "Keep current end date");
  EXPECT_EQ(chosen_end(w.ui(), w.editor, kNow), past) << "kept, though past";
  w.ui().select(w.editor.ends, 2);
  EXPECT_EQ(chosen_end(w.ui(), w.editor, kNow), kNow + kDay);
  w.press("Cancel");
  ASSERT_TRUE(w.shell.world.settle());

  // No end, a negative one, a floating number, a string, and 2^64 - 1, which does not fit a signed
  // 64-bit integer. None can be kept, so the list has its six plain items without the one for
  // keeping.
  for (const Json& end : {Json(0), Json(-5), Json(1.7e12), Json("soon"), Json(18446744073709551615u)}) {
    Json poll = existing_poll();
    poll["closesAt"] = end;
    w.open(poll);
    EXPECT_EQ(std::string(*w.ui().combo_value(w.editor.ends)), "Never ends") << end.dump();
    EXPECT_EQ(w.ui().node(w.editor.ends)->kind.get<dori_ui::node::ComboBoxData>()->items.size(), 6u);
    EXPECT_EQ(save_body(w.ui(), w.editor, kNow)["closesAt"], 0);
    w.press("Cancel");
    ASSERT_TRUE(w.shell.world.settle());
  }
}

TEST(PollEditor, SavingSendsOnceShowsAFailureAndReopensNews) {
  EditorWorld w;
  // The replies are used in this order, one for each request: a refusal with a message, a failure
  // with an empty message, then success. A request too many would shift them.
  w.server().sequence("POST", "/v1/admin/news/poll",
                      {Reply::json(R"({"error":"Question required"})", 400), Reply::json(R"({"error":""})", 500),
                       Reply::json(R"({"ok":true})")});
  w.open(std::nullopt);
  w.type(w.editor.question, "Best biome?");
  const NodeId create = *w.shown("Create poll");
  w.ui().fire_action(create);
  // The status and the held button are there before any pulse, so the second press right after
  // finds the save already running.
  EXPECT_EQ(w.status(), "Saving...");
  EXPECT_TRUE(w.disabled(create));
  w.ui().fire_action(create);
  // A message from the server is shown word for word. The next reply's empty message is replaced
  // by "Something went wrong", so the status is not left blank.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Question required"; }));
  EXPECT_FALSE(w.disabled(create)) << "enabled again";
  EXPECT_EQ(w.sent("/v1/admin/news/poll").size(), 1u) << "one request while it ran";
  EXPECT_EQ(w.ui().text(w.editor.question), "Best biome?") << "the form keeps what was typed";

  w.ui().fire_action(create);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Something went wrong"; }));
  // The body is made when the button is pressed and not when the form opened, so this answer is in
  // the third request. The second row is still blank and is left out.
  w.type(w.form()->answers[0], "Desert");
  w.ui().fire_action(create);
  ASSERT_TRUE(w.shell.world.settle());
  const auto sent = w.sent("/v1/admin/news/poll");
  // Three presses went out. The one made while the first save ran is not among them.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Json::parse(sent[2].body)["options"], Json::array({"Desert"})) << "the form as it is then";
  EXPECT_EQ(sent[2].header("Content-Type"), "application/json");
  EXPECT_FALSE(w.dialog_open());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news") << "News again";
  EXPECT_GE(w.server().count("GET", "/v1/news"), 1u) << "which loads the feed";
}

TEST(PollEditor, APictureUploadsShowsFromTheCacheAndCanBeRemoved) {
  EditorWorld w;
  dori::testsupport::TempDir files;
  dori::testsupport::write_file(files.path() / "first.png", small_png());
  // Both files hold the same picture. The bytes added at the end are what the route goes by to
  // tell the second upload from the first.
  dori::testsupport::write_file(files.path() / "second.png", small_png() + "second");
  // The first upload's reply waits until the second one has come back.
  testing::HeldReplies held;
  held.body = R"({"id":")" + picture_name('a') + R"("})";
  const testing::ReleasedAtEnd release{held};
  w.server().route("POST", "/v1/admin/news/image", [&](const RecordedRequest& r) {
    if (r.body.ends_with("second")) return Reply::json(R"({"id":")" + picture_name('b') + R"("})");
    return held.answer();
  });
  w.open(std::nullopt);

  // The file is read after the call returns: the status first says "Uploading...", and the file's
  // error follows with a later pulse.
  upload_picture(w.ui(), w.form(), (files.path() / "missing.png").string());
  EXPECT_EQ(w.status(), "Uploading...");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() != "Uploading..."; }));
  EXPECT_EQ(w.status(), "No such file or directory") << "the file's error";
  EXPECT_FALSE(w.form()->picture);

  // Started without waiting, so both are on their way together. The second is answered first and
  // clears the status although the first is still held.
  upload_picture(w.ui(), w.form(), (files.path() / "first.png").string());
  upload_picture(w.ui(), w.form(), (files.path() / "second.png").string());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.form()->picture == picture_name('b'); }));
  EXPECT_EQ(w.status(), "");
  // The first upload now ends last and replaces the picture. What counts is the order in which
  // uploads end, not the one in which they began.
  held.release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.form()->picture == picture_name('a'); }))
      << "the later completion wins";
  ASSERT_TRUE(w.shell.world.settle());
  const auto uploads = w.sent("/v1/admin/news/image");
  // The missing file made no request, so these are the first and the second file.
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].header("Content-Type"), "application/octet-stream");
  const std::vector<NodeId> shown = w.ui().children(w.form()->picture_holder);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(w.ui().has_class(shown[0], "news-cover"));
  EXPECT_EQ(w.ui().node(shown[0])->pref_width, 420);
  EXPECT_EQ(w.ui().node(shown[0])->max_height, 110);
  EXPECT_TRUE(w.ui().lookup_all(shown[0], "ImageView").size() >= 2u) << "the watermark's logo and the picture";
  // The upload put the bytes into the picture cache under the name the server gave, so the cover
  // needs no request of its own.
  EXPECT_EQ(w.server().count("GET", "/v1/news/image/" + picture_name('a')), 0u) << "from the cache, no download";
  EXPECT_EQ(save_body(w.ui(), w.editor, kNow)["image"], picture_name('a'));

  w.press("Remove image");
  // Removing empties the holder and drops the image key from the body altogether instead of
  // sending an empty name.
  EXPECT_TRUE(w.ui().children(w.form()->picture_holder).empty());
  EXPECT_FALSE(save_body(w.ui(), w.editor, kNow).contains("image"));
  w.press("Add image...");
  w.shell.world.pulses(2);
  EXPECT_EQ(w.sent("/v1/admin/news/image").size(), 2u) << "no dialog shows headless: nothing happens";
  w.press("Cancel");
}

TEST(PollEditor, DeletingAsksFirstAndSendsTheId) {
  EditorWorld w;
  Json poll = existing_poll();
  // Without an id the editor still opens as one for an existing poll, and the delete request
  // carries an empty string.
  poll.erase("id");
  w.open(poll);
  w.press("Delete poll");
  w.shell.world.pulses(2);
  EXPECT_TRUE(w.shown("Delete this poll?"));
  EXPECT_TRUE(w.shown("Its votes are deleted too."));
  // The editor has a Cancel too. The lookup takes the topmost layer, so this closes the question
  // and leaves the form.
  w.press("Cancel");  // the confirmation's, the last layer's
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.sent("/v1/admin/news/poll/delete").empty()) << "Cancel sends nothing";
  EXPECT_TRUE(w.dialog_open()) << "the editor stays";

  // While the delete is on its way Delete and Save are held: Delete and
  // its confirmation again send no second delete, Save sends nothing.
  const auto confirm = [&](int code, const char* reply) {
    // Shared with the route, which stays on the server after this lambda has returned. A local
    // captured by reference would be gone by then.
    const auto held = std::make_shared<testing::HeldReplies>();
    held->status = code;
    held->body = reply;
    const testing::ReleasedAtEnd release{*held};
    w.server().route("POST", "/v1/admin/news/poll/delete", [held](const RecordedRequest&) { return held->answer(); });
    // Both buttons are taken while the editor is the topmost layer. Once the question is up, a
    // lookup by text searches that instead.
    const NodeId remove = w.press("Delete poll");
    const NodeId save = *w.shown("Save");
    w.shell.world.pulses(2);
    w.press("OK");
    // From here the delete has reached the server and waits there, so the checks below run while
    // it is under way. An ASSERT in this lambda leaves the lambda and not the test.
    ASSERT_TRUE(testing::StartWorld::wait_for([&] { return held->count() == 1; }));
    EXPECT_TRUE(w.disabled(remove));
    EXPECT_TRUE(w.disabled(save));
    w.ui().fire_action(remove);
    w.shell.world.pulses(2);
    // The question may or may not come up again. Either is accepted, since what counts is that no
    // second delete is sent.
    if (w.shown("Delete this poll?")) w.press("OK");
    w.ui().fire_action(save);
    held->release();
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(held->count(), 1) << "one delete";
    EXPECT_TRUE(w.sent("/v1/admin/news/poll").empty()) << "no save against a poll being deleted";
  };
  confirm(404, R"({"error":"Gone already"})");
  EXPECT_EQ(w.status(), "Gone already");
  EXPECT_TRUE(w.dialog_open());
  // A refused delete lets both buttons go again, so it can be repeated, which the next call does.
  for (const char* button : {"Delete poll", "Save"}) EXPECT_FALSE(w.disabled(*w.shown(button))) << button;
  confirm(200, R"({"ok":true})");
  const auto sent = w.sent("/v1/admin/news/poll/delete");
  // One delete for each of the two rounds, the refused one and the one that went through.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body, R"({"id":""})");
  EXPECT_FALSE(w.dialog_open());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news");
}

TEST(PollEditor, BothFormsDescribedAndTheNewOnePictured) {
  EditorWorld w;
  w.open(std::nullopt);
  // The entrance has to end first: a dialog painted or described halfway in would differ from run
  // to run.
  ASSERT_TRUE(w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(w.ui(), w.editor.pane), "poll_editor_new");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "poll_editor_new_x1"));
  w.press("Cancel");
  // The first dialog must be gone before the second form is opened and described.
  ASSERT_TRUE(w.shell.settle_motion());
  w.open(existing_poll());
  ASSERT_TRUE(w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(w.ui(), w.editor.pane), "poll_editor_edit");
  w.press("Cancel");
}

}  // namespace
}  // namespace dori_launcher::screens::news::poll_editor
