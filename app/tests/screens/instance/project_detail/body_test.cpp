// The project body renderer: inline clean-up, the picture hosts, the block
// forms line by line, the limits, and the nodes each block becomes.

#include "dori/launcher/screens/profile/project_detail/body.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/instance/settle.hpp"

namespace dori_launcher::screens::instance::project_detail {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Kind = BodyBlock::Kind;

// Text comes before level here, although BodyBlock itself is filled as kind, level, text: only
// heading expectations give a level, so the others can leave it at 0.
BodyBlock block(Kind kind, std::string text = {}, unsigned level = 0) { return BodyBlock{kind, level, std::move(text)}; }

TEST(CleanInline, StripsMarkupInOrderAndDecodesTwoEntities) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"**bold** and __strong__ and `code`", "bold and strong and code"},
      {"a *single* and _one_", "a *single* and _one_"},
      {"***x***", "*x*"},
      {"See [the wiki](https://x/wiki) now", "See the wiki now"},
      {"[](https://x) empty link", "empty link"},
      {"[![badge](https://img.shields.io/a)](https://x) Sodium", "Sodium"},
      {"![logo](https://cdn.modrinth.com/a.png)", ""},
      {"<p align=\"center\">Hi <b>there</b></p>", "Hi there"},
      {"1 < 2 and a <3 heart", "1 < 2 and a <3 heart"},  // not tags
      {"Tom &amp; Jerry&nbsp;forever", "Tom & Jerry forever"},
      {"&amp;nbsp;", "&nbsp;"},  // "&nbsp;" first, then "&amp;"
      {"&lt;tag&gt; &quot;", "&lt;tag&gt; &quot;"},
      {"  \t padded  ", "padded"},
      {"Überall [schön](x) ✓", "Überall schön ✓"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_inline(c.in), c.out) << c.in;
}

// The catalogue's file host is the endpoints' one while the test lives.
class CatalogueFiles {
 public:
  // Works on a copy of the saved endpoints and replaces the file host alone, so the other
  // addresses stay as they were.
  explicit CatalogueFiles(std::string base) {
    auto endpoints = saved_;
    endpoints.modrinth_cdn = std::move(base);
    dori_core::endpoints::install(std::move(endpoints));
  }
  // Endpoints are process-wide, so without this the changed host would reach the tests that run
  // later in the same process.
  ~CatalogueFiles() { dori_core::endpoints::install(saved_); }
  // A copy would run the destructor a second time and could put the old endpoints back while the
  // first object is still in use.
  CatalogueFiles(const CatalogueFiles&) = delete;
  CatalogueFiles& operator=(const CatalogueFiles&) = delete;

 private:
  // This initialiser runs before the constructor's body, so it captures the endpoints as they were
  // before the install there.
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
};

TEST(AllowedImageUrls, OnlyHttpsOnTheExactHostsInLineOrder) {
  const struct {
    std::string line;
    std::vector<std::string> urls;
  } cases[] = {
      {"![a](https://cdn.modrinth.com/data/x.png)", {"https://cdn.modrinth.com/data/x.png"}},
      {"![a]( https://i.imgur.com/x.gif \"A title\")", {"https://i.imgur.com/x.gif"}},
      {"<img src=\"https://raw.githubusercontent.com/a/b.png\" width=200>", {"https://raw.githubusercontent.com/a/b.png"}},
      {"<img alt=x src = 'https://user-images.githubusercontent.com/1.png'>", {"https://user-images.githubusercontent.com/1.png"}},
      {"![](https://camo.githubusercontent.com/abc) ![](https://github.com/u/r/raw/main/p.png?raw=true)",
       {"https://camo.githubusercontent.com/abc", "https://github.com/u/r/raw/main/p.png?raw=true"}},
      {"![q](https://github.com?x) ![h](https://github.com#y) ![e](https://github.com)",
       {"https://github.com?x", "https://github.com#y", "https://github.com"}},
      {"![a](http://cdn.modrinth.com/x.png)", {}},              // plain http
      {"![a](HTTPS://cdn.modrinth.com/x.png)", {}},             // scheme in capitals
      {"![a](https://CDN.modrinth.com/x.png)", {}},             // host in capitals
      {"![a](https://cdn.modrinth.com:443/x.png)", {}},         // a port
      {"![a](https://me@cdn.modrinth.com/x.png)", {}},          // a user part
      {"![a](https://evil.cdn.modrinth.com/x.png)", {}},        // a sub-domain
      {"![a](https://cdn.modrinth.com.evil.net/x.png)", {}},
      {"![a](https://example.com/x.png)", {}},                  // another host
      {"![a](images/x.png) ![b](data:image/png;base64,AAAA)", {}},
      {"<IMG SRC=\"https://cdn.modrinth.com/x.png\">", {}},     // the element's name is matched as written
      {"[link](https://cdn.modrinth.com/x.png)", {}},           // a link, no picture
  };
  for (const auto& c : cases) EXPECT_EQ(allowed_image_urls(c.line), c.urls) << c.line;
}

// The catalogue's file host comes from the endpoints, scheme and port
// included; the default one is then no longer taken.
TEST(AllowedImageUrls, TheCataloguesFileHostIsTheConfiguredOne) {
  // The object needs a name: an unnamed temporary would end with this statement and restore the
  // default host before the loop runs. The port 80800 row begins with the whole configured base,
  // yet is refused because another digit follows where the host should end.
  const CatalogueFiles catalogue("http://127.0.0.1:8080");
  const struct {
    std::string line;
    std::vector<std::string> urls;
  } cases[] = {
      {"![a](http://127.0.0.1:8080/data/x.png)", {"http://127.0.0.1:8080/data/x.png"}},
      {"<img src=\"http://127.0.0.1:8080?x\">", {"http://127.0.0.1:8080?x"}},
      {"![a](http://127.0.0.1:8081/x.png)", {}},    // another port
      {"![a](https://127.0.0.1:8080/x.png)", {}},   // another scheme
      {"![a](http://127.0.0.1:80800/x.png)", {}},   // a longer port
      {"![a](http://me@127.0.0.1:8080/x.png)", {}},  // a user part
      {"![a](https://cdn.modrinth.com/x.png)", {}},
      {"![a](https://i.imgur.com/x.png)", {"https://i.imgur.com/x.png"}},
  };
  // The i.imgur.com row still passes, since the endpoint replaces the catalogue's host only and
  // leaves the other picture hosts alone.
  for (const auto& c : cases) EXPECT_EQ(allowed_image_urls(c.line), c.urls) << c.line;
}

// Neighbouring text lines are joined with a blank until an empty line or another block form ends
// the paragraph; table rows count as text, minus their separator row. A line's pictures come out
// before its remaining text, and "Look:  here" keeps both blanks that stood around the picture. An
// unclosed fence drops its contents. "###" gives no block, while an empty "<H2></H2>" still gives
// a heading.
TEST(ParseBody, BlockFormsLineByLine) {
  const struct {
    std::string body;
    std::vector<BodyBlock> blocks;
  } cases[] = {
      {"", {}},
      {" \n\t\n", {}},
      {"one\r\ntwo", {block(Kind::Paragraph, "one two")}},
      {"one\n\ntwo", {block(Kind::Paragraph, "one"), block(Kind::Paragraph, "two")}},
      {"## Features", {block(Kind::Heading, "Features", 2)}},
      {"#Title", {block(Kind::Heading, "Title", 1)}},
      {"####### Deep", {block(Kind::Heading, "Deep", 7)}},
      {"###", {}},
      {"## [![b](x)](y)", {}},  // nothing left of the heading
      {"text\n# Head\nmore", {block(Kind::Paragraph, "text"), block(Kind::Heading, "Head", 1), block(Kind::Paragraph, "more")}},
      {"<h3 class=\"x\">Setup <b>now</b></h3> trailing text", {block(Kind::Heading, "Setup now", 3)}},
      {"<H2></H2>", {block(Kind::Heading, "", 2)}},
      {"---", {block(Kind::Rule)}},
      {"* * *", {block(Kind::Rule)}},
      {"___", {block(Kind::Rule)}},
      {"--", {block(Kind::Paragraph, "--")}},
      {"- one\n* two\n+ **three**", {block(Kind::Bullet, "one"), block(Kind::Bullet, "two"), block(Kind::Bullet, "three")}},
      {"-word", {block(Kind::Paragraph, "-word")}},
      {"> quoted\n>> nested", {block(Kind::Quote, "quoted"), block(Kind::Quote, "> nested")}},
      {">", {block(Kind::Quote, "")}},
      {"| a | b |\n|---|:-:|\n| 1 | 2 |", {block(Kind::Paragraph, "| a | b | | 1 | 2 |")}},
      {"```java\n  if (x) {\n\n    y();\n  }\n\n\n```", {block(Kind::Code, "  if (x) {\n\n    y();\n  }")}},
      {"```\n```", {block(Kind::Code, "")}},
      {"before\n```\n# not a heading\n- nor a bullet", {block(Kind::Paragraph, "before")}},  // unclosed fence
      {"Look: ![s](https://cdn.modrinth.com/s.png) here",
       {block(Kind::Image, "https://cdn.modrinth.com/s.png"), block(Kind::Paragraph, "Look:  here")}},
      {"text\n![s](http://cdn.modrinth.com/s.png)", {block(Kind::Paragraph, "text")}},  // dropped, no text left
      {"- ![s](https://i.imgur.com/s.png) shot", {block(Kind::Image, "https://i.imgur.com/s.png"), block(Kind::Bullet, "shot")}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_body(c.body), c.blocks) << c.body;
}

TEST(ParseBody, ReadsTheFirst2000LinesAndKeeps400Blocks) {
  std::string body;
  for (int i = 0; i < 1999; ++i) body += "\n";
  body += "last read\nnever read\n";
  EXPECT_EQ(parse_body(body), std::vector<BodyBlock>{block(Kind::Paragraph, "last read")});

  std::string many;
  // 450 one-line headings stay well below the line limit, so only the block limit can cut them.
  // Numbering starts at 0, so the 400th and last one kept is H399.
  for (int i = 0; i < 450; ++i) many += "# H" + std::to_string(i) + "\n";
  const auto blocks = parse_body(many);
  // Has to stop the test on failure, because back() on an empty vector is undefined.
  ASSERT_EQ(blocks.size(), kBodyBlocks);
  EXPECT_EQ(blocks.back(), block(Kind::Heading, "H399", 1));

  // A paragraph flushed at the end is still cut at 400.
  std::string then_text;
  // The 400 rules use up the block limit, and "tail" is still a pending paragraph when the input
  // ends. It would be block 401; a Rule as the last block shows that it was dropped and did not
  // replace one.
  for (int i = 0; i < 400; ++i) then_text += "---\n";
  then_text += "tail";
  EXPECT_EQ(parse_body(then_text).size(), kBodyBlocks);
  EXPECT_EQ(parse_body(then_text).back().kind, Kind::Rule);
}

TEST(ParseBody, Reads256KiBAndCutsLinesAndParagraphsAfter4000Characters) {
  // Exactly at the limit: this text on its own must come back without an ellipsis, and longer
  // paragraphs must come back as this text plus "…".
  const std::string a4000(4000, 'a');
  // 1,048,576 bytes, four times the 256 KiB that are read, so one such line exceeds both the
  // reading limit and the line limit.
  const std::string megabyte(1 << 20, 'a');
  std::string twenty;  // 20 lines of 1 MB, as a hostile catalogue serves
  // Reading stops inside the first of these lines, so the expected result is the same single
  // paragraph as for one line.
  for (int i = 0; i < 20; ++i) twenty += megabyte + "\n";
  std::string short_lines;  // 1,000 lines of 9 characters
  std::string joined;       // the first 400 of them joined with blanks
  // 10 bytes a line make 10,000 bytes, far below the limits on bytes and lines, so only the
  // paragraph's limit applies. Nine characters and a joining blank make 10, so 400 lines give
  // exactly 4,000, and the last blank stays in front of the ellipsis.
  for (int i = 0; i < 1000; ++i) short_lines += "bbbbbbbbb\n";
  for (int i = 0; i < 400; ++i) joined += "bbbbbbbbb ";
  // 65 headings of 4,001 bytes, then one of two-byte characters across the
  // 256 KiB: it keeps the 1,038 whole characters before the end.
  std::string headings;
  std::vector<BodyBlock> heading_blocks;
  // Each line holds "# " and 3,998 letters, exactly 4,000 characters, so none is shortened. With
  // the line break that is 4,001 bytes, and 65 of them take 260,065 of the 262,144 bytes.
  for (int i = 0; i < 65; ++i) {
    headings += "# " + std::string(3998, 'h') + "\n";
    heading_blocks.push_back(block(Kind::Heading, std::string(3998, 'h'), 1));
  }
  std::string umlauts;
  // One two-byte UTF-8 character per round. Of the 2,079 bytes left, "# " takes 2; the other 2,077
  // hold 1,038 whole characters and half of another, which must be dropped and not left as a
  // broken byte.
  for (int i = 0; i < 2000; ++i) umlauts += "\xC3\xA4";
  headings += "# " + umlauts + "\n# Never read";
  // substr counts bytes, hence the 2 for each character. No ellipsis is expected, because the end
  // of the input cut this line and not the 4,000 characters.
  heading_blocks.push_back(block(Kind::Heading, umlauts.substr(0, 2 * 1038), 1));
  const struct {
    const char* name;
    std::string body;
    // Lines are cut before their marker is taken off: "# " or "- " uses 2 of the 4,000 characters,
    // so 3,998 letters and the ellipsis are left.
    std::vector<BodyBlock> blocks;
  } cases[] = {
      {"a line of 1 MB", megabyte, {block(Kind::Paragraph, a4000 + "…")}},
      {"twenty lines of 1 MB", twenty, {block(Kind::Paragraph, a4000 + "…")}},
      {"4,000 characters kept whole", a4000, {block(Kind::Paragraph, a4000)}},
      {"a heading of 1 MB", "# " + megabyte, {block(Kind::Heading, std::string(3998, 'a') + "…", 1)}},
      {"a bullet of 1 MB", "- " + megabyte, {block(Kind::Bullet, std::string(3998, 'a') + "…")}},
      {"short lines joined past 4,000", short_lines, {block(Kind::Paragraph, joined + "…")}},
      {"the first 256 KiB", headings, heading_blocks},
  };
  // The case's name is the message, since a body can be 20 MB long.
  for (const auto& c : cases) EXPECT_EQ(parse_body(c.body), c.blocks) << c.name;
}

// Renders into a Ui without a window; the tests read the node tree and need no painting.
class RenderBody : public ::testing::Test {
 protected:
  // A flat copy of what the tests compare, so the expectations need no further look into the tree.
  struct Shown {
    std::string type;
    std::vector<std::string> classes;
    std::string text;
    bool wraps = false;
  };
  // Reads the column's direct children in display order and does not go deeper. An unset wrap
  // style counts as not wrapping.
  std::vector<Shown> shown(NodeId column) const {
    std::vector<Shown> out;
    for (const NodeId n : ui.children(column)) {
      const auto* node = ui.node(n);
      out.push_back({std::string(node->type_name), ui.classes(n), ui.text(n), node->style.get().wrap_text.value_or(false)});
    }
    return out;
  }
  Ui ui;
};

TEST_F(RenderBody, EachBlockBecomesItsNode) {
  // Taken before rendering, so that an unchanged number at the end proves that no background job
  // was started.
  const std::uint64_t job = widgets::completions::last_id();
  const NodeId column = render_body(ui, parse_body("## Big\n### Small\nSome *text*\n- item\n> said\n```\n  x\n```\n***"));
  const auto* node = ui.node(column);
  EXPECT_EQ(node->type_name, "VBox");
  // The column comes back without a parent, so placing it in a page is left to the caller.
  EXPECT_FALSE(node->parent);
  EXPECT_EQ(node->max_width, kBodyWidth);
  EXPECT_EQ(node->style.get().spacing, 8);
  const auto got = shown(column);
  // The class numbers are not the heading levels: "##" becomes md-h1 and "###" becomes md-h2. A
  // bullet has the paragraph's class plus its own.
  const std::vector<std::vector<std::string>> classes = {{"label", "md-h1"}, {"label", "md-h2"}, {"label", "md-text"},
                                                         {"label", "md-text", "md-bullet"}, {"label", "md-quote"},
                                                         {"label", "md-code"}, {"md-rule"}};
  // The renderer adds the bullet sign and its blanks; the parsed block holds just "item". The code
  // line keeps its indent.
  const std::vector<std::string> texts = {"Big", "Small", "Some *text*", "•   item", "said", "  x", ""};
  // Has to hold before the loop, which indexes all three lists by the same number.
  ASSERT_EQ(got.size(), classes.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].classes, classes[i]) << i;
    EXPECT_EQ(got[i].text, texts[i]) << i;
    // Blocks 0 to 5 are labels and wrap; block 6 is the rule, which has no text.
    EXPECT_EQ(got[i].wraps, i < 6) << i;
  }
  EXPECT_EQ(got.back().type, "Region");
  const auto children = ui.children(column);
  // Children 4 and 5 are the quote and the code block; they have no width limit of their own.
  EXPECT_EQ(ui.node(children[4])->max_width, std::numeric_limits<double>::max());
  EXPECT_EQ(ui.node(children[5])->max_width, std::numeric_limits<double>::max());
  EXPECT_EQ(widgets::completions::last_id(), job) << "no pictures, no tasks";
}

// Both bodies parse to no blocks at all, so the fallback line comes from the renderer and not from
// the parser.
TEST_F(RenderBody, NothingToShowGivesOneMutedLine) {
  for (const char* body : {"", "\n  \n"}) {
    const auto got = shown(render_body(ui, parse_body(body)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "No description provided.");
    EXPECT_EQ(got[0].classes, (std::vector<std::string>{"label", "t-muted"}));
  }
}

// The catalogue's file host is a loopback fixture serving the even-numbered
// pictures: those show, the missing ones stay empty.
TEST_F(RenderBody, TwentyPicturesShowTheFirstFourteen) {
  dori::testsupport::FixtureServer files;
  // A real picture is needed, since the loads have to decode it before a view can show it.
  const auto logo = *res::asset_bytes("logo.png");
  dori::testsupport::Reply png = dori::testsupport::Reply::text(std::string(logo.begin(), logo.end()));
  png.content_type = "image/png";
  png.headers = {{"Connection", "close"}};
  // Has to be in place before parse_body, which drops pictures from unknown hosts. Being declared
  // after the server, it is destroyed first, so the endpoints never name a server that is gone.
  const CatalogueFiles catalogue(files.base_url());
  std::string body;
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/data/" + std::to_string(i) + ".png";
    // Odd numbers get no route, so their loads fail. Of the fourteen shown, 0 to 13, that leaves
    // seven with a picture.
    if (i % 2 == 0) files.route("GET", path, png);
    body += "![p](" + files.url(path) + ")\n";
  }
  const std::uint64_t job = widgets::completions::last_id();
  const NodeId column = render_body(ui, parse_body(body));
  const auto children = ui.children(column);
  // The body holds nothing but pictures, so the children are the picture views alone; numbers 14
  // to 19 get no node.
  ASSERT_EQ(children.size(), kBodyPictures);
  for (const NodeId n : children) {
    const auto* view = ui.node(n)->kind.get<dori_ui::node::ImageViewData>();
    ASSERT_NE(view, nullptr);
    // Still empty at this point: a finished load reaches its view only once the UI's tasks are
    // run, which settle does below.
    EXPECT_FALSE(view->image);
    EXPECT_TRUE(view->preserve_ratio);
  }
  EXPECT_EQ(widgets::completions::last_id() - job, kBodyPictures) << "one load per shown picture";
  ASSERT_TRUE(test_ui::settle(ui, [&] { return widgets::completions::waiting_after(job) == 0; }));
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(ui.node(children[i])->kind.get<dori_ui::node::ImageViewData>()->image.has_value(), i % 2 == 0) << i;
  }
  // Missing pictures are asked for as well, and the six beyond the limit never are.
  EXPECT_EQ(files.requests().size(), kBodyPictures);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::project_detail
