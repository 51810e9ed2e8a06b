// The chip list under Home's Play button: which servers get a chip, in
// which order, with which label, and how many are left for "More".

#include "dori/launcher/screens/home/server_chips.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dori_launcher::screens::home {

// GoogleTest finds this by the argument's namespace, so it must stay in the one that declares
// ServerChip, outside the unnamed namespace below. It makes failed list comparisons readable.
void PrintTo(const ServerChip& c, std::ostream* out) { *out << "{" << c.key << " | " << c.label << "}"; }

namespace {

using dori_core::settings::QuickLaunch;
using dori_core::settings::SavedServer;

// A missing name and an empty one are different inputs, and the label test relies on that. The
// default port does not show up in a chip's key, while 25566 does, as in "home.example.org:25566".
SavedServer saved(std::optional<std::string> name, std::string host, std::int32_t port = 25565) {
  SavedServer s;
  s.name = std::move(name);
  s.host = std::move(host);
  s.port = port;
  return s;
}

// s1.net .. sN.net named "Server 1" .. "Server N".
std::vector<SavedServer> numbered(int count) {
  std::vector<SavedServer> out;
  for (int i = 1; i <= count; ++i) out.push_back(saved("Server " + std::to_string(i), "s" + std::to_string(i) + ".net"));
  return out;
}

// No address stands for a launch that did not go to a server. The instance is the same throughout,
// so the rows differ only in address and time.
QuickLaunch launch(std::optional<std::string> address, std::int64_t at) {
  QuickLaunch q;
  q.instance_id = "survival";
  q.server_address = std::move(address);
  q.last_launched_epoch_millis = at;
  return q;
}

// Both ends are included, and the hosts match those of numbered(): keys(1, 6) is s1.net to s6.net.
std::vector<std::string> keys(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("s" + std::to_string(i) + ".net");
  return out;
}

TEST(ServerChips, WhichServersGetAChip) {
  // At most six chips are shown, and hidden is the total less those. A chosen server outside the
  // first six moves to the front and pushes the sixth out, while one already among them stays in
  // its place. An unknown chosen address adds a chip: 8 saved and 1 more make 9, of which 3 are
  // hidden. In the history row the two launches without a usable address drop out although they
  // are the newest, and the older s3.net adds no second chip.
  const struct {
    const char* name;
    std::vector<SavedServer> servers;
    std::vector<QuickLaunch> history;
    std::string chosen;
    std::vector<std::string> shown;
    std::size_t chips;
    std::size_t hidden;
  } cases[] = {
      {"eight saved", numbered(8), {}, "", keys(1, 6), 8, 2},
      {"exactly six", numbered(6), {}, "", keys(1, 6), 6, 0},
      {"none", {}, {}, "", {}, 0, 0},
      {"chosen seventh", numbered(8), {}, "s7.net", {"s7.net", "s1.net", "s2.net", "s3.net", "s4.net", "s5.net"}, 8,
       2},
      {"chosen shown", numbered(8), {}, "s3.net", keys(1, 6), 8, 2},
      {"chosen title screen", numbered(8), {}, "", keys(1, 6), 8, 2},
      {"chosen unknown", numbered(8), {}, "play.unknown.org",
       {"play.unknown.org", "s1.net", "s2.net", "s3.net", "s4.net", "s5.net"}, 9, 3},
      {"chosen unknown, few servers", numbered(2), {}, "play.unknown.org",
       {"play.unknown.org", "s1.net", "s2.net"}, 3, 0},
      {"history first, newest first, equal times in file order", numbered(3),
       {launch("s3.net", 10), launch("b.org", 30), launch("a.org", 30), launch(std::nullopt, 99), launch("  ", 98),
        launch("s3.net", 5)},
       "", {"b.org", "a.org", "s3.net", "s1.net", "s2.net"}, 5, 0},
      {"letter case: distinct keys", numbered(1), {launch("S1.NET", 1)}, "", {"S1.NET", "s1.net"}, 2, 0},
  };
  for (const auto& c : cases) {
    const ChipList list = chip_list(c.servers, c.history, c.chosen);
    EXPECT_EQ(list.shown, c.shown) << c.name;
    // The list of chips holds the hidden ones too, so its size is the total and not the number
    // shown.
    EXPECT_EQ(list.chips.size(), c.chips) << c.name;
    EXPECT_EQ(list.hidden, c.hidden) << c.name;
  }
}

TEST(ServerChips, Labels) {
  // The four servers cover a plain name, no name, an empty name and a port other than the default.
  // The first is also in the history in other letter case.
  const std::vector<SavedServer> servers = {saved("Hypixel", "mc.hypixel.net"), saved(std::nullopt, "nameless.org"),
                                            saved("", "empty.org"), saved("Home", "home.example.org", 25566)};
  const std::vector<QuickLaunch> history = {launch("MC.Hypixel.NET", 3), launch("nameless.org", 2),
                                            launch("empty.org", 1)};
  const ChipList list = chip_list(servers, history, "lost.example.com");
  // The full list runs from history to the remaining saved servers to the unknown chosen address,
  // which comes last here although it leads the shown list. Keys are compared exactly, so both
  // spellings of the first host get a chip, while the name lookup ignores case. The extra
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(list.chips, (std::vector<ServerChip>{
                            {"MC.Hypixel.NET", "Hypixel"},  // the saved server's name, whatever the case
                            {"nameless.org", "nameless.org"},
                            {"empty.org", ""},  // a name, though empty
                            {"mc.hypixel.net", "Hypixel"},
                            {"home.example.org:25566", "Home"},
                            {"lost.example.com", "lost.example.com"},
                        }));
  // The label of an unnamed server depends on where its chip comes from: with history it was the
  // address, but from the saved list alone it is empty.
  EXPECT_EQ(chip_list(servers, {}, "").chips[1], (ServerChip{"nameless.org", ""}));
}

}  // namespace
}  // namespace dori_launcher::screens::home
