/*
 * Renders an AuthError as one line of text, or converts it into a linked dori::Error chain,
 * recursing through its causes in both cases.
 */
#include "dori/net/auth/session_types.hpp"

#include <memory>

namespace dori_net::auth::session {

std::string AuthError::debug() const {
  std::string out = "AuthError { message: \"" + message + "\", detail: \"" + detail + "\", cause: ";
  out += cause ? cause->debug() : std::string("none");
  out += ", retry_after_seconds: " + std::to_string(retry_after_seconds);
  out += ", cancelled: ";
  out += cancelled ? "true" : "false";
  out += ", no_loopback: ";
  out += no_loopback ? "true" : "false";
  out += " }";
  return out;
}

// Builds the chain from the bottom up: message "A", detail "B" and a cause with message "C" give
// A, caused by B, caused by C. An empty detail adds no link.
dori::Error AuthError::to_error() const {
  std::shared_ptr<const dori::Error> below;
  if (cause) below = std::make_shared<const dori::Error>(cause->to_error());
  if (!detail.empty()) {
    dori::Error told(detail);
    told.cause = std::move(below);
    below = std::make_shared<const dori::Error>(std::move(told));
  }
  dori::Error error(message);
  error.cause = std::move(below);
  return error;
}

}  // namespace dori_net::auth::session
