#pragma once
// Failures travel as values: Result<T> holds a T or an Error.

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "dori/expected.hpp"

namespace dori {

// What kind of failure an Error is, for callers that classify failures
// (for example "does this look like the network is down").
enum class ErrorKind {
  Other,
  Io,               // an operating-system error; `code` holds it
  HttpTimeout,      // the HTTP client gave up waiting
  HttpHostNotFound, // name resolution failed
  HttpConnect,      // the connection could not be made
  HttpIo,           // an I/O failure inside the HTTP client; `code` may hold it
  HttpStatus,       // the server answered with a failure status
  HttpTlsConfig,    // TLS could not be set up (certificates, ciphers, engine)
  HttpTlsLibrary,   // the TLS library failed during the handshake or shutdown
};

// One failure: a sentence, an optional OS error code, the file it concerns
// (when it concerns one) and an optional cause.
struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string message;
  std::error_code code;
  std::shared_ptr<const Error> cause;
  // The file's path as the system spells it (bytes, not always UTF-8).
  std::optional<std::string> path;

  Error() = default;
  explicit Error(std::string msg) : message(std::move(msg)) {}
  Error(ErrorKind k, std::string msg, std::error_code c = {})
      : kind(k), message(std::move(msg)), code(c) {}

  // An operating-system error; the message is the system's own text.
  static Error io(std::error_code c);
  static Error io(std::error_code c, const std::string& context);
  static Error from_errno(int err);
  static Error from_errno();

  // A new error whose cause is this one.
  Error wrap(std::string msg) const;
  Error with_cause(Error c) const;
  // A copy that names the file it concerns.
  Error at_path(std::string file) const;

  // The plain text of this failure only.
  const std::string& text() const { return message; }
  // The whole chain: "message: cause: cause..." (the alternate display form).
  std::string full() const;
  // The message, then, with causes, an empty line, "Caused by:" and one cause
  // a line: indented by four spaces when there is one, else numbered from 0
  // in five columns followed by ": ".
  std::string debug() const;
};

template <class T>
using Result = Expected<T, Error>;

using Status = Result<void>;

inline Status ok() { return {}; }

}  // namespace dori
