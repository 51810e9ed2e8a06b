#pragma once
// The system clipboard through SDL, for the text layer's copy and paste.

#include <memory>

#include "dori/ui/clipboard.hpp"

namespace dori_ui::app {

// Answers nothing and refuses writes while SDL's video is down, so the
// clipboard falls back to its in-process copy.
std::shared_ptr<clipboard::SystemClipboard> sdl_clipboard();

}  // namespace dori_ui::app
