/*
 * Answers whether the game jar for a version holds a Vulkan support entry. Two versions qualify; a
 * marker file in the built-in jars folder settles the question first, otherwise the cached client
 * jar is opened as a zip. Answers are kept per path for the life of the process and reused while
 * the jar's stamp is unchanged.
 */
#include "dori/core/mods/vulkan_mod.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "zip_reader.hpp"

namespace dori_core::mods {
namespace {

constexpr std::string_view kSupportEntry = "dori-vulkan.mixins.json";

// What tells a changed jar: modification time and size.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  bool operator==(const Stamp&) const = default;
};

struct Memo {
  std::mutex lock;
  std::map<fs::path, std::pair<Stamp, bool>> answers;
};

Memo& jar_answers() {
  static Memo m;
  return m;
}

bool has_support_entry(const fs::path& jar) {
  auto archive = zip_reader::open_file(jar);
  if (!archive) return false;
  // The result is an index, so 0 is a hit and only a negative value means absent.
  return zip_name_locate(archive->get(), std::string(kSupportEntry).c_str(), ZIP_FL_ENC_RAW) >= 0;
}

}  // namespace

bool vulkan_mod_patch(const Env& env, std::string_view mc_version) {
  if (mc_version != "1.21.11" && mc_version != "26.1") return false;
  std::error_code ec;
  if (fs::exists(builtin_jars_dir(env) / (std::string(mc_version) + ".vulkan"), ec)) return true;
  const auto jar = find_cached_client_jar(env, mc_version);
  if (!jar) return false;
  struct stat st{};
  if (::stat(jar->c_str(), &st) != 0) return false;
  // The stamp is taken before the jar is read: if the jar is replaced meanwhile, the next call
  // sees another stamp and reads again.
  const Stamp stamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
  Memo& m = jar_answers();
  // Held while a changed jar is read, so two askers read it once.
  std::lock_guard guard(m.lock);
  if (auto it = m.answers.find(*jar); it != m.answers.end() && it->second.first == stamp) return it->second.second;
  const bool answer = has_support_entry(*jar);
  m.answers.insert_or_assign(*jar, std::pair(stamp, answer));
  return answer;
}

}  // namespace dori_core::mods
