/*
 * Builds error values and turns them into text. Errors form a chain through `cause`: wrapping puts
 * a new error around a copy of the old one, and `debug` and `full` walk that chain from the
 * outermost error inwards.
 */
#include "dori/result.hpp"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace dori {

Error Error::io(std::error_code c) { return Error(ErrorKind::Io, c.message(), c); }

Error Error::io(std::error_code c, const std::string& context) {
  return Error(ErrorKind::Io, context + ": " + c.message(), c);
}

Error Error::from_errno(int err) { return io(std::error_code(err, std::generic_category())); }

// Call this straight after the failing call, since a later library call may overwrite errno.
Error Error::from_errno() { return from_errno(errno); }

Error Error::wrap(std::string msg) const {
  Error outer(std::move(msg));
  outer.cause = std::make_shared<const Error>(*this);
  return outer;
}

// A cause that this error already had is replaced in the copy, not chained behind the new one.
Error Error::with_cause(Error c) const {
  Error outer = *this;
  outer.cause = std::make_shared<const Error>(std::move(c));
  return outer;
}

Error Error::at_path(std::string file) const {
  Error out = *this;
  out.path = std::move(file);
  return out;
}

// One cause is indented without a number; several are numbered from 0, the outermost first, as in
// "    0: open failed".
std::string Error::debug() const {
  std::vector<const Error*> causes;
  for (const Error* e = cause.get(); e != nullptr; e = e->cause.get()) causes.push_back(e);
  std::string out = message;
  if (causes.empty()) return out;
  out += "\n\nCaused by:";
  for (std::size_t i = 0; i < causes.size(); ++i) {
    out += "\n";
    if (causes.size() == 1) {
      out += "    ";
    } else {
      char number[32];
      std::snprintf(number, sizeof number, "%5zu: ", i);
      out += number;
    }
    out += causes[i]->message;
  }
  return out;
}

// The chain on a single line: "load" caused by "open" gives "load: open".
std::string Error::full() const {
  std::string out = message;
  for (const Error* e = cause.get(); e != nullptr; e = e->cause.get()) {
    out += ": ";
    out += e->message;
  }
  return out;
}

}  // namespace dori
