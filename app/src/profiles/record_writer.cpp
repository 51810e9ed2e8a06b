/*
 * Makes one shared pool on the first call and returns that same pool afterwards.
 */
#include "dori/launcher/profiles/record_writer.hpp"

#include "dori/launcher/widgets/pooled.hpp"

namespace dori_launcher::profiles {

widgets::WorkerPool& record_writer() {
  static widgets::WorkerPool writer("dori-profile-save", 1);
  return writer;
}

}  // namespace dori_launcher::profiles
