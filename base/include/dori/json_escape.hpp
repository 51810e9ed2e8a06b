#pragma once
// The one-letter escapes of JSON strings, shared by the readers.

namespace dori {

// The character a one-letter escape (after a backslash) stands for:
// " \ / b f n r t; '\0' for any other letter.
constexpr char json_escape_char(char letter) {
  switch (letter) {
    case '"':
    case '\\':
    case '/': return letter;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return '\0';
  }
}

}  // namespace dori
