#pragma once
// The failures of the two request paths to the launcher's own service, and
// the result types that carry a value or one of them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dori/net/http.hpp"

namespace dori_net::social {

// A failure of the social path.
struct ServiceError {
  enum class Kind {
    Stopped,  // the loop that asked is no longer current
    Status,   // an HTTP status outside 200..299; `body` holds the reply
    Http,     // a transport failure; `http` holds it
    Message,  // a sentence in `body`
  };
  Kind kind = Kind::Message;
  std::uint16_t status = 0;
  std::string body;
  std::optional<dori_net::http::HttpError> http;

  static ServiceError stopped() { return {Kind::Stopped, 0, {}, std::nullopt}; }
  static ServiceError with_status(std::uint16_t status, std::string body) {
    return {Kind::Status, status, std::move(body), std::nullopt};
  }
  static ServiceError transport(dori_net::http::HttpError error) { return {Kind::Http, 0, {}, std::move(error)}; }
  static ServiceError message(std::string text) { return {Kind::Message, 0, std::move(text), std::nullopt}; }
  // "unexpected answer: {}" with `what`.
  static ServiceError unexpected(const std::string& what) { return message("unexpected answer: " + what); }

  // "stopped", "HTTP {}", the transport failure's text, or the sentence.
  std::string text() const;
};

namespace api {

// A failure of the store path: a sentence ready to show and the HTTP status
// (0 when no answer came).
struct StoreError {
  std::string message;
  std::uint16_t status = 0;
};

}  // namespace api

template <class T>
using ServiceResult = dori::Expected<T, ServiceError>;
template <class T>
using StoreResult = dori::Expected<T, api::StoreError>;

}  // namespace dori_net::social
