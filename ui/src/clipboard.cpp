/*
 * Keeps a private copy of every text set and passes it on to a system clipboard, which is looked
 * up at most once per Clipboard, on first use; reads ask the system first and fall back to the
 * copy.
 */
#include "dori/ui/clipboard.hpp"

#include <cstdlib>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::clipboard {

SystemClipboard* pasteboard(Clipboard& clipboard) {
  if (!clipboard.looked_up_) {
    clipboard.looked_up_ = true;
    if (std::getenv("DORI_UI_HEADLESS") == nullptr && clipboard.source_) clipboard.system_ = clipboard.source_();
  }
  return clipboard.system_.get();
}

void set_text(Clipboard& clipboard, std::string_view text) {
  clipboard.copy_ = std::string(text);
  if (SystemClipboard* system = pasteboard(clipboard)) system->set_text(text);
}

std::optional<std::string> get_text(Clipboard& clipboard) {
  if (SystemClipboard* system = pasteboard(clipboard)) {
    if (auto text = system->get_text()) return text;
  }
  // An empty copy counts as no text, so after set_text with "" this fallback gives nullopt.
  if (clipboard.copy_.empty()) return std::nullopt;
  return clipboard.copy_;
}

}  // namespace dori_ui::clipboard

namespace dori_ui::ui {

clipboard::Clipboard& Ui::clipboard() {
  if (!clipboard_) clipboard_ = std::make_shared<clipboard::Clipboard>();
  return *clipboard_;
}

}  // namespace dori_ui::ui
