#pragma once
// The main window's own frame: its top bar moves the window and maximizes
// it on a double click, its edges resize it, three window buttons end the
// top bar, and the window root carries "window-frame" with :maximized while
// the window is maximized.

#include <cstddef>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

// The nodes the frame adds to the top bar.
struct WindowFrame {
  dori_ui::node::NodeId separator;     // "hairline-v" before the buttons
  dori_ui::node::NodeId buttons;       // the HBox of the three buttons
  dori_ui::node::NodeId minimize;
  dori_ui::node::NodeId maximize;
  dori_ui::node::NodeId glyph_holder;  // holds the maximize or restore glyph
  dori_ui::node::NodeId close;
};

// Builds the frame of `window` once: drag and double click on `topbar`,
// resize borders on `window_root`, the separator and the buttons appended to
// the top bar, and the :maximized state. The window's size and place are
// kept by keep_window_state (window.hpp), not here.
WindowFrame install_window_frame(dori_ui::ui::Ui& ui, std::size_t window, dori_ui::node::NodeId window_root,
                                 dori_ui::node::NodeId topbar);

// The splash's own title strip, appended to `splash_root`: while the splash
// covers the shell it moves the window as `topbar` does, and its window
// buttons (no separator) sit where the top bar's are and do what they do.
WindowFrame install_splash_title_bar(dori_ui::ui::Ui& ui, std::size_t window, dori_ui::node::NodeId splash_root,
                                     dori_ui::node::NodeId topbar);

}  // namespace dori_launcher::app
