#include "dori/doctor/crash_analyzer/patterns.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace {

namespace ca = dori_doctor::crash_analyzer;
using ca::Pattern;
using dori::testsupport::thread_time;
using dori::testsupport::thread_time_of;

Pattern compiled(std::string_view java, Pattern::Kind kind = Pattern::Kind::Builtin) {
  auto p = Pattern::compile(ca::translate_pattern(java), kind);
  EXPECT_TRUE(p.ok()) << java << ": " << (p.ok() ? "" : p.error().text());
  return std::move(*p);
}

TEST(PatternTranslation, JavaDialectToPcre2) {
  struct Case {
    std::string java;
    std::string engine;
  } cases[] = {
      {R"((?i)foo\d+)", R"((?i)foo[0-9]+)"},
      {R"((?m)^at .*$)", R"((*ANYCRLF)(?m)^at [^\n\r\x{85}\x{2028}\x{2029}]*$)"},
      {R"((?im)x)", R"((*ANYCRLF)(?m)(?i)x)"},
      {R"((?s)a.b)", R"(a(?s:.)b)"},
      {R"([\w.-])", R"([A-Za-z0-9_.-])"},
      {R"(x$)", R"(x(?:\r\n|[\n\r\x{85}\x{2028}\x{2029}])?\z)"},
      {R"([$])", R"([$])"},
      {R"((?x)a)", R"((?x)a)"},
      {R"((?i:a))", R"((?i:a))"},
      {R"((?)a)", R"((?)a)"},
      {R"(\bfoo\b)", R"(\bfoo\b)"},
      {R"(\s\S\w\W\d\D)", R"([ \t\n\x0B\x0C\r][^ \t\n\x0B\x0C\r][A-Za-z0-9_][^A-Za-z0-9_][0-9][^0-9])"},
      {R"([^\D\s])", R"([^\x{0}-\x{2F}\x{3A}-\x{10FFFF} \t\n\x0B\x0C\r])"},
      {R"([a&&[b~]])", R"([a\&\&\[b\~]])"},
      {R"(a&~)", R"(a&~)"},
      {R"(\R)", R"((?:\r\n|[\n\x0B\x0C\r\x{85}\x{2028}\x{2029}]))"},
      {R"([\R])", R"([\n\x0B\x0C\r\x{85}\x{2028}\x{2029}])"},
      {R"(\$\d+\.\Q)", R"(\$[0-9]+\.\Q)"},
      {R"(a\)", R"(a\)"},
      {"caf\xC3\xA9.", "caf\xC3\xA9[^\\n\\r\\x{85}\\x{2028}\\x{2029}]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ca::translate_pattern(c.java), c.engine) << c.java;
}

TEST(PatternTranslation, EveryBuiltInPatternCompiles) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(ca::Builtin::Count); ++i) {
    const auto id = static_cast<ca::Builtin>(i);
    const std::string_view text = ca::builtin_text(id);
    ASSERT_FALSE(text.empty()) << i;
    auto p = Pattern::compile(ca::translate_pattern(text), Pattern::Kind::Builtin);
    EXPECT_TRUE(p.ok()) << text << ": " << (p.ok() ? "" : p.error().text());
    (void)ca::builtin(id);
  }
  ASSERT_NE(ca::network_host_pattern(), nullptr);
  const auto host = ca::network_host_pattern()->find("failed to reach api.modrinth.com: timeout");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->text(), "api.modrinth.com");
}

TEST(PatternMatching, DotDollarAndLineAnchorsOfTheJavaDialect) {
  const Pattern dot = compiled("a.b");
  EXPECT_TRUE(
      dot.found_in("a\xC3\xA9"
                   "b"));  // one character, two bytes
  EXPECT_FALSE(dot.found_in("a\rb"));
  EXPECT_FALSE(
      dot.found_in("a\xE2\x80\xA8"
                   "b"));
  EXPECT_TRUE(compiled("(?s)a.b").found_in("a\nb"));

  const Pattern end = compiled("x$");
  EXPECT_TRUE(end.found_in("x"));
  EXPECT_TRUE(end.found_in("x\r\n"));
  EXPECT_TRUE(end.found_in("x\xE2\x80\xA8"));
  EXPECT_FALSE(end.found_in("x\n\n"));
  EXPECT_FALSE(end.found_in("x\ny"));

  const Pattern line = compiled("(?m)^b$");
  EXPECT_TRUE(line.found_in("a\r\nb\r\nc"));
  EXPECT_TRUE(line.found_in("a\rb\rc"));
  EXPECT_TRUE(line.found_in("a\nb"));
  EXPECT_FALSE(
      line.found_in("a\xE2\x80\xA8"
                    "b"));
}

TEST(PatternMatching, ClassEscapesAndWordBoundariesAreAscii) {
  EXPECT_FALSE(compiled(R"(\d)").found_in("\xD9\xA1"));  // ARABIC-INDIC DIGIT ONE
  EXPECT_TRUE(compiled(R"([^\d])").found_in("\xD9\xA1"));
  EXPECT_FALSE(compiled(R"(\w)").found_in("\xC3\xA9"));
  EXPECT_TRUE(compiled(R"(\s)").found_in("\x0B"));
  EXPECT_FALSE(compiled(R"(\s)").found_in("\xC2\xA0"));
  // Built in, \b is ASCII: "é" is no word character; learned, it is one.
  EXPECT_TRUE(compiled(R"(\bfoo\b)")
                  .found_in("\xC3\xA9"
                            "foo"));
  EXPECT_FALSE(compiled(R"(\bfoo\b)", Pattern::Kind::Learned)
                   .found_in("\xC3\xA9"
                             "foo"));
  EXPECT_TRUE(compiled(R"(\bfoo\b)", Pattern::Kind::Learned).found_in("a foo."));
  // Class escapes stay ASCII in learned patterns too.
  EXPECT_FALSE(compiled(R"(\w)", Pattern::Kind::Learned).found_in("\xC3\xA9"));
}

TEST(PatternMatching, CatastrophicPatternsStopAtTheMatchLimit) {
  const std::string subject = std::string(40, 'a') + "c";
  for (auto kind : {Pattern::Kind::Builtin, Pattern::Kind::Learned}) {
    const Pattern bad = compiled("(a+)+b", kind);
    EXPECT_LT(thread_time_of([&] { EXPECT_FALSE(bad.found_in(subject)); }), std::chrono::seconds(5));
  }
}

// Runs of `run` a's, each closed by `end`: from every a, (a+)+ tries all ways
// to split the rest of its run, each start position staying far below the
// step limit.
std::string runs(int count, int run, std::string_view end) {
  std::string out;
  for (int i = 0; i < count; ++i) out.append(static_cast<std::size_t>(run), 'a').append(end);
  return out;
}

TEST(PatternMatching, OneBudgetForAWholeSearch) {
  // 20 KB: one search from 1,000 start positions.
  const std::string log = runs(1000, 15, "b\n") + "!";
  for (auto kind : {Pattern::Kind::Builtin, Pattern::Kind::Learned}) {
    const Pattern bad = compiled("(a+)+b!", kind);
    bool found = true;
    const auto took = thread_time_of([&] { found = bad.found_in(log); });
    EXPECT_FALSE(found);
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  // Every match is quick to find after a slow stretch: the budget covers
  // the whole scan, not each match.
  std::string chunks;
  for (int i = 0; i < 100; ++i) chunks += runs(10, 15, "c\n") + "x";
  const Pattern slow = compiled("(a+)+b|x");
  std::size_t found = 0;
  const auto took = thread_time_of([&] { found = slow.find_all(chunks).size(); });
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_LT(found, 100u);
  // Cheap searches are untouched by it.
  EXPECT_EQ(compiled("x").find_all(chunks).size(), 100u);
}

// Pins the calling thread to `cpu`; false where that is not allowed.
bool pin_to(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
}

TEST(PatternMatching, TheBudgetIsTheSearchThreadsOwnTime) {
  // A search that needs well under the budget of its own thread's time
  // finds its match even when the thread gets a fifth of a processor,
  // as on a busy machine.
  const Pattern word = compiled(R"(\w+z)");
  const std::string line = std::string(600, 'a') + "\n";
  std::string log;
  // The log grows in steps of a half and stops at a fifth of the budget:
  // the step after a short one stays well inside the budget even when the
  // machine's load makes the same work cost twice as much.
  std::chrono::nanoseconds took{};
  for (int lines = 8;; lines += lines / 2) {
    log.clear();
    for (int i = 0; i < lines; ++i) log += line;
    log += "az";
    const auto before = thread_time();
    ASSERT_TRUE(word.found_in(log)) << lines << " lines";
    took = thread_time() - before;
    if (took >= std::chrono::milliseconds(100)) break;
  }
  ASSERT_LT(took, std::chrono::milliseconds(450)) << "calibration overshot";

  cpu_set_t own;
  ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof own, &own), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &own)) ++cpu;
  if (!pin_to(cpu)) GTEST_SKIP() << "threads cannot be pinned here";
  std::atomic<bool> stop{false};
  std::vector<std::jthread> busy;
  for (int i = 0; i < 4; ++i) {
    busy.emplace_back([&] {
      pin_to(cpu);
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  const auto start = std::chrono::steady_clock::now();
  const bool found = word.found_in(log);
  const auto wall = std::chrono::steady_clock::now() - start;
  stop = true;
  busy.clear();
  ::pthread_setaffinity_np(::pthread_self(), sizeof own, &own);
  EXPECT_TRUE(found) << "after " << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() << " ms";
}

TEST(PatternMatching, GroupsIterationAndReplacement) {
  const Pattern p = compiled(R"((\w+)=(\d+)?)");
  const auto all = p.find_all("a=1 b= c=3");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].text(1), "a");
  EXPECT_EQ(all[0].group(2), std::optional<std::string_view>("1"));
  EXPECT_FALSE(all[1].group(2).has_value());
  EXPECT_EQ(p.find_last("a=1 b= c=3")->text(1), "c");
  EXPECT_EQ(p.find_all("a=1 b= c=3", 2).size(), 2u);
  EXPECT_EQ(p.find("a=1 b=2", 3)->text(1), "b");
  // Empty matches step over whole characters.
  EXPECT_EQ(compiled("x*").replace_all("a\xC3\xA9", "-"), "-a-\xC3\xA9-");
  EXPECT_EQ(compiled(R"(\$\d+)").replace_all("Foo$12$Bar$3", "$"), "Foo$$Bar$");
}

}  // namespace
