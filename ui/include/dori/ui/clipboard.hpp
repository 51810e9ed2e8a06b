#pragma once
// The clipboard of one Ui: the system clipboard when the window layer
// provides one, and always an in-process copy of the last text set, which
// answers when the system has no text (and is all there is headless).

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_ui::clipboard {

// The system clipboard as the window layer reaches it.
class SystemClipboard {
 public:
  virtual ~SystemClipboard() = default;
  // May refuse; the in-process copy holds the text anyway.
  virtual void set_text(std::string_view text) = 0;
  // The clipboard's text, none when it holds none.
  virtual std::optional<std::string> get_text() = 0;
};

class Clipboard {
 public:
  // How the system clipboard is opened on first use; the window layer sets
  // it. Without one there is only the in-process copy.
  void set_system_source(std::function<std::shared_ptr<SystemClipboard>()> source) { source_ = std::move(source); }

 private:
  friend void set_text(Clipboard&, std::string_view);
  friend std::optional<std::string> get_text(Clipboard&);
  friend SystemClipboard* pasteboard(Clipboard&);

  std::string copy_;
  bool looked_up_ = false;
  std::shared_ptr<SystemClipboard> system_;
  std::function<std::shared_ptr<SystemClipboard>()> source_;
};

void set_text(Clipboard& clipboard, std::string_view text);
// The system's text, else the in-process copy; none when that is empty.
std::optional<std::string> get_text(Clipboard& clipboard);
// Offers a PNG file's bytes as the system clipboard's picture: the process
// owns the X display's CLIPBOARD selection over a connection of its own and
// answers TARGETS and "image/png" (large pictures in steps) until another
// program takes the selection. False without an X display, or while
// DORI_UI_HEADLESS is set.
bool set_image(Clipboard& clipboard, std::vector<std::uint8_t> png);
// The picture the X display's CLIPBOARD selection offers as "image/png"
// (INCR transfers too), read over a connection of its own into a hidden
// window's property: at most 64 MiB, waiting at most `wait` for each answer.
// None without an X display, while DORI_UI_HEADLESS is set, when the owner
// offers no picture, refuses, or does not answer in time. Blocks: worker
// threads only.
std::optional<std::vector<std::uint8_t>> read_image(std::chrono::milliseconds wait = std::chrono::seconds(1));
inline constexpr std::size_t kMostImageBytes = std::size_t{64} << 20;
// The system clipboard, looked up once; none while DORI_UI_HEADLESS is set.
SystemClipboard* pasteboard(Clipboard& clipboard);

}  // namespace dori_ui::clipboard
