// The project page itself: header, tab bar and the three tabs.
#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/body.hpp"
#include "dori/launcher/screens/profile/project_detail/pictures.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/project_detail/versions.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/url.hpp"

namespace dori_launcher::screens::instance::project_detail {

namespace {

using dori_core::modrinth::Project;
using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// A size limit that is the node's preferred size.
using dori_ui::layout::kUsePref;
// A size limit without bound.
using dori_ui::layout::kUnbounded;
// Upper bound on the tags created; fit_tags() may hide some of these when the column is narrow.
constexpr std::size_t kShownCategories = 4;

// Wraps a callable in the shared, constant form that widgets::set_action() is given throughout.
packs::UiAction action(std::function<void(Ui&)> run) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(run));
}

using widgets::text_label;

// Shows the category tags that fit whole beside the counts in the text
// column's width and hides the rest, so that none runs under the buttons.
void fit_tags(Ui& ui, NodeId stats, std::size_t counts) {
  const dori_ui::node::Node* row = ui.node(stats);
  if (!row || !row->parent) return;
  const dori_ui::node::Node* column = ui.node(*row->parent);
  // Before the first layout the width is 0, and fitting against it would hide every tag.
  if (!column || column->width <= 0) return;
  const double gap = row->style.get().spacing.value_or(0);
  const std::vector<NodeId> items = ui.children(stats);
  double used = 0;
  bool fits = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Adds widths and gaps from the left. In a column of 300 with a gap of 14, counts of 110 and
    // 100 use 224, a tag of 50 brings it to 288 and is shown, and one of 40 would reach 342 and is
    // hidden.
    used += (i > 0 ? gap : 0) + ui.compute_size(items[i], 1, 0, -1);
    // Once an item fails, the later ones fail too, so a short tag can't appear after a hidden one.
    // The first `counts` items take up width but are never hidden.
    fits = fits && used <= column->width;
    if (i >= counts) ui.set_visible(items[i], fits);
  }
}

// Icon, title, summary, counts and tags, and the two buttons.
NodeId header(Ui& ui, const Project& project, const std::vector<ProjectVersion>& versions,
              const std::vector<std::string>& installed, const InstallAction& install) {
  const NodeId icon = packs::icon_view(ui, 80, project.icon_url);
  const NodeId title = text_label(ui, "md-title", project.title);
  // Lets the title shrink below its text width, where the ellipsis takes over, instead of pushing
  // the buttons aside.
  ui.set_min_width(title, 0);
  if (dori_ui::node::Node* n = ui.node(title)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  const NodeId summary = text_label(ui, "md-text", project.description);
  ui.set_wrap_text(summary, true);
  ui.set_max_height(summary, 40);

  const auto count = [](std::uint64_t n) {
    // format_count() is given a signed number; without the clamp a value above INT64_MAX would
    // turn negative.
    return format_count(static_cast<std::int64_t>(std::min<std::uint64_t>(n, INT64_MAX)));
  };
  const NodeId stats = ui.hbox({stat_chip(ui, "download", count(project.downloads) + " downloads"),
                                stat_chip(ui, "heart", count(project.followers) + " followers")},
                               14);
  ui.set_alignment(stats, dori_ui::css::Pos::CenterLeft);
  if (project.categories) {
    const std::size_t shown = std::min(project.categories->size(), kShownCategories);
    for (std::size_t i = 0; i < shown; ++i) {
      const NodeId tag = text_label(ui, "mod-tag", (*project.categories)[i]);
      // Keeps a tag from being squeezed; fit_tags() hides it whole instead.
      ui.set_min_width(tag, kUsePref);
      ui.insert_child(stats, Ui::kEnd, tag);
    }
  }
  const NodeId text = ui.vbox({title, summary, stats}, 6);
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, kGrowAlways);
  // Refits the tags whenever the text column changes width. The 2 is the number of count chips at
  // the front of the row and has to follow the list built above.
  ui.on(text, dori_ui::event::kWidthChanged, [stats](Ui& u, NodeId) { fit_tags(u, stats, 2); });

  const HeaderButton look = header_button(versions, installed);
  const NodeId main = ui.button(look.text);
  ui.add_class(main, "primary-button");
  ui.set_min_width(main, 120);
  ui.set_disable(main, !look.enabled);
  if (look.version) {
    // The action copies the chosen version, since `versions` is a reference that ends with the
    // building of the page. "Installed" also carries a version, but its button is disabled; "No
    // version" has none and gets no action.
    widgets::set_action(ui, main, action([main, version = versions[*look.version], install](Ui& u) {
                          install_click(u, main, version, install);
                        }));
  }
  const NodeId site = ui.button("Modrinth");
  ui.add_class(site, "glass-button");
  ui.add_class(site, "button-sm");
  widgets::set_action(ui, site, action([address = website_address(project.slug)](Ui&) {
                        widgets::open_or_log(address);
                      }));
  // Both buttons may grow to the width of their column, which is itself held at its preferred
  // width below, so the two come out equally wide.
  ui.set_max_width(main, kUnbounded);
  ui.set_max_width(site, kUnbounded);
  const NodeId buttons = ui.vbox({main, site}, 8);
  ui.set_alignment(buttons, dori_ui::css::Pos::TopRight);
  ui.set_min_width(buttons, kUsePref);
  ui.set_max_width(buttons, kUsePref);

  const NodeId row = ui.hbox({icon, text, buttons}, 16);
  ui.set_alignment(row, dori_ui::css::Pos::TopLeft);
  return row;
}

}  // namespace

// The first version that is a release or has no type, otherwise the first of all. For beta,
// release, release it gives 1; for beta, alpha it gives 0; for an empty list nothing. The list's
// order is taken as it comes.
std::optional<std::size_t> picked_version(const std::vector<ProjectVersion>& versions) {
  if (versions.empty()) return std::nullopt;
  const auto release = std::find_if(versions.begin(), versions.end(), [](const ProjectVersion& v) {
    return !v.version_type || *v.version_type == "release";
  });
  return release == versions.end() ? 0 : static_cast<std::size_t>(release - versions.begin());
}

// The picked version decides first. With releases v3 and v2 in that order, v3 is picked: installed
// {v3} gives a disabled "Installed", {v2} gives "Update" to v3, and neither gives "Install".
HeaderButton header_button(const std::vector<ProjectVersion>& versions, const std::vector<std::string>& installed) {
  const std::optional<std::size_t> picked = picked_version(versions);
  if (!picked) return {"No version", false, std::nullopt};
  const auto is_installed = [&](const ProjectVersion& v) {
    return std::find(installed.begin(), installed.end(), v.id) != installed.end();
  };
  if (is_installed(versions[*picked])) return {"Installed", false, picked};
  if (std::any_of(versions.begin(), versions.end(), is_installed)) return {"Update", true, picked};
  return {"Install", true, picked};
}

std::string website_address(std::string_view slug) {
  // The slug is encoded as one path segment, so a slash in it can't add a level to the address.
  return dori_core::endpoints::current().modrinth_site + "/project/" + dori::url::path_segment(slug);
}

NodeId stat_chip(Ui& ui, std::string_view icon, std::string_view text) {
  const NodeId label = text_label(ui, "mod-stat", text);
  ui.set_graphic(label, ui.icon(icon, dori_ui::color::Color::parse("#8F8B93"), 13, 1.9));
  ui.set_graphic_text_gap(label, 6);
  // Keeps the count readable in a narrow row: the chip is not squeezed below its text.
  ui.set_min_width(label, kUsePref);
  return label;
}

void switch_tab(Ui& ui, const Tabs& tabs, std::size_t index) {
  // Buttons and contents are paired by position; the smaller size keeps the loop inside both
  // lists.
  const std::size_t count = std::min(tabs.buttons.size(), tabs.contents.size());
  for (std::size_t i = 0; i < count; ++i) {
    ui.toggle_class(tabs.buttons[i], "segment-on", i == index);
    ui.set_visible(tabs.contents[i], i == index);
  }
  // The tabs share one scroll pane, so a position reached in a long tab would otherwise carry over
  // to the next.
  ui.set_vvalue(tabs.scroll, 0);
}

void install_click(Ui& ui, NodeId button, const ProjectVersion& version, const InstallAction& install) {
  // Disabled before the action runs, so a second click can't start the same install again. The
  // label isn't set back here; on a page from show(), reopen() builds a new button.
  ui.set_disable(button, true);
  ui.set_text(button, "Installing...");
  if (install) (*install)(ui, version);
}

NodeId build_page(Ui& ui, BackAction back, const Project& project, const std::vector<BodyBlock>& body,
                  std::vector<ProjectVersion> versions, std::vector<std::string> installed, InstallAction install) {
  // The root is a stack with the page as its first child, so that open_viewer() can lay a viewer
  // over the page as a later child.
  const NodeId root = ui.stack_pane({});
  const NodeId back_button = widgets::back_button(ui, "", std::move(back));
  const NodeId top = header(ui, project, versions, installed, install);

  // Title and content of each tab, in order.
  std::vector<std::pair<std::string, NodeId>> tabs;
  tabs.emplace_back("Description", render_body(ui, body));
  if (project.gallery && !project.gallery->empty()) {
    // Shared and copied because the tiles' click actions keep using the gallery after `project`, a
    // reference, is gone.
    auto gallery = std::make_shared<const std::vector<dori_core::modrinth::GalleryImage>>(*project.gallery);
    tabs.emplace_back("Gallery  " + std::to_string(gallery->size()), gallery_column(ui, gallery, root));
  }
  // The tab's index depends on the gallery: 2 with one, 1 without. The click actions below
  // therefore use positions from the loop and no fixed numbers.
  tabs.emplace_back("Versions  " + std::to_string(versions.size()), versions_column(ui, versions, installed, install));

  // One record shared by all the tab buttons. It is filled below and read only when a button is
  // clicked.
  auto state = std::make_shared<Tabs>();
  const NodeId stack = ui.stack_pane({});
  const NodeId bar = ui.hbox({}, 2);
  ui.add_class(bar, "view-switch");
  ui.set_max_width(bar, kUsePref);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const NodeId content = tabs[i].second;
    ui.insert_child(stack, Ui::kEnd, content);
    ui.set_child_alignment(content, dori_ui::css::Pos::TopLeft);
    ui.set_max_height(content, kUsePref);
    ui.set_visible(content, i == 0);
    const NodeId button = ui.button(tabs[i].first);
    // The first tab starts selected and is the only visible content, the same state switch_tab()
    // would set for index 0.
    ui.set_classes(button, i == 0 ? std::vector<std::string>{"button", "segment", "no-motion", "segment-on"}
                                  : std::vector<std::string>{"button", "segment", "no-motion"});
    ui.set_min_width(button, kUsePref);
    ui.insert_child(bar, Ui::kEnd, button);
    state->buttons.push_back(button);
    state->contents.push_back(content);
  }
  state->scroll = ui.scroll_pane(stack);
  ui.set_fit_to_width(state->scroll);
  ui.set_hbar_policy(state->scroll);
  if (!ui.has_class(state->scroll, "scroll-pane")) ui.add_class(state->scroll, "scroll-pane");
  ui.set_vgrow(state->scroll, kGrowAlways);
  // The actions are attached after the scroll pane is stored, so the shared record is complete by
  // the time one can run.
  for (std::size_t i = 0; i < state->buttons.size(); ++i) {
    widgets::set_action(ui, state->buttons[i], action([state, i](Ui& u) { switch_tab(u, *state, i); }));
  }

  const NodeId page = ui.vbox({back_button, top, bar, state->scroll}, 14);
  ui.set_vgrow(page, kGrowAlways);
  ui.insert_child(root, Ui::kEnd, page);
  return root;
}

}  // namespace dori_launcher::screens::instance::project_detail
