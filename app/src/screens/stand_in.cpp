/*
 * Shows a placeholder for a rail page: a card holding nothing but the page's name as its title.
 * The show function registers itself as the page action, marks the page active in the rail and
 * then sets the card as content. The page list is empty, so covers answers false for whatever name
 * it gets.
 */
#include "dori/launcher/screens/stand_in.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::stand_in {
namespace {

// Every page of the rail is built; a new one shows here until it is.
constexpr std::array<std::string_view, 0> kPages{};

}  // namespace

bool covers(std::string_view page) { return std::find(kPages.begin(), kPages.end(), page) != kPages.end(); }

void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view page) {
  // An owned copy, because the page action below runs later, when the text behind the view may be
  // gone.
  std::string name(page);
  app->set_page_action(std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
      [name](dori_ui::ui::Ui& u) { show(app::app(), u, name); }));
  shell::nav_rail::set_active(app, ui, page);
  std::string title = name;
  // The first character of an empty title must not be touched, and toupper needs an unsigned
  // value: "pets" becomes "Pets".
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  const app::NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, title);
  const app::NodeId card = ui.vbox({heading}, 12);
  ui.add_class(card, "stand-in-page");
  app->set_content(ui, card);
}

}  // namespace dori_launcher::screens::stand_in
