#pragma once
// The font worker: one thread behind the UI thread that asks the system
// for the fonts of characters the UI thread met and knew no font for, and
// leaves the answers for the thread that asked.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dori/canvas/font/look_up.hpp"

namespace dori_ui::text::font_worker {

struct Answer {
  std::uint64_t key = 0;  // as in FontRegistry::fallbacks
  char32_t character = 0;
  dori_canvas::font::Style style;
  std::optional<dori_canvas::font::FontFile> file;
};

// Hands the character to the worker for the calling thread.
void ask(std::uint64_t key, char32_t character, dori_canvas::font::Style style);
// Hands the character to the worker for every thread: the system's answer
// is remembered for the process, and nobody is told.
void ask_ahead(char32_t character, dori_canvas::font::Style style);
// The answers left for the calling thread since its last take.
std::vector<Answer> take();
// The calling thread's answer calls (see set_font_answer_call).
void set_call(std::uint64_t owner, std::function<void()> call);
void forget_call(std::uint64_t owner);

}  // namespace dori_ui::text::font_worker
