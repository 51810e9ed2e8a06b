// Replies of the mod catalogue: projects, versions, versions by file digest,
// and any reply read as one value.

#include "dori/core/modrinth/records.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace modrinth = dori_core::modrinth;
  const std::string_view text = dori_fuzz::text_of(data, size);
  (void)modrinth::read_project(text);
  (void)modrinth::read_projects(text);
  (void)modrinth::read_version(text);
  (void)modrinth::read_versions(text);
  (void)modrinth::read_versions_by_digest(text);
  if (auto value = modrinth::parse_reply(text)) (void)modrinth::version_from_value(*value);
  return 0;
}
