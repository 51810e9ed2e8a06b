#pragma once
// What a failed run's texts say in one line, and the short signature that
// names "the same crash" across runs.

#include <optional>
#include <string>
#include <string_view>

namespace dori_doctor {

// The first 8 bytes of the SHA-1 of the text's UTF-8 bytes, as 16 lower-case
// hexadecimal digits.
std::string short_hash(std::string_view text);

}  // namespace dori_doctor

namespace dori_doctor::cause {

// The one-line cause from the crash report (a Java fatal-error log or a
// Minecraft crash report) or else the game log; nothing when neither tells.
std::optional<std::string> one_line(const std::optional<std::string>& crash_report,
                                    const std::optional<std::string>& game_log);

// The failure signature of a crash text: the innermost exception and up to
// four frames outside the JDK, with anonymous-class and lambda numbers left
// out; 16 hexadecimal digits.
std::string signature(std::string_view crash_text);

}  // namespace dori_doctor::cause
