#include "dori/net/auth/session_types.hpp"

#include <memory>

namespace dori_net::auth::session {

std::string AuthError::debug() const {
  std::string out = "AuthError { message: \"" + message + "\", cause: ";
  out += cause ? cause->debug() : std::string("none");
  out += ", retry_after_seconds: " + std::to_string(retry_after_seconds);
  out += ", cancelled: ";
  out += cancelled ? "true" : "false";
  out += ", no_loopback: ";
  out += no_loopback ? "true" : "false";
  out += " }";
  return out;
}

dori::Error AuthError::to_error() const {
  dori::Error error(message);
  if (cause) error.cause = std::make_shared<const dori::Error>(cause->to_error());
  return error;
}

}  // namespace dori_net::auth::session
