// The line of the Locker's own writes: one on a worker at a time, the
// others waiting in the order they were asked for.

#include "dori/launcher/screens/locker/worn_write.hpp"

#include <deque>

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;

struct Queued {
  std::uint64_t ticket = 0;
  WornWrite what;
  std::function<void(Ui&, std::uint64_t)> start;  // emptied once started
  // Asked again while the same write ran: made only when the read after
  // that one does not show its change already.
  bool again = false;
  // While any write waits, the cosmetics listeners leave the page to it.
  std::shared_ptr<const void> own{};
};

// The line of one folder, its front on a worker. A line of another folder
// is let go: what its writes bring when they land is kept for that folder.
struct Line {
  std::filesystem::path data_dir;
  std::deque<Queued> writes;
  std::uint64_t next_ticket = 0;
};
thread_local Line t_line;

std::shared_ptr<const void> own_write_token() {
  auto s = state();
  std::shared_ptr<const void> token = s->own_write.lock();
  if (!token) {
    token = std::make_shared<const int>(0);
    s->own_write = token;
  }
  return token;
}

void start_front(Ui& ui) {
  Queued& front = t_line.writes.front();
  auto start = std::exchange(front.start, {});
  try {
    start(ui, front.ticket);
  } catch (...) {
    t_line.writes.pop_front();
    throw;
  }
}

}  // namespace

void note_waiting_writes(const std::filesystem::path& data_dir, WornFiles& files) {
  if (data_dir != t_line.data_dir) return;
  for (const Queued& write : t_line.writes) {
    if (write.what.note) write.what.note(files);
  }
}

namespace worn_line {

void queue(Ui& ui, WornWrite what, std::function<void(Ui&, std::uint64_t)> start) {
  const std::filesystem::path& dir = app::app()->env().data_dir;
  if (t_line.data_dir != dir) t_line = Line{dir, {}, t_line.next_ticket};
  std::deque<Queued>& writes = t_line.writes;
  bool again = false;
  if (!what.field.empty()) {
    const auto same_field = [&](const Queued& write) { return write.what.field == what.field; };
    // Only a write not yet started gives way.
    if (writes.size() > 1 && same_field(writes.back())) {
      if (writes.back().what.value == what.value) return;
      writes.pop_back();
    }
    again = writes.size() == 1 && same_field(writes.back()) && writes.back().what.value == what.value;
  }
  if (what.note) note_worn(what.note);
  writes.push_back({++t_line.next_ticket, std::move(what), std::move(start), again, own_write_token()});
  if (writes.size() == 1) start_front(ui);
}

void landed(Ui& ui, std::uint64_t ticket, const std::filesystem::path& data_dir, std::optional<WornFiles> files) {
  std::optional<NodeId> page;
  const bool front = !t_line.writes.empty() && t_line.writes.front().ticket == ticket;
  if (front) {
    page = t_line.writes.front().what.page;
    t_line.writes.pop_front();
  }
  if (front && files) {
    // The same write asked again meanwhile is not made when the files show
    // its change already.
    std::deque<Queued>& writes = t_line.writes;
    if (!writes.empty() && writes.front().again && writes.front().what.note) {
      WornFiles changed = *files;
      writes.front().what.note(changed);
      if (changed == *files) writes.pop_front();
    }
  }
  const bool moved = files && keep_written_files(data_dir, std::move(*files));
  if (front && !t_line.writes.empty()) start_front(ui);
  if (moved && page) show_kept_worn(ui, *page);
}

}  // namespace worn_line
}  // namespace dori_launcher::screens::locker::view
