#include "dori/launcher/shell/splash.hpp"

#include <optional>
#include <string>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {

namespace {

using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::ui::Ui;

NodeId stack(Ui& ui, std::vector<std::string> classes, const std::vector<NodeId>& children) {
  return ui.create(Kind::plain(KindTag::StackPane), "StackPane", std::move(classes), children);
}

NodeId text(Ui& ui, std::string_view value, std::string_view cls) {
  const NodeId id = ui.text_node(value);
  ui.add_class(id, "text");
  ui.add_class(id, cls);
  return id;
}

NodeId arc(Ui& ui, double radius, double start, double length, std::string_view cls) {
  return ui.create(Kind(dori_ui::node::Shape{dori_ui::node::Arc{0, 0, radius, radius, start, length}}), "Arc",
                   {"splash-ring-shape", std::string(cls)});
}

}  // namespace

Splash build_splash(Ui& ui, const dori_core::theme::LauncherTheme& theme, std::string_view version, bool tester) {
  Splash splash;
  splash.glow = ui.circle(150);
  ui.add_class(splash.glow, "splash-glow");
  const NodeId halo = ui.circle(110);
  ui.add_class(halo, "splash-halo");
  // The full track comes first and is the widest, so the group's bounds
  // (and the centre it spins about) are the track's.
  splash.ring = ui.create(Kind::plain(KindTag::Group), "Group", {"splash-ring"},
                          {arc(ui, 104, 0, 360, "splash-ring-track"), arc(ui, 104, 110, 50, "splash-ring-spark"),
                           arc(ui, 104, 290, 50, "splash-ring-spark"), arc(ui, 90, 20, 100, "splash-ring-arc"),
                           arc(ui, 90, 200, 100, "splash-ring-arc")});

  const std::string_view logo = tester ? "logo-dev.png" : "logo.png";
  // Decoding the logo takes longer than the splash's first frame: the
  // picture thread does it while the logo is still fading in from nothing.
  splash.logo = ui.image_view(std::nullopt);
  res::image_into(ui, splash.logo, logo, 240, 240);
  splash.logo_key = res::image_key(logo, 240, 240);
  ui.add_class(splash.logo, "splash-logo");
  ui.set_fit_width(splash.logo, 120);
  ui.set_fit_height(splash.logo, 120);
  ui.set_preserve_ratio(splash.logo, true);
  const NodeId logo_box = stack(ui, {"splash-logo-box"}, {splash.logo});
  ui.set_min_size(logo_box, 240, 240);
  ui.set_max_size(logo_box, 240, 240);

  splash.letters = ui.hbox({text(ui, "D", "splash-letter"), text(ui, "O", "splash-letter"),
                            text(ui, "R", "splash-letter"), text(ui, "I", "splash-letter")},
                           5);
  ui.add_class(splash.letters, "splash-letters");
  splash.caption = ui.vbox({text(ui, "CLIENT", "splash-client"),
                            text(ui, "v" + std::string(version), "splash-version")},
                           3);
  ui.add_class(splash.caption, "splash-caption");
  const NodeId word_mark = ui.hbox({splash.letters, splash.caption}, 12);
  ui.add_class(word_mark, "splash-word-mark");
  // A fixed height, so that the room kept above the logo (splash.css)
  // matches the room the word mark takes below it.
  ui.set_min_height(word_mark, 44);
  ui.set_max_height(word_mark, 44);

  const NodeId content = ui.vbox({logo_box, word_mark}, 10);
  ui.add_class(content, "splash-content");
  ui.set_alignment(content, dori_ui::css::Pos::Center);
  if (dori_ui::node::Node* n = ui.node(content)) n->mouse_transparent = true;

  splash.root = stack(ui, {"no-motion", "splash"}, {splash.glow, halo, splash.ring, content});
  ui.set_style(splash.root,
               "-fx-background-color: " +
                   dori_core::theme::rgba_css(static_cast<std::uint32_t>(theme.background) | 0xFF000000u) + ";");
  return splash;
}

}  // namespace dori_launcher::shell
