#pragma once
// The profile page's process-wide state (the remembered tabs, the folder
// counters and stamps) emptied when a test's member is made and when it goes.
// Declared after the shell, it goes before the shell does.

#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/page.hpp"

namespace dori_launcher::screens::instance {

struct FreshPageState {
  FreshPageState() { clear(); }
  ~FreshPageState() { clear(); }
  FreshPageState(const FreshPageState&) = delete;
  FreshPageState& operator=(const FreshPageState&) = delete;

  static void clear() {
    last_tab().clear();
    folder_counters().clear();
    packs::folder_stamps().clear();
  }
};

}  // namespace dori_launcher::screens::instance
