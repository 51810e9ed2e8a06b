// The post editor's page: for now only the way back to News.

#include "dori/launcher/screens/news/editor.hpp"

#include <memory>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/news.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::editor {

dori_ui::node::NodeId build(dori_ui::ui::Ui& ui, const std::optional<dori_core::Json>&) {
  const auto back = std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
      [](dori_ui::ui::Ui& u) { show(app::app(), u); });
  return ui.vbox({widgets::back_button(ui, "News", back)}, 14);
}

}  // namespace dori_launcher::screens::news::editor
