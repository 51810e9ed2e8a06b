#pragma once
// The order in which a Java hash table lists its keys, for files whose
// member order other programs wrote that way and compare.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::java_hash {

// Java's String.hashCode over the UTF-16 code units of the UTF-8 text
// (a malformed sequence counts as U+FFFD).
std::int32_t string_hash(std::string_view text);

// The keys in the order a Java HashMap or HashSet of `capacity` buckets
// (a power of two, 1 or more) lists them: by bucket, keys of one bucket in
// their present order.
std::vector<std::string> table_order(const std::vector<std::string>& keys, std::size_t capacity);

}  // namespace dori_core::java_hash
