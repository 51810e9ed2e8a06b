#pragma once
// A post's cover banner and its tag chip, shared by the article, the feed,
// Home's news cover and the update popup.

#include <memory>
#include <optional>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {
class NearView;
}

namespace dori_launcher::screens::news::news_ui {

// A rounded StackPane ("news-cover") over a gradient in the accent (the
// theme's accent start without a valid one), the watermark (the logo and
// the text in capitals, top right) when one is given, and the named
// picture filling it once it has come, faded in over 260 ms (also from the
// cache). A radius of 0 gives square corners. On a card of a long list
// (`near`), the picture comes fitted to the box's device pixels once the
// cover is near the view, and goes once it is far from it.
dori_ui::node::NodeId cover(dori_ui::ui::Ui& ui, const std::optional<std::string>& picture,
                            const std::optional<std::string>& accent, const std::optional<std::string>& watermark,
                            double radius, const std::shared_ptr<widgets::NearView>& near = nullptr);

// A "news-tag" label of the tag ("News" when it is missing or blank),
// tinted by a valid accent.
dori_ui::node::NodeId tag_chip(dori_ui::ui::Ui& ui, const std::optional<std::string>& tag,
                               const std::optional<std::string>& accent);

// Makes the picture view cover the box (fitted to its size, at its
// origin), its picture cropped to the box's aspect around its centre; a
// view without a picture, or a box of no size, only takes the box's size
// as its fit.
void fill_cover_picture(dori_ui::ui::Ui& ui, dori_ui::node::NodeId box, dori_ui::node::NodeId view);

}  // namespace dori_launcher::screens::news::news_ui
