/*
 * Reads one JSON value into a typed C++ variable, with the overload picked by the type of the
 * output. Each overload checks the JSON type first and returns false on a mismatch, leaving the
 * output as it was, so no conversion exception is relied on. The two integer overloads share one
 * range-checked template.
 */
#include "dori/core/record_io.hpp"

#include <limits>

namespace dori_core::record_io {

bool read_field(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

namespace {

// Whole numbers as the parser saw them: integer text only, never 4096.0.
template <class Int>
bool read_whole(const Json& v, Int& out) {
  // Tested first because the library also counts unsigned values as integers, and one above the
  // int64 maximum would come out wrong through the signed branch. For a 32-bit target, 2147483648
  // exceeds 2147483647 and is refused.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(n);
    return true;
  }
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) return false;
    out = static_cast<Int>(n);
    return true;
  }
  return false;
}

}  // namespace

bool read_field(const Json& v, std::int32_t& out) { return read_whole(v, out); }
bool read_field(const Json& v, std::int64_t& out) { return read_whole(v, out); }

bool read_field(const Json& v, double& out) {
  // Integers are taken too, so 5 reads as 5.0.
  if (!v.is_number()) return false;
  out = v.get<double>();
  return true;
}

bool read_field(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool read_field(const Json& v, std::optional<std::string>& out) {
  // Null is a successful read that clears the value; other non-strings fail.
  if (v.is_null()) {
    out.reset();
    return true;
  }
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool read_field(const Json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return false;
  // Filled aside and moved at the end, so a bad element halfway leaves the caller's list
  // untouched.
  std::vector<std::string> list;
  list.reserve(v.size());
  for (const auto& e : v) {
    if (!e.is_string()) return false;
    list.push_back(e.get<std::string>());
  }
  out = std::move(list);
  return true;
}

}  // namespace dori_core::record_io
