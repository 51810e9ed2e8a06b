#pragma once
// Stand-ins for the system handle and the service table of the update tests:
// the runner records every command and answers from a script; nothing is
// ever started.

#include <fstream>
#include <functional>
#include <map>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/system/process.hpp"
#include "dori/system/service.hpp"

namespace dori_system::testing {

class FakeRunner final : public process::ProcessRunner {
 public:
  std::set<std::string> commands;  // what on_path finds
  // The answer of `run` for a command; an exit code of 0 with no output
  // when unset.
  std::function<dori::Result<process::RunOutput>(const process::Command&)> answer;
  bool spawn_fails = false;

  bool on_path(std::string_view program) const override { return commands.contains(std::string(program)); }
  dori::Result<process::ChildProcess> spawn(const process::Command& command) const override {
    record("spawn", command);
    if (spawn_fails || command.empty()) return dori::Error("No such file or directory");
    return process::ChildProcess(std::numeric_limits<pid_t>::max());  // nobody's child
  }
  dori::Result<process::RunOutput> run(const process::Command& command) const override {
    record("run", command);
    if (answer) return answer(command);
    return process::RunOutput{};
  }

  // "spawn a b c" / "run a b c", in order.
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void record(const char* how, const process::Command& command) const {
    std::string line = how;
    for (const auto& word : command) line += " " + word;
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  mutable std::vector<std::string> seen_;
};

class FakeService final : public Service {
 public:
  std::optional<std::string> url;
  std::function<dori::Result<std::string>(const dori_core::Json&)> on_report;
  std::map<std::string, std::string> tester_files;  // file name -> bytes served

  std::optional<std::string> server_url() const override { return url; }
  dori::Result<std::string> reports(const dori_core::Json& body) const override {
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(body);
    }
    return on_report ? on_report(body) : dori::Result<std::string>(std::string("r-1"));
  }
  dori::Status tester_file(const std::string&, const std::string& name, std::int64_t,
                           const std::filesystem::path& destination,
                           const std::function<void(double)>& progress) const override {
    auto it = tester_files.find(name);
    if (it == tester_files.end()) return dori::Error("HTTP 404 from Dori");
    std::ofstream(destination, std::ios::binary) << it->second;
    if (progress) progress(1.0);
    return dori::ok();
  }
  std::vector<dori_core::Json> sent() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<dori_core::Json> reports_;
};

}  // namespace dori_system::testing
