#pragma once
// The service session state: the token of the launcher's own service.

#include <optional>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace dori_net::social {

class ServiceSession {
 public:
  // A copy of the token, read under the read lock; none without a session.
  std::optional<std::string> token() const {
    std::shared_lock lock(mutex_);
    return token_;
  }
  void set_token(std::optional<std::string> token) {
    std::unique_lock lock(mutex_);
    token_ = std::move(token);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<std::string> token_;
};

inline std::optional<std::string> session_token(const ServiceSession& session) { return session.token(); }

}  // namespace dori_net::social
