#pragma once
// What the build-time generators share: writing a file, a stable digest, and
// the assembler lines that carry a file's bytes into the program.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace dori_tools {

// FNV-1a of the text, never 0.
inline std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h | 1;
}

inline bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// One line of a top-level asm("...") statement in .rodata that puts the
// file under the hidden, 4-byte aligned symbol. The digest of the bytes in
// the trailing comment makes a compiler cache see a changed file.
inline std::string incbin_line(const std::string& symbol, const std::filesystem::path& file, std::string_view bytes) {
  std::string quoted;
  for (char c : file.string()) {
    if (c == '"' || c == '\\') quoted += "\\\\\\";
    quoted += c;
  }
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
  return "    \".globl " + symbol + "\\n.hidden " + symbol + "\\n.balign 4\\n" + symbol + ":\\n.incbin \\\"" + quoted +
         "\\\"\\n\"  // " + digest + "\n";
}

}  // namespace dori_tools
