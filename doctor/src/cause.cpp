/*
 * Reduces crash texts to a one-line cause for the player and to a short signature that stays equal
 * for crashes of the same shape. one_line tries the crash report first and turns to the game log
 * only when the report yields nothing; in the log, a freeze counts unless an exception followed
 * it. signature hashes the last exception header with the first few telling stack frames. The
 * helpers work on views into a Utf8Text or into the caller's text, so that text has to outlive
 * them.
 */
#include "dori/doctor/cause.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/doctor/java.hpp"

namespace dori_doctor {

namespace ca = crash_analyzer;

// Keeps 64 of the SHA-1's 160 bits, as 16 hexadecimal digits.
std::string short_hash(std::string_view text) { return dori_core::download::sha1_hex(text).substr(0, 16); }

namespace cause {
namespace {

bool has(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

// Gives a text on every path, so a report of a native error never falls through to the game log.
std::optional<std::string> native_crash(std::string_view report) {
  const auto frame = ca::builtin(ca::Builtin::ProblematicFrame).find(report);
  if (!frame) {
    if (has(report, "insufficient memory") || has(report, "malloc) failed")) return "The game ran out of memory";
    return "The game process crashed (a native error)";
  }
  const std::string library(java::trim(frame->text(1)));
  // Lower-cased for the match only; the message shows the library as the report spells it.
  if (ca::builtin(ca::Builtin::GpuDriverLibrary).found_in(dori::ascii::lower(library))) {
    return "The game crashed inside the graphics driver (" + library + ")";
  }
  return "The game crashed inside " + library;
}

// "{description}: {the next line}" from a Minecraft crash report.
std::optional<std::string> described(std::string_view report) {
  const std::vector<std::string_view> lines = java::lines(report);
  constexpr std::string_view kDescription = "Description: ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(kDescription)) continue;
    const std::string description(java::trim(lines[i].substr(kDescription.size())));
    // Blank lines are passed over: "Description: Rendering game", an empty line and
    // "java.lang.Error: x" give "Rendering game: java.lang.Error: x". With nothing after it, the
    // description stands alone.
    for (std::size_t k = i + 1; k < lines.size(); ++k) {
      if (!is_blank(lines[k])) return description + ": " + java::abbreviate(java::trim(lines[k]));
    }
    return description;
  }
  return std::nullopt;
}

// Frames of the runtime, of low-level libraries and of lambda classes say little about which code
// hangs, so the search goes on to their callers.
bool skipped_frozen_frame(std::string_view cls) {
  constexpr std::array<std::string_view, 5> kSkipped = {"java.", "jdk.", "sun.", "org.lwjgl.system.", "it.unimi."};
  for (std::string_view prefix : kSkipped)
    if (cls.starts_with(prefix)) return true;
  return has(cls, "$$Lambda");
}

// "The game froze (not responding) in {class}.{method}" from the last
// freeze report, unless an exception came after it.
std::optional<std::string> frozen(std::string_view log, const std::optional<std::string_view>& exception) {
  const std::size_t marker = log.rfind("Dori freeze watchdog:");
  if (marker == std::string_view::npos) return std::nullopt;
  if (exception) {
    // The exception is found again by its text, at its last occurrence. Lying past the marker, it
    // shows that the game got beyond the freeze, and it becomes the cause instead.
    const std::size_t last = log.rfind(*exception);
    if (last != std::string_view::npos && last > marker) return std::nullopt;
  }
  const std::size_t open = log.find("\"Render thread\"", marker);
  if (open == std::string_view::npos) return std::nullopt;
  // A quote at the start of a line opens the next thread of the dump. Without this cut, a frame of
  // another thread could be blamed when all of the render thread's are skipped.
  const std::size_t close = log.find("\n\"", open + 1);
  const std::string_view block = log.substr(open, close == std::string_view::npos ? log.npos : close - open);
  std::optional<std::string> out;
  ca::builtin(ca::Builtin::StackFrame).each(block, [&](const ca::Match& frame) {
    // True asks for the next frame and false stops, so the topmost frame not skipped wins. If
    // there is none, from_log falls back to the exception.
    if (skipped_frozen_frame(frame.text(1))) return true;
    out = "The game froze (not responding) in " + std::string(frame.text(1)) + "." + std::string(frame.text(2));
    return false;
  });
  return out;
}

std::optional<std::string> from_log(std::string_view log) {
  std::optional<std::string_view> exception;
  const std::vector<std::string_view> lines = java::lines(log);
  // Walks backwards to get the last exception line of the log.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (ca::builtin(ca::Builtin::ExceptionLine).found_in(*it)) {
      exception = *it;
      break;
    }
  }
  if (auto froze = frozen(log, exception)) return froze;
  if (!exception) return std::nullopt;
  return java::abbreviate(*exception);
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // Continues behind the inserted text, so a replacement containing `from` is not replaced again.
  // `from` must not be empty, or the loop would never end.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::optional<std::string> one_line(const std::optional<std::string>& crash_report,
                                    const std::optional<std::string>& game_log) {
  if (crash_report) {
    const ca::Utf8Text report(*crash_report);
    if (has(report.view(), "A fatal error has been detected by the Java Runtime Environment")) {
      return native_crash(report.view());
    }
    if (auto description = described(report.view())) return description;
  }
  if (!game_log) return std::nullopt;
  // The temporary Utf8Text lives until the end of this statement, and from_log returns a string of
  // its own, so no view is left dangling.
  return from_log(ca::Utf8Text(*game_log).view());
}

std::string signature(std::string_view crash_text) {
  const ca::Utf8Text valid(crash_text);
  std::string_view text = valid.view();
  // U+0085, U+2028 and U+2029 end lines too; a copy only when there are any.
  std::string separated;
  constexpr std::string_view kSeparators[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
  if (std::any_of(std::begin(kSeparators), std::end(kSeparators), [&](std::string_view s) { return has(text, s); })) {
    separated = text;
    for (std::string_view separator : kSeparators) separated = replace_all(std::move(separated), separator, "\n");
    // `separated` is declared outside this block because `text` views it for the rest of the
    // function.
    text = separated;
  }
  const auto header = ca::builtin(ca::Builtin::ExceptionHeader).find_last(text);
  std::string key = header ? std::string(header->text(1)) : "none";

  int kept = 0;
  ca::builtin(ca::Builtin::StackFrame).each(text, [&](const ca::Match& frame) {
    const std::string_view cls = frame.text(1);
    if (cls.starts_with("java.") || cls.starts_with("jdk.") || cls.starts_with("sun.")) return true;
    // Numbered suffixes are reduced before hashing, so frames that differ only in them give the
    // same signature.
    key += "|" + ca::builtin(ca::Builtin::NumberedSuffix).replace_all(cls, "$") + "." +
           ca::builtin(ca::Builtin::TrailingNumberedSuffix).replace_all(frame.text(2), "");
    // Stops after the fourth kept frame; skipped runtime frames do not count.
    return ++kept < 4;
  });

  // With neither header nor frame the key would be just "none" for every such text, so the first
  // line with a telling word is added, its numbers masked as "#". Without such a line, as in an
  // empty text, the key is "none|unknown".
  if (!header && kept == 0) {
    std::string_view first = "unknown";
    for (std::string_view line : java::lines(text)) {
      if (has(line, "requires") || has(line, "incompatible") || has(line, "Error")) {
        first = line;
        break;
      }
    }
    key += "|" + std::string(java::strip(ca::builtin(ca::Builtin::Number).replace_all(first, "#")));
  }
  return short_hash(key);
}

}  // namespace cause
}  // namespace dori_doctor
