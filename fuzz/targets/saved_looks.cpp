// The saved looks file as the Locker reads it, and the list it gives
// written and read again.

#include "dori/launcher/screens/locker/loadouts.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace loadouts = dori_launcher::screens::locker::loadouts;
  const std::filesystem::path dir = dori_fuzz::scratch_dir() / "data";
  dori_fuzz::put_file(loadouts::path(dir), dori_fuzz::text_of(data, size));
  const std::vector<loadouts::Loadout> looks = loadouts::load(dir);
  (void)loadouts::parse(loadouts::file_text(looks));
  return 0;
}
