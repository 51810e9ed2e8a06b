#pragma once
// Animations played once and then given back: the Ui keeps a slot for every
// animation until it is removed.

#include <cstddef>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Plays the animations together and frees their slots once all have ended.
void play_together_once(dori_ui::ui::Ui& ui, std::vector<std::size_t> parts);

}  // namespace dori_launcher::widgets
