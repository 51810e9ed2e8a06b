#include "dori/launcher/screens/customize/file/edits.hpp"

#include <string>

#include "dori/launcher/screens/customize/file/documents.hpp"

namespace dori_launcher::screens::customize_file {

void set(const std::filesystem::path& data_dir, std::string_view section_name, std::string_view key,
         const dori_core::Json& value) {
  // The ordered object replaces an existing member in place and appends a
  // new one.
  section_mut(*screens_document(data_dir), section_name)[std::string(key)] = value;
}

void remove(const std::filesystem::path& data_dir, std::string_view section_name, std::string_view key) {
  dori_core::Json& section = section_mut(*screens_document(data_dir), section_name);
  if (const auto it = section.find(key); it != section.end()) section.erase(it);
}

}  // namespace dori_launcher::screens::customize_file
