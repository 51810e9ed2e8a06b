/*
 * Hands out one thread-local map of folder stamps, which starts empty on each new thread.
 */
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"

namespace dori_launcher::screens::instance::packs {

std::map<std::filesystem::path, FolderStampEntry>& folder_stamps() {
  thread_local std::map<std::filesystem::path, FolderStampEntry> stamps;
  return stamps;
}

}  // namespace dori_launcher::screens::instance::packs
