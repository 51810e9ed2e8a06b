// The post editor over the shell against the loopback service: a new post
// and an edited one, saving and publishing with every key kept in place,
// the preview built once for a burst of edits, leaving, importing a post
// file with its local pictures, the Basics and block editors, picture
// uploads by pick and drop, and the page pictured (DORI_UPDATE_GOLDEN=1
// writes it anew).

#include "dori/launcher/screens/news/editor.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/staff_world.hpp"

namespace dori_launcher::screens::news::editor {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_ui::ui::Ui;

// picture_id('c') is 32 times "c" and then ".png". Each reply hands out its own digit, so a test
// can see which upload filled which key.
std::string picture_id(char digit) { return std::string(32, digit) + ".png"; }

// A picture of that size: each size its own bytes.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  // The width is widened first, so the product is worked out in std::size_t and not in 32 bits.
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF884422u);
  const auto png = dori_ui::image::Image::from_argb(width, height, pixels)->encode_png();
  return std::string(png->begin(), png->end());
}

// 6 x 4 differs from the sizes the upload test sends to its special replies, so there it falls
// through to the digit 'c'.
std::string tiny_png() { return png_of(6, 4); }

// A published post. Its author and views have no field in the tests below, which makes it fit for
// checking that a save keeps keys it does not edit. Each call parses a new one, free to be
// changed.
Json feed_post() {
  return Json::parse(R"({"id":"a1","title":"Spring drop","summary":"Capes.","tag":"News","published":true,
    "publishedAt":1741348800000,"author":"Dori Team","views":12,"blocks":[{"type":"text","text":"Hi"}]})");
}

// Holds the page opened last and its state. Opening again replaces both, so ids of fields and
// boxes from an earlier page must not be used afterwards.
struct EditorWorld : testing::StaffWorld {
  dori::testsupport::TempDir files;
  NodeId page;
  State state;

  // The page is set as the shell's content before its state is fetched, and motion has ended on
  // return. It gives back nothing because ASSERT needs a void function. A failed one leaves open
  // and not the test.
  void open(const std::optional<Json>& post) {
    page = build(ui(), post);
    shell.app->set_content(ui(), page);
    state = state_of(ui(), page);
    ASSERT_TRUE(state);
    ASSERT_TRUE(shell.settle_motion());
  }
  std::optional<NodeId> find(const std::string& text) { return shell.find_text(page, text); }
  // Searches the page, so the buttons of a question over it need in_dialog. A missing text fails
  // the expectation and gives a default id, and the test goes on.
  NodeId press(const std::string& text) {
    const std::optional<NodeId> n = find(text);
    EXPECT_TRUE(n) << text;
    if (n) ui().fire_action(*n);
    return n.value_or(NodeId{});
  }
  std::string status() { return ui().text(state->status_label); }
  std::vector<NodeId> boxes() { return ui().children(state->blocks_holder); }
  // The box's field of that CSS type ("TextField", "TextArea"), in order.
  NodeId field_in(NodeId under, const char* type, std::size_t at = 0) { return ui().lookup_all(under, type).at(at); }
  // A box's first child is its header, whose buttons start at its third child: 0 moves the block
  // up, 1 moves it down and 2 removes it. Changes rebuild the boxes, so the button is looked up
  // anew for each press.
  NodeId header_button(std::size_t box, std::size_t at) {
    return ui().children(ui().children(boxes().at(box)).at(0)).at(2 + at);
  }
  bool disabled(NodeId n) { return ui().node(n) && ui().node(n)->disabled; }
  // Written into the test's own folder, next to the other files, which is where a relative "file:"
  // name in an imported post is looked for. A name used again replaces the earlier file.
  std::string file(const std::string& name, const std::string& bytes) {
    dori::testsupport::write_file(files.path() / name, bytes);
    return (files.path() / name).string();
  }
};

TEST(PostEditor, ANewPostIsRefusedWithoutATitleAndPublishedWithoutAnId) {
  EditorWorld w;
  w.server().route("POST", "/v1/admin/news/post",
                   Reply::json(R"({"id":"n1","title":"  Hello ","published":true,"publishedAt":1741348800000})"));
  w.open(std::nullopt);
  for (const char* text : {"New post", "Save draft", "Publish", "Import post...", "LIVE PREVIEW", "Basics",
                           "Cover image", "Content", "+ Heading", "+ Button"}) {
    EXPECT_TRUE(w.find(text)) << text;
  }
  ASSERT_EQ(w.boxes().size(), 1u);
  // The header's first child is the label of the block's type. A new post starts with one empty
  // text block.
  EXPECT_EQ(w.ui().text(w.ui().children(w.ui().children(w.boxes()[0]).at(0)).at(0)), "TEXT");
  const NodeId tag = w.ui().lookup_all(w.state->basics_holder, ".combo-box").at(0);
  EXPECT_EQ(std::string(*w.ui().combo_value(tag)), "Update");

  // A title of spaces counts as none. The refusal comes at once, and the pulses after it would let
  // a request sent by mistake show up.
  w.ui().set_input_text(w.field_in(w.state->basics_holder, "TextField"), "   ");
  w.press("Publish");
  EXPECT_EQ(w.status(), "Give the post a title first.");
  w.shell.world.pulses(2);
  EXPECT_TRUE(w.sent("/v1/admin/news/post").empty());

  // The title is checked for being blank but is not trimmed: the body below has it with its
  // spaces.
  w.ui().set_input_text(w.field_in(w.state->basics_holder, "TextField"), "  Hello ");
  w.press("Publish");
  EXPECT_EQ(w.status(), "Publishing...");
  ASSERT_TRUE(w.shell.settle_motion());
  const auto sent = w.sent("/v1/admin/news/post");
  ASSERT_EQ(sent.size(), 1u);
  // Compared as text, so the order of the keys counts. There is no id, by which the server could
  // take it for an existing post, and published comes last.
  EXPECT_EQ(sent[0].body,
            R"({"title":"  Hello ","summary":"","tag":"Update","blocks":[{"type":"text","text":""}],"published":true})");
  // The editor has been replaced by the page of the post in the reply, which is why the texts are
  // looked for there and not in w.page.
  const NodeId shown = w.shell.shown_page();
  EXPECT_TRUE(w.shell.find_text(shown, "Edit")) << "the stored post's page, for staff";
  EXPECT_TRUE(w.shell.find_text(shown, "Delete"));
  EXPECT_TRUE(w.shell.find_text(shown, "  Hello "));
}

// A save on its way holds both save buttons: neither a second press nor the
// other button stores the new post again, and its end lets them go.
TEST(PostEditor, ASaveOnItsWayHoldsBothButtons) {
  EditorWorld w;
  // The route refers to held, so that must outlast the requests. release is declared later and is
  // therefore destroyed first, also after a failed ASSERT.
  testing::HeldReplies held;
  held.body = R"({"error":"Busy"})";
  held.status = 500;
  const testing::ReleasedAtEnd release{held};
  w.server().route("POST", "/v1/admin/news/post", [&](const RecordedRequest&) { return held.answer(); });
  w.open(std::nullopt);
  w.ui().set_input_text(w.field_in(w.state->basics_holder, "TextField"), "Hello");
  // The items are worked out from left to right: "Save draft" is looked up before Publish is
  // pressed, and the press gives the id of the second button.
  const NodeId buttons[] = {*w.find("Save draft"), w.press("Publish")};
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() >= 1; }));
  for (const NodeId button : buttons) EXPECT_TRUE(w.disabled(button));
  // Tried through the buttons and by calling save directly, so the hold must be in save itself and
  // not just in the disabled buttons. A save let through as a draft would also change the status.
  w.press("Publish");
  w.press("Save draft");
  save(w.ui(), w.state, true);
  save(w.ui(), w.state, false);
  EXPECT_EQ(w.status(), "Publishing...");
  // Gives a second request, had one been started, time to arrive and be counted.
  w.shell.world.pulses(3);
  EXPECT_EQ(held.count(), 1) << "one post on its way";

  held.release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Busy"; }));
  for (const NodeId button : buttons) EXPECT_FALSE(w.disabled(button));
  EXPECT_EQ(w.sent("/v1/admin/news/post").size(), 1u);
  // The replies are no longer held, so this one is answered without a further release. The count
  // reaching two shows that the failed save did not leave the hold on.
  w.press("Save draft");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() >= 2; })) << "a failed save can be tried again";
}

TEST(PostEditor, UnpublishKeepsEveryKeyInPlaceAndAFailureShows) {
  EditorWorld w;
  // An empty error text is replaced by "Something went wrong", so the status is not left blank.
  w.server().sequence("POST", "/v1/admin/news/post", {Reply::json(R"({"error":""})", 500)});
  w.open(feed_post());
  EXPECT_TRUE(w.find("Edit post"));
  EXPECT_TRUE(w.find("Save changes"));
  w.press("Unpublish");
  EXPECT_EQ(w.status(), "Saving...");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Something went wrong"; }));
  const auto sent = w.sent("/v1/admin/news/post");
  ASSERT_EQ(sent.size(), 1u);
  // Built from the post that was opened with one value changed. Comparing the dumps shows that
  // published kept its place and that author and views went along.
  Json expected = feed_post();
  expected["published"] = false;
  EXPECT_EQ(sent[0].body, expected.dump()) << "every key, in its place";
  // The new value of published goes into the body alone. After the failure the post still counts
  // as published, as it does on the server.
  EXPECT_EQ(w.state->post, feed_post()) << "the working post is not changed";

  // A string is not read as true. The post gets the buttons of a draft instead of "Save changes"
  // and "Unpublish".
  Json odd = feed_post();
  odd["published"] = "yes";
  w.open(odd);
  EXPECT_TRUE(w.find("Save draft")) << "a published that is no boolean is a draft";
  EXPECT_TRUE(w.find("Publish"));
}

TEST(PostEditor, ABurstOfEditsBuildsThePreviewOnce) {
  EditorWorld w;
  w.open(std::nullopt);
  ASSERT_EQ(w.state->previews, 1u) << "built with the page";
  const NodeId title = w.field_in(w.state->basics_holder, "TextField");
  // No pulse runs between the edits, so the rebuild they ask for is still to come and the count
  // stays at one.
  for (const char* text : {"S", "Sp", "Spr", "Spri", "Sprin"}) w.ui().set_input_text(title, text);
  EXPECT_EQ(w.state->previews, 1u) << "nothing at once";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.state->previews > 1; }));
  // Waiting on after the first rebuild matters: if each edit had its own, the others would follow
  // here and push the count past two.
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.state->previews, 2u) << "once for the five";
  EXPECT_TRUE(w.shell.find_text(w.state->preview_holder, "Sprin"));
  EXPECT_EQ(w.state->post["title"], "Sprin");
}

TEST(PostEditor, LeavingAsksFirst) {
  EditorWorld w;
  w.open(feed_post());
  const std::vector<NodeId> backs = w.ui().lookup_all(w.page, ".back-arrow");
  ASSERT_EQ(backs.size(), 1u);
  // Nothing was edited, and the question comes all the same. The first answer is Cancel, so the
  // same arrow can be used again below.
  w.ui().fire_action(backs[0]);
  w.shell.world.pulses(2);
  EXPECT_TRUE(w.in_dialog("Leave the editor?"));
  EXPECT_TRUE(w.in_dialog("Unsaved changes to this post are lost."));
  w.ui().fire_action(*w.in_dialog("Cancel"));
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(w.ui().live(w.page)) << "Cancel keeps the editor";
  w.ui().fire_action(backs[0]);
  w.shell.world.pulses(2);
  w.ui().fire_action(*w.in_dialog("OK"));
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "news");
}

TEST(PostEditor, ImportingAPostFile) {
  EditorWorld w;
  // The first upload is answered with 'c' and the second with 'd'. The checks at the end thus also
  // show that the cover is sent before the block's picture.
  w.server().sequence("POST", "/v1/admin/news/image",
                      {Reply::json(R"({"id":")" + picture_id('c') + R"("})"),
                       Reply::json(R"({"id":")" + picture_id('d') + R"("})")});
  const std::string picture = w.file("cover.png", tiny_png());
  // A folder apart from the post file, so this picture can be found by its absolute path alone.
  dori::testsupport::TempDir elsewhere;
  dori::testsupport::write_file(elsewhere.path() / "inside.png", tiny_png() + "2");
  const std::string inside = (elsewhere.path() / "inside.png").string();
  // Named like a picture but holding text. It serves as a cover that must be refused, and as a
  // block that is a bare string, which must not be taken for a picture to load.
  w.file("x.png", "just some text");
  // Just the cover and the image of a block are pictures to upload. The same "file:" text under
  // note, or standing in the list of blocks, has to come through unchanged.
  const Json good = Json{{"id", "other"},   {"title", "Imported"}, {"published", true}, {"cover", "file:cover.png"},
                         {"note", "file:cover.png"},
                         {"blocks", Json::array({Json{{"type", "image"}, {"image", "file:" + inside}}, "file:x.png",
                                                 Json{{"type", "text"}, {"text", "Body"}}})}};
  // The huge file has 4 x 1048576 letters and 12 more characters around them, 4194316 bytes, so it
  // is just over the limit. For broken.json the parser's own words follow the prefix, which is why
  // the statuses are compared by their beginning.
  const struct {
    const char* name;
    std::string text;
    std::string status;
  } failures[] = {
      {"array.json", "[1,2]", "Import failed: not a JSON object"},
      {"broken.json", "{\n  \"title\": }", "Import failed: "},
      {"missing.json", R"({"title":"x","cover":"file:gone.png"})", "Import failed: No such file or directory"},
      {"text.json", R"({"title":"x","cover":"file:x.png"})", "Import failed: x.png is not a picture"},
      {"huge.json", "{\"title\":\"" + std::string(4 << 20, 'a') + "\"}", "Import failed: the post file is larger than 4 MiB"},
  };
  w.open(std::nullopt);
  for (const auto& f : failures) {
    import_file(w.ui(), w.state, w.file(f.name, f.text));
    // Set before import_file returns. The wait below relies on it: the status of the previous
    // failure would otherwise end the wait at once.
    EXPECT_EQ(w.status(), "Importing...");
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() != "Importing..."; }));
    EXPECT_TRUE(w.status().starts_with(f.status)) << f.name << ": " << w.status();
    if (std::string_view(f.name) == "broken.json") {
      EXPECT_NE(w.status().find(" at line 2 column"), std::string::npos) << "the failing JSON's place: " << w.status();
    }
    // A failed import leaves the whole working post alone, even where the file had a title that
    // could be read.
    EXPECT_EQ(w.state->post["title"], "") << "the working post stays";
  }
  // Neither a FIFO as the post file nor one as its picture holds the import.
  ASSERT_EQ(::mkfifo((w.files.path() / "fifo.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((w.files.path() / "pipe.png").c_str(), 0600), 0);
  // The third is a device that yields bytes without end, so reading until the end would not
  // finish. The messages name the file without its folder.
  const struct {
    std::string file;
    const char* status;
  } waits[] = {
      {(w.files.path() / "fifo.json").string(), "Import failed: fifo.json is not a regular file"},
      {w.file("piped.json", R"({"title":"x","cover":"file:pipe.png"})"), "Import failed: pipe.png is not a regular file"},
      {"/dev/zero", "Import failed: zero is not a regular file"},
  };
  for (const auto& f : waits) {
    import_file(w.ui(), w.state, f.file);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() != "Importing..."; })) << f.file;
    EXPECT_EQ(w.status(), f.status);
  }
  EXPECT_TRUE(w.sent("/v1/admin/news/image").empty()) << "no picture uploaded, the text file least of all";

  import_file(w.ui(), w.state, w.file("good.json", good.dump()));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() != "Importing..."; }));
  EXPECT_EQ(w.status(), "Imported - check the preview, then publish.");
  const Json& post = w.state->post;
  // The file's id "other" is dropped, so saving makes a new post instead of writing over that one.
  // Its published is turned to false: importing does not publish.
  EXPECT_FALSE(post.contains("id")) << "a new post has none";
  EXPECT_EQ(post["published"], false);
  EXPECT_EQ(post["cover"], picture_id('c')) << "from the file's own folder";
  EXPECT_EQ(post["blocks"][0]["image"], picture_id('d')) << "from its absolute path";
  EXPECT_EQ(post["note"], "file:cover.png") << "other keys stay";
  EXPECT_EQ(post["blocks"][1], "file:x.png");
  // One for the cover and one for the block's image. A third would mean that note or the bare
  // string had been taken for a picture.
  EXPECT_EQ(w.sent("/v1/admin/news/image").size(), 2u);
  // The fields are built again from the imported post, so the title typed into by the user is the
  // one that will be saved.
  EXPECT_EQ(w.ui().text(w.field_in(w.state->basics_holder, "TextField")), "Imported") << "the Basics again";
  // The bare string has a box too, so the boxes keep the same places as the blocks.
  EXPECT_EQ(w.boxes().size(), 3u);
  EXPECT_TRUE(w.shell.find_text(w.state->preview_holder, "Body"));

  Json edited = feed_post();
  w.open(edited);
  // One reply for all uploads from here on, as the two in the sequence are used up.
  w.server().route("POST", "/v1/admin/news/image", Reply::json(R"({"id":")" + picture_id('e') + R"("})"));
  import_file(w.ui(), w.state, w.file("good2.json", good.dump()));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() != "Importing..."; }));
  // An existing post takes the file's content but keeps its own id and whether it is published, so
  // a save still goes to the same post.
  EXPECT_EQ(w.state->post["id"], "a1") << "the edited post's";
  EXPECT_EQ(w.state->post["published"], true);
  w.press("Import post...");
  w.shell.world.pulses(2);
  EXPECT_EQ(w.status(), "Imported - check the preview, then publish.") << "headless: no dialog, nothing changes";
}

TEST(PostEditor, BlocksMoveGoAndTakeTheirFields) {
  EditorWorld w;
  Json post = feed_post();
  // Types are compared with their case, so "Heading" is unknown. The 3 among the items is no
  // string and gets no line in the text area.
  post["blocks"] = Json::array({Json{{"type", "heading"}, {"text", "One"}}, Json{{"type", "Heading"}},
                                Json{{"type", "list"}, {"items", Json::array({"a", 3, "b"})}}});
  w.open(post);
  ASSERT_EQ(w.boxes().size(), 3u);
  EXPECT_TRUE(w.disabled(w.header_button(0, 0))) << "↑ on the first";
  EXPECT_FALSE(w.disabled(w.header_button(0, 1)));
  EXPECT_TRUE(w.disabled(w.header_button(2, 1))) << "↓ on the last";
  EXPECT_EQ(w.ui().text(w.ui().children(w.ui().children(w.boxes()[1]).at(0)).at(0)), "BLOCK");
  EXPECT_EQ(w.ui().children(w.boxes()[1]).size(), 1u) << "no field for an unknown type";
  EXPECT_EQ(w.ui().text(w.field_in(w.boxes()[2], "TextArea")), "a\nb");

  // One bullet is taken off the front of a line and blank lines go: "-" leaves nothing, "• a"
  // gives "a", and "  *b*" loses its indent and first star but keeps the last, "b*". The typed
  // lines replace the whole list, the number 3 included.
  w.ui().set_input_text(w.field_in(w.boxes()[2], "TextArea"), "-\n• a\n\n  *b*");
  EXPECT_EQ(w.state->post["blocks"][2]["items"], Json::array({"a", "b*"}));
  EXPECT_EQ(list_items("- Apples\n\n  * Pears"), Json::array({"Apples", "Pears"}));

  w.ui().fire_action(w.header_button(1, 2));  // ✕ in the middle
  ASSERT_EQ(w.boxes().size(), 2u);
  EXPECT_EQ(w.state->post["blocks"][0]["text"], "One");
  EXPECT_EQ(w.state->post["blocks"][1]["type"], "list");
  // The heading moves under the list, so the box with the heading's field is now the second one,
  // which the next edit uses.
  w.ui().fire_action(w.header_button(0, 1));  // ↓ on the first
  EXPECT_EQ(w.state->post["blocks"][0]["type"], "list");
  // Clearing a field stores an empty string and does not remove the key.
  w.ui().set_input_text(w.field_in(w.boxes()[1], "TextField"), "");
  EXPECT_EQ(w.state->post["blocks"][1]["text"], "") << "an emptied field keeps its key";

  // Index 0 both times, since the second block moves up when the first goes.
  for (int i = 0; i < 2; ++i) w.ui().fire_action(w.header_button(0, 2));
  ASSERT_EQ(w.boxes().size(), 1u);
  // With no blocks the holder has one child, the hint, so here the number of boxes is not the
  // number of blocks.
  EXPECT_EQ(w.ui().text(w.boxes()[0]), "No content yet - add a block below.");
  w.press("+ Callout");
  w.press("+ List");
  // A new callout begins with a style and no text, a new list with no items. Other keys come when
  // their fields are edited.
  EXPECT_EQ(w.state->post["blocks"],
            Json::parse(R"([{"type":"callout","style":"info"},{"type":"list","items":[]}])"));
  const NodeId style = w.ui().lookup_all(w.boxes()[0], ".combo-box").at(0);
  EXPECT_EQ(std::string(*w.ui().combo_value(style)), "info");
  w.ui().select(style, 2);
  EXPECT_EQ(w.state->post["blocks"][0]["style"], "warning");
}

TEST(PostEditor, TheBasicsWriteTheirKeys) {
  EditorWorld w;
  Json post = feed_post();
  // A full six-digit colour is taken into the picker and leaves "Theme color" unticked. The string
  // under pinned does not count as true.
  post["accent"] = "#FFAA00";
  post["pinned"] = "yes";
  w.open(post);
  const NodeId field = w.ui().lookup_all(w.state->basics_holder, ".color-picker").at(0);
  const NodeId theme = *w.find("Theme color");
  EXPECT_EQ(dori_color_picker::hex_text(w.ui().data_of<dori_ui::pickers::ColorPickerState>(field)->color), "#FFAA00");
  EXPECT_FALSE(widgets::is_selected(w.ui(), theme));
  EXPECT_FALSE(w.disabled(field));
  const NodeId pin = *w.find("Pin to the top of the banner (unpins the post pinned before)");
  EXPECT_FALSE(widgets::is_selected(w.ui(), pin)) << "a pinned that is no boolean";
  // Ticking writes the boolean true over the string that was there.
  w.ui().activate(pin);
  EXPECT_EQ(w.state->post["pinned"], true);

  // The three-digit form is not taken for a colour: the theme's is shown as chosen and the picker
  // is held, while the post keeps its text.
  post["accent"] = "#fa0";
  w.open(post);
  const NodeId short_field = w.ui().lookup_all(w.state->basics_holder, ".color-picker").at(0);
  const NodeId short_theme = *w.find("Theme color");
  EXPECT_TRUE(widgets::is_selected(w.ui(), short_theme));
  EXPECT_TRUE(w.disabled(short_field));
  EXPECT_EQ(w.state->post["accent"], "#fa0") << "kept until a control changes";
  // Unticking writes the colour the picker is showing, not the "#fa0" it could not use. Ticking
  // again removes the key, since a post without an accent has the theme's colour.
  w.ui().activate(short_theme);
  EXPECT_EQ(w.state->post["accent"], "#ff4444") << "the colour shown";
  EXPECT_FALSE(w.disabled(short_field));
  w.ui().activate(short_theme);
  EXPECT_FALSE(w.state->post.contains("accent")) << "the theme's colour";

  const NodeId tag = w.ui().lookup_all(w.state->basics_holder, ".combo-box").at(0);
  // The combo box takes typed text as well as its items, and the text goes into the post as it is.
  w.ui().set_combo_value(tag, "Hotfix");
  EXPECT_EQ(w.state->post["tag"], "Hotfix") << "any tag";
  // 0.6667 x 255 is about 170, which is aa. The alpha is not written.
  EXPECT_EQ(color_hex({1, 0.6667, 0, 1}), "#ffaa00");
  // Parts outside 0 to 1 are brought to the nearer end, so -1 gives 00 and 2 gives ff. 0.5 x 255 =
  // 127.5 is rounded up to 128, which is 80.
  EXPECT_EQ(color_hex({-1, 2, 0.5, 1}), "#00ff80");
}

TEST(PostEditor, UploadsByPickAndDropReachTheirOwnPlace) {
  EditorWorld w;
  testing::HeldReplies held;
  held.body = R"({"id":")" + picture_id('f') + R"("})";
  const testing::ReleasedAtEnd release{held};
  // Each picture its own answer, by its bytes.
  const std::string first = png_of(1, 1), second = png_of(2, 1), late = png_of(3, 1), refused = png_of(4, 1),
                    empty = png_of(5, 1);
  // The request carries the bare bytes of the file, so comparing the body is enough to know the
  // picture. Anything not listed here, as the cover below, gets 'c'.
  w.server().route("POST", "/v1/admin/news/image", [&](const RecordedRequest& r) {
    if (r.body == late) return held.answer();
    if (r.body == refused) return Reply::json(R"({"error":"Too big"})", 413);
    if (r.body == empty) return Reply::json(R"({"error":""})", 500);
    const char digit = r.body == first ? 'a' : r.body == second ? 'b' : 'c';
    return Reply::json(R"({"id":")" + picture_id(digit) + R"("})");
  });
  // One block without the image key and one with an empty name: the button's text goes by the key
  // being there, not by its content.
  Json post = feed_post();
  post["blocks"] = Json::array({Json{{"type", "image"}}, Json{{"type", "image"}, {"image", ""}}});
  w.open(post);
  EXPECT_TRUE(w.shell.find_text(w.boxes()[0], "Upload image..."));
  EXPECT_TRUE(w.shell.find_text(w.boxes()[1], "Replace image...")) << "an empty name is a name";

  // The cover by a drop of two files: the first goes.
  dori_ui::event::InputEvent drop;
  drop.type = dori_ui::event::EventType::FilesDropped;
  // The two files differ by one byte at the end. The status and the single request show that just
  // the first was taken.
  drop.paths = {w.file("wide.png", tiny_png()), w.file("second.png", tiny_png() + "x")};
  const auto dropped = dori_ui::textinput::handle_input(w.ui(), w.state->cover_holder, drop);
  EXPECT_TRUE(dropped.consumed);
  EXPECT_EQ(w.status(), "Uploading wide.png...");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Image uploaded."; }));
  const std::string cover = picture_id('c');
  EXPECT_EQ(w.state->post["cover"], cover);
  EXPECT_EQ(w.sent("/v1/admin/news/image").size(), 1u);
  EXPECT_TRUE(news_ui::picture_cache().find(cover)) << "kept for the previews";

  // Two uploads at once, each to its own block.
  const NodeId first_holder = w.ui().children(w.boxes()[0]).at(1);
  const NodeId second_holder = w.ui().children(w.boxes()[1]).at(1);
  // The lambda is called on the spot and gives a copy of the drop with its own file, so the event
  // used for the cover stays as it was.
  dori_ui::textinput::handle_input(w.ui(), first_holder, [&] {
    dori_ui::event::InputEvent e = drop;
    e.paths = {w.file("odd.png", first)};
    return e;
  }());
  // Dropped before the first upload has been waited for. Whichever ends first, each name must land
  // in the block it was dropped on.
  dori_ui::textinput::handle_input(w.ui(), second_holder, [&] {
    dori_ui::event::InputEvent e = drop;
    e.paths = {w.file("even.png", second)};
    return e;
  }());
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.state->post["blocks"][0]["image"], picture_id('a'));
  EXPECT_EQ(w.state->post["blocks"][1]["image"], picture_id('b'));
  EXPECT_EQ(w.status(), "Image uploaded.");

  // One that ends after its block went writes nowhere.
  dori_ui::textinput::handle_input(w.ui(), w.ui().children(w.boxes()[0]).at(1), [&] {
    dori_ui::event::InputEvent e = drop;
    e.paths = {w.file("late.png", late)};
    return e;
  }());
  // The upload has to be at the server before its block is removed. Otherwise this would not test
  // a reply that comes after the removal.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
  w.ui().fire_action(w.header_button(0, 2));
  held.release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status() == "Image uploaded."; }));
  ASSERT_EQ(w.state->post["blocks"].size(), 1u);
  // The reply carried 'f'. Had the upload remembered its place as index 0, it would have written
  // over the picture of the block now standing there.
  EXPECT_EQ(w.state->post["blocks"][0]["image"], picture_id('b')) << "the block that moved up keeps its picture";

  const struct {
    std::string bytes;
    const char* status;
  } failures[] = {{refused, "Upload failed: Too big"}, {empty, "Upload failed: Something went wrong"}};
  for (const auto& f : failures) {
    // No callback is given, as these uploads belong to no block and just the status is looked at.
    upload(w.ui(), w.state, w.file("f.png", f.bytes), UploadCallback{});
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status().starts_with("Upload failed"); }));
    EXPECT_EQ(w.status(), f.status);
    // Emptied so that the next wait cannot end on the message of the failure before.
    w.ui().set_text(w.state->status_label, "");
  }
  upload(w.ui(), w.state, (w.files.path() / "nothing.png").string(), UploadCallback{});
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status().starts_with("Upload failed"); }));
  EXPECT_EQ(w.status(), "Upload failed: No such file or directory");
  w.press("Upload image...");
  w.shell.world.pulses(2);
  EXPECT_EQ(w.status(), "Upload failed: No such file or directory") << "headless: no dialog";
  // A dropped text file is no picture: nothing is sent.
  const std::size_t uploads = w.sent("/v1/admin/news/image").size();
  w.ui().set_text(w.state->status_label, "");
  dori_ui::textinput::handle_input(w.ui(), w.state->cover_holder, [&] {
    dori_ui::event::InputEvent e = drop;
    e.paths = {w.file("notes.png", "just some text")};
    return e;
  }());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.status().starts_with("Upload failed"); }));
  // The content decides and not the ".png" in the name.
  EXPECT_EQ(w.status(), "Upload failed: notes.png is not a picture");
  EXPECT_EQ(w.sent("/v1/admin/news/image").size(), uploads);
  EXPECT_EQ(w.state->post["cover"], cover) << "the cover stays";
}

TEST(PostEditor, ThePagePictured) {
  EditorWorld w;
  Json post = feed_post();
  post["accent"] = "#3a7bd5";
  // One block of each kind with its own look, and bold text, so the picture covers both the block
  // editors and the preview.
  post["blocks"] = Json::array({Json{{"type", "heading"}, {"text", "A real world map"}},
                                Json{{"type", "text"}, {"text", "Press **M** to open the map."}},
                                Json{{"type", "callout"}, {"style", "info"}, {"text", "Hide your coordinates."}}});
  w.open(post);
  // Painted after all motion has ended, so that the picture does not depend on how far an entrance
  // had got.
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "post_editor_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::news::editor
