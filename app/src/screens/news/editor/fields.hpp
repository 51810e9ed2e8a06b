#pragma once
// The post editor's field builders, shared by the Basics and the blocks.

#include <cstdint>
#include <string_view>

#include "dori/launcher/screens/news/editor.hpp"

namespace dori_launcher::screens::news::editor {

// A single-line field showing the post's key, written back on every edit.
NodeId post_text_field(dori_ui::ui::Ui& ui, const State& state, std::string_view prompt, const char* key);
// Gives a text area its preferred row count and wraps its text.
void set_rows(dori_ui::ui::Ui& ui, NodeId area, std::uint32_t rows);

}  // namespace dori_launcher::screens::news::editor
