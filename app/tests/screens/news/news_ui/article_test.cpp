// The article view without the service: its head's fall-backs and texts,
// each block type with its classes and skips, the accent's reach, picture
// frames of names that give no picture, the link rule on clicks and the
// cover banner described and pictured (DORI_UPDATE_GOLDEN=1 writes them
// anew).

#include "dori/launcher/screens/news/news_ui/article.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "installed_app.hpp"
#include "screens/news/news_ui/news_stage.hpp"
#include "start/describe_fixture.hpp"
#include "ui_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::news::news_ui {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing::NewsStage;

// 2025-03-07 12:00 UTC: always a week or more ago.
constexpr std::int64_t kSeventhOfMarch = 1'741'348'800'000;
const std::string kThemeBackdrop =
    "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(-dori-accent-start, 10%) 0%, "
    "transparent 70%), linear-gradient(to bottom right, derive(-dori-accent-start, -35%), "
    "derive(-dori-accent-start, -82%));";

// The article's parts by place.
struct Parts {
  NodeId cover, meta, chip, date, title, head, body;
};

struct ArticleWorld {
  testing::ZoneGuard zone{"UTC0"};
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp app{dir.path()};
  Ui ui;
  NewsStage stage{ui, 800, 1400};

  ArticleWorld() { forget_pictures(); }

  Parts show(const Json& post) {
    const NodeId view = stage.show(article(ui, post));
    const NodeId column = stage.child(view, 1);
    const NodeId head = stage.child(column, 0);
    const NodeId meta = stage.child(head, 0);
    return {stage.child(view, 0), meta, stage.child(meta, 0), stage.child(meta, 1), stage.child(head, 1), head,
            stage.child(column, 1)};
  }
  // The body's nodes of a post holding these blocks.
  std::vector<NodeId> blocks(const Json& list, const char* accent = nullptr) {
    Json post = {{"blocks", list}};
    if (accent) post["accent"] = accent;
    return ui.children(show(post).body);
  }
};

TEST(NewsArticle, APostThatIsNoObjectRendersWithEveryDefault) {
  ArticleWorld w;
  const Parts p = w.show(Json::array({1, 2}));
  EXPECT_EQ(w.ui.children(p.cover).size(), 1u) << "the backdrop alone: no watermark, no picture";
  EXPECT_EQ(w.stage.style(w.stage.child(p.cover, 0)), kThemeBackdrop);
  EXPECT_EQ(w.ui.text(p.chip), "News");
  EXPECT_EQ(w.ui.text(p.date), "Draft");
  EXPECT_EQ(w.ui.text(p.title), "Untitled post");
  EXPECT_EQ(w.ui.children(p.head).size(), 2u) << "no summary";
  EXPECT_TRUE(w.ui.children(p.body).empty());
  EXPECT_EQ(w.stage.n(p.cover).pref_height, 260);
  EXPECT_EQ(w.stage.n(p.cover).min_height, 200);
  EXPECT_EQ(w.stage.n(p.cover).height, 260);
  EXPECT_EQ(w.stage.n(p.head).width, 760 - 16) << "the column at its widest, less its padding";
}

TEST(NewsArticle, HeadTextsDateAndAuthor) {
  const struct {
    const char* name;
    Json post;
    std::vector<std::string> texts;  // chip, date line, title, then the summary if any
  } cases[] = {
      {"published at 0", Json{{"published", true}, {"publishedAt", 0}, {"title", "T"}}, {"News", "Draft", "T"}},
      {"blank author",
       Json{{"published", true}, {"publishedAt", kSeventhOfMarch}, {"author", "   "}, {"title", "T"}},
       {"News", "7 Mar 2025", "T"}},
      {"author and summary",
       Json{{"published", true},
            {"publishedAt", kSeventhOfMarch},
            {"author", "Mia"},
            {"tag", "Update"},
            {"title", " Spring "},
            {"summary", "Twelve new capes."}},
       {"Update", "7 Mar 2025  ·  by Mia", " Spring ", "Twelve new capes."}},
      {"a draft by its author", Json{{"publishedAt", kSeventhOfMarch}, {"author", "Mia"}}, {"News", "Draft  ·  by Mia", "Untitled post"}},
      {"blank title and summary", Json{{"title", "\u3000"}, {"summary", " "}}, {"News", "Draft", "Untitled post"}},
  };
  ArticleWorld w;
  for (const auto& c : cases) {
    const Parts p = w.show(c.post);
    std::vector<std::string> texts;
    for (const NodeId n : {p.chip, p.date}) texts.push_back(w.ui.text(n));
    for (std::size_t i = 1; i < w.ui.children(p.head).size(); ++i) texts.push_back(w.ui.text(w.stage.child(p.head, i)));
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

TEST(NewsArticle, TheTagChipAndTheWatermarkReadTheTagApart) {
  ArticleWorld w;
  const struct {
    const char* name;
    Json tag;
    const char* chip;
    const char* watermark;  // null: no watermark row
  } cases[] = {
      {"blank", "   ", "News", "   "},
      {"a word", "Sneak peek", "Sneak peek", "SNEAK PEEK"},
      {"capitals by Unicode", "straße", "straße", "STRASSE"},
      {"not text", 5, "News", nullptr},
  };
  for (const auto& c : cases) {
    const Parts p = w.show(Json{{"tag", c.tag}});
    EXPECT_EQ(w.ui.text(p.chip), c.chip) << c.name;
    EXPECT_EQ(w.ui.classes(p.chip), (std::vector<std::string>{"label", "news-tag"})) << c.name;
    ASSERT_EQ(w.ui.children(p.cover).size(), c.watermark ? 2u : 1u) << c.name;
    if (!c.watermark) continue;
    const NodeId row = w.stage.child(p.cover, 1);
    const NodeId logo = w.stage.child(row, 0);
    EXPECT_EQ(w.ui.text(w.stage.child(row, 1)), c.watermark) << c.name;
    EXPECT_EQ(w.stage.n(logo).opacity, 0.22);
    EXPECT_TRUE(w.stage.n(row).mouse_transparent);
    // At the top right: 16 in from the right, 14 down.
    EXPECT_EQ(w.stage.n(row).layout_y, 14) << c.name;
    EXPECT_EQ(w.stage.n(row).layout_x + w.stage.n(row).width, w.stage.n(p.cover).width - 16) << c.name;
  }
}

TEST(NewsArticle, AValidAccentTintsTheChipBarsEveryHeadingAndDotsTheList) {
  const Json blocks = Json::parse(R"([{"type": "heading", "text": "One"}, {"type": "text", "text": "x"},
      {"type": "heading"}, {"type": "list", "items": ["a"]}])");
  ArticleWorld w;
  {
    const std::vector<NodeId> body = w.blocks(blocks, "#3a7bd5");
    ASSERT_EQ(body.size(), 4u);
    for (const std::size_t at : {0u, 2u}) {
      ASSERT_EQ(w.ui.children(body[at]).size(), 2u) << at;
      const NodeId bar = w.stage.child(body[at], 0);
      EXPECT_TRUE(w.ui.has_class(bar, "news-heading-bar"));
      EXPECT_EQ(w.stage.style(bar), "-fx-background-color: #3a7bd5;");
      EXPECT_TRUE(w.ui.has_class(w.stage.child(body[at], 1), "news-heading"));
    }
    EXPECT_EQ(w.ui.text(w.stage.child(body[2], 1)), "") << "a heading without text is empty";
    const NodeId dot = w.stage.child(w.stage.child(w.stage.child(body[3], 0), 0), 0);
    EXPECT_EQ(w.stage.style(dot), "-fx-background-color: #3a7bd5;");
    const Parts p = w.show(Json{{"accent", "#3a7bd5"}});
    EXPECT_EQ(w.stage.style(p.chip), "-fx-background-color: derive(#3a7bd5, -55%); -fx-text-fill: derive(#3a7bd5, 45%);");
  }
  for (const char* invalid : {"#12345g", "#1234567"}) {
    const std::vector<NodeId> body = w.blocks(blocks, invalid);
    EXPECT_TRUE(w.ui.has_class(body[0], "news-heading")) << invalid << ": the label alone";
    EXPECT_EQ(w.stage.style(w.stage.child(w.stage.child(w.stage.child(body[3], 0), 0), 0)), "") << invalid;
    const Parts p = w.show(Json{{"accent", invalid}});
    EXPECT_EQ(w.stage.style(p.chip), "") << invalid;
    EXPECT_EQ(w.stage.style(w.stage.child(p.cover, 0)), kThemeBackdrop) << invalid;
  }
}

TEST(NewsArticle, CalloutsTakeTheirStyleWordIntoTheirClasses) {
  const struct {
    Json block;
    const char* style;
    const char* icon;
  } cases[] = {
      {Json{{"type", "callout"}, {"style", "danger"}, {"text", "Hot"}}, "danger", "i"},
      {Json{{"type", "callout"}, {"style", "success"}}, "success", "✓"},
      {Json{{"type", "callout"}, {"style", "warning"}}, "warning", "!"},
      {Json{{"type", "callout"}, {"style", 3}}, "info", "i"},
      {Json{{"type", "callout"}}, "info", "i"},
  };
  ArticleWorld w;
  for (const auto& c : cases) {
    const std::vector<NodeId> body = w.blocks(Json::array({c.block}));
    ASSERT_EQ(body.size(), 1u) << c.style;
    const std::string style = c.style;
    EXPECT_EQ(w.ui.classes(body[0]), (std::vector<std::string>{"news-callout", "news-callout-" + style}));
    const NodeId icon = w.stage.child(body[0], 0);
    EXPECT_EQ(w.ui.classes(icon), (std::vector<std::string>{"label", "news-callout-icon", "news-callout-icon-" + style}));
    EXPECT_EQ(w.ui.text(icon), c.icon);
    const NodeId text = w.stage.child(body[0], 1);
    EXPECT_TRUE(w.ui.has_class(text, "news-text"));
    EXPECT_EQ(w.stage.n(text).hgrow, 2);
  }
}

TEST(NewsArticle, BlocksOfNoKnownShapeAreSkippedAndListsKeepTheirTexts) {
  ArticleWorld w;
  const std::vector<NodeId> body = w.blocks(Json::parse(R"([
      {"type": "Heading", "text": "x"}, {"text": "no type"}, {"type": 5}, "divider", 7, {"type": "poll"},
      {"type": "image", "image": 5, "caption": "Never shown"},
      {"type": "list", "items": ["a", 3, null, "b"]}, {"type": "list"},
      {"type": "divider"},
      {"type": "button", "text": "  ", "url": "https://example.com"}, {"type": "button", "text": "Read more"}])"));
  ASSERT_EQ(body.size(), 5u);
  const std::vector<NodeId> items = w.ui.children(body[0]);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(w.stage.run_texts(w.stage.child(items[0], 1)), std::vector<std::string>{"a"});
  EXPECT_EQ(w.stage.run_texts(w.stage.child(items[1], 1)), std::vector<std::string>{"b"});
  EXPECT_TRUE(w.ui.children(body[1]).empty()) << "a list without items is still there";
  EXPECT_TRUE(w.ui.has_class(body[2], "news-divider"));
  EXPECT_EQ(w.stage.n(body[2]).height, 1);
  EXPECT_EQ(w.ui.text(body[3]), "Open link");
  EXPECT_EQ(w.ui.text(body[4]), "Read more");
  EXPECT_EQ(w.ui.classes(body[4]), (std::vector<std::string>{"button", "primary-button"}));
}

TEST(NewsArticle, APictureNameThatGivesNoPictureKeepsAnEmptyFrameAndItsCaption) {
  ArticleWorld w;  // an App without the service: no name gives a picture
  for (const std::string& name : {std::string("nothing.png"), std::string(32, 'a') + ".png"}) {
    const std::vector<NodeId> body =
        w.blocks(Json::array({{{"type", "image"}, {"image", name}, {"caption", "The new spawn"}}}));
    ASSERT_EQ(body.size(), 1u);
    const std::vector<NodeId> holder = w.ui.children(body[0]);
    ASSERT_EQ(holder.size(), 2u);
    const NodeId frame = holder[0];
    EXPECT_EQ(w.stage.n(frame).height, 60) << name;
    EXPECT_EQ(w.stage.n(frame).width, 744) << name;
    EXPECT_EQ(w.ui.text(holder[1]), "The new spawn");
    EXPECT_TRUE(w.ui.has_class(holder[1], "news-caption"));
    const NodeId view = w.stage.child(frame, 0);
    EXPECT_FALSE(w.stage.n(view).managed);
    EXPECT_EQ(w.stage.n(view).layout_x, 1);
    const auto* clip = w.stage.clip_of(view);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->width, 742) << name;
    EXPECT_EQ(clip->height, 0) << name;
    EXPECT_EQ(clip->arc_width, 20);
  }
  EXPECT_EQ(picture_cache().size(), 0u);
}

TEST(NewsArticle, LinksOpenInTheBrowserOnlyByTheLinkRule) {
  dori::testsupport::TempDir bin;
  const auto args = bin / "args";
  dori::testsupport::write_script(bin.path(), "xdg-open",
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  const dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  ArticleWorld w;
  const std::vector<NodeId> body = w.blocks(Json::parse(R"([
      {"type": "button", "url": "http://x"}, {"type": "button", "url": "ftp://example"}, {"type": "button"},
      {"type": "button", "url": 9}, {"type": "text", "text": "See [x](http://x) or [the notes](http://xy)."},
      {"type": "button", "url": "https://example.com/notes"}])"));
  ASSERT_EQ(body.size(), 6u);
  for (const std::size_t at : {0u, 1u, 2u, 3u}) w.ui.fire_action(body[at]);
  const std::vector<NodeId> text_runs = w.ui.children(body[4]);
  ASSERT_EQ(w.stage.run_texts(body[4]), (std::vector<std::string>{"See ", "x", " or ", "the notes", "."}));
  EXPECT_TRUE(w.ui.has_class(text_runs[1], "news-run-link"));
  EXPECT_EQ(w.stage.n(text_runs[1]).style.get().cursor, dori_ui::css::Cursor::Hand);
  const dori_ui::testing::Pointer pointer{w.ui, w.stage.window};
  pointer.click(text_runs[1]);  // "http://x", 8 bytes: nothing
  pointer.click(text_runs[3]);
  w.ui.fire_action(body[5]);
  const auto opened = [&] {
    std::vector<std::string> got = std::filesystem::exists(args) ? dori::testsupport::recorded_args(args)
                                                                  : std::vector<std::string>{};
    std::sort(got.begin(), got.end());
    return got;
  };
  ASSERT_TRUE(dori::testsupport::eventually([&] { return opened().size() == 2; }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://xy", "https://example.com/notes"}));
}

TEST(NewsCoverView, TheBannerWithoutPictureInTheAccentAndTheTheme) {
  ArticleWorld w;
  const NodeId row = w.ui.hbox({cover(w.ui, std::nullopt, "#3a7bd5", "Update", 20),
                                cover(w.ui, std::nullopt, "#12345g", std::nullopt, 20)},
                               16);
  for (const NodeId c : w.ui.children(row)) {
    w.ui.set_pref_size(c, 384, 220);
  }
  w.ui.set_padding(row, dori_ui::css::Insets{0, 0, 0, 0});
  w.stage.show(row);
  w.ui.set_window_size(w.stage.window, 784, 220);
  w.ui.layout();
  const NodeId accented = w.stage.child(row, 0);
  EXPECT_EQ(w.stage.style(w.stage.child(w.stage.child(row, 1), 0)), kThemeBackdrop);
  const auto* clip = w.stage.clip_of(accented);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->arc_width, 40);
  EXPECT_EQ(clip->width, 384);
  EXPECT_EQ(clip->height, 220);
  testing::expect_description(testing::describe_subtree(w.ui, row), "news_covers");
  EXPECT_TRUE(dori_ui::testing::matches_golden(w.stage.paint(), "news_covers_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::news::news_ui
