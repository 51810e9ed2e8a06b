#pragma once
// Checks that a save keeps a file its reader cannot use.

#include <filesystem>
#include <functional>
#include <string>

namespace dori::testsupport {

// Puts unreadable bytes at `file` and takes, the clock standing still, every
// name it could be moved aside under: `save` (true when the save told it
// worked) must fail and leave the bytes. With one name free again the file
// goes there and the save is written.
void expect_unusable_file_kept(const std::filesystem::path& file, const std::function<bool()>& save,
                               const std::string& what);

}  // namespace dori::testsupport
