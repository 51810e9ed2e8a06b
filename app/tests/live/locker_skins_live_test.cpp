// The Locker's skin library in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: a name typed and confirmed with
// Enter copies that player's skin, which shows selected with its figure on
// the stage; "Wear" from its menu uploads it to the Minecraft services and
// the worn mark moves to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace library = dori_core::data::skin_library;
using dori::testsupport::Reply;

// One test follows a skin from a typed name to the worn mark, with the fixture server standing in
// for the name lookup, the profile, the texture host and the skin upload. The library on disk is
// seeded before the launcher runs, so one skin is already worn and the mark has somewhere to move
// from. Each step is checked where it shows: cells and stage in the UI, the selection in the
// Locker's state, the upload in the server's request log, and the equipped id in the library.
constexpr const char* kPlayerId = "00112233445566778899aabbccddeeff";

// Builds a 64 by 64 PNG whose upper half is painted and whose lower half stays fully transparent.
// The bytes are returned as a string, which serves both library::add and a reply body.
std::string skin_png(std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(64 * 64, 0);
  for (std::uint32_t y = 0; y < 32; ++y) {
    // Eight bands, each 8 pixels wide, get their own shade, while the top byte is left alone so
    // they stay opaque. With 0xff884422, x from 8 to 15 gives 0xff984422 ^ 0x00001010, that is
    // 0xff985432.
    for (std::uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = colour ^ ((x / 8) * 0x00101010u);
  }
  const auto bytes = dori_canvas::codec::encode_png(64, 64, pixels);
  return std::string(bytes->begin(), bytes->end());
}

// Mojang's name lookup and session server for Steve_1, who wears a slim
// skin from the texture host.
void serve_player(dori::testsupport::FixtureServer& server) {
  server.route("GET", "/users/profiles/minecraft/Steve_1",
               Reply::json(std::string(R"({"id":")") + kPlayerId + R"(","name":"Steve_1"})"));
  // The skin's address points back at the fixture server, so the download stays local. The slim
  // model travels only in this metadata and later shows in the menu's label.
  const dori_core::Json textures{
      {"textures", {{"SKIN", {{"url", server.url("/texture/t")}, {"metadata", {{"model", "slim"}}}}}}}};
  const std::string dumped = textures.dump();
  // A session profile carries its textures as base64 text of a JSON document, not as nested JSON,
  // so the document is dumped and encoded first.
  const std::string value = dori_core::files::encode_base64(
      std::span(reinterpret_cast<const std::uint8_t*>(dumped.data()), dumped.size()));
  const dori_core::Json profile{{"id", kPlayerId}, {"name", "Steve_1"},
                                {"properties", {{{"name", "textures"}, {"value", value}}}}};
  server.route("GET", std::string("/session/minecraft/profile/") + kPlayerId, Reply::json(profile.dump()));
  server.route("GET", "/texture/t", Reply::text(skin_png(0xff884422u)));
}

// The section's name field.
NodeId name_field(Ui& u) {
  // Looking only inside the catalog keeps other text fields of the page out. The first match wins,
  // and a default id is returned while there is none.
  for (const NodeId catalog : u.lookup_all(content_host(), ".locker-catalog")) {
    for (const NodeId field : u.lookup_all(catalog, ".text-field")) return field;
  }
  return NodeId{};
}

// The saved skin's id of that name; none when the library has no such skin.
std::optional<std::string> saved_id(const std::filesystem::path& data, const std::string& name) {
  // The library is read from disk here, and the test calls this from a UI callback, so blocking is
  // allowed for the length of this call.
  const dori::thread::AllowBlocking allow;
  for (const library::Skin& skin : library::skins(data)) {
    if (skin.name == name) return skin.id;
  }
  return std::nullopt;
}

// Whether the stage shows a 3-D viewer (the saved skin's, inside its holder).
bool stage_shows_viewer(Ui& u) {
  // The hosts may be unset or already gone while the page is being built; both count as no viewer.
  // The viewer sits two levels down, inside a holder under the first host.
  const auto hosts = locker::state()->stage_hosts;
  if (!hosts || !u.live(hosts->first)) return false;
  for (const NodeId holder : u.children(hosts->first)) {
    for (const NodeId shown : u.children(holder)) {
      if (dori_ui::scene3d::view::viewer_handle_of(u, shown)) return true;
    }
  }
  return false;
}

TEST(LiveLockerSkins, ACopiedSkinShowsSelectedOnTheStageAndWearMovesTheWornMark) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":[]})"));
  server.route("POST", "/minecraft/profile/skins", Reply::json("{}"));
  serve_player(server);
  const std::filesystem::path data = shell.world().home.data_dir();
  {
    // The inner block ends this permission before the launcher runs.
    const dori::thread::AllowBlocking allow;
    const auto ann = library::add(data, "Ann", skin_png(0xff3a7bd5u), false);
    ASSERT_TRUE(ann);
    // Ann is worn from the start, so the later check can see the mark leave one cell and reach
    // another.
    ASSERT_TRUE(library::set_equipped(data, *ann));
  }
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      app::app()->net()->core->token->set("session-1");
      *locker::state() = locker::LockerState{};
      locker::state()->selected_kind = locker::kSkin;
      app::app()->navigate(u, "locker");
    }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.has_class(locker_cell(u, "Ann"), "locker-cell-worn"); }))
        << "the saved skin shows worn";
    click_at_rest(wake, window, name_field);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.focused_node(app::app()->shell_handles().window) == name_field(u); })) << "the click focuses the field";
    xdotool({"type", "--window", window, "Steve_1"});
    // Enter is sent only once the whole name is in the field; otherwise a part of it could be
    // submitted.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.text(name_field(u)) == "Steve_1"; }));
    xdotool({"key", "--window", window, "Return"});

    std::optional<std::string> copied;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      // Assigned on each poll, so the id that finally passes is kept for the library check at the
      // end.
      copied = saved_id(data, "Steve_1");
      const std::optional<std::string> picked = locker::state()->picked_skin;
      // The copy has to be saved, listed, picked under the same id and drawn on the stage, all
      // within one poll.
      return copied && u.live(locker_cell(u, "Steve_1")) && picked == copied && stage_shows_viewer(u);
    })) << "the copy shows selected with its figure on the stage";
    EXPECT_TRUE(on_ui(wake, [](Ui& u) {
      EXPECT_EQ(u.text(name_field(u)), "") << "the field is emptied";
      // Copying selects a skin but does not wear it; the mark moves only through the menu.
      EXPECT_FALSE(u.has_class(locker_cell(u, "Steve_1"), "locker-cell-worn"));
    }));

    const std::string wear = "Wear Steve_1  \u00b7  slim";
    right_click_menu_at(wake, window, [](Ui& u) { return locker_cell(u, "Steve_1"); }, {wear, "Delete"});
    click_when_still(wake, window, [&](Ui& u) { return in_layers(u, wear); });
    // Both cells are checked in the same poll, so a moment with two marks or none does not pass.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.has_class(locker_cell(u, "Steve_1"), "locker-cell-worn") &&
             !u.has_class(locker_cell(u, "Ann"), "locker-cell-worn");
    })) << "the worn mark moved to the copy";
    std::size_t uploads = 0;
    for (const auto& request : server.requests()) {
      // The log also holds the lookups and downloads, so only skin uploads are counted.
      if (request.method != "POST" || request.path != "/minecraft/profile/skins") continue;
      ++uploads;
      // The upload carries the account's token, not the "session-1" set above.
      EXPECT_EQ(request.header("Authorization"), "Bearer token");
      // Only the start is compared, as the boundary's value is left open.
      EXPECT_TRUE(request.header("Content-Type").starts_with("multipart/form-data; boundary="));
    }
    EXPECT_EQ(uploads, 1u);
    const dori::thread::AllowBlocking allow;
    // The mark on screen and the library on disk must agree on the same id.
    EXPECT_EQ(library::equipped_id(data), copied);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
