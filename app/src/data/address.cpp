#include "dori/launcher/data/address.hpp"

#include <cctype>
#include <charconv>
#include <system_error>

namespace dori_launcher::data {

namespace {

constexpr std::int32_t kDefaultPort = 25565;

// The position of the colon that splits off a port: the last one, unless it
// opens the address.
std::string_view::size_type port_colon(std::string_view address) {
  const auto colon = address.rfind(':');
  return colon == 0 ? std::string_view::npos : colon;
}

}  // namespace

std::string host_of(std::string_view address) {
  const auto colon = port_colon(address);
  return std::string(colon == std::string_view::npos ? address : address.substr(0, colon));
}

std::int32_t port_of(std::string_view address) {
  const auto colon = port_colon(address);
  if (colon == std::string_view::npos) return kDefaultPort;
  std::string_view digits = address.substr(colon + 1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // A sign, then at least one digit.
  const std::size_t first = digits.starts_with('-') ? 1 : 0;
  if (digits.size() <= first || !std::isdigit(static_cast<unsigned char>(digits[first]))) return kDefaultPort;
  if (address[colon + 1] == '+' && first == 1) return kDefaultPort;
  std::int32_t port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return ec == std::errc() && end == digits.data() + digits.size() ? port : kDefaultPort;
}

}  // namespace dori_launcher::data
