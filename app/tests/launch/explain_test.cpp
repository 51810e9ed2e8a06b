// Failed starts in plain words: the first link of the chain (32 at most)
// that a rule knows decides, rules in order (memory, disk, connection,
// locked file); the details keep the whole chain under "Caused by:".

#include "dori/launcher/launch/explain.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace dori_launcher::launch {
namespace {

using dori::Error;
using dori::ErrorKind;

// Keeps the error code but replaces the text, so a case can set the two against each other, such
// as an access error that says "read timed out".
Error os(int err, std::string text) {
  Error e = Error::from_errno(err);
  e.message = std::move(text);
  return e;
}

// The links, outermost first, as one chain.
Error chain(std::vector<Error> links) {
  // Builds from the inside out: {A, B, C} starts as C, then B caused by C, then A caused by that.
  // The list must hold at least one link, and the loop starts at rbegin() + 1 because the
  // innermost is already in place.
  Error out = links.back();
  for (auto it = links.rbegin() + 1; it != links.rend(); ++it) out = it->with_cause(out);
  return out;
}

// Where a single link fits two rules, the earlier rule wins: ENOMEM with "no space left" in its
// text is still memory, and EACCES with "timed out" is still the connection. The German text has
// no error code, so its wording alone must be enough.
TEST(ExplainLaunchError, TheFirstKnownCauseAnywhereInTheChainDecides) {
  const struct {
    const char* name;
    Error error;
    const char* title;
  } cases[] = {
      {"disk full three links deep",
       chain({Error("Couldn't prepare the game"), Error("installing assets"), Error("writing an object"),
              os(ENOSPC, "write failed")}),
       "Your disk is full"},
      {"memory before the disk text", chain({os(ENOMEM, "no space left while mapping")}), "Your PC ran out of memory"},
      {"timed out before the locked file", chain({os(EACCES, "read timed out")}), "Your internet connection dropped"},
      {"a German disk", chain({Error("Nicht genügend Speicherplatz auf dem Datenträger")}), "Your disk is full"},
      {"HTTP I/O reset", chain({Error(ErrorKind::HttpIo, "transfer", std::make_error_code(std::errc::connection_reset))}),
       "Your internet connection dropped"},
      {"a TLS library failure", chain({Error(ErrorKind::HttpTlsLibrary, "handshake")}),
       "Your internet connection dropped"},
      {"access denied", chain({Error("copying"), Error("Access is denied. (os error 5)")}), "A file is locked"},
  };
  for (const auto& c : cases) {
    const Explanation why = explain_launch_error(c.error);
    EXPECT_EQ(why.title, c.title) << c.name;
    // other_error marks the fallback, so it must be off whenever a rule gave the title.
    EXPECT_FALSE(why.other_error) << c.name;
  }
}

TEST(ExplainLaunchError, OnlyTheFirst32LinksAreSearched) {
  std::vector<Error> links;
  // 39 plain steps, numbered 0 to 38, put the disk error at link 40, beyond the search. The
  // fallback then shows the outermost text, "step 0".
  for (int i = 0; i < 39; ++i) links.emplace_back("step " + std::to_string(i));
  links.push_back(os(ENOSPC, "write failed"));  // link 40
  const Explanation far = explain_launch_error(chain(links));
  EXPECT_TRUE(far.other_error);
  EXPECT_EQ(far.message, "step 0");

  // Cuts the chain to steps 0 to 30, which drops the old disk error as well; the one added next is
  // link 32, the last that is still searched.
  links.resize(31);
  links.push_back(os(ENOSPC, "write failed"));  // link 32
  EXPECT_EQ(explain_launch_error(chain(links)).title, "Your disk is full");
}

// The timeout deep in the chain decides the title, yet the host comes from the address in the
// outer link's text. With no address in any link the message speaks of "the download server".
TEST(ExplainLaunchError, TheConnectionNamesTheHostOfTheMatchOrOfAnyLink) {
  const Explanation outer = explain_launch_error(
      chain({Error("Downloading https://libraries.minecraft.net/org/lwjgl.jar"), Error(ErrorKind::HttpTimeout, "request timed out")}));
  EXPECT_EQ(outer.title, "Your internet connection dropped");
  EXPECT_EQ(outer.message,
            "The download stopped because the connection to libraries.minecraft.net was lost or too slow. Check your "
            "internet (Wi-Fi, VPN, firewall) and press Play again - finished files are kept, it continues where it "
            "stopped.");
  const Explanation none = explain_launch_error(chain({os(ECONNREFUSED, "connection refused")}));
  EXPECT_NE(none.message.find("the connection to the download server was lost"), std::string::npos);
}

// The outer link has no path, so the name comes from the one below it. The message shows just
// sodium.jar, without its folders.
TEST(ExplainLaunchError, ALockedFileIsNamedByTheFirstFileOfTheChain) {
  const Explanation named = explain_launch_error(
      chain({Error("Couldn't place the mods"), os(EACCES, "Permission denied").at_path("/data/instances/x/mods/sodium.jar")}));
  EXPECT_EQ(named.title, "A file is locked");
  EXPECT_EQ(named.message,
            "Windows or an antivirus is blocking sodium.jar. Close other Minecraft windows, add the DadoDivovu folder "
            "to your antivirus exceptions, and press Play again.");
  // EPERM counts as a locked file just as EACCES does; without a path in the chain the message
  // falls back to "a game file".
  const Explanation unnamed = explain_launch_error(chain({os(EPERM, "Operation not permitted")}));
  EXPECT_NE(unnamed.message.find("blocking a game file."), std::string::npos);
}

// The message is the outermost text alone. The details add the causes: none leaves out the "Caused
// by:" part, a single cause is listed without a number, and two or more are numbered from 0.
TEST(ExplainLaunchError, AnythingElseIsTheErrorsOwnTextWithTheChainInTheDetails) {
  const Explanation one = explain_launch_error(Error("Unsupported Minecraft version: 1.2.3"));
  EXPECT_TRUE(one.other_error);
  EXPECT_EQ(one.message, "Unsupported Minecraft version: 1.2.3");
  EXPECT_EQ(one.details, "Unsupported Minecraft version: 1.2.3");

  const Explanation single = explain_launch_error(chain({Error("Launch failed"), Error("no main class")}));
  EXPECT_EQ(single.message, "Launch failed");
  EXPECT_EQ(single.details, "Launch failed\n\nCaused by:\n    no main class");

  const Explanation many = explain_launch_error(chain({Error("Launch failed"), Error("a"), Error("b")}));
  EXPECT_EQ(many.details, "Launch failed\n\nCaused by:\n    0: a\n    1: b");
}

}  // namespace
}  // namespace dori_launcher::launch
