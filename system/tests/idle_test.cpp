#include "dori/system/idle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"



namespace {

namespace idle = dori_system::idle;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kIdleLine = "[INFO] Launcher idle - page released, caches cleared\n";

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

// The record as the application sets it once its first page shows.
class IdleTest : public ::testing::Test {
 protected:
  IdleTest() {
    rec_.delay = seconds(4);
    rec_.last_input = t0_;
    rec_.next_check = t0_ + seconds(6);
    rec_.page_changed = true;
  }
  dori::clock::SteadyTime at(dori::clock::Duration d) const { return t0_ + d; }
  std::uint8_t call(dori::clock::Duration d) { return idle::release(rec_, at(d)); }

  const dori::clock::SteadyTime t0_ = dori::clock::SteadyTime(seconds(1000));
  idle::Idle rec_;
};

TEST_F(IdleTest, TrimComesOnceTwelveSecondsAfterTheLastInput) {
  struct Step {
    milliseconds at;
    std::uint8_t code;
  };
  const Step steps[] = {
      {milliseconds(0), idle::kNothing},     {milliseconds(5999), idle::kNothing},
      {milliseconds(6000), idle::kNothing},  // periodic part runs; only 6 s elapsed
      {milliseconds(11999), idle::kNothing}, {milliseconds(12000), idle::kTrim},
      {milliseconds(18000), idle::kNothing}, {milliseconds(60000), idle::kNothing},
  };
  for (const Step& s : steps) EXPECT_EQ(call(s.at), s.code) << s.at.count() << " ms";
  EXPECT_FALSE(rec_.page_changed);
}

TEST_F(IdleTest, TrimNeedsMoreThanElevenWholeQuietSeconds) {
  // The first periodic check falls at 11.9 s: 11 whole seconds is not enough,
  // and the next check waits another 6 s.
  rec_.next_check = t0_;
  EXPECT_EQ(call(milliseconds(11900)), idle::kNothing);
  EXPECT_EQ(rec_.next_check, at(milliseconds(17900)));
  EXPECT_EQ(call(milliseconds(17000)), idle::kNothing);
  EXPECT_EQ(call(milliseconds(17900)), idle::kTrim);
}

TEST_F(IdleTest, ExpiredDeadlineReleasesOnceAndLogs) {
  rec_.deadline = at(seconds(3));
  dori::testsupport::capture_stdout();
  EXPECT_EQ(call(milliseconds(2999)), idle::kNothing);
  EXPECT_EQ(call(seconds(3)), idle::kReleaseNow);  // at the deadline counts
  dori_core::flush_log();  // the console copies are written
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kIdleLine);
  EXPECT_TRUE(rec_.released);
  EXPECT_FALSE(rec_.deadline.has_value());
  // The release happens before the periodic part, so next_check is untouched.
  EXPECT_EQ(rec_.next_check, at(seconds(6)));
}

TEST_F(IdleTest, DeadlineWhileReleasedOnlyClearsItAndGoesOn) {
  dori::testsupport::capture_stdout();
  rec_.deadline = at(seconds(1));
  EXPECT_EQ(call(seconds(1)), idle::kReleaseNow);
  // A second deadline expires without a rebuild in between.
  rec_.deadline = at(seconds(2));
  EXPECT_EQ(call(seconds(7)), idle::kNothing);
  dori_core::flush_log();  // the console copies are written
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_of(out, "Launcher idle"), 1);
  EXPECT_FALSE(rec_.deadline.has_value());
  EXPECT_EQ(rec_.next_check, at(seconds(13))) << "went on to the periodic part";
}

TEST_F(IdleTest, ReleasedPageHoldsTheTrimBackUntilRebuilt) {
  ::testing::internal::CaptureStdout();
  rec_.deadline = at(seconds(1));
  EXPECT_EQ(call(seconds(1)), idle::kReleaseNow);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(call(seconds(12)), idle::kNothing);
  EXPECT_EQ(call(seconds(30)), idle::kNothing);
  EXPECT_TRUE(rec_.page_changed);

  rec_.released = false;  // the application rebuilt the page
  EXPECT_EQ(call(seconds(35)), idle::kNothing) << "next check not due yet";
  EXPECT_EQ(call(seconds(36)), idle::kTrim);
}

TEST_F(IdleTest, InputAndPageChangesDecideTheTrim) {
  struct Step {
    seconds at;
    std::optional<seconds> input;  // an input at this time, before the tick
    bool page_change = false;
    std::uint8_t code;
  };
  const Step steps[] = {
      {seconds(6), std::nullopt, false, idle::kNothing},
      {seconds(10), seconds(10), false, idle::kNothing},  // no periodic check due
      {seconds(12), std::nullopt, false, idle::kNothing},  // 2 s since the input
      {seconds(18), std::nullopt, false, idle::kNothing},  // 8 s
      {seconds(24), std::nullopt, false, idle::kTrim},     // 14 s
      {seconds(30), std::nullopt, false, idle::kNothing},  // no page shown since
      {seconds(36), std::nullopt, true, idle::kTrim},      // a page shown meanwhile
  };
  for (const Step& s : steps) {
    if (s.input) rec_.last_input = at(*s.input);
    if (s.page_change) rec_.page_changed = true;
    EXPECT_EQ(call(s.at), s.code) << s.at.count() << " s";
  }
}

TEST_F(IdleTest, APaintAfterTheTrimTrimsAgainOnceTheWindowStoodStillForACheck) {
  struct Step {
    seconds at;
    std::uint64_t paints;  // the window's paint frames counted before the tick
    std::uint8_t code;
  };
  const Step steps[] = {
      {seconds(6), 40, idle::kNothing},  // the start's frames
      {seconds(12), 41, idle::kTrim},    // the page shown: painting or not
      {seconds(18), 41, idle::kNothing},
      {seconds(24), 42, idle::kNothing},  // a status line changed: painted since the last check
      {seconds(30), 42, idle::kTrim},     // still since then
      {seconds(36), 42, idle::kNothing},  // nothing painted since that trim
      {seconds(42), 43, idle::kNothing},  // frames every check: never still
      {seconds(48), 44, idle::kNothing},  {seconds(54), 45, idle::kNothing},
      {seconds(60), 45, idle::kTrim},
  };
  for (const Step& s : steps) {
    rec_.paints = s.paints;
    EXPECT_EQ(call(s.at), s.code) << s.at.count() << " s";
  }
  // Painted and still again, but with an input less than 12 s ago.
  rec_.paints = 46;
  EXPECT_EQ(call(seconds(66)), idle::kNothing);
  rec_.last_input = at(seconds(68));
  EXPECT_EQ(call(seconds(72)), idle::kNothing);
  EXPECT_EQ(call(seconds(78)), idle::kNothing) << "10 s since the input";
  EXPECT_EQ(call(seconds(84)), idle::kTrim);
}

}  // namespace
