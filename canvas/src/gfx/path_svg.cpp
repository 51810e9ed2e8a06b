// SVG path data reader.

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "dori/canvas/gfx/path.hpp"

namespace dori_canvas::gfx {

namespace {

// Cursor over text it does not own: s_ is a view, so the text has to outlive the reader. The index
// moves forward and is not put back on failure, which is enough because the parser gives up the
// whole path at the first failed read.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  void skip_space() {
    while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) != 0)) ++i_;
  }
  void skip_separator() {
    skip_space();
    if (i_ < s_.size() && s_[i_] == ',') {
      ++i_;
      skip_space();
    }
  }
  bool done() {
    skip_space();
    return i_ >= s_.size();
  }
  // Gives '\0' at the end, which is no digit, sign, letter or point, so the scans below stop there
  // without a bounds check of their own.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  // Has no bounds check: callers look with peek() first.
  char take() { return s_[i_++]; }
  bool at_number() {
    skip_space();
    const char c = peek();
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  }

  // [sign] digits [. digits] [e [sign] digits], at least one digit.
  bool number(double& out) {
    skip_space();
    const std::size_t begin = i_;
    if (peek() == '+' || peek() == '-') ++i_;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(peek())) != 0) ++i_, digits = true;
    if (peek() == '.') {
      ++i_;
      while (std::isdigit(static_cast<unsigned char>(peek())) != 0) ++i_, digits = true;
    }
    if (!digits) return false;
    if (peek() == 'e' || peek() == 'E') {
      // The exponent is tried through j and taken once a digit is found in it. In "1e+" the number
      // ends after the 1, and the 'e' stays to be read as a command, which the parser refuses.
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j])) != 0) {
        i_ = j;
        while (std::isdigit(static_cast<unsigned char>(peek())) != 0) ++i_;
      }
    }
    // from_chars refuses a leading '+'.
    std::size_t first = begin;
    if (s_[first] == '+') ++first;
    const auto r = std::from_chars(s_.data() + first, s_.data() + i_, out);
    // A value too large for a double, such as 1e999, fails here with an out-of-range error.
    if (r.ec != std::errc() || !std::isfinite(out)) return false;
    skip_separator();
    return true;
  }

  // A single '0' or '1', which may run into the next value.
  bool flag(bool& out) {
    skip_space();
    if (peek() != '0' && peek() != '1') return false;
    out = take() == '1';
    // In "0150" two calls read the flags 0 and 1, and number() then gets 50.
    skip_separator();
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

// Each turn of the loop performs one command with one set of numbers; when numbers follow without
// a letter, the last command is repeated. "M0 0 10 0 10 10" gives one move and two lines.
// Malformed input drops the whole path, while blank text skips the loop.
std::optional<Path> Path::parse_svg(std::string_view data) {
  Reader in(data);
  Path path;
  Point cur{};
  Point last_control{};  // reflected by S and T
  char previous = '\0';
  char command = '\0';
  while (!in.done()) {
    if (std::isalpha(static_cast<unsigned char>(in.peek())) != 0) {
      command = in.take();
    } else if (command == '\0' || !in.at_number()) {
      return std::nullopt;
    } else if (command == 'M') {
      command = 'L';  // pairs after a move are lines
    } else if (command == 'm') {
      command = 'l';
    } else if (command == 'Z' || command == 'z') {
      // Z reads no numbers, so repeating it would leave the cursor in place: "M0 0Z5" would loop
      // for ever.
      return std::nullopt;
    }
    if (previous == '\0' && command != 'M' && command != 'm') return std::nullopt;
    const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
    // An absolute command uses the origin as its base, so one sum serves both forms.
    const Point base = rel ? cur : Point{};
    double v[7];
    auto numbers = [&in, &v](int n) {
      for (int k = 0; k < n; ++k) {
        if (!in.number(v[k])) return false;
      }
      return true;
    };
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    switch (upper) {
      case 'M':
        if (!numbers(2)) return std::nullopt;
        cur = {base.x + v[0], base.y + v[1]};
        path.move_to(cur.x, cur.y);
        break;
      case 'L':
        if (!numbers(2)) return std::nullopt;
        cur = {base.x + v[0], base.y + v[1]};
        path.line_to(cur.x, cur.y);
        break;
      case 'H':
        if (!numbers(1)) return std::nullopt;
        cur.x = base.x + v[0];
        path.line_to(cur.x, cur.y);
        break;
      case 'V':
        if (!numbers(1)) return std::nullopt;
        cur.y = (rel ? cur.y : 0) + v[0];
        path.line_to(cur.x, cur.y);
        break;
      case 'C':
        if (!numbers(6)) return std::nullopt;
        last_control = {base.x + v[2], base.y + v[3]};
        path.cubic_to(base.x + v[0], base.y + v[1], last_control.x, last_control.y, base.x + v[4], base.y + v[5]);
        cur = {base.x + v[4], base.y + v[5]};
        break;
      case 'S': {
        if (!numbers(4)) return std::nullopt;
        const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(previous)));
        // Mirrors the previous curve's second control point through the current point: at (10, 0)
        // a control at (8, 5) gives (12, -5). After other commands the stored point is stale, so
        // the current point is used.
        const Point c1 = (p == 'C' || p == 'S') ? Point{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
        last_control = {base.x + v[0], base.y + v[1]};
        path.cubic_to(c1.x, c1.y, last_control.x, last_control.y, base.x + v[2], base.y + v[3]);
        cur = {base.x + v[2], base.y + v[3]};
        break;
      }
      case 'Q':
        if (!numbers(4)) return std::nullopt;
        last_control = {base.x + v[0], base.y + v[1]};
        path.quad_to(last_control.x, last_control.y, base.x + v[2], base.y + v[3]);
        cur = {base.x + v[2], base.y + v[3]};
        break;
      case 'T': {
        if (!numbers(2)) return std::nullopt;
        const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(previous)));
        // The mirrored point is stored, so a run of T commands mirrors each control from the one
        // before.
        last_control = (p == 'Q' || p == 'T') ? Point{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
        path.quad_to(last_control.x, last_control.y, base.x + v[0], base.y + v[1]);
        cur = {base.x + v[0], base.y + v[1]};
        break;
      }
      case 'A': {
        bool large = false;
        bool sweep = false;
        if (!in.number(v[0]) || !in.number(v[1]) || !in.number(v[2]) || !in.flag(large) || !in.flag(sweep) ||
            !in.number(v[3]) || !in.number(v[4])) {
          return std::nullopt;
        }
        cur = {base.x + v[3], base.y + v[4]};
        if (!path.svg_arc_to(v[0], v[1], v[2], large, sweep, cur.x, cur.y)) return std::nullopt;
        break;
      }
      case 'Z':
        path.close();
        // Relative commands after a close measure from the point the path reports.
        cur = path.last_point().value_or(Point{});
        break;
      default:
        return std::nullopt;
    }
    // Set last, because S and T above need the command before their own.
    previous = command;
  }
  // Finite numbers can still add up to infinity.
  if (!path.finite()) return std::nullopt;
  return path;
}

}  // namespace dori_canvas::gfx
