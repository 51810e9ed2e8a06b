// The previews of the tab's cards: drawn once per file and modification
// time for the whole run, on two shared preview workers.
#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_ui::ui::Ui;
using Picture = std::optional<dori_ui::image::Image>;

// A key's picture once drawn (none when nothing could be drawn), and the
// picture nodes waiting while it is drawn.
struct Entry {
  bool drawn = false;
  Picture picture;
  std::vector<NodeId> waiting;
};

// Paths compare by their components: a doubled separator makes no
// difference. UI thread only.
struct Cache {
  std::map<std::pair<fs::path, std::int64_t>, Entry> entries;
  PreviewCounts counts;
};

Cache& cache() {
  static Cache shared;
  return shared;
}

// The largest scale of the windows: a card's picture is kept at that many
// pixels a point.
double largest_scale(const Ui& ui) {
  double scale = 1;
  for (const auto& window : ui.windows()) scale = std::max(scale, window.scale);
  return scale;
}

// The file's preview, shrunk to the card's box when it is larger.
Picture card_picture(const fs::path& root, const fs::path& relative, double scale) {
  Picture drawn = schem_preview::preview(root, relative);
  const double width = kPictureFitWidth * scale;
  const double height = kPictureFitHeight * scale;
  if (drawn && (drawn->width() > width || drawn->height() > height)) drawn = res::fit_image(*drawn, width, height);
  return drawn;
}

widgets::WorkerPool& workers() {
  static widgets::WorkerPool pool("dori-preview", kPreviewWorkers);
  return pool;
}

}  // namespace

void draw_into(Ui& ui, NodeId picture, const fs::path& root, const fs::path& relative, std::int64_t modified_ms) {
  Cache& c = cache();
  auto key = std::make_pair(root / relative, modified_ms);
  if (const auto found = c.entries.find(key); found != c.entries.end()) {
    ++c.counts.hits;
    if (found->second.drawn) {
      set_picture(ui, picture, found->second.picture);
    } else {
      found->second.waiting.push_back(picture);
    }
    return;
  }
  ++c.counts.renders;
  c.entries[key].waiting.push_back(picture);
  widgets::pooled(
      ui, workers(),
      [root, relative, scale = largest_scale(ui)]() -> Picture {
        // A file too much for memory has no preview, like any other it can't give.
        try {
          return card_picture(root, relative, scale);
        } catch (const std::bad_alloc&) {
          return std::nullopt;
        }
      },
      [key = std::move(key)](Ui& u, Picture drawn) {
        Entry& entry = cache().entries[key];
        entry.drawn = true;
        entry.picture = std::move(drawn);
        for (const NodeId node : std::exchange(entry.waiting, {})) set_picture(u, node, entry.picture);
      });
}

PreviewCounts preview_counts() { return cache().counts; }

}  // namespace dori_launcher::screens::instance::schematics_tab
