// The Locker's SKIN section and its skin library actions, headless in the
// main window's shell: skins saved by the test in a temp data folder, the
// fixture server playing Mojang's name lookup, the session server, the
// texture host and the Minecraft services.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/guards.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/unicode_space.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/field_drafts.hpp"
#include "start/held_replies.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace library = dori_core::data::skin_library;
namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A 64 x 64 (or 64 x 32) skin whose front shows one colour per part.
std::string painted_png(std::uint32_t height, std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(64 * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool outer = (y < 16 && x >= 32) || (y >= 32 && y < 48) || (y >= 48 && (x < 16 || x >= 48));
      if (!outer) pixels[y * 64 + x] = colour ^ ((x / 8) * 0x00101010u) ^ ((y / 8) * 0x00080008u);
    }
  }
  const auto bytes = dori_canvas::codec::encode_png(64, height, pixels);
  return std::string(bytes->begin(), bytes->end());
}

struct SkinsWorld {
  BuiltShell shell;

  // Scripted unless asked otherwise: every motion and fill at once.
  explicit SkinsWorld(bool signed_in = true, bool scripted = true) : shell(scripted) {
    *locker::state() = locker::LockerState{};
    locker::forget_skin_pictures();
    if (signed_in) shell.sign_in();
    server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":[]})"));
    shell.app->net()->core->token->set("session-1");
  }

  Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  fs::path data_dir() const { return shell.data_dir(); }
  library::Skin add(const std::string& name, bool slim, std::uint32_t height = 64, std::uint32_t colour = 0xff336699u) {
    const dori::thread::AllowBlocking allow;
    auto skin = library::add(data_dir(), name, painted_png(height, colour), slim);
    EXPECT_TRUE(skin);
    return *skin;
  }
  NodeId page() { return shell.shown_page(); }
  // The signed-in account with a Minecraft token far from its end: an
  // upload uses it as it is.
  void fresh_token() {
    auto account = *shell.app->account();
    account.minecraft_access_token = "mc-token";
    account.access_token_expires_at_epoch_millis = std::int64_t{1} << 50;
    shell.app->state().borrow_mut()->account = account;
  }
  // The library as saved (the test's own reads may wait on this thread).
  std::vector<library::Skin> saved() {
    const dori::thread::AllowBlocking allow;
    return library::skins(data_dir());
  }
  bool equip(const library::Skin& skin) {
    const dori::thread::AllowBlocking allow;
    return static_cast<bool>(library::set_equipped(data_dir(), skin));
  }
  std::optional<std::string> equipped() {
    const dori::thread::AllowBlocking allow;
    return library::equipped_id(data_dir());
  }
  NodeId open() {
    const NodeId p = open_locker(shell, locker::kSkin);
    EXPECT_TRUE(settle());
    return p;
  }
  bool settle() {
    const bool settled = shell.settle_motion();
    ui().layout();
    return settled;
  }
  void rebuild() {
    locker::rebuild(ui(), page());
    settle();
  }
  // The library read again, as a change of the page's own does.
  void reread() {
    locker::refresh_after_skin_change(ui(), page());
    settle();
  }
  NodeId section() {
    const std::vector<NodeId> catalog = ui().lookup_all(page(), ".locker-catalog");
    return catalog.size() == 1 ? ui().children(catalog.front()).front() : NodeId{};
  }
  std::vector<std::string> texts() { return shell.texts_under(section()); }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  NodeId one(const std::string& selector) {
    const std::vector<NodeId> found = ui().lookup_all(section(), selector);
    EXPECT_EQ(found.size(), 1u) << selector;
    return found.empty() ? NodeId{} : found.front();
  }
  NodeId hint() {
    hint_text();
    return last_hint;
  }
  std::string hint_text() {
    for (const NodeId n : ui().lookup_all(section(), ".t-muted")) {
      const dori_ui::node::Node* node = ui().node(n);
      if (node && node->type_name == "Label" && ui().has_class(n, "label") && node->parent &&
          *node->parent == section())
        last_hint = n;
    }
    return ui().text(last_hint);
  }
  std::vector<NodeId> cells() {
    return cells_in_reading_order(ui(), section());
  }
  std::string cell_name(NodeId cell) { return ui().text(ui().children(ui().children(cell).at(1)).front()); }
  bool worn(NodeId cell) { return ui().has_class(cell, "locker-cell-worn"); }
  // The action bar's title and worn flag, asked for as a secondary click would.
  std::optional<std::pair<std::string, bool>> bar() {
    std::optional<std::pair<std::string, bool>> seen;
    locker::set_menu_opener([&](Ui&, locker::Point, std::string name, bool is_worn, locker::Action, locker::Action,
                                std::vector<locker::MenuRow>) { seen = std::pair{std::move(name), is_worn}; });
    locker::state()->pending_click = locker::Point{1, 1};
    rebuild();
    ui().run_posted_tasks();
    locker::set_menu_opener(nullptr);
    locker::state()->action_bar_point.reset();
    return seen;
  }
  NodeId last_hint{};
};

TEST(LockerSkins, SectionShowsTheLibraryNewestFirst) {
  SkinsWorld w(false);
  const library::Skin ann = w.add("Ann", true);
  const library::Skin bob = w.add("Bob", false);
  w.open();
  EXPECT_TRUE(w.shows("Skins"));
  EXPECT_TRUE(w.shows("Skins change on your Minecraft account. Rejoin a server to see the new one."));
  for (const char* text : {"Add", "Slim", "Upload PNG"}) EXPECT_TRUE(w.shows(text)) << text;
  const NodeId field = w.one(".text-field");
  const dori_ui::node::Node* f = w.ui().node(field);
  ASSERT_TRUE(f);
  std::vector<std::string> names;
  for (const NodeId cell : w.cells()) names.push_back(w.cell_name(cell));
  EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Ann"}));
  for (const NodeId cell : w.cells()) EXPECT_FALSE(w.worn(cell)) << "no equipped id: nothing worn";
  EXPECT_FALSE(w.bar()) << "nothing selected";

  // Worn only when both ids are there and equal; the title names the arms.
  ASSERT_TRUE(w.equip(ann));
  w.reread();
  locker::state()->picked_skin = ann.id;
  const auto bar = w.bar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->first, "Ann  \u00b7  slim");
  EXPECT_TRUE(bar->second);
  const std::vector<NodeId> cells = w.cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_FALSE(w.worn(cells[0]));
  EXPECT_TRUE(w.worn(cells[1]));

  locker::state()->picked_skin = bob.id;
  EXPECT_EQ(w.bar(), (std::pair<std::string, bool>{"Bob  \u00b7  classic", false}));
  locker::state()->picked_skin = "0000000000000000000000000000ffff";
  EXPECT_FALSE(w.bar()) << "a selected id no longer saved shows no bar";
}

// The count beside the title is the number of cards the grid shows.
TEST(LockerSkins, TheCountIsTheCardsShown) {
  for (const std::size_t n : {0u, 1u, 2u}) {
    SkinsWorld w(false);
    for (std::size_t i = 0; i < n; ++i) w.add("Skin " + std::to_string(i), false);
    w.open();
    EXPECT_EQ(w.cells().size(), n);
    const std::vector<std::string> texts = w.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Skins");
    EXPECT_EQ(texts[1], std::to_string(n)) << n << " cards";
  }
}

TEST(LockerSkins, TilePictures) {
  SkinsWorld w(false);
  const library::Skin legacy = w.add("Old", false, 32);
  const library::Skin broken = w.add("Broken", false);
  // Replaced by hand: a 64 x 48 picture gives the icon, a 128 x 128 one a picture.
  const std::vector<std::uint32_t> odd(64 * 48, 0xff00ff00u);
  const auto odd_png = dori_canvas::codec::encode_png(64, 48, odd);
  dori::testsupport::write_file(library::skin_file(w.data_dir(), broken), std::string(odd_png->begin(), odd_png->end()));
  const library::Skin big = w.add("Big", false);
  const std::vector<std::uint32_t> large(128 * 128, 0xff123456u);
  const auto large_png = dori_canvas::codec::encode_png(128, 128, large);
  dori::testsupport::write_file(library::skin_file(w.data_dir(), big), std::string(large_png->begin(), large_png->end()));
  w.open();
  const std::vector<NodeId> cells = w.cells();
  ASSERT_EQ(cells.size(), 3u) << ::testing::PrintToString(w.texts());
  const auto picture_of = [&](NodeId cell) -> std::optional<std::pair<double, double>> {
    for (const NodeId view : w.ui().lookup_all(cell, "ImageView")) {
      const dori_ui::node::Node* n = w.ui().node(view);
      const auto* data = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
      if (n && n->visible && data && data->image) return std::pair{data->image->width(), data->image->height()};
    }
    return std::nullopt;
  };
  EXPECT_EQ(picture_of(cells[0]), (std::pair{64.0, 128.0})) << "the 128 x 128 file";
  EXPECT_FALSE(picture_of(cells[1])) << "the 64 x 48 file";
  EXPECT_FALSE(w.ui().lookup_all(cells[1], "SVGPath").empty()) << "the skin icon";
  EXPECT_EQ(picture_of(cells[2]), (std::pair{64.0, 128.0})) << "the old 64 x 32 skin";
  (void)legacy;
}

TEST(LockerSkins, TileGridGolden) {
  SkinsWorld w(false);
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w.shell.warm_up_over());
  w.add("Ann", true, 64, 0xff3a7bd5u);
  w.add("Old Steve", false, 32, 0xff2e9e5bu);
  w.add("Bob", false, 64, 0xffd5733au);
  w.open();
  expect_description(without_breathing(w.ui().window_info(w.shell.handles.window)), "locker_skins_1240x790");
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_skins_x1"));
}

// The tile pictures of a saved skin are drawn once and kept across Locker
// visits, at a pixel a block of the 64 x 128 picture shown (2 KiB); a file
// written since shows its new picture, drawn once more.
TEST(LockerSkins, TilePicturesStayAcrossVisitsUntilTheirFileChanges) {
  SkinsWorld w(false);
  const library::Skin ann = w.add("Ann", false, 64, 0xff3a7bd5u);
  w.add("Bob", false, 64, 0xffd5733au);
  w.add("Cid", true, 32, 0xff2e9e5bu);
  const std::uint64_t before = locker::skin_pictures_started();
  const std::uint64_t kept_before = locker::skin_pictures_kept_bytes();
  w.open();
  ASSERT_EQ(w.cells().size(), 3u);
  EXPECT_EQ(locker::skin_pictures_started() - before, 3u) << "each tile's picture drawn once";
  EXPECT_EQ(locker::skin_pictures_kept_bytes() - kept_before, 3u * 16 * 32 * 4);
  const auto picture_of = [&](const std::string& name) -> std::vector<std::uint32_t> {
    for (const NodeId cell : w.cells()) {
      if (w.cell_name(cell) != name) continue;
      for (const NodeId view : w.ui().lookup_all(cell, "ImageView")) {
        const dori_ui::node::Node* n = w.ui().node(view);
        const auto* data = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
        if (data && data->image) return data->image->to_argb();
      }
    }
    return {};
  };
  const std::vector<std::uint32_t> first = picture_of("Ann");
  ASSERT_FALSE(first.empty());

  for (int visit = 0; visit < 2; ++visit) {
    w.shell.app->navigate(w.ui(), "home");
    ASSERT_TRUE(w.settle());
    w.open();
    EXPECT_EQ(w.cells().size(), 3u);
    EXPECT_EQ(locker::skin_pictures_started() - before, 3u) << "visit " << visit << ": no picture drawn again";
    EXPECT_EQ(picture_of("Ann"), first);
  }

  // Written anew with other colours (and a later time, as a save makes).
  const fs::path file = library::skin_file(w.data_dir(), ann);
  {
    const dori::thread::AllowBlocking allow;
    const fs::file_time_type written = fs::last_write_time(file);
    dori::testsupport::write_file(file, painted_png(64, 0xffaa2266u));
    fs::last_write_time(file, written + std::chrono::seconds(2));
  }
  w.shell.app->navigate(w.ui(), "home");
  ASSERT_TRUE(w.settle());
  w.open();
  EXPECT_EQ(locker::skin_pictures_started() - before, 4u) << "only the changed file drawn again";
  const std::vector<std::uint32_t> changed = picture_of("Ann");
  ASSERT_FALSE(changed.empty());
  EXPECT_NE(changed, first);
  const auto expected = locker::skin_tile_picture(file, false);
  ASSERT_TRUE(expected);
  EXPECT_EQ(changed, expected->to_argb()) << "the tile shows the file as it is now";
}

// The grid's first frame builds the cells it shows, not the whole library;
// the others follow over the next frames.
TEST(LockerSkins, TheFirstFrameBuildsTheCellsItShows) {
  SkinsWorld w(false, false);
  constexpr std::size_t kSaved = 60;
  for (std::size_t i = 0; i < kSaved; ++i) w.add("Skin " + std::to_string(i), i % 2 == 0, 64, 0xff000000u + i * 997u);
  w.open();
  ASSERT_EQ(w.cells().size(), kSaved);
  locker::rebuild(w.ui(), w.page());
  w.ui().layout();
  const std::size_t first = w.cells().size();
  EXPECT_GE(first, 1u);
  // The tile area shows a few rows of a few tiles at this window size.
  EXPECT_LT(first, kSaved / 2) << "cells built in the section's first frame";
  ASSERT_TRUE(w.settle());
  std::vector<std::string> names, saved;
  for (const NodeId cell : w.cells()) names.push_back(w.cell_name(cell));
  for (const library::Skin& skin : w.saved()) saved.push_back(skin.name.value_or(""));
  EXPECT_EQ(names, saved) << "every cell, in the library's order";
}

constexpr const char* kPlayerId = "00112233445566778899aabbccddeeff";

// The session server's profile of the player, wearing a slim skin at
// /texture/t (none: the default skin).
void serve_profile(dori::testsupport::FixtureServer& server, bool skin) {
  dori_core::Json textures{{"textures", dori_core::Json::object()}};
  if (skin) {
    textures["textures"]["SKIN"] = {{"url", server.url("/texture/t")}, {"metadata", {{"model", "slim"}}}};
  }
  const std::string dumped = textures.dump();
  const std::string value = dori_core::files::encode_base64(
      std::span(reinterpret_cast<const std::uint8_t*>(dumped.data()), dumped.size()));
  const dori_core::Json answer{{"id", kPlayerId}, {"name", "Steve_1"},
                               {"properties", {{{"name", "textures"}, {"value", value}}}}};
  server.route("GET", std::string("/session/minecraft/profile/") + kPlayerId, Reply::json(answer.dump()));
  server.route("GET", "/texture/t", Reply::text(painted_png(64, 0xff884422u)));
}

TEST(LockerSkins, CopyByNameOrId) {
  struct Case {
    const char* typed;
    int lookup_status;  // 0: no lookup route
    bool skin;
    const char* shown;  // none: copied
  } cases[] = {
      {"  Steve_1  ", 200, true, nullptr},
      {"00112233-4455-6677-8899-aabbccddeeff", 0, true, nullptr},
      {"Steve_1", 404, true, "No Minecraft player called \"Steve_1\""},
      {"Steve_1", 200, false, "Steve_1 uses the default skin"},
  };
  for (const Case& c : cases) {
    SkinsWorld w(false);
    if (c.lookup_status) {
      w.server().route("GET", "/users/profiles/minecraft/Steve_1",
                       Reply::json(std::string(R"({"id":")") + kPlayerId + R"(","name":"Steve_1"})", c.lookup_status));
    }
    serve_profile(w.server(), c.skin);
    w.open();
    const NodeId field = w.one(".text-field");
    w.ui().set_text(field, c.typed);
    w.ui().fire_action(field);
    const std::string trimmed(dori::unicode_space::trim(c.typed));
    EXPECT_EQ(w.hint_text(), "Looking up " + trimmed + "...") << c.typed;
    ASSERT_TRUE(w.settle());
    const std::vector<library::Skin> saved = w.saved();
    std::size_t lookups = 0;
    for (const auto& r : w.server().requests()) lookups += r.path.starts_with("/users/profiles/minecraft/");
    EXPECT_EQ(lookups, c.lookup_status ? 1u : 0u) << c.typed;
    if (c.shown) {
      EXPECT_TRUE(saved.empty()) << c.typed;
      EXPECT_TRUE(w.shows(c.shown)) << c.typed << " " << ::testing::PrintToString(w.texts());
      continue;
    }
    ASSERT_EQ(saved.size(), 1u) << c.typed;
    EXPECT_EQ(saved[0].name, "Steve_1");
    EXPECT_TRUE(saved[0].slim) << "from the texture, the Slim box unchecked";
    EXPECT_EQ(locker::state()->picked_skin, saved[0].id) << "the copy is selected";
    EXPECT_EQ(w.ui().text(w.one(".text-field")), "");
    EXPECT_EQ(w.cells().size(), 1u);
  }
}

// A name half typed and the Slim box ticked stay the player's while the
// section is built again: the new field has the old one's text and
// selection, the focus when the old one had it then, and the box stays ticked.
TEST(LockerSkins, TheNameFieldAndSlimBoxKeepWhatThePlayerLeftOverEachRebuild) {
  SkinsWorld w(false);
  (void)w.add("Ann", false);
  (void)w.add("Bob", true);
  w.open();
  const dori_ui::testing::Pointer pointer{w.ui(), w.shell.handles.window};
  const auto read_with = [&](const char* added) {
    return [&w, added] {
      (void)w.add(added, false);
      locker::reread_for_section(w.ui(), w.page());
    };
  };
  const RebuildCase cases[] = {
      // The click takes the focus to the grid.
      {"a skin tile clicked", true, [&] { pointer.click(w.cells().front()); }, false},
      {"the library read landing", true, read_with("Cid"), true},
      {"the wallet arriving", true,
       [&] {
         w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":["pet_fox"]})"));
         locker::refresh_owned(w.ui());
       },
       true},
      {"the library read landing, the field left", false, read_with("Dee"), false},
  };
  const TypedDraft draft{"Notch", 1, 3};
  for (const auto& c : cases) {
    const NodeId section = w.section();
    const NodeId slim = w.one(".check-box");
    if (!widgets::is_selected(w.ui(), slim)) pointer.click(slim);
    ASSERT_TRUE(widgets::is_selected(w.ui(), slim)) << c.name;
    const NodeId typed = w.one(".text-field");
    leave_draft(w.ui(), typed, draft, c, slim);
    c.rebuild();
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.section() != section; })) << c.name;
    expect_draft(w.ui(), w.shell.handles.window, typed, w.one(".text-field"), draft, c);
    EXPECT_TRUE(widgets::is_selected(w.ui(), w.one(".check-box"))) << c.name;
    ASSERT_TRUE(w.settle()) << c.name;
  }
}

// A copy answered after the section was built again empties the name field
// shown then, which carries the name asked for, and nothing is left to come
// back at the next build.
TEST(LockerSkins, ACopyAnsweredAfterARebuildEmptiesTheFieldShown) {
  SkinsWorld w(false);
  auto held = std::make_shared<HeldReplies>();
  held->body = std::string(R"({"id":")") + kPlayerId + R"(","name":"Steve_1"})";
  w.server().route("GET", "/users/profiles/minecraft/Steve_1",
                   [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  serve_profile(w.server(), true);
  w.open();
  const NodeId asked = w.one(".text-field");
  w.ui().set_input_text(asked, "Steve_1");
  w.ui().fire_action(asked);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() > 0; }));
  locker::rebuild(w.ui(), w.page());
  w.ui().layout();
  ASSERT_NE(w.one(".text-field"), asked);
  EXPECT_EQ(w.ui().text(w.one(".text-field")), "Steve_1");
  held->release();
  ASSERT_TRUE(w.settle());
  ASSERT_EQ(w.saved().size(), 1u);
  EXPECT_EQ(w.ui().text(w.one(".text-field")), "");
  w.rebuild();
  EXPECT_EQ(w.ui().text(w.one(".text-field")), "");
}

TEST(LockerSkins, AddAChosenFile) {
  struct Case {
    const char* file;
    std::uint32_t size;  // of the square picture; 0: a file over 1 MiB
    bool slim;
    const char* name;  // none: refused
  } cases[] = {
      {"a.PNG", 64, false, "a.PNG"},
      {"Ann.png", 64, true, "Ann"},
      {".png", 64, false, "Skin"},
      {"big.png", 128, false, nullptr},
      {"huge.png", 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SkinsWorld w(false);
    w.open();
    const fs::path file = w.data_dir() / "picked" / c.file;
    if (c.size == 64) {
      dori::testsupport::write_file(file, painted_png(64, 0xff224488u));
    } else if (c.size) {
      const std::vector<std::uint32_t> pixels(c.size * c.size, 0xff224488u);
      const auto png = dori_canvas::codec::encode_png(c.size, c.size, pixels);
      dori::testsupport::write_file(file, std::string(png->begin(), png->end()));
    } else {
      dori::testsupport::write_file(file, std::string((1 << 20) + 1, 'x'));
    }
    locker::add_chosen_skin(w.ui(), file, c.slim, w.hint(), w.page());
    ASSERT_TRUE(w.settle());
    const std::vector<library::Skin> saved = w.saved();
    if (!c.name) {
      EXPECT_TRUE(saved.empty()) << c.file;
      EXPECT_TRUE(w.shows("A skin must be a 64x64 (or old 64x32) PNG")) << c.file;
      continue;
    }
    ASSERT_EQ(saved.size(), 1u) << c.file;
    EXPECT_EQ(saved[0].name, c.name);
    EXPECT_EQ(saved[0].slim, c.slim);
    EXPECT_EQ(locker::state()->picked_skin, saved[0].id);
  }
}

// The picked file is read as the cloak import reads its pick: what is no
// regular file (a FIFO a game swapped in, a device, a link) is refused at
// once with a player's text.
TEST(LockerSkins, APickThatIsNoRegularFileIsRefusedWithItsName) {
  SkinsWorld w(false);
  w.open();
  const fs::path picked = w.data_dir() / "picked";
  dori::testsupport::write_file(picked / "real.png", painted_png(64, 0xff224488u));
  ASSERT_EQ(::mkfifo((picked / "swapped.png").c_str(), 0600), 0);
  fs::create_symlink(picked / "real.png", picked / "linked.png");
  const struct {
    fs::path file;
    const char* shown;
  } cases[] = {
      {picked / "swapped.png", "\"swapped.png\" isn't a PNG we can open."},
      {"/dev/zero", "\"zero\" isn't a PNG we can open."},
      {picked / "linked.png", "\"linked.png\" isn't a PNG we can open."},
      {picked / "missing.png", "\"missing.png\" isn't a PNG we can open."},
  };
  for (const auto& c : cases) {
    locker::add_chosen_skin(w.ui(), c.file, false, w.hint(), w.page());
    ASSERT_TRUE(w.settle()) << c.file;
    EXPECT_TRUE(w.saved().empty()) << c.file;
    EXPECT_EQ(w.hint_text(), c.shown) << c.file;
  }
}

TEST(LockerSkins, WearUploadsAndShowsTheAnswer) {
  {
    SkinsWorld w(false);
    const library::Skin skin = w.add("Steve_1", false);
    w.open();
    locker::wear_skin(w.ui(), skin, w.hint(), w.page(), false);
    EXPECT_EQ(w.hint_text(), "Sign in first.");
  }
  struct Case {
    int status;
    const char* shown;
  } cases[] = {
      {401, "Your session expired - sign in again"},
      {429, "Too many skin changes - wait a minute and try again"},
      {500, "Mojang refused the skin (HTTP 500)"},
      {200, nullptr},
  };
  for (const Case& c : cases) {
    SkinsWorld w(true);
    w.fresh_token();
    w.server().route("POST", "/minecraft/profile/skins", Reply::json("{}", c.status));
    const library::Skin skin = w.add("Steve_1", false);
    w.open();
    locker::state()->picked_skin = skin.id;
    locker::wear_skin(w.ui(), skin, w.hint(), w.page(), false);
    EXPECT_EQ(w.hint_text(), "Uploading Steve_1 to your Minecraft account...");
    ASSERT_TRUE(w.settle());
    std::size_t uploads = 0;
    for (const auto& r : w.server().requests()) {
      if (r.path == "/minecraft/profile/skins") {
        ++uploads;
        EXPECT_EQ(r.header("Authorization"), "Bearer mc-token");
      } else if (!r.path.starts_with("/minecraft/")) {
        EXPECT_EQ(r.header("Authorization").find("mc-token"), std::string::npos) << r.path;
      }
    }
    EXPECT_EQ(uploads, 1u) << c.status;
    if (c.shown) {
      EXPECT_TRUE(w.shows(c.shown)) << c.status << " " << ::testing::PrintToString(w.texts());
      continue;
    }
    EXPECT_EQ(w.equipped(), skin.id);
    const std::vector<NodeId> cells = w.cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(w.worn(cells[0])) << "the worn mark moved after the rebuild";
  }
}

// A copy of a player's skin or an upload on its way: Enter again, Add and
// Wear pressed again start nothing more; once its answer is in, the next
// press is heard again.
TEST(LockerSkins, OneCopyOrUploadOnItsWayWhateverKeyOrButton) {
  const struct {
    bool copy;
    const char* method;
    const char* path;
  } cases[] = {
      {true, "GET", "/users/profiles/minecraft/Steve_1"},
      {false, "POST", "/minecraft/profile/skins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SkinsWorld w(!c.copy);
    if (!c.copy) w.fresh_token();
    auto held = std::make_shared<HeldReplies>();
    held->body = c.copy ? std::string(R"({"id":")") + kPlayerId + R"(","name":"Steve_1"})" : "{}";
    w.server().route(c.method, c.path, [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    serve_profile(w.server(), true);
    const std::optional<library::Skin> skin = c.copy ? std::nullopt : std::optional(w.add("Steve_1", false));
    w.open();
    // Every way the section has to ask: Enter in the name field and Add, or
    // Wear twice.
    const auto ask = [&] {
      if (!c.copy) {
        for (int i = 0; i < 2; ++i) locker::wear_skin(w.ui(), *skin, w.hint(), w.page(), false);
        return;
      }
      const NodeId field = w.one(".text-field");
      w.ui().set_text(field, "Steve_1");
      w.ui().fire_action(field);
      w.ui().fire_action(field);
      w.ui().fire_action(*w.shell.find_text(w.section(), "Add"));
    };
    ask();
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() > 0; }));
    w.shell.world.pulses(3);
    ask();
    w.shell.world.pulses(3);
    EXPECT_EQ(held->count(), 1);

    held->release();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(held->count(), 1);
    if (c.copy) {
      EXPECT_EQ(w.saved().size(), 1u) << "one copy in the library";
    } else {
      EXPECT_EQ(w.equipped(), skin->id);
    }
    ask();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(held->count(), 2) << "the next press after the answer";
  }
}

TEST(LockerSkins, DeleteClearsTheEquippedSkinAndTheSelection) {
  SkinsWorld w(false);
  const library::Skin ann = w.add("Ann", false);
  const library::Skin bob = w.add("Bob", false);
  ASSERT_TRUE(w.equip(ann));
  locker::state()->picked_skin = ann.id;
  w.open();
  locker::delete_skin(w.ui(), ann, w.hint(), w.page());
  ASSERT_TRUE(w.settle());
  EXPECT_FALSE(locker::state()->picked_skin);
  EXPECT_FALSE(w.equipped());
  EXPECT_FALSE(fs::exists(library::skin_file(w.data_dir(), ann)));
  ASSERT_EQ(w.cells().size(), 1u);
  EXPECT_EQ(w.cell_name(w.cells()[0]), "Bob");

  // A list that cannot be saved: the error shows, the selection stays.
  locker::state()->picked_skin = bob.id;
  const fs::path index = w.data_dir() / "skins" / "library.json";
  fs::remove(index);
  fs::create_directories(index / "in-the-way");
  locker::delete_skin(w.ui(), bob, w.hint(), w.page());
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(w.hint_text().starts_with("Couldn't delete: ")) << w.hint_text();
  EXPECT_EQ(locker::state()->picked_skin, bob.id);
  EXPECT_TRUE(fs::exists(library::skin_file(w.data_dir(), bob)));
}

// ---- The stage of the selected skin -------------------------------------------

// What the stage handed to its viewer, one entry per viewer made.
struct MadeViewer {
  std::vector<std::uint8_t> png;
  bool slim = false;
  double yaw = 0;
  bool drag = false;
  bool auto_rotate = true;
  bool cape = false;
  bool on_built = false;
};

struct RecordingViewers {
  std::shared_ptr<std::vector<MadeViewer>> made = std::make_shared<std::vector<MadeViewer>>();
  RecordingViewers() {
    locker::set_stage_viewer_maker([made = made](Ui& ui, locker::StageFigure figure) {
      made->push_back({*figure.png, figure.slim, figure.options.yaw, figure.options.drag, figure.options.auto_rotate,
                       figure.options.cape_frames.has_value(), static_cast<bool>(figure.options.on_built)});
      const NodeId node = ui.stack_pane({});
      ui.add_class(node, "recorded-viewer");
      return node;
    });
  }
  ~RecordingViewers() { locker::set_stage_viewer_maker(nullptr); }
};

std::vector<std::uint8_t> file_bytes(const fs::path& file) {
  const dori::thread::AllowBlocking allow;
  const auto bytes = dori_core::files::read_file(file);
  EXPECT_TRUE(bytes) << file;
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

NodeId stage_host() { return locker::state()->stage_hosts.value().first; }

TEST(LockerSkins, TheStagePreviewsTheSelectedSkinAsSaved) {
  SkinsWorld w(false);
  const RecordingViewers viewers;
  const library::Skin ann = w.add("Ann", true);
  const library::Skin old = w.add("Old", false, 32, 0xff2e9e5bu);
  w.open();
  EXPECT_TRUE(viewers.made->empty()) << "nothing selected: no preview";

  locker::state()->picked_skin = ann.id;
  w.rebuild();
  ASSERT_EQ(viewers.made->size(), 1u);
  const MadeViewer modern = viewers.made->back();
  EXPECT_EQ(modern.png, file_bytes(library::skin_file(w.data_dir(), ann))) << "byte for byte as stored";
  EXPECT_TRUE(modern.slim) << "the arms of the library record";
  EXPECT_DOUBLE_EQ(modern.yaw, 25.0);
  EXPECT_TRUE(modern.drag);
  EXPECT_FALSE(modern.auto_rotate);
  EXPECT_FALSE(modern.cape);
  EXPECT_FALSE(modern.on_built);
  const std::vector<NodeId> shown = w.ui().children(stage_host());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(w.ui().lookup_all(shown.front(), ".recorded-viewer").size(), 1u) << "the viewer is the stage's content";

  // A legacy skin reaches the viewer in the new layout.
  locker::state()->picked_skin = old.id;
  w.rebuild();
  ASSERT_EQ(viewers.made->size(), 2u);
  const MadeViewer legacy = viewers.made->back();
  EXPECT_EQ(legacy.png, locker::upgrade_legacy_png(file_bytes(library::skin_file(w.data_dir(), old))));
  const auto decoded = dori_canvas::codec::decode(legacy.png, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64u);
  EXPECT_EQ(decoded->height, 64u);
  EXPECT_FALSE(legacy.slim);

  // The page built again shows the same skin without reading it again.
  fs::remove(library::skin_file(w.data_dir(), old));
  w.rebuild();
  ASSERT_EQ(viewers.made->size(), 3u);
  EXPECT_EQ(viewers.made->back().png, legacy.png);
}

TEST(LockerSkins, ASkinWhoseFileIsGoneKeepsTheStagesOwnContent) {
  const struct {
    bool signed_in;
    const char* file;  // what replaces the file; none: removed
  } cases[] = {{false, nullptr}, {false, "not a picture"}, {true, nullptr}};
  for (const auto& c : cases) {
    SkinsWorld w(c.signed_in);
    const RecordingViewers viewers;
    const library::Skin ann = w.add("Ann", false);
    w.open();
    const fs::path file = library::skin_file(w.data_dir(), ann);
    if (c.file) {
      dori::testsupport::write_file(file, c.file);
    } else {
      fs::remove(file);
    }
    locker::state()->picked_skin = ann.id;
    w.rebuild();
    EXPECT_TRUE(viewers.made->empty()) << c.signed_in;
    const std::vector<std::string> texts = w.shell.texts_under(stage_host());
    const bool hint = std::find(texts.begin(), texts.end(), "Sign in to see everything on your own skin") != texts.end();
    EXPECT_EQ(hint, !c.signed_in) << ::testing::PrintToString(texts);
    if (c.signed_in) {
      // The account's own figure takes the place: its loading figure at least.
      EXPECT_FALSE(w.ui().lookup_all(stage_host(), "VBox").empty());
    }
  }
}

TEST(LockerSkins, TheRealViewerFacesFrontTakesDragsAndDoesNotTurnByItself) {
  SkinsWorld w(false);
  const library::Skin ann = w.add("Ann", false);
  locker::state()->picked_skin = ann.id;
  w.open();
  const auto viewer = [&]() -> NodeId {
    for (const NodeId holder : w.ui().children(stage_host())) {
      for (const NodeId shown : w.ui().children(holder)) {
        if (dori_ui::scene3d::view::viewer_handle_of(w.ui(), shown)) return shown;
      }
    }
    return NodeId{};
  };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().live(viewer()); }));
  const auto figure = dori_ui::scene3d::view::viewer_handle_of(w.ui(), viewer());
  EXPECT_DOUBLE_EQ(*figure->yaw, 25.0);
  EXPECT_EQ(w.ui().node(viewer())->pick_on_bounds, 1) << "a drag turns it";
  w.shell.world.pulses(30);
  EXPECT_DOUBLE_EQ(*figure->yaw, 25.0) << "it does not turn by itself";
}

// ---- The automatic copy of the account's skin ------------------------------------

// The Minecraft services' profile of the signed-in account, wearing the
// PNG at /own.png.
void serve_own_skin(dori::testsupport::FixtureServer& server, std::string png) {
  server.route("GET", "/minecraft/profile",
               Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + server.url("/own.png") +
                           R"(","variant":"SLIM"}]})"));
  server.route("GET", "/own.png", Reply::text(std::move(png)));
}

bool copied(const std::string& uuid) {
  const std::vector<std::string> list = locker::state()->auto_copied_accounts;
  return std::find(list.begin(), list.end(), uuid) != list.end();
}

TEST(LockerSkins, TheAccountsSkinIsCopiedOncePerAccount) {
  SkinsWorld w(true);
  const std::string uuid = w.shell.app->account()->uuid;
  serve_own_skin(w.server(), painted_png(64, 0xff884422u));
  w.open();
  ASSERT_TRUE(w.settle());
  std::vector<library::Skin> saved = w.saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Steve") << "the account's name";
  EXPECT_TRUE(saved[0].slim);
  const std::string own = painted_png(64, 0xff884422u);
  EXPECT_EQ(file_bytes(library::skin_file(w.data_dir(), saved[0])), std::vector<std::uint8_t>(own.begin(), own.end()));
  EXPECT_EQ(w.equipped(), saved[0].id);
  ASSERT_EQ(w.cells().size(), 1u);
  EXPECT_TRUE(w.worn(w.cells()[0])) << "the page shows the copy worn";

  // Built again, and with another skin on the account: no second copy.
  serve_own_skin(w.server(), painted_png(64, 0xff2244ccu));
  w.rebuild();
  w.reread();
  EXPECT_EQ(w.saved().size(), 1u);
  EXPECT_TRUE(copied(uuid));
}

TEST(LockerSkins, AFailedCopyIsTriedAgainAtTheNextBuild) {
  SkinsWorld w(true);
  const std::string uuid = w.shell.app->account()->uuid;
  const std::vector<std::uint32_t> large(128 * 128, 0xff123456u);
  const auto refused = dori_canvas::codec::encode_png(128, 128, large);
  serve_own_skin(w.server(), std::string(refused->begin(), refused->end()));
  w.open();
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(w.saved().empty());
  EXPECT_FALSE(copied(uuid)) << "the failure lets the next build try again";
  EXPECT_EQ(w.hint_text(), "Skins change on your Minecraft account. Rejoin a server to see the new one.")
      << "nothing shown";

  serve_own_skin(w.server(), painted_png(64, 0xff884422u));
  w.rebuild();
  ASSERT_TRUE(w.settle());
  const std::vector<library::Skin> saved = w.saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(w.equipped(), saved[0].id);
  EXPECT_TRUE(copied(uuid));
}

// The PNG with a text chunk after its header: other bytes, the same pixels.
std::string with_comment(const std::string& png) {
  const std::string chunk = std::string("tEXt") + "Comment" + '\0' + "same pixels";
  std::uint32_t crc = 0xffffffffu;
  for (const char ch : chunk) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  std::string out = png.substr(0, 33);  // the signature and the header chunk
  const auto word = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
  };
  word(static_cast<std::uint32_t>(chunk.size() - 4));
  out += chunk;
  word(crc);
  return out + png.substr(33);
}

// A read of the library lands with a new skin in it. The page's own read
// (a Locker opened, a build finding what it read forgotten) and the one
// after the account's skin, the one it had, was copied in build only the
// section again: the body with its stage, tabs and loadouts stays, no new
// viewer is made, and the window shows what a whole rebuild shows. A read
// after a change of the player's, after a copy of a new account skin (the
// tab's head and the stage's figure show it), or one that changes the
// record of the skin the stage previews builds the whole body; one landing
// while the page shows another kind builds nothing.
TEST(LockerSkins, ALibraryReadBuildsAgainOnlyWhatItChanges) {
  enum class Built : std::uint8_t { Section, Body, Nothing };
  // Signed in: the build copies the account's skin in again, the one it had
  // or a new one.
  enum class Copy : std::uint8_t { None, Kept, New };
  const struct {
    const char* name;
    bool after_change;  // read as a change of the player's asks
    bool preview_new;   // the stage previews the skin the read brings
    bool other_kind;    // the page shows BADGES when it lands
    Copy copy;
    Built built;
  } cases[] = {
      {"the page's own read", false, false, false, Copy::None, Built::Section},
      {"after a change of the player's", true, false, false, Copy::None, Built::Body},
      {"the previewed skin's record changes", false, true, false, Copy::None, Built::Body},
      {"another kind shown", false, false, true, Copy::None, Built::Nothing},
      {"the account's skin copied as it was", false, false, false, Copy::Kept, Built::Section},
      {"a new account skin copied", false, false, false, Copy::New, Built::Body},
  };
  for (const auto& c : cases) {
    SkinsWorld w(c.copy != Copy::None);
    const RecordingViewers viewers;
    (void)w.add("Ann", false);
    if (c.copy != Copy::None) serve_own_skin(w.server(), painted_png(64, 0xff884422u));
    const NodeId page = w.open();
    const library::Skin bob = w.add("Bob", true);
    if (c.preview_new) locker::state()->picked_skin = bob.id;
    if (c.copy != Copy::None) {
      // The copy the open made is gone from the library, or the account
      // wears another skin now; the next build copies it in.
      if (c.copy == Copy::Kept) {
        const std::vector<library::Skin> saved = w.saved();
        const auto copy = std::find_if(saved.begin(), saved.end(), [](const library::Skin& s) { return s.name == "Steve"; });
        ASSERT_NE(copy, saved.end()) << c.name;
        const dori::thread::AllowBlocking allow;
        ASSERT_TRUE(library::remove(w.data_dir(), *copy)) << c.name;
      } else {
        serve_own_skin(w.server(), painted_png(64, 0xff2244ccu));
      }
      std::erase(locker::state()->auto_copied_accounts, w.shell.app->account()->uuid);
      locker::rebuild(w.ui(), page);
    } else if (c.after_change) {
      locker::refresh_after_skin_change(w.ui(), page);
    } else {
      // What was read is forgotten: the build reads the library again.
      locker::forget_skin_pictures();
      locker::rebuild(w.ui(), page);
    }
    if (c.other_kind) locker::select_kind(w.ui(), page, locker::kBadges);
    const NodeId body = w.ui().children(page).front();
    const NodeId section = w.section();
    const std::size_t viewers_made = viewers.made->size();
    ASSERT_TRUE(w.settle()) << c.name;
    const NodeId body_now = w.ui().children(page).front();
    EXPECT_EQ(body_now == body, c.built != Built::Body) << c.name;
    EXPECT_EQ(w.section() == section, c.built == Built::Nothing) << c.name;
    if (c.built == Built::Section) {
      EXPECT_EQ(viewers.made->size(), viewers_made) << c.name << ": the stage stays";
    }
    if (c.preview_new) {
      EXPECT_EQ(viewers.made->size(), viewers_made + 1) << c.name << ": Bob on the stage";
    }
    if (c.other_kind) {
      EXPECT_EQ(locker::state()->selected_kind, locker::kBadges) << c.name;
      continue;
    }
    std::vector<std::string> names;
    for (const NodeId cell : w.cells()) names.push_back(w.cell_name(cell));
    const std::vector<std::string> listed = c.copy == Copy::Kept  ? std::vector<std::string>{"Steve", "Bob", "Ann"}
                                            : c.copy == Copy::New ? std::vector<std::string>{"Steve", "Bob", "Steve", "Ann"}
                                                                  : std::vector<std::string>{"Bob", "Ann"};
    EXPECT_EQ(names, listed) << c.name;
    const auto description = [&] {
      w.ui().layout();
      return without_hidden_layout(without_breathing(w.ui().window_info(w.shell.handles.window))).dump(1);
    };
    const std::string shown = description();
    w.rebuild();
    EXPECT_EQ(description(), shown) << c.name;
  }
}

TEST(LockerSkins, ASavedSkinOfTheSamePixelsIsOnlyMarkedEquipped) {
  SkinsWorld w(true);
  w.add("Other", false, 64, 0xff2244ccu);
  const library::Skin older = w.add("Mine", false, 64, 0xff884422u);
  const library::Skin newer = w.add("Mine again", false, 64, 0xff884422u);
  const std::string served = with_comment(painted_png(64, 0xff884422u));
  ASSERT_NE(served, painted_png(64, 0xff884422u));
  const auto served_pixels = dori_canvas::codec::decode(
      std::span(reinterpret_cast<const std::uint8_t*>(served.data()), served.size()), dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(served_pixels) << "the comment keeps the picture readable";
  serve_own_skin(w.server(), served);
  w.open();
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.saved().size(), 3u) << "nothing added";
  EXPECT_EQ(w.equipped(), newer.id) << "the first match in library order (newest first)";
  (void)older;
  const std::vector<NodeId> cells = w.cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_TRUE(w.worn(cells[0])) << "the page shows the match worn";
}

}  // namespace
}  // namespace dori_launcher::testing
