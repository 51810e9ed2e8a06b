// The poll editor: not built yet, so opening it does nothing.

#include "dori/launcher/screens/news/poll_editor.hpp"

namespace dori_launcher::screens::news::poll_editor {

void open(dori_ui::ui::Ui&, const std::optional<dori_core::Json>&) {}

}  // namespace dori_launcher::screens::news::poll_editor
