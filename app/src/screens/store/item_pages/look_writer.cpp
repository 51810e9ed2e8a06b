// The look panels' one writer thread.

#include "dori/launcher/screens/store/item_pages/look_writer.hpp"

namespace dori_launcher::screens::store::item_pages::look_writer {

widgets::WorkerPool& pool() {
  static widgets::WorkerPool writer("dori-looks", 1);
  return writer;
}

bool flush_by(std::chrono::steady_clock::time_point deadline) { return pool().flush_by(deadline); }

}  // namespace dori_launcher::screens::store::item_pages::look_writer
