#pragma once
// Writes arcade.json off the UI thread: the UI thread hands over the
// finished text and never waits; one writer thread writes the newest text
// it was given through a sibling temporary file and a rename, so an older
// text never lands after a newer one. A failed write is logged once.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace dori_world::arcade {

class SaveWriter {
 public:
  explicit SaveWriter(std::filesystem::path file);
  // Finishes the write it was given last, then ends its thread.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues the text; a text not yet written is replaced.
  void write(std::string text);
  // Waits until everything queued is written (launcher exit, tests).
  void flush();

 private:
  void run();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace dori_world::arcade
