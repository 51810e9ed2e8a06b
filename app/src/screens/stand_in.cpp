#include "dori/launcher/screens/stand_in.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::stand_in {
namespace {

constexpr std::string_view kPages[] = {"customize"};

}  // namespace

bool covers(std::string_view page) { return std::find(std::begin(kPages), std::end(kPages), page) != std::end(kPages); }

void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view page) {
  std::string name(page);
  app->set_page_action(std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
      [name](dori_ui::ui::Ui& u) { show(app::app(), u, name); }));
  shell::nav_rail::set_active(app, ui, page);
  std::string title = name;
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  const app::NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, title);
  const app::NodeId card = ui.vbox({heading}, 12);
  ui.add_class(card, "stand-in-page");
  app->set_content(ui, card);
}

}  // namespace dori_launcher::screens::stand_in
