#include "dori/launcher/widgets/background.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <unordered_map>

#include "dori/launcher/app/borrow_cell.hpp"

namespace dori_launcher::widgets::completions {
namespace {

struct Registry {
  std::uint64_t next = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<Parked>> parked;
};

std::atomic<std::size_t> g_running{0};

app::BorrowCell<Registry>& registry() {
  thread_local app::BorrowCell<Registry> cell;
  return cell;
}

}  // namespace

std::uint64_t park(std::unique_ptr<Parked> completion) {
  auto reg = registry().borrow_mut();
  const std::uint64_t id = ++reg->next;
  reg->parked[id] = std::move(completion);
  return id;
}

std::unique_ptr<Parked> take(std::uint64_t id) {
  auto reg = registry().borrow_mut();
  const auto it = reg->parked.find(id);
  if (it == reg->parked.end()) return nullptr;
  std::unique_ptr<Parked> out = std::move(it->second);
  reg->parked.erase(it);
  return out;
}

std::uint64_t last_id() { return registry().borrow()->next; }

std::size_t waiting() { return registry().borrow()->parked.size(); }

std::size_t waiting_after(std::uint64_t id) {
  const auto reg = registry().borrow();
  return static_cast<std::size_t>(
      std::count_if(reg->parked.begin(), reg->parked.end(), [id](const auto& entry) { return entry.first > id; }));
}

bool parked(std::uint64_t id) { return registry().borrow()->parked.contains(id); }

std::size_t running() { return g_running.load(); }

RunningJob::RunningJob() { g_running.fetch_add(1); }
RunningJob::~RunningJob() { g_running.fetch_sub(1); }

void no_thread(const std::string& error) {
  throw std::runtime_error("couldn't start a background thread: " + error);
}

}  // namespace dori_launcher::widgets::completions
