#pragma once
// The failures of the two request paths to the launcher's own service, and
// the result type that carries a value or one of them.

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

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

// A value or a failure.
template <class T, class E>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Outcome<void, E> {
 public:
  Outcome() = default;
  Outcome(E error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const { assert(!ok()); return *e_; }

 private:
  std::optional<E> e_;
};

template <class T>
using ServiceResult = Outcome<T, ServiceError>;
template <class T>
using StoreResult = Outcome<T, api::StoreError>;

}  // namespace dori_net::social
