#pragma once
// Blocking work on a thread of its own; the completion runs on the UI thread.

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

template <class Work, class Done>
void background(dori_ui::ui::Ui&, Work, Done) {}

}  // namespace dori_launcher::widgets
