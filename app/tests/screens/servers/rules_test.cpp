// The Servers page's rules without a window: count and search texts, the
// narrow-window switch, reading a server dialog's fields, the preview's
// address rule, the texts of ping failures, latency looks, the Join button
// states, the message-of-the-day nodes and favicons.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/servers/join.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_core::instance::Instance;
using dori_core::settings::SavedServer;

// An empty `name` leaves the field at its default instead of assigning an empty string, which lets
// a case stand for a server saved without a name. The pointer is read at once, so it must not be
// null.
SavedServer saved(const char* name, const char* host, std::int32_t port) {
  SavedServer s;
  if (*name) s.name = name;
  s.host = host;
  s.port = port;
  return s;
}

// Only a count of exactly 1 takes the singular; zero reads as a plural like any larger number.
TEST(ServersRules, CountTextSaysServerOnceAndServersOtherwise) {
  EXPECT_EQ(count_text(0), "0 saved servers with live status");
  EXPECT_EQ(count_text(1), "1 saved server with live status");
  EXPECT_EQ(count_text(2), "2 saved servers with live status");
}

// The query is handed over raw, so the filter itself must trim and lower-case it: "  HOST:25566 "
// has to find "host:25566". A query of blanks alone matches every card. An unnamed server is still
// found by its address.
TEST(ServersRules, SearchFindsNameAndAddressTextInAnyCase) {
  // The three ß rows pin how case is ignored. Lower-casing "STRASSE" gives "strasse", which is not
  // in "straße", so nothing is found. Lower-casing the capital ẞ in "STRAẞE" gives ß, so that
  // query matches. Full case folding would turn ß into "ss" and make the first of them match too.
  struct Case {
    SavedServer server;
    const char* query;
    bool found;
  } cases[] = {
      {saved("Home", "host", 25565), ":25565", false},  // the default port is not in the text
      {saved("Home", "host", 25566), "host:25566", true},
      {saved("Home", "host", 25566), "  HOST:25566 ", true},
      {saved("GOLD Rush", "gold.example", 25565), "gold rush", true},
      {saved("gold rush", "x", 25565), "GOLD", true},
      {saved("Straße", "x", 25565), "STRASSE", false},  // lower-cased, never folded
      {saved("Straße", "x", 25565), "STRAẞE", true},
      {saved("", "play.example", 25565), "play", true},
      {saved("Home", "host", 25565), "   ", true},
  };
  dori_ui::ui::Ui ui;
  for (const Case& c : cases) {
    // A fresh card for each case, so a card hidden by an earlier query cannot influence the next
    // result.
    const NodeId card = ui.vbox({}, 0);
    filter_cards(ui, {{card, search_text(c.server)}}, c.query);
    EXPECT_EQ(ui.node(card)->visible, c.found) << c.query << " in " << search_text(c.server);
    // Both flags have to follow the match: a card that is merely invisible would still be managed
    // by the layout and leave a gap in the list.
    EXPECT_EQ(ui.node(card)->managed, c.found) << "hidden cards take no room";
  }
}

// The limit is exclusive: at exactly 1000 the column is still hidden.
TEST(ServersRules, SideColumnShowsOnlyAboveAThousand) {
  EXPECT_FALSE(side_column_shown(999));
  EXPECT_FALSE(side_column_shown(1000));
  EXPECT_TRUE(side_column_shown(1001));
}

// Name and host are treated differently. A typed name is trimmed, but an empty one is replaced by
// the address as typed, blanks included, while the host is always the trimmed address. Port text
// that is not a whole number, or does not fit 32 bits such as "12345678901", becomes 25565; a sign
// or surrounding blanks are accepted.
TEST(ServersRules, FieldsAreReadAsTheyAreStored) {
  Instance with_id;
  with_id.id = "p1";
  Instance without_id;
  // The order matters, because `selected` counts from one here: 0 means no profile, 1 is `with_id`
  // and 2 is `without_id`. Selecting 2 yields no profile since that instance has no id, and 3 lies
  // past the end and yields none either.
  const std::vector<Instance> profiles{with_id, without_id};
  struct Case {
    const char* name;
    const char* address;
    const char* port;
    std::optional<std::size_t> selected;
    std::string stored_name;
    std::string host;
    std::int32_t stored_port;
    std::optional<std::string> profile;
  } cases[] = {
      {"", "  play.example  ", "", 0, "  play.example  ", "play.example", 25565, std::nullopt},
      {"  Mine ", "a", "12345678901", std::nullopt, "Mine", "a", 25565, std::nullopt},
      {"n", "a", "-5", 1, "n", "a", -5, "p1"},  // the store makes -5 the default
      {"n", "a", "+25570", 2, "n", "a", 25570, std::nullopt},
      {"n", "a", " 25566 ", 3, "n", "a", 25566, std::nullopt},
      {"n", "a", "25a", 0, "n", "a", 25565, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto values = form_values(c.name, c.address, c.port, c.selected, profiles);
    // The loop stops here on a missing result, because the lines below dereference `values`.
    ASSERT_TRUE(values) << c.address;
    EXPECT_EQ(values->name, c.stored_name);
    EXPECT_EQ(values->host, c.host);
    EXPECT_EQ(values->port, c.stored_port) << c.port;
    EXPECT_EQ(values->instance_id, c.profile);
  }
  EXPECT_FALSE(form_values("n", "   ", "25565", 0, profiles)) << "a blank address stores nothing";
}

// A single colon after a host splits the address, and the port found there beats the port field:
// "host:25565" with field "1" gives 25565. The two ports fail differently. A bad port inside the
// address, such as "host:" or "host:65536", gives no target at all, while a bad port field falls
// back to 25565. Port 0 is accepted from both places.
TEST(ServersRules, PreviewAddressRule) {
  // Addresses with more than one colon, such as "::1", are kept whole as the host and take the
  // port field. A leading colon is no separator either, so ":25565" stays the host. Blanks around
  // an address are trimmed, but a space or tab inside it refuses the address.
  struct Case {
    const char* address;
    const char* port;
    std::optional<PreviewTarget> target;
  } cases[] = {
      {"", "25565", std::nullopt},
      {"   ", "25565", std::nullopt},
      {"play.example.net", "25565", PreviewTarget{"play.example.net", 25565}},
      {" play.example.net ", "", PreviewTarget{"play.example.net", 25565}},
      {"host:25566", "25565", PreviewTarget{"host", 25566}},
      {"host:25565", "1", PreviewTarget{"host", 25565}},
      {"host:", "25565", std::nullopt},
      {"host:-1", "25565", std::nullopt},
      {"host:65536", "25565", std::nullopt},
      {"host:+", "25565", std::nullopt},
      {"host:+7", "25565", PreviewTarget{"host", 7}},
      {"ho st", "25565", std::nullopt},
      {"host\tx", "25565", std::nullopt},
      {"::1", "25570", PreviewTarget{"::1", 25570}},
      {"2001:db8::1", "9", PreviewTarget{"2001:db8::1", 9}},
      {":25565", "25570", PreviewTarget{":25565", 25570}},
      {"host", "0", PreviewTarget{"host", 0}},
      {"host", "letters", PreviewTarget{"host", 25565}},
      {"host", "70000", PreviewTarget{"host", 25565}},
      {"host", "-5", PreviewTarget{"host", 25565}},
      {"host:0", "25565", PreviewTarget{"host", 0}},
  };
  for (const Case& c : cases) {
    // The quotes around both inputs make blank and padded values readable in a failure message.
    EXPECT_EQ(preview_address(c.address, c.port), c.target) << "'" << c.address << "' port '" << c.port << "'";
  }
}

// The order of the checks matters for the first row. Its message also contains "Name or service
// not known", which on its own means an unknown host, so the lookup failure must be recognised
// first. EAGAIN counts as a timeout just like ETIMEDOUT, and whatever matches no rule gets the
// general "Can't connect to server".
TEST(ServersRules, PingFailuresBecomeTheirTexts) {
  struct Case {
    dori::Error failure;
    const char* text;
  } cases[] = {
      {dori::Error(dori::ErrorKind::Io, "failed to lookup address information: Name or service not known"),
       "You're offline."},
      {dori::Error(dori::ErrorKind::Io, "Temporary failure in name resolution"), "You're offline."},
      {dori::Error(dori::ErrorKind::Io, "Host name lookup failure"), "You're offline."},
      {dori::Error(dori::ErrorKind::Io, "Name or service not known"), "Unknown host - check the address"},
      {dori::Error(dori::ErrorKind::Io, "could not resolve host"), "Unknown host - check the address"},
      {dori::Error(dori::ErrorKind::Io, "unresolved address"), "Unknown host - check the address"},
      {dori::Error::from_errno(EAGAIN), "No answer from the server (timed out)"},
      {dori::Error::from_errno(ETIMEDOUT), "No answer from the server (timed out)"},
      {dori::Error::from_errno(ECONNREFUSED), "Can't connect to server"},
      {dori::Error(dori::ErrorKind::Io, "Bad status answer"), "Can't connect to server"},
  };
  for (const Case& c : cases) EXPECT_EQ(ping_error_text(c.failure), c.text) << c.failure.full();
  // Offline, no failure is the address's or the server's.
  dori_system::connectivity::set_offline(true);
  // EXPECT rather than ASSERT keeps the test running after a mismatch, so the line that switches
  // the offline flag back is still reached.
  for (const Case& c : cases) EXPECT_EQ(ping_error_text(c.failure), "You're offline.") << c.failure.full();
  // The flag is set through a free function and outlives this test, so leaving it on would turn
  // the ping texts of later tests in the same process into "You're offline."
  dori_system::connectivity::set_offline(false);
}

// The cases sit on both sides of each limit: 59 and 60 ms, then 119 and 120 ms. Each limit belongs
// to the worse look. Beyond 120 ms nothing drops further, so 5000 ms still shows two bars.
TEST(ServersRules, LatencyLooks) {
  struct Case {
    std::uint64_t ms;
    std::string_view cls;
    int bars;
    std::string_view colour;
  } cases[] = {{0, "server-ping-good", 4, "#7FEBBE"},  {59, "server-ping-good", 4, "#7FEBBE"},
               {60, "server-ping-ok", 3, "#F2B64C"},   {119, "server-ping-ok", 3, "#F2B64C"},
               {120, "server-ping-bad", 2, "#FF6B6F"}, {5000, "server-ping-bad", 2, "#FF6B6F"}};
  for (const Case& c : cases) {
    const LatencyLook look = latency_look(c.ms);
    EXPECT_EQ(look.cls, c.cls) << c.ms;
    EXPECT_EQ(look.bars, c.bars) << c.ms;
    EXPECT_EQ(look.colour, c.colour) << c.ms;
  }
}

// A missing profile is reported before a missing sign-in: the second row has neither, yet it asks
// for the profile. Only once a profile is given does the signed-in argument change the button to
// "Sign in".
TEST(ServersRules, JoinButtonStates) {
  Instance profile;
  profile.name = "Survival";
  EXPECT_EQ(join_look(std::nullopt, true, "Gold"), (JoinLook{"Join", true, "Choose which profile to launch with first."}));
  EXPECT_EQ(join_look(std::nullopt, false, "Gold"), (JoinLook{"Join", true, "Choose which profile to launch with first."}));
  EXPECT_EQ(join_look(profile, false, "Gold"), (JoinLook{"Sign in", false, "Sign in with your Microsoft account first."}));
  EXPECT_EQ(join_look(profile, true, "Gold"), (JoinLook{"Join", false, "Launch Survival straight into Gold"}));
  // An unnamed profile and a missing server name are put in as empty text, which leaves two spaces
  // in the middle of the hint and one at its end.
  EXPECT_EQ(join_look(Instance{}, true, std::nullopt), (JoinLook{"Join", false, "Launch  straight into "}));
  EXPECT_EQ(via_text(std::nullopt), "Choose a profile");
  EXPECT_EQ(via_text(profile), "via Survival");
}

// The cell's preferred width is the larger of its minimum, here 104, and the value's own width
// plus 22. It has to follow the label afterwards: the test only calls `set_text` on the value and
// never rebuilds the cell.
TEST(ServersRules, StatCellsWidenWithTheirValueButNotBelowTheirMinimum) {
  dori_ui::ui::Ui ui;
  const NodeId value = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "\u2026");
  const NodeId cell = stat_cell(ui, "PLAYERS", ui.region(), value, 104);
  EXPECT_EQ(ui.node(cell)->pref_width, 104);
  ui.set_text(value, "12,345,678,901,234 / 99,999,999");
  const double wide = ui.node(cell)->pref_width;
  EXPECT_GT(wide, 104);
  // The expected width is measured from the label instead of written as a number, so the check
  // does not depend on the font's metrics.
  EXPECT_DOUBLE_EQ(wide, ui.compute_size(value, 1, 0, -1) + 22);
  ui.set_text(value, "1");
  EXPECT_EQ(ui.node(cell)->pref_width, 104) << "a short value never shrinks it below the minimum";
}

TEST(ServersRules, WorldNoteIsCompact) {
  // The text is compared exactly, so the order of the keys and the absence of blanks are both part
  // of the rule.
  EXPECT_EQ(world_note("w-1", 1700000000123), R"({"world":"w-1","at":1700000000123})");
}

// There are two levels to check: that the style sets an effect at all, and that the effect it sets
// is not empty. `std::get` throws if the effect is of another kind than a shadow, which also fails
// the calling test.
dori_ui::css::Shadow shadow_of(dori_ui::ui::Ui& ui, NodeId text) {
  const auto& effect = ui.node(text)->style.get().effect;
  EXPECT_TRUE(effect && *effect);
  return std::get<dori_ui::css::Shadow>((*effect)->value);
}

// Each channel of the shadow colour is a quarter of the text's, rounded down. For FFAA00, 255 / 4
// gives 63 (3F), 170 / 4 gives 42 (2A) and 0 stays 0, hence "#3F2A00". Black text therefore gets a
// black shadow.
TEST(ServersRules, MotdRunsBecomeShadowedMonocraftText) {
  dori_ui::ui::Ui ui;
  dori_net::net::motd::Run white{"Hello", {}};
  dori_net::net::motd::Run gold{"Gold", {0xFFFFAA00, true, true, true, false}};
  dori_net::net::motd::Run struck{"x", {0xFF000000, false, false, false, true}};
  const std::vector<NodeId> nodes = motd_nodes(ui, {white, gold, struck});
  // The nodes are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(ui.text(nodes[0]), "Hello");
  EXPECT_EQ(*ui.node(nodes[0])->inline_style,
            "-fx-font-family: 'Monocraft'; -fx-font-size: 13px; -fx-font-weight: normal; -fx-font-style: normal;");
  EXPECT_EQ(*ui.node(nodes[1])->inline_style,
            "-fx-font-family: 'Monocraft'; -fx-font-size: 13px; -fx-font-weight: bold; -fx-font-style: italic;");
  // A zero radius and zero spread make this a hard-edged copy of the text, moved 1.5 right and
  // down, rather than a blurred glow.
  const auto expect_shadow = [&](NodeId n, const char* colour) {
    const dori_ui::css::Shadow s = shadow_of(ui, n);
    EXPECT_EQ(s.color, dori_ui::color::Color::parse(colour));
    EXPECT_EQ(s.radius, 0);
    EXPECT_EQ(s.spread, 0);
    EXPECT_EQ(s.offset_x, 1.5);
    EXPECT_EQ(s.offset_y, 1.5);
    EXPECT_FALSE(s.inner);
  };
  expect_shadow(nodes[0], "#3F3F3F");
  expect_shadow(nodes[1], "#3F2A00");
  expect_shadow(nodes[2], "#000000");
  // Underline and strikethrough are read from the computed style, because the inline style strings
  // compared above do not carry them.
  EXPECT_EQ(ui.node(nodes[1])->style.get().underline, true);
  EXPECT_EQ(ui.node(nodes[1])->style.get().strikethrough, false);
  EXPECT_EQ(ui.node(nodes[2])->style.get().strikethrough, true);
  EXPECT_TRUE(motd_nodes(ui, {}).empty());
}

// Builds a picture of one solid, opaque colour, so a test chooses nothing but the size. The width
// is widened before the multiplication so that the pixel count is not computed in 32 bits.
std::string png_base64(std::uint32_t width, std::uint32_t height) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xff3ddc97);
  const auto png = dori_canvas::codec::encode_png(width, height, pixels);
  EXPECT_TRUE(png);
  return dori_core::files::encode_base64(*png);
}

// Each side is limited on its own, not the area: 513 x 1 and 1 x 600 are refused although they
// hold far fewer pixels than 512 x 512.
TEST(ServersRules, FaviconsAreDecodedUpTo512AndOneMebibyteOfText) {
  using widgets::favicon_picture;
  const auto small = favicon_picture(png_base64(64, 64));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 64);
  std::string wrapped = png_base64(512, 1);
  // The break goes inside the text, so trimming the ends alone would not be enough to decode it.
  wrapped.insert(8, "\r\n");
  EXPECT_TRUE(favicon_picture(wrapped)) << "line breaks are skipped, 512 is allowed";
  EXPECT_FALSE(favicon_picture(png_base64(513, 1)));
  EXPECT_FALSE(favicon_picture(png_base64(1, 600)));
  EXPECT_FALSE(favicon_picture("not*base64"));
  // This is valid base64, but the two bytes it holds are no picture; the failure comes from the
  // image decoder and must yield an empty result as well.
  EXPECT_FALSE(favicon_picture(dori_core::files::encode_base64(std::vector<std::uint8_t>{'h', 'i'})));

  // The text's length counts, line breaks and all.
  std::string padded = png_base64(16, 16);
  // Fills up to exactly the limit. The encoded picture must be shorter than `kMaxFaviconText`, or
  // the unsigned subtraction would wrap around.
  padded.append(widgets::kMaxFaviconText - padded.size(), '\n');
  EXPECT_TRUE(favicon_picture(padded)) << "exactly 1 MiB";
  padded += '\n';
  EXPECT_FALSE(favicon_picture(padded)) << "one byte more";
}

// The remembered favicons are weighed by their pixels: twelve of 512 x 512
// (1 MiB each) leave at most the budget's worth, the latest among them.
TEST(ServersRules, RememberedFaviconsAreBoundedInBytes) {
  std::vector<std::string> texts;
  // The heights run from 512 down to 501, so no two texts are alike and none can be answered from
  // a picture remembered earlier in this loop.
  for (std::uint32_t i = 0; i < 12; ++i) texts.push_back(png_base64(512, 512 - i));
  for (const std::string& text : texts) ASSERT_TRUE(widgets::favicon_picture(text));
  const widgets::RememberedFavicons remembered = widgets::remembered_favicons();
  EXPECT_LE(remembered.bytes, widgets::kRememberedFaviconBytes);
  // Fewer pictures than texts shows that some were really dropped, which the byte limit alone
  // would not tell.
  EXPECT_LT(remembered.pictures, texts.size());
  // The last and smallest picture weighs 512 x 501 x 4 = 1,026,048 bytes. The bound of 512 x 500 x
  // 4 = 1,024,000 lies just below it, so a store that kept the latest picture passes and an
  // emptied one does not.
  EXPECT_GE(remembered.bytes, std::uint64_t{512} * 500 * 4) << "the latest is kept";
}

}  // namespace
}  // namespace dori_launcher::screens::servers
