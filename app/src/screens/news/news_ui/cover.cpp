// The cover banner: gradient, watermark and the picture that fades in over
// them; and the tag chip.

#include "dori/launcher/screens/news/news_ui/cover.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/near_view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A colour looked up by name in the stylesheet, so a cover without a valid accent follows the
// theme.
constexpr const char* kThemeAccent = "-dori-accent-start";
constexpr double kLogoSide = 26;
constexpr double kLogoOpacity = 0.22;
constexpr double kFadeInMs = 260;
// As a maximum size, negative infinity stands for the node's preferred size, as in JavaFX.
constexpr double kUsePref = -std::numeric_limits<double>::infinity();

// The colour is pasted in as it stands, so it must be something derive() takes: a checked hex
// colour or the theme's looked-up name.
std::string backdrop_style(const std::string& c) {
  return "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(" + c +
         ", 10%) 0%, transparent 70%), linear-gradient(to bottom right, derive(" + c + ", -35%), derive(" + c +
         ", -82%));";
}

// The logo and the text in capitals, at the top right corner.
NodeId watermark_row(Ui& ui, const std::string& text) {
  const NodeId logo = ui.image_view(res::image("logo.png", kLogoSide, kLogoSide));
  ui.set_opacity(logo, kLogoOpacity);
  const NodeId label = widgets::text_label(ui, "news-cover-watermark", dori_core::unicode_case::upper(text));
  const NodeId row = ui.hbox({logo, label}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterRight);
  // Lets clicks on the watermark through to the cover under it.
  if (dori_ui::node::Node* n = ui.node(row)) n->mouse_transparent = true;
  // Without this limit the stack pane would stretch the row over the whole cover, and the top
  // right alignment would have no effect.
  ui.set_max_size(row, kUsePref, kUsePref);
  ui.set_child_alignment(row, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, row, 14, 16, 0, 0);
  return row;
}

// The picture view of a cover, made anew each time its picture comes.
using PictureView = std::shared_ptr<NodeId>;

// Keeps the picture view covering the box as the box changes size.
void refit_when_resized(Ui& ui, NodeId box, const PictureView& view) {
  // The lambda reads the shared id when the event comes, not when it is registered. One pair of
  // handlers thus serves whichever view is current, and fill_cover_picture turns away an id whose
  // view is gone.
  const auto refit = [view](Ui& u, NodeId b) { fill_cover_picture(u, b, *view); };
  ui.on(box, dori_ui::event::kWidthChanged, refit);
  ui.on(box, dori_ui::event::kHeightChanged, refit);
}

// A new picture view put over the rest once its picture has come; a view
// that gets none goes.
void add_picture(Ui& ui, NodeId box, const PictureView& holder, const std::string& name,
                 const std::optional<Shown>& shown) {
  // The view stays outside the box until its picture arrives, so no parent cleans it up before
  // then. Its id is put in the holder at once, which lets the cover's release callback destroy it
  // while the load is still running.
  const NodeId view = ui.image_view(std::nullopt);
  *holder = view;
  ui.set_smooth(view, true);
  ui.set_preserve_ratio(view, false);
  // fill_cover_picture sizes and places the view; managed, it would be laid out by the stack pane
  // as well.
  ui.set_managed(view, false);
  image(
      ui, name,
      [box, view](Ui& u, std::optional<Picture> picture) {
        // The view may have been destroyed during the load. The check uses the id captured here
        // and not the holder, which may already name a newer view.
        if (!u.live(view)) return;
        // With no picture, or no box to put it in, the parentless view has to be destroyed here or
        // it would linger.
        if (!picture || !u.live(box)) {
          u.destroy(view);
          return;
        }
        u.set_image(view, std::move(*picture));
        // The fit needs the image already set, and comes before the insertion so that the view
        // enters the box at its right size. Inserted at the end, it lies over the gradient and the
        // watermark.
        fill_cover_picture(u, box, view);
        u.insert_child(box, Ui::kEnd, view);
        home::fade_in(u, view, kFadeInMs);
      },
      shown);
}

}  // namespace

NodeId cover(Ui& ui, const std::optional<std::string>& picture, const std::optional<std::string>& accent,
             const std::optional<std::string>& watermark, double radius,
             const std::shared_ptr<widgets::NearView>& near) {
  const NodeId backdrop = ui.region();
  ui.set_style(backdrop, backdrop_style(accent_color(accent).value_or(kThemeAccent)));
  const NodeId box = ui.stack_pane({backdrop});
  ui.add_class(box, "news-cover");
  ui.set_min_size(box, 0, 0);
  if (watermark) ui.insert_child(box, Ui::kEnd, watermark_row(ui, *watermark));
  // The clip takes the full arc size, twice the corner radius: a radius of 12 passes 24. Zero or a
  // negative radius gives square corners.
  widgets::clip_to_bounds(ui, box, radius > 0 ? 2 * radius : 0);
  if (!picture) return box;
  const auto view = std::make_shared<NodeId>();
  refit_when_resized(ui, box, view);
  // Without a NearView the picture is requested at once, with no box size to narrow it to, and its
  // view is not released by this code later.
  if (!near) {
    add_picture(ui, box, view, *picture, std::nullopt);
    return box;
  }
  near->add(
      ui, box,
      [box, view, name = *picture](Ui& u) {
        const dori_ui::node::Node* n = u.node(box);
        if (!n) return;
        // The box's size is turned into window pixels, so the picture is decoded sharp enough for
        // the screen: a box of 300 by 150 at scale 2 asks for 600 by 300.
        const double scale = u.window_scale(box);
        add_picture(u, box, view, name, Shown{n->width * scale, n->height * scale});
      },
      [view](Ui& u) {
        // Dropping the view also settles a load still under way, whose arrival then finds the view
        // dead. The picture itself may remain in picture_cache(), so showing the cover again need
        // not fetch it.
        if (u.live(*view)) u.destroy(*view);
      });
  return box;
}

NodeId tag_chip(Ui& ui, const std::optional<std::string>& tag, const std::optional<std::string>& accent) {
  // A missing or blank tag reads "News", so the chip is never empty.
  const bool shown = tag && !dori::unicode_space::is_blank(*tag);
  const NodeId chip = widgets::text_label(ui, "news-tag", shown ? *tag : "News");
  // Only an accent that passes accent_color goes into the style; otherwise the chip keeps the
  // stylesheet's colours.
  if (const std::optional<std::string> a = accent_color(accent)) {
    ui.set_style(chip, "-fx-background-color: derive(" + *a + ", -55%); -fx-text-fill: derive(" + *a + ", 45%);");
  }
  return chip;
}

void fill_cover_picture(Ui& ui, NodeId box, NodeId view) {
  const dori_ui::node::Node* holder = ui.node(box);
  if (!holder || !ui.live(view)) return;
  double width = holder->width;
  double height = holder->height;
  // A canvas holds its size in its own data, so that size is used in place of the node's.
  if (const auto* canvas = holder->kind.get<dori_ui::node::CanvasData>()) {
    width = canvas->width;
    height = canvas->height;
  }
  ui.set_fit_width(view, width);
  ui.set_fit_height(view, height);
  const auto* data = ui.node(view)->kind.get<dori_ui::node::ImageViewData>();
  // Written as negations, these tests also turn away NaN, which would pass a plain "<= 0" check.
  if (!data || !data->image || !(width > 0) || !(height > 0)) return;
  const double w = data->image->width();
  const double h = data->image->height();
  if (!(w > 0) || !(h > 0)) return;
  // The larger ratio makes the picture cover the box, and the viewport cuts the overflow evenly.
  // An 800 by 600 picture in a box of 400 by 200 has ratios 0.5 and 0.33, so s is 0.5 and the
  // viewport is 800 by 400, starting at x 0 and y 100.
  const double s = std::max(width / w, height / h);
  ui.set_viewport(view, dori_ui::node::Viewport{(w - width / s) * 0.5, (h - height / s) * 0.5, width / s, height / s});
  ui.relocate(view, 0, 0);
}

}  // namespace dori_launcher::screens::news::news_ui
