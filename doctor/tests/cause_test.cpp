/*
 * Checks how a crash report and a log are boiled down to one readable line, and how a failure is
 * reduced to a hash that stays the same when it happens again. one_line takes the report first and
 * the log second, either of which may be absent. signature works on a single text and hashes its
 * normalized form with short_hash, so the tests spell out that form and hash it themselves.
 */
#include "dori/doctor/cause.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using dori_doctor::short_hash;
using dori_doctor::cause::one_line;
using dori_doctor::cause::signature;

// The shared head of a JVM fatal error log. With nothing after it, it stands for a native crash of
// unknown place.
const std::string kFatal =
    "#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n"
    "#  SIGSEGV (0xb) at pc=0x00007f, pid=4242, tid=4243\n#\n";

std::string fatal_with_frame(const std::string& frame) { return kFatal + "# Problematic frame:\n# " + frame + "\n#\n"; }

// Eight bytes make 16 hex digits: the SHA-1 of "abc" starts with a9993e364706816a, and the rest is
// cut off.
TEST(ShortHash, FirstEightBytesOfSha1) {
  EXPECT_EQ(short_hash("abc"), "a9993e364706816a");
  EXPECT_EQ(short_hash(""), "da39a3ee5e6b4b0d");
}

// The library in square brackets of the problematic frame decides the text. A graphics driver
// library gets its own wording, another library is just named, and a report of failed memory
// allocation needs no frame at all.
TEST(OneLineCause, NativeCrashes) {
  struct Case {
    std::string report;
    std::string cause;
  } cases[] = {
      {fatal_with_frame("C  [libGLX_nvidia.so.0+0x1d2f3a]  glXSwapBuffers+0x12"),
       "The game crashed inside the graphics driver (libGLX_nvidia.so.0)"},
      {fatal_with_frame("V  [libjvm.so+0xabcdef]  Symbol::as_C_string()+0x1"), "The game crashed inside libjvm.so"},
      {kFatal + "# There is insufficient memory for the Java Runtime Environment to continue.\n",
       "The game ran out of memory"},
      {kFatal + "# Native memory allocation (malloc) failed to allocate 1024 bytes\n", "The game ran out of memory"},
      {kFatal, "The game process crashed (a native error)"},
  };
  // The log holds an exception too, yet the fatal error report wins in each case.
  for (const Case& c : cases) EXPECT_EQ(one_line(c.report, "java.lang.Error: from the log"), c.cause);
}

TEST(OneLineCause, CrashReportDescription) {
  const std::string head = "---- Minecraft Crash Report ----\n// Oops.\n\nTime: 2025-01-01\n";
  // The description is trimmed, blank lines after it are skipped, and the next line with text is
  // joined on with ": ".
  EXPECT_EQ(
      one_line(head + "Description: Ticking entity \n\n \njava.lang.NullPointerException: boom\n\tat a.B.c(B.java:1)\n",
               std::nullopt),
      "Ticking entity: java.lang.NullPointerException: boom");
  // The exception name with its colon and space is 33 characters long, so 267 x's bring the line
  // to exactly 300.
  const std::string long_line = "java.lang.IllegalStateException: " + std::string(300 - 33, 'x');
  ASSERT_EQ(long_line.size(), 300u);
  // The limit of 220 characters applies to the exception line alone. The description in front of
  // it isn't counted.
  EXPECT_EQ(one_line(head + "Description: Rendering overlay\n" + long_line + "\n", std::nullopt),
            "Rendering overlay: " + long_line.substr(0, 220) + "...");
  EXPECT_EQ(one_line(head + "Description: Unexpected error\n\n  \n", std::nullopt), "Unexpected error");
  // An empty description still counts as present, so the separator stays in front of the x.
  EXPECT_EQ(one_line(head + "Description: \nx", std::nullopt), ": x");
  // Without a description the log speaks.
  EXPECT_EQ(one_line(head + "nothing here\n", "java.lang.RuntimeException: from log\n"),
            "java.lang.RuntimeException: from log");
  EXPECT_EQ(one_line(head, std::nullopt), std::nullopt);
}

// Only lines that start with an exception name at the first column count, and the last of them
// wins. That rules out the "Caused by:" line and the indented Error, although both come later.
TEST(OneLineCause, LastTopLevelExceptionOfTheLog) {
  const std::string log =
      "[12:00:00] [main/INFO]: Loading\n"
      "java.lang.IllegalStateException: first\n"
      "java.lang.IllegalArgumentException: bad value\n"
      "\tat x.Y.z(Y.java:1)\n"
      "Caused by: java.io.IOException: io\n"
      "  java.lang.Error: indented\n";
  EXPECT_EQ(one_line(std::nullopt, log), "java.lang.IllegalArgumentException: bad value");
  EXPECT_EQ(one_line(std::nullopt, "[12:00:00] [main/INFO]: fine\n"), std::nullopt);
  EXPECT_EQ(one_line(std::nullopt, std::nullopt), std::nullopt);
}

// None of these three frames is worth naming: LWJGL, a generated lambda class and the JDK are
// passed over. Tests append the frame that should be found.
const std::string kFreeze =
    "Dori freeze watchdog: the game stopped responding\n"
    "\"Render thread\" #1 prio=5\n"
    "   java.lang.Thread.State: RUNNABLE\n"
    "\tat org.lwjgl.system.JNI.invokePV(Native Method)\n"
    "\tat com.example.Render$$Lambda$12.run(Unknown Source)\n"
    "\tat java.base/java.lang.Thread.sleep(Thread.java:1)\n";

TEST(OneLineCause, FrozenRenderThread) {
  // The blank line closes the render thread. The Server thread that follows must not supply the
  // frame, or the line would blame a thread that isn't the frozen one.
  const std::string frozen = kFreeze + "\tat net.minecraft.client.MinecraftClient.render(MinecraftClient.java:1)\n" +
                             "\n\"Server thread\" #2\n\tat com.other.Server.tick(Server.java:1)\n";
  EXPECT_EQ(one_line(std::nullopt, "java.lang.Error: before\n" + frozen),
            "The game froze (not responding) in net.minecraft.client.MinecraftClient.render");
  // An exception after the freeze report is the cause.
  EXPECT_EQ(one_line(std::nullopt, frozen + "java.lang.OutOfMemoryError: Java heap space\n"),
            "java.lang.OutOfMemoryError: Java heap space");
  // Every frame skipped: the last exception, or none.
  const std::string skipped = kFreeze + "\n\"Server thread\" #2\n\tat com.other.Server.tick(Server.java:1)\n";
  EXPECT_EQ(one_line(std::nullopt, "java.lang.Error: before\n" + skipped), "java.lang.Error: before");
  EXPECT_EQ(one_line(std::nullopt, skipped), std::nullopt);
}

// Seven frames, of which the two from java.base and sun.misc don't count. Four of the other five
// go into the signature, so net.a.F.g is left out.
const std::string kTrace =
    "java.lang.IllegalStateException: boom\n"
    "\tat java.base/java.lang.Thread.run(Thread.java:1)\n"
    "\tat com.example.Foo$12.lambda$run$3(Foo.java:5)\n"
    "\tat com.example.Bar.tick(Bar.java:9)\n"
    "\tat sun.misc.X.y(X.java:1)\n"
    "\tat net.a.B.c(B.java:1)\n"
    "\tat net.a.D.e(D.java:1)\n"
    "\tat net.a.F.g(F.java:1)\n";

// Numbers in generated names are dropped: Foo$12.lambda$run$3 becomes Foo$.lambda$run. Line
// numbers and messages are left out as well.
TEST(FailureSignature, ExceptionAndFourFramesOutsideTheJdk) {
  EXPECT_EQ(
      signature(kTrace),
      short_hash(
          "java.lang.IllegalStateException|com.example.Foo$.lambda$run|com.example.Bar.tick|net.a.B.c|net.a.D.e"));
  // Compilers number lambdas and anonymous classes anew with each build, so the same failure has
  // to keep its signature when these numbers change.
  std::string renumbered = kTrace;
  renumbered.replace(renumbered.find("Foo$12"), 6, "Foo$7");
  renumbered.replace(renumbered.find("run$3"), 5, "run$0");
  EXPECT_EQ(signature(renumbered), signature(kTrace));
  // The innermost cause of the last trace names the exception.
  EXPECT_EQ(signature("java.lang.RuntimeException: outer\nCaused by: java.io.IOException: inner\n"),
            short_hash("java.io.IOException"));
  std::string separated = kTrace;
  // The three bytes are U+2028, the Unicode line separator, which has to split lines as \n does.
  // The loop ends because the replacement holds no \n.
  for (std::size_t at; (at = separated.find('\n')) != std::string::npos;) separated.replace(at, 1, "\xE2\x80\xA8");
  EXPECT_EQ(signature(separated), signature(kTrace));
}

// Without an exception the first part is "none", and the line about the mod stands in for the
// frames. Each run of digits turns into one #, so 0.6.12 and 0.5.8 both read #.#.# and other
// versions of the same conflict give the same hash.
TEST(FailureSignature, ResolutionErrorsWithoutTraces) {
  const auto report = [](const std::string& mine, const std::string& needed, const std::string& present) {
    return "Incompatible mods found!\nA potential solution has been determined:\n"
           "\t - Mod 'Sodium' (sodium) " +
           mine + " requires version " + needed +
           " of mod 'Minecraft' (minecraft), but only the wrong version is present: " + present + "!\n";
  };
  EXPECT_EQ(signature(report("0.5.8", "1.20.1", "1.20.4")),
            short_hash("none|- Mod 'Sodium' (sodium) #.#.# requires version #.#.# of mod 'Minecraft' (minecraft), "
                       "but only the wrong version is present: #.#.#!"));
  EXPECT_EQ(signature(report("0.6.12", "1.21.1", "1.21.4")), signature(report("0.5.8", "1.20.1", "1.20.4")));
  // Text with nothing to hold on to, like empty text, falls back to one fixed signature.
  EXPECT_EQ(signature("nothing to see\n"), short_hash("none|unknown"));
  EXPECT_EQ(signature(""), short_hash("none|unknown"));
}

}  // namespace
