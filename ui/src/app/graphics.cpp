/*
 * Turns environment values and the renderer's name into choices about how windows are drawn, and
 * words the messages that tell which OpenGL attempts failed. Those functions depend on their
 * arguments alone. The one shared state is the latest notice, kept behind a mutex: a run clears it
 * before its first window opens, and a fallback then replaces it.
 */
#include "dori/ui/app/graphics.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "dori/ascii.hpp"

namespace dori_ui::app {

namespace {

struct Notice {
  std::mutex lock;
  std::optional<std::string> text;
};

Notice& notice() {
  static Notice n;
  return n;
}

constexpr std::string_view kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast"};

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

}  // namespace

std::optional<std::string> graphics_notice() {
  const std::lock_guard guard(notice().lock);
  return notice().text;
}

void announce_graphics_notice(std::string text) {
  // Printed before the move below empties the string, and outside the lock, so a slow stderr holds
  // up no reader.
  std::fprintf(stderr, "[ui] %s\n", text.c_str());
  const std::lock_guard guard(notice().lock);
  notice().text = std::move(text);
}

void clear_graphics_notice() {
  const std::lock_guard guard(notice().lock);
  notice().text.reset();
}

// "2" and "+2" give 2; null, "", "-1" and "2x" give 0.
unsigned gl_tiers_skipped(const char* value) {
  if (value == nullptr) return 0;
  std::string_view text(value);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // On overflow the end still lies past the last digit, so a huge number followed by a letter
  // gives 0, while the number alone gives UINT_MAX.
  if (end != text.data() + text.size()) return 0;
  if (ec == std::errc::result_out_of_range || n > UINT_MAX) return UINT_MAX;
  return static_cast<unsigned>(n);
}

bool software_rasteriser(std::string_view renderer) {
  const std::string lower = dori::ascii::lower(renderer);
  // A substring is enough, as renderer names often carry version details after the driver's name.
  return std::any_of(std::begin(kSoftwareRasterisers), std::end(kSoftwareRasterisers),
                     [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool force_opaque(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

bool transparent_attribute(bool asked, bool software, std::optional<bool> see_through_surfaces,
                           bool forced_opaque) {
  if (!asked || software) return false;
  // Once a context exists its own answer decides, and forced_opaque counts only before that.
  return see_through_surfaces ? *see_through_surfaces : !forced_opaque;
}

std::string gl_search_failure(const std::vector<std::string>& failures) {
  return "No OpenGL context could be opened. Tried: " + joined(failures);
}

std::string gl_fallback_notice(std::string_view context, std::string_view pixel_format,
                               const std::vector<std::string>& failures) {
  return "graphics fallback in use: " + std::string(context) + ", pixel format " + std::string(pixel_format) +
         "; before that: " + joined(failures);
}

std::string software_notice(std::string_view search_failure) {
  return "software rendering in use, no OpenGL: " + std::string(search_failure);
}

}  // namespace dori_ui::app
