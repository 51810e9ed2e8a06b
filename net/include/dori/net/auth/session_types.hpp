#pragma once
// The signed-in account record and the one structured sign-in error.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dori/expected.hpp"

#include "dori/net/http.hpp"

namespace dori_net::auth::session {

// One signed-in account with its tokens.
struct MinecraftSession {
  std::string uuid;      // the Minecraft profile id; accounts match on it byte for byte
  std::string username;  // the player's name
  std::optional<std::string> minecraft_access_token;
  std::int64_t access_token_expires_at_epoch_millis = 0;  // 0 when unknown
  std::optional<std::string> microsoft_refresh_token;

  // An independent copy of all five fields.
  MinecraftSession clone() const { return *this; }
};

// What every sign-in operation fails with.
struct AuthError {
  std::string message;                       // the sentence shown to the user
  // What came back as it came (a status, an address, a reply), for the log
  // and the failure's details; empty when the message says it all.
  std::string detail;
  std::optional<dori_net::http::HttpError> cause;  // the transport failure, if any
  std::int32_t retry_after_seconds = -1;     // from a Retry-After header; -1 when none
  bool cancelled = false;                    // the user cancelled
  bool no_loopback = false;                  // the browser sign-in had no loopback listener

  // "AuthError { message: ..., detail: ..., cause: ..., retry_after_seconds: ..., cancelled: ..., no_loopback: ... }"
  std::string debug() const;
  // The message with the detail and the cause behind it, for callers that
  // take a dori::Error.
  dori::Error to_error() const;
};

// An account, an answer or any other value of a sign-in step, or the AuthError.
template <class T>
using AuthResult = dori::Expected<T, AuthError>;

}  // namespace dori_net::auth::session
