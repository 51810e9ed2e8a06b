#pragma once
// Writes arcade.json off the UI thread: the UI thread hands over the maker
// of the text and never waits; one writer thread makes and writes the
// newest text it was given through a sibling temporary file and a rename,
// so an older text never lands after a newer one. A failed write is logged
// once.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace dori_world::arcade {

class SaveWriter {
 public:
  explicit SaveWriter(std::filesystem::path file);
  // Lets the thread finish the text it was given last and end; nothing
  // here waits for it.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues the maker of the text; one not yet run is replaced. Without a
  // thread (it could not be started, which was logged) it is dropped.
  void write(std::function<std::string()> text);
  // Waits until everything queued is written (launcher exit, tests).
  void flush();

  // What the thread shares with the record.
  struct Queue {
    std::filesystem::path file;
    std::mutex mutex;
    std::condition_variable changed;
    std::function<std::string()> pending;
    bool writing = false;
    bool ending = false;
  };

 private:
  std::shared_ptr<Queue> queue_;
  bool threaded_ = false;  // the thread started; without it nothing is written
};

}  // namespace dori_world::arcade
