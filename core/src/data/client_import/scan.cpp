/*
 * Finds the game folders of the launchers by running steps over the search roots, then counts
 * their contents on background threads so the numbers are ready in the cache. scan gathers places
 * and steps and passes them to scan_shared, which lets calls for the same data folder share one
 * run of scan_with. There the per-root steps run before the once-only ones, all adding to one
 * Accumulator, and the list is taken out before counting. The steps in turn call back into the
 * helpers here that split a mods folder by version, list subfolders and cut text into lines.
 */
#include "dori/core/data/client_import/scan.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "data/foreign_files.hpp"
#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/client_import/add_source.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/env.hpp"
#include "dori/core/log.hpp"
#include "dori/thread.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;
namespace ff = foreign_files;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kCountThreads = 4;
constexpr auto kCountWait = std::chrono::seconds(10);
constexpr auto kSlowStep = std::chrono::milliseconds(500);

long long millis_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// An XDG base folder: the variable when it names an absolute path, else the
// default below the home folder.
fs::path xdg_dir(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  if (value && *value && fs::path(value).is_absolute()) return value;
  return fallback;
}

// Home's Documents folder is listed first, and each XDG_DOCUMENTS_DIR line in user-dirs.dirs adds
// another. With home /home/u, the line XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes and becomes
// /home/u/Docs.
std::vector<fs::path> documents_dirs(const fs::path& home, const fs::path& config) {
  std::vector<fs::path> out{home / "Documents"};
  const auto text = ff::read_text(config / "user-dirs.dirs");
  if (!text) return out;
  const std::string home_text = home.string();
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  for (std::size_t start = 0; start < text->size();) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string_view line = std::string_view(*text).substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kKey)) {
      std::string value(line.substr(line.find('=') + 1));
      std::erase(value, '"');
      for (std::size_t at; (at = value.find("$HOME")) != std::string::npos;) value.replace(at, 5, home_text);
      out.emplace_back(value);
    }
    // After a last line without a newline, `end` is the text's size, so this goes one past it and
    // the loop ends.
    start = end + 1;
  }
  return out;
}

// What the counting threads share; it outlives a scan that stopped waiting.
struct CountJob {
  // The sources and the data folder are set before the first thread starts and not changed
  // afterwards, so the threads read them without the lock. The mutex guards `next` and `done`.
  std::vector<Source> sources;
  fs::path data_dir;
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t next = 0;
  std::size_t done = 0;

  void work() {
    for (;;) {
      std::size_t i;
      {
        // The index is claimed under the lock so that no two threads take the same source. The
        // slow counting runs outside it.
        std::lock_guard lock(mutex);
        if (next == sources.size()) return;
        i = next++;
      }
      const Source& source = sources[i];
      dori::thread::guard([&] {
        (void)count_mods(source, data_dir);
        (void)count_resource_packs(source);
        (void)count_shader_packs(source);
        (void)count_worlds(source);
      });
      {
        // Changing `done` under the mutex keeps the waiting thread from testing it and falling
        // asleep just between the change and the notification.
        std::lock_guard lock(mutex);
        ++done;
      }
      finished.notify_all();
    }
  }
};

// Fills the count cache for every source on up to four threads, waiting ten
// seconds in all for them; threads that take longer finish on their own.
void count_all(const std::vector<Source>& sources, const fs::path& data_dir) {
  const auto start = Clock::now();
  if (!sources.empty()) {
    // Each detached thread holds its own reference to the job, and the job has its own copy of the
    // sources, so nothing a thread reads disappears when this function returns.
    auto job = std::make_shared<CountJob>();
    job->sources = sources;
    job->data_dir = data_dir;
    std::size_t started = 0;
    for (std::size_t i = 0; i < std::min(kCountThreads, sources.size()); ++i) {
      try {
        std::thread([job] { dori::thread::guard([&] { job->work(); }); }).detach();
        ++started;
      } catch (const std::system_error&) {
        // Counting only prepares numbers; the page counts what is missing itself.
      }
    }
    // Without any thread `done` would stay 0 and the wait would last its full time. The deadline
    // counts from `start`, so the time spent starting threads is part of it.
    if (started > 0) {
      std::unique_lock lock(job->mutex);
      job->finished.wait_until(lock, start + kCountWait, [&] { return job->done == job->sources.size(); });
    }
  }
  log_info("Client import: found " + std::to_string(sources.size()) + " sources, counted in " +
           std::to_string(millis_since(start)) + " ms");
}

// Timed on the process clock, which a test moves to make a step slow.
void run_step(const Step& step, Accumulator& acc, const StepPlace& place) {
  const auto start = dori::clock::steady_now();
  // A step that throws loses only what it had yet to add; the sources it already added stay in the
  // accumulator, and the next step runs.
  try {
    step.run(acc, place);
  } catch (...) {
    log_warn("Client import: looking for " + step.name + " failed - skipped");
  }
  if (const auto took = dori::clock::steady_now() - start; took > kSlowStep) {
    log_info("Client import: " + step.name + " took " +
             std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms");
  }
}

}  // namespace

Places search_places() {
  const char* home_text = std::getenv("HOME");
  const fs::path home = home_text ? home_text : "";
  const fs::path data = xdg_dir("XDG_DATA_HOME", home / ".local" / "share");
  const fs::path config = xdg_dir("XDG_CONFIG_HOME", home / ".config");
  // The second root uses the config folder for all three places, so a launcher folder sought below
  // app_data is looked for in both the data and the config folder. Each Flatpak app then becomes a
  // root with its own data and config folders.
  Places places{home, {{home, data, config}, {config, config, config}}, documents_dirs(home, config)};
  for (const fs::path& app : child_dirs(home / ".var" / "app")) places.roots.push_back({app, app / "data", app / "config"});
  return places;
}

std::string place_suffix(const SearchRoot& root) {
  return root.home.string().find("/.var/app/") != std::string::npos ? " (Flatpak)" : "";
}

std::vector<Source> scan_with(const Env& env, const Places& places, const std::vector<Step>& steps) {
  Accumulator acc(env.data_dir);
  for (const SearchRoot& root : places.roots) {
    const StepPlace place{&root, place_suffix(root), places};
    for (const Step& step : steps) {
      if (!step.once) run_step(step, acc, place);
    }
  }
  const StepPlace once{nullptr, "", places};
  for (const Step& step : steps) {
    if (step.once) run_step(step, acc, once);
  }
  std::vector<Source> sources = acc.take();
  count_all(sources, env.data_dir);
  return sources;
}

namespace {

// The scans running, by data folder, and how many calls joined one.
struct RunningScans {
  std::mutex mutex;
  std::map<fs::path, std::shared_future<std::vector<Source>>> running;
  std::size_t joined = 0;
};

RunningScans& running_scans() {
  static RunningScans scans;
  return scans;
}

}  // namespace

// The first caller for a data folder does the scan and later ones wait for its result. Calls are
// matched by data folder alone, so a joining call gets the list made from the first caller's
// places and steps.
std::vector<Source> scan_shared(const Env& env, const Places& places, const std::vector<Step>& steps) {
  RunningScans& scans = running_scans();
  std::promise<std::vector<Source>> mine;
  std::shared_future<std::vector<Source>> running;
  {
    const std::lock_guard lock(scans.mutex);
    // `fresh` is true for just the one caller that inserted the entry. The future is filled in
    // under the same lock, so a joining call can't find it empty.
    const auto [at, fresh] = scans.running.try_emplace(env.data_dir);
    if (fresh) {
      at->second = mine.get_future().share();
    } else {
      running = at->second;
      ++scans.joined;
    }
  }
  // Waits outside the lock, because the scanning thread needs that lock in `finish` before it sets
  // the value; waiting inside would deadlock.
  if (running.valid()) return running.get();
  const auto finish = [&](const std::vector<Source>& sources) {
    {
      const std::lock_guard lock(scans.mutex);
      // The entry goes before the value is set, so a call that arrives from here on starts a new
      // scan. Callers that already hold the future still get this result.
      scans.running.erase(env.data_dir);
    }
    mine.set_value(sources);
  };
  try {
    std::vector<Source> sources = scan_with(env, places, steps);
    finish(sources);
    return sources;
  } catch (...) {
    // The callers that waited find nothing; the fault stays on this thread.
    finish({});
    throw;
  }
}

std::vector<Source> scan(const Env& env) { return scan_shared(env, search_places(), launcher_steps()); }

namespace detail {
std::size_t joined_scans() {
  RunningScans& scans = running_scans();
  const std::lock_guard lock(scans.mutex);
  return scans.joined;
}
}  // namespace detail

// A mods folder may keep its mods in subfolders named by version, and each of those becomes a
// source of its own. The folder itself is added too when it has mod files directly in it or no
// such subfolder exists, so at least one source is always passed on.
void add_game_dir(Accumulator& acc, const std::string& label, const std::string& name,
                  const std::optional<fs::path>& game_dir, const fs::path& mods, const std::optional<std::string>& version,
                  const std::optional<fs::path>& resourcepacks_dir, const std::optional<fs::path>& shaderpacks_dir) {
  std::vector<fs::path> versioned;
  for (const fs::path& sub : child_dirs(mods)) {
    if (!game_versions_in(ff::name_of(sub)).empty() && !devovu::mod_files(acc.data_dir(), sub).empty()) {
      versioned.push_back(sub);
    }
  }
  if (versioned.empty() || !devovu::mod_files(acc.data_dir(), mods).empty()) {
    add_source(acc, label, name, game_dir, mods, version, std::nullopt, resourcepacks_dir, shaderpacks_dir);
  }
  for (const fs::path& sub : versioned) {
    const std::string folder = ff::name_of(sub);
    const std::string lower = dori::ascii::lower(folder);
    const char* loader = lower.starts_with("forge") ? "forge" : lower.starts_with("neoforge") ? "neoforge" : "fabric";
    // front() is valid because only names with a version in them got into `versioned`. Under
    // ".minecraft", a subfolder "forge-1.20.1" is shown as ".minecraft  ·  forge-1.20.1" with
    // loader forge, while plain "1.20.1" counts as fabric.
    add_source(acc, label, name + "  \u00B7  " + folder, game_dir, sub, game_versions_in(folder).front(), loader,
               resourcepacks_dir, shaderpacks_dir);
  }
}

// Anything but a plain folder gives an empty list, so steps can pass paths that may not exist.
std::vector<fs::path> child_dirs(const fs::path& folder) {
  if (!ff::is_plain_dir(folder)) return {};
  return ff::plain_subfolders(folder);
}

// Line ends are \n, \r\n, \r, vertical tab, form feed and the UTF-8 forms of U+0085, U+2028 and
// U+2029. The pair \r\n is tested before a lone \r, or it would yield an extra empty line. Empty
// lines stay in the middle but are dropped at the end: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::string_view rest = text.substr(i);
    std::size_t separator = 0;
    if (rest.starts_with("\r\n")) {
      separator = 2;
    } else if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      separator = 1;
    } else if (rest.starts_with("\xC2\x85")) {
      separator = 2;
    } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
      separator = 3;
    }
    if (separator == 0) {
      line += c;
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
    // The loop's own ++i covers one byte, so only the rest of a longer separator is skipped here.
    i += separator - 1;
  }
  lines.push_back(std::move(line));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace dori_core::data::client_import
