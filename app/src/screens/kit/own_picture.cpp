#include "dori/launcher/screens/kit/own_picture.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_launcher::screens::own_picture {
namespace {

constexpr const char* kNotAPicture = "Pick a PNG, JPG or GIF";
constexpr const char* kTooLarge = "That file is over 40 MB";

// The extension the copy is stored under ("jpeg" as "jpg"); none for a
// name that ends in none of the place's.
std::optional<std::string> stored_extension(const std::filesystem::path& chosen,
                                            std::span<const std::string_view> known) {
  const std::string name = dori::ascii::lower(dori_core::files::file_name_string(chosen));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = name.substr(dot + 1);
  if (std::find(known.begin(), known.end(), ext) == known.end()) return std::nullopt;
  return ext == "jpeg" ? "jpg" : ext;
}

}  // namespace

std::optional<std::string> copy_in(const std::filesystem::path& chosen, const Place& place) {
  const std::optional<std::string> ext = stored_extension(chosen, place.extensions);
  if (!ext) return kNotAPicture;
  struct stat st{};
  if (::stat(chosen.c_str(), &st) != 0) return dori::Error::from_errno().text();
  // A folder named "x.png" is no picture.
  if (!S_ISREG(st.st_mode)) return kNotAPicture;
  if (static_cast<std::uint64_t>(st.st_size) > kLargest) return kTooLarge;
  // Two copies at once would each remove the other's picture.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  const dori::Result<dori::UniqueFd> folder = place.open_folder();
  if (!folder) return folder.error().text();
  const std::string name = place.stem + "." + *ext;
  // The copy stops at the cap too: a file whose status says less than it
  // holds (one of /proc says 0) is not copied on and on.
  if (auto copied = dori_core::folder_io::copy_file_at(chosen, folder->get(), name, true, true, kLargest); !copied) {
    if (copied.error().code == std::errc::file_too_large) return kTooLarge;
    return copied.error().text();
  }
  for (const std::string_view other : place.extensions) {
    const std::string old = place.stem + "." + std::string(other);
    if (old == name) continue;
    // Only files go: a folder of that name is no picture of the stem's.
    if (::unlinkat(folder->get(), old.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
      return dori::Error::from_errno().text();
    }
  }
  return std::nullopt;
}

}  // namespace dori_launcher::screens::own_picture
