/*
 * Passes clipboard text to and from SDL, checking first that its video subsystem, which owns the
 * clipboard, is running.
 */
#include "app/system_clipboard.hpp"

#include <SDL.h>

#include <string>

namespace dori_ui::app {

namespace {

bool video_up() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

class SdlClipboard final : public clipboard::SystemClipboard {
 public:
  void set_text(std::string_view text) override {
    if (video_up()) SDL_SetClipboardText(std::string(text).c_str());
  }

  std::optional<std::string> get_text() override {
    if (!video_up() || SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    struct Free {
      void operator()(char* p) const { SDL_free(p); }
    };
    // SDL allocates this text and SDL_free must release it. SDL returns an empty string on
    // failure, so empty text counts as none.
    const std::unique_ptr<char, Free> text(SDL_GetClipboardText());
    if (!text || *text == '\0') return std::nullopt;
    return std::string(text.get());
  }
};

}  // namespace

std::shared_ptr<clipboard::SystemClipboard> sdl_clipboard() { return std::make_shared<SdlClipboard>(); }

}  // namespace dori_ui::app
