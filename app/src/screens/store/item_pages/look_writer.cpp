// The look panels' one writer thread.

#include "dori/launcher/screens/store/item_pages/look_writer.hpp"

#include <future>
#include <memory>

namespace dori_launcher::screens::store::item_pages::look_writer {

widgets::WorkerPool& pool() {
  static widgets::WorkerPool writer("dori-looks", 1);
  return writer;
}

bool flush_by(std::chrono::steady_clock::time_point deadline) {
  auto written = std::make_shared<std::promise<void>>();
  std::future<void> all = written->get_future();
  pool().submit([written] { written->set_value(); });
  return all.wait_until(deadline) == std::future_status::ready;
}

}  // namespace dori_launcher::screens::store::item_pages::look_writer
