#pragma once
// A mailbox whose tasks the test takes out itself: it sees what was posted,
// by name and in order, and runs them when it wants to.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

struct RecordingMailbox {
  std::shared_ptr<dori_ui::app::Channel> channel = std::make_shared<dori_ui::app::Channel>();
  std::shared_ptr<dori_ui::app::WakerCell> waker = std::make_shared<dori_ui::app::WakerCell>();
  std::deque<dori_ui::app::Task> taken;

  dori_ui::app::Wake wake() const { return dori_ui::app::Wake(dori_ui::app::Sender(channel), waker); }

  // Moves what was posted since the last call to `taken`; their names.
  std::vector<std::string> take() {
    std::vector<std::string> names;
    for (auto& task : channel->take_all()) {
      names.emplace_back(task.name ? task.name : "");
      taken.push_back(std::move(task));
    }
    return names;
  }
  // Runs every task taken and not yet run, in order.
  void run(dori_ui::ui::Ui& ui) {
    take();
    while (!taken.empty()) {
      dori_ui::app::Task task = std::move(taken.front());
      taken.pop_front();
      if (task.run) task.run(ui);
    }
  }
};

}  // namespace dori_launcher::testing
