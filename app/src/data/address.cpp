#include "dori/launcher/data/address.hpp"

#include <charconv>
#include <system_error>

namespace dori_launcher::data {

namespace {
constexpr std::int32_t kDefaultPort = 25565;
}

std::string host_of(std::string_view address) {
  const auto colon = address.rfind(':');
  return std::string(colon == std::string_view::npos ? address : address.substr(0, colon));
}

std::int32_t port_of(std::string_view address) {
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return kDefaultPort;
  const std::string_view digits = address.substr(colon + 1);
  std::int32_t port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() ? port : kDefaultPort;
}

}  // namespace dori_launcher::data
