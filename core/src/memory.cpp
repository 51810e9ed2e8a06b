/*
 * Works out how much memory a game start gets and how the JVM should use it. The plan function
 * takes the heap from the profile's manual values, else the fixed setting, else automatic_heap,
 * which weighs the profile folder, past sessions and crash reports against the PC's RAM. Warnings,
 * the choice of collector and the heap floor are then derived from that heap, with low memory mode
 * applied over them. Call reserve_status only on a finished plan, because it reads use_zgc.
 * Amounts are in MB unless a name says otherwise, and a folder or file that can't be read counts
 * as absent.
 */
#include "dori/core/memory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/saturating.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_core::memory {
namespace {

namespace fs = std::filesystem;
using std::int64_t;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kCrashWindowMs = 1'209'600'000;  // 14 days
constexpr std::uintmax_t kCrashReportMaxBytes = 4'000'000;
constexpr std::size_t kStatsMaxBytes = 1 << 20;
constexpr const char* kStatsFile = "dori/memory-stats.json";

// Outside files feed these sums, so they saturate instead of wrapping.
int64_t add(int64_t a, int64_t b) { return dori::saturating_add(a, b); }

// An overflowing product takes the end of the range that its true sign points to; a zero factor
// can't overflow, so two signs are enough to tell.
int64_t mul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
  return r;
}

// A count in the signed range of the sums.
int64_t signed_count(std::uint64_t n) { return n > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<int64_t>(n); }

// Cut toward zero, clamped to the 64-bit range; NaN is 0.
int64_t to_int(double d) {
  if (std::isnan(d)) return 0;
  // As a double this constant is exactly 2^63, the first value that no longer fits, so the test
  // needs >=. Casting such a value would be undefined behaviour.
  if (d >= 9223372036854775807.0) return kMax;
  if (d <= -9223372036854775808.0) return kMin;
  return static_cast<int64_t>(d);
}

// Multiples of 256 stay as they are: 2560 gives 2815 / 256 = 10 and so 2560 again, while 2561
// gives 2816 / 256 = 11 and so 2816.
int64_t round_up_256(int64_t v) { return add(v, 255) / 256 * 256; }

std::string gb(int64_t mb, unsigned decimals) { return format_number(static_cast<double>(mb) / 1024.0, decimals); }

// A whole number with an optional sign, nothing else.
std::optional<int64_t> parse_whole(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A digit has to follow the one sign removed above, so "+-5" and a lone "-" give nothing.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<int64_t>::max());
  if (!negative) {
    if (magnitude > kLimit) return std::nullopt;
    return static_cast<int64_t>(magnitude);
  }
  if (magnitude > kLimit + 1) return std::nullopt;
  // The lowest 64-bit value has a magnitude one above the highest, so it can't be made by negating
  // a positive number and is returned directly.
  return magnitude == kLimit + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
}

int64_t modified_ms(const struct stat& st) { return add(mul(st.st_mtim.tv_sec, 1000), st.st_mtim.tv_nsec / 1'000'000); }

// The modification time of the regular file `relative` below the profile
// folder; a link there is not followed and counts as no file.
std::optional<int64_t> modified_ms(const fs::path& profile_folder, const fs::path& relative) {
  auto dir = folder_io::open_folder_beneath(profile_folder, relative.parent_path(), false);
  if (!dir) return std::nullopt;
  const auto st = folder_io::stat_at(dir->get(), relative.filename().native(), false);
  if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
  return modified_ms(*st);
}

// The names in the game's folder that are no link; a link in the folder's
// own place gives none.
std::vector<std::string> own_entries(const fs::path& folder) {
  std::vector<std::string> out;
  auto dir = folder_io::open_last_step(folder, false);
  if (!dir) return out;
  for (std::string& name : folder_io::names(dir->get())) {
    const auto st = folder_io::stat_at(dir->get(), name, false);
    if (st && !S_ISLNK(st->st_mode)) out.push_back(std::move(name));
  }
  return out;
}

bool flag_true(const instance::Instance* profile, const char* key) {
  if (!profile) return false;
  auto it = profile->extra.find(key);
  return it != profile->extra.end() && it->is_boolean() && it->get<bool>();
}

// A statistics number: decimals cut toward zero, huge integers clamped.
std::optional<int64_t> stat_number(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  // The unsigned test comes first: an unsigned number also passes is_number_integer, and there a
  // value above the signed range would not be clamped.
  if (it->is_number_unsigned()) return static_cast<int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMax));
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) return to_int(it->get<double>());
  return std::nullopt;
}

struct SessionStats {
  int64_t peak = 0;
  int64_t gc_percent = 0;
  bool near_oom = false;
};

// The client mod's record of the last sessions in the profile folder, read
// without following a link.
std::optional<SessionStats> read_stats(const fs::path& profile_folder) {
  auto bytes = folder_io::read_beneath(profile_folder, kStatsFile, kStatsMaxBytes);
  Json v;
  if (!bytes || !gson::parse_strict(*bytes, v) || !v.is_object()) return std::nullopt;
  auto peak = stat_number(v, "peakLiveAfterGcMb");
  // The peak is the one number a record must have. The other fields fall back to zero or false
  // when missing or of the wrong type, except recentPeakMb below.
  if (!peak) return std::nullopt;
  SessionStats out;
  out.peak = *peak;
  // An absent recentPeakMb leaves the first peak as it is, but one that is present and not a
  // number discards the whole record.
  if (v.contains("recentPeakMb")) {
    auto recent = stat_number(v, "recentPeakMb");
    if (!recent) return std::nullopt;
    out.peak = std::max(out.peak, *recent);
  }
  out.gc_percent = stat_number(v, "gcTimePercent").value_or(0);
  auto oom = v.find("nearOom");
  out.near_oom = oom != v.end() && oom->is_boolean() && oom->get<bool>();
  return out;
}

// The MB of the first "-Xmx{digits}{G|g|M|m}" in the text.
std::optional<int64_t> first_xmx_mb(std::string_view text) {
  // A match without digits, without a G or M unit, or with too many digits is passed over and the
  // search goes on behind it. "-Xmx4G" gives 4096 and "-Xmx2048m" gives 2048, while "-Xmx4096k" is
  // skipped.
  for (std::size_t p = text.find("-Xmx"); p != std::string_view::npos; p = text.find("-Xmx", p + 1)) {
    std::size_t begin = p + 4, end = begin;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == begin || end == text.size()) continue;
    char unit = text[end];
    if (unit != 'G' && unit != 'g' && unit != 'M' && unit != 'm') continue;
    int64_t digits = 0;
    auto r = std::from_chars(text.data() + begin, text.data() + end, digits);
    if (r.ec != std::errc()) continue;
    return unit == 'G' || unit == 'g' ? mul(digits, 1024) : digits;
  }
  return std::nullopt;
}

// The largest heap (plus 1 GB) that a recent out-of-memory crash asked for.
int64_t oom_crash_need(const fs::path& folder, int64_t cutoff_ms) {
  int64_t need = 0;
  // The game writes its crash reports: only regular files are read, none
  // through a link, and a FIFO is never waited on.
  auto reports = folder_io::open_folder_beneath(folder, "crash-reports", false);
  if (!reports) return need;
  for (const std::string& name : folder_io::names(reports->get())) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    const auto st = folder_io::stat_at(reports->get(), name, false);
    if (!st || modified_ms(*st) < cutoff_ms) continue;
    auto bytes = folder_io::read_regular(reports->get(), name, kCrashReportMaxBytes);
    if (!bytes || !dori::utf8::valid(*bytes)) continue;
    // Only the heap space error counts; running out of Metaspace, for example, is not cured by a
    // larger heap.
    if (bytes->find("java.lang.OutOfMemoryError: Java heap space") == std::string::npos) continue;
    // A crash with -Xmx4G asks for 4096 + 1024 = 5120 MB; a report without a readable -Xmx adds
    // nothing.
    if (auto mb = first_xmx_mb(*bytes)) need = std::max(need, add(*mb, 1024));
  }
  return need;
}

// The most an automatic heap may take on a PC with this much RAM. The rows must stay in ascending
// order, as the first match wins. Each limit lies just past a whole number of GB plus 512 MB: 4608
// still belongs to the 4 GB row and gets 1792, 4609 gets 2560. Keep the results multiples of 256,
// because automatic_heap rounds up after applying them.
int64_t ram_cap(int64_t installed) {
  if (installed < 4609) return 1792;
  if (installed < 6657) return 2560;
  if (installed < 8705) return 3584;
  if (installed < 12801) return 4608;
  if (installed < 16897) return 6144;
  if (installed < 25089) return 7168;
  if (installed < 33281) return 8192;
  return 10240;
}

// A maximum of 4096 counts as untouched unless a minimum other than 4096 stands beside it. A
// minimum without a maximum is ignored.
bool has_manual_memory(const instance::Instance* profile) {
  if (!profile || !profile->ram_max_mb) return false;
  return *profile->ram_max_mb != 4096 || (profile->ram_min_mb && *profile->ram_min_mb != 4096);
}

// The profile folder, or nothing for no profile or an id that is no plain
// folder name.
std::optional<fs::path> profile_folder(const fs::path& data_dir, const instance::Instance* profile) {
  if (!profile || !profile->id || !instance::is_valid_id(*profile->id)) return std::nullopt;
  return instance::dir(data_dir, *profile->id);
}

// Steps of the automatic heap; returns the heap in MB.
int64_t automatic_heap(MemoryPlan& out, const std::optional<fs::path>& folder, int64_t installed, int64_t free_mb,
                       int64_t estimate) {
  auto& reasons = out.reasons;
  // These are the results for the base need of 1700 (1700 * 1.2 and 1700 * 1.5), used as they are
  // when there is no profile folder. The target is the heap aimed for; the floor is how far free
  // memory may push it down.
  int64_t floor_mb = 2040, target = 2550;
  if (folder) {
    int64_t mods = signed_count(count_jars(*folder / "mods"));
    int64_t need = 1700;
    if (mods > 20) {
      // This replaces the base need without a jump: the formula gives 1700 at 20 mods and 1745 at
      // 21.
      need = add(mul(45, mods), 800);
      reasons.push_back(std::to_string(mods) + " mods installed");
    }
    int64_t rd = render_distance(*folder);
    if (rd > 12) {
      // Adds 90 MB for each step above 12, so a distance of 16 adds 1440 - 1080 = 360.
      need = add(need, add(mul(90, rd), -1080));
      reasons.push_back("Render distance " + std::to_string(rd));
    }
    auto rp = static_cast<int64_t>(folder_size(*folder / "resourcepacks") >> 20);
    if (rp > 50) {
      // 51 MB of packs add 40 MB of heap; the limit of 1536 is reached at 1920 MB of packs.
      need = add(need, std::min<int64_t>(to_int(std::floor(static_cast<double>(rp) * 0.8)), 1536));
      reasons.push_back(std::to_string(rp) + " MB of resource packs");
    }
    if (count_entries(*folder / "shaderpacks") > 0) {
      need = add(need, 700);
      reasons.push_back("Shader packs installed");
    }
    floor_mb = to_int(std::floor(static_cast<double>(need) * 1.2));
    target = to_int(std::floor(static_cast<double>(need) * 1.5));

    if (auto stats = read_stats(*folder); stats && stats->peak > 256) {
      double p = static_cast<double>(stats->peak);
      bool busy_gc = stats->gc_percent > 3;
      // With a peak of 2000 the target is 3400 + 384 = 3784, or 4384 after a near out-of-memory or
      // much collecting. The floor is 3084, or 3584 after a near out-of-memory; much collecting
      // alone does not raise it.
      int64_t t2 = add(to_int(std::floor((stats->near_oom || busy_gc ? 2.0 : 1.7) * p)), 384);
      int64_t f2 = add(to_int(std::floor((stats->near_oom ? 1.6 : 1.35) * p)), 384);
      // The reason is given only when the statistics raise the target. They never lower the target
      // or the floor.
      if (t2 > target) {
        std::string line = "Recent sessions needed up to " + gb(stats->peak, 1) + " GB";
        if (stats->near_oom) line += " and nearly ran out";
        else if (busy_gc)
          line += " and spent " + format_number(static_cast<double>(stats->gc_percent), 0) +
                  "% of the time collecting garbage";
        reasons.push_back(std::move(line));
      }
      target = std::max(target, t2);
      floor_mb = std::max(floor_mb, f2);
    }
  }

  // By installed MB: 6144 from 30000, 4096 from 15000, 3072 from 11000, and nothing below that. It
  // can only raise the target.
  int64_t spare = installed >= 30000 ? 6144 : installed > 14999 ? 4096 : installed < 11000 ? 0 : 3072;
  if (spare > target) {
    reasons.push_back("Room to spare on this " + gb(installed, 0) + " GB PC");
    target = spare;
  } else if (reasons.empty()) {
    reasons.push_back("Standard setup");
  }

  if (folder) {
    int64_t cutoff = add(dori::clock::now_millis(), -kCrashWindowMs);
    // Crashes from before the last write of the statistics no longer count, even when they are
    // less than 14 days old.
    if (auto stats_time = modified_ms(*folder, kStatsFile)) cutoff = std::max(cutoff, *stats_time);
    int64_t crash_need = oom_crash_need(*folder, cutoff);
    if (crash_need > floor_mb) {
      reasons.push_back("The last start ran out of memory");
      // The floor rises with the target, so that fitting the heap to free memory below can't bring
      // it back under what the crash asked for. The cap still applies.
      floor_mb = crash_need;
      target = std::max(target, crash_need);
    }
  }

  int64_t cap = ram_cap(installed);
  // The cap wins over the 2048 minimum: a PC in the lowest row gets 1792.
  int64_t heap = std::min(cap, std::max({target, floor_mb, int64_t{2048}}));
  if (heap == cap && cap < target) reasons.push_back("Capped to keep your " + gb(installed, 0) + " GB PC responsive");

  // The caps are multiples of 256, so rounding up can't pass them.
  heap = round_up_256(heap);
  int64_t lowest = round_up_256(std::min(cap, std::max(int64_t{2048}, floor_mb)));

  if (free_mb > 0) {
    // What is left for the heap after the game's other memory and a 1024 MB margin; it may be
    // negative, in which case the lowest heap decides.
    int64_t available = add(free_mb, -add(estimate, 1024));
    if (heap > available) {
      // Rounds to the nearest 256, not down: 3676 available gives 3584, but 3720 gives 3840. A
      // heap that still exceeds what is available gets its warning in plan.
      int64_t fitted = std::max(lowest, to_int(256.0 * std::floor(static_cast<double>(available) / 256.0 + 0.5)));
      if (fitted < heap) {
        reasons.push_back("Lowered from " + gb(heap, 1) + " GB to fit free memory (" + gb(free_mb, 1) + " GB free)");
        heap = fitted;
      }
    }
  }
  return heap;
}

// Null means that the system is asked for the number of processors.
std::atomic<ProcessorCountFn> g_processor_count{nullptr};

long online_processors() {
  ProcessorCountFn source = g_processor_count.load();
  return source ? source() : ::sysconf(_SC_NPROCESSORS_ONLN);
}

}  // namespace

// Returns the source that was set before, so a caller can put it back; null restores the system's
// own count.
ProcessorCountFn set_processor_count_source(ProcessorCountFn source) { return g_processor_count.exchange(source); }

// The ending is compared exactly, so "a.JAR" and "a.jar.disabled" are not counted. Links are left
// out by own_entries.
std::uint64_t count_jars(const fs::path& folder) {
  const std::vector<std::string> names = own_entries(folder);
  return static_cast<std::uint64_t>(
      std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".jar"); }));
}

std::uint64_t count_entries(const fs::path& folder) { return own_entries(folder).size(); }

// The first line with a whole number wins and a malformed one is passed over. The number is not
// range-checked. The default of 12 is the highest distance that adds nothing to the automatic
// heap.
std::int64_t render_distance(const fs::path& profile_folder) {
  constexpr std::int64_t kDefault = 12;
  constexpr std::string_view kKey = "renderDistance:";
  auto lines = launch::read_lines(profile_folder, "options.txt");
  if (!lines) return kDefault;
  for (const std::string& line : *lines) {
    if (!line.starts_with(kKey)) continue;
    if (auto v = parse_whole(unicode_space::trim(std::string_view(line).substr(kKey.size())))) return *v;
  }
  return kDefault;
}

std::uint64_t folder_size(const fs::path& folder) {
  // The game's folder: each folder below it is opened beneath the first one
  // without following a link, so a link put in any place is never walked.
  auto top = folder_io::open_last_step(folder, false);
  if (!top) return 0;
  std::uint64_t total = 0;
  // The empty path stands for the top folder itself. Folders wait in this list instead of on the
  // call stack, so deep nesting needs no recursion.
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    const fs::path relative = std::move(pending.back());
    pending.pop_back();
    auto dir = relative.empty() ? folder_io::open_below(top->get(), {}, false)
                                : folder_io::open_beneath(top->get(), relative, O_RDONLY | O_DIRECTORY);
    if (!dir) continue;
    for (const std::string& name : folder_io::names(dir->get())) {
      const auto st = folder_io::stat_at(dir->get(), name, false);
      if (!st) continue;
      // Links and special files match neither case, so they are neither counted nor entered.
      if (S_ISREG(st->st_mode)) total += static_cast<std::uint64_t>(st->st_size);
      else if (S_ISDIR(st->st_mode)) pending.push_back(relative / name);
    }
  }
  return total;
}

std::string format_number(double value, unsigned decimals) {
  // Only a negative value gets the sign; negative zero prints as zero.
  return files::format_decimal(value == 0.0 ? 0.0 : value, decimals);
}

// The memory a profile needs on top of its heap: 100 mods and a shader pack give 1300 + 1500 + 450
// = 3250.
std::int64_t profile_estimate(const fs::path& data_dir, const instance::Instance* profile) {
  auto folder = profile_folder(data_dir, profile);
  if (!folder) return 1300;
  int64_t estimate = add(1300, mul(15, signed_count(count_jars(*folder / "mods"))));
  if (count_entries(*folder / "shaderpacks") > 0) estimate = add(estimate, 450);
  return estimate;
}

MemoryPlan plan(const fs::path& data_dir, const instance::Instance* profile, const settings::Settings& settings,
                std::int64_t installed_mb, std::int64_t free_mb) {
  MemoryPlan out;
  // Zero or less means that free memory is unknown: the heap is then not fitted to it, and neither
  // the free memory warning nor the roomier heap is possible.
  const bool free_known = free_mb > 0;
  const auto folder = profile_folder(data_dir, profile);
  const int64_t estimate = profile_estimate(data_dir, profile);

  int64_t heap = 0;
  if (has_manual_memory(profile)) {
    heap = *profile->ram_max_mb;
    out.reasons.push_back("Set manually for this profile");
  } else if (settings.memory_mode == settings::MemoryMode::Fixed) {
    // Manual and fixed amounts are neither capped nor rounded; the warnings below are their only
    // check.
    heap = settings.fixed_memory_mb;
    out.reasons.push_back("Fixed amount from launcher settings");
  } else {
    heap = automatic_heap(out, folder, installed_mb, free_mb, estimate);
    out.automatic = true;
  }

  if (free_known && heap > add(free_mb, -add(estimate, 1024))) {
    out.warning = "Only " + gb(free_mb, 1) + " GB is free right now but this profile needs about " +
                  gb(add(add(estimate, heap), 1024), 1) +
                  " GB (game + safety margin) - close other programs (browser, Discord...) before playing.";
  }
  // Leaves 1536 MB for the rest of the system: with 16384 installed and an estimate of 1300, a
  // heap above 13548 warns. It replaces the free memory warning when both apply.
  if (!out.automatic && add(estimate, heap) > add(installed_mb, -1536)) {
    out.warning = gb(heap, 1) + " GB for the game is too much for this " + gb(installed_mb, 0) +
                  " GB PC - it may freeze when memory runs out. Switch to Automatic.";
  }

  const int64_t need = add(estimate, heap);
  bool g1 = true;
  if (settings.gc == settings::GarbageCollector::Zgc) {
    out.use_zgc = true;
    g1 = false;
  } else if (settings.gc == settings::GarbageCollector::Auto && online_processors() >= 4 &&
             ((!free_known && installed_mb > 14999) ||
              (free_known && installed_mb >= 11000 && add(free_mb, -add(need, 1792)) >= 0))) {
    out.use_zgc = true;
    out.reasons.push_back("ZGC: smoother frames, enough free memory for it");
    g1 = false;
  }
  // Holds from 2560 MB free beyond the need: an estimate of 1300 and a heap of 4096 require 7956
  // free.
  if (g1 && free_known && add(free_mb, -add(need, 1024)) > 1535) {
    out.roomier_heap = true;
    out.reasons.push_back("Fewer garbage collections: enough free memory for a roomier heap");
  }

  // A third of the heap, kept between 1024 and 2048 but never above the heap itself: 4608 gives
  // 1536, 7168 gives 2048 and 900 gives 900.
  out.heap_floor_mb = std::min({int64_t{2048}, heap, std::max(int64_t{1024}, heap / 3)});

  // Has to come after the choices above, because it overrides them. The heap itself stays as
  // chosen.
  if (flag_true(profile, "lowMemory")) {
    out.reasons.push_back("Low memory mode: less RAM, more short stutters");
    out.heap_floor_mb = std::min<int64_t>(heap, 384);
    out.use_zgc = false;
    out.roomier_heap = false;
    out.low_memory = true;
  }

  // The count of mods matters from 43 on (1024 + 258 = 1282); 100 mods give 1624. The next line
  // holds this to 80% of the heap, so a heap of 1792 gives 1433.
  int64_t soft = folder ? std::max<int64_t>(1280, add(1024, mul(6, signed_count(count_jars(*folder / "mods"))))) : 1280;
  out.soft_max_heap_mb = std::min(soft, to_int(std::floor(0.8 * static_cast<double>(heap))));
  out.heap_mb = heap;
  return out;
}

// The order of the checks decides which status is shown when several apply, with the profile's own
// switches before the heap arguments, ZGC and installed RAM.
void reserve_status(MemoryPlan& plan, std::int64_t installed_mb, const instance::Instance& profile,
                    const std::vector<std::string>& extra_args) {
  auto decide = [&]() {
    if (flag_true(&profile, "lowMemory")) return ReserveStatus::OffForProfile;
    // These are views into strings held by the caller, so they must not outlive this call.
    std::vector<std::string_view> args;
    if (profile.extra_jvm_args) args = unicode_space::split(*profile.extra_jvm_args);
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    bool sets_heap = std::any_of(args.begin(), args.end(), [](std::string_view a) {
      for (std::string_view prefix : {"-Xms", "-Xmx", "-XX:InitialHeapSize=", "-XX:MaxHeapSize=", "-XX:MinHeapSize="})
        if (a.substr(0, prefix.size()) == prefix) return true;
      return false;
    });
    auto choice = profile.extra.find("reserveMemory");
    // Only an explicit false turns it off; a missing or non-boolean value is passed over.
    if (choice != profile.extra.end() && choice->is_boolean() && !choice->get<bool>()) return ReserveStatus::OffForProfile;
    if (sets_heap) return ReserveStatus::HeapSetByArguments;
    if (plan.use_zgc) return ReserveStatus::NotNeededWithZgc;
    if (installed_mb < 11000) return ReserveStatus::TooLittleRam;
    return ReserveStatus::FreeMemoryUnknown;
  };
  plan.reserve = decide();
}

std::string_view reserve_status_text(ReserveStatus status) {
  switch (status) {
    case ReserveStatus::OffForProfile: return "Off for this profile";
    case ReserveStatus::HeapSetByArguments: return "Off: the extra JVM args set the heap size";
    case ReserveStatus::NotNeededWithZgc: return "Not needed with ZGC";
    case ReserveStatus::TooLittleRam: return "Off on PCs with less than 12 GB of RAM";
    case ReserveStatus::FreeMemoryUnknown: return "Off: free memory can't be read on this PC";
  }
  // Reached only for a value outside the enum.
  return "Off: free memory can't be read on this PC";
}

// Leading quotes are dropped first, so a quoted "-Xmx4G" is recognised too. Only the start is
// compared: "-XX:MaxRAM" has no "=" and so also covers -XX:MaxRAMPercentage.
bool is_memory_option(std::string_view token) {
  while (!token.empty() && (token.front() == '\'' || token.front() == '"')) token.remove_prefix(1);
  for (std::string_view prefix :
       {"-Xmx", "-Xms", "-Xmn", "-XX:MaxHeapSize=", "-XX:MinHeapSize=", "-XX:InitialHeapSize=", "-XX:MaxRAM"}) {
    if (token.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace dori_core::memory
