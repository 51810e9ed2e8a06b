#include "dori/sandbox/backend/landlock.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace landlock = modrinth_sandbox::backend::landlock;

// /proc/net/unix of a desktop whose X server listens on display 1, on its
// abstract socket and its file.
constexpr const char* kSockets =
    "Num       RefCount Protocol Flags    Type St Inode Path\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 31337 @/tmp/.X11-unix/X1\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 31338 /tmp/.X11-unix/X1\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 31339 @/tmp/dbus-AbCdEf\n"
    "0000000000000000: 00000003 00000000 00000000 0001 03 31340\n";

// The X library reaches a local display over its abstract socket first and
// gives up when that is refused: only then do abstract sockets stay open.
TEST(LandlockScopes, AbstractSocketsStayReachableOnlyForALocalX11DisplayListeningOnOne) {
  const auto all = landlock::kAbstractUnixSockets | landlock::kSignals;
  struct Case {
    std::string display;
    std::uint64_t scopes;
  };
  for (const Case& c : {Case{":1", landlock::kSignals}, Case{":1.0", landlock::kSignals},
                        Case{"unix:1", landlock::kSignals}, Case{"unix/:1", landlock::kSignals},
                        Case{":01", landlock::kSignals}, Case{"", all}, Case{":0", all}, Case{":10", all},
                        Case{"localhost:1", all}, Case{"tcp/localhost:1", all}, Case{":1x", all},
                        Case{":", all}, Case{"wayland-0", all}, Case{"/tmp/.X11-unix/X1", all}}) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(landlock::scopes_for(c.display, kSockets), c.scopes);
  }
  EXPECT_EQ(landlock::scopes_for(":1", ""), all) << "a display without an abstract socket";
}

}  // namespace
