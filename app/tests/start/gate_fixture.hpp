#pragma once
// The shell built headless for the scripted walks and commands: an output
// folder, its files waited for, standard error captured around a call, the
// JSON files read, and the advent calendar the service sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "held_look_writer.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

// A calendar in the season on its twelfth day, today's door shut.
inline constexpr const char* kServedCalendar =
    R"({"running":true,"today":12,"year":2026,"days":[{"day":11,"state":"opened"},{"day":12,"state":"today"}]})";

struct GateShell {
  BuiltShell shell{true};
  dori::testsupport::TempDir out;

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::size_t window() const { return shell.handles.window; }
  std::string folder() const { return out.path().string(); }
  bool has(const std::string& file) const { return std::filesystem::exists(out / file); }
  // Waits until the files asked for so far are written: on the writer thread,
  // which tells their failures there.
  static void written() { EXPECT_TRUE(looks_written()); }
  // The files of the output folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  nlohmann::json json(const std::string& file) const {
    return nlohmann::json::parse(dori::testsupport::read_or_empty(out / file), nullptr, false);
  }
  // The player signed in to the game and to the service.
  void sign_in() {
    shell.app->net()->core->token->set("session-1");
    shell.sign_in();
  }
  // Signed in, the service answering the advent calendar with the reply.
  void serve_calendar(dori::testsupport::Reply reply) {
    sign_in();
    shell.world.server.route("GET", "/v1/advent", std::move(reply));
  }
};

// What the call wrote to standard error.
inline std::string stderr_of(const std::function<void()>& call) {
  dori::testsupport::capture_stderr();
  call();
  dori_core::flush_log();  // the console copies are written
  return ::testing::internal::GetCapturedStderr();
}

// The lines of the text that start with the prefix.
inline std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.starts_with(prefix)) out.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace dori_launcher::testing
