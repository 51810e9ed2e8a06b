// The SKIN kind's stage for a saved skin: its figure in 3-D, the file read
// (a legacy 64 x 32 skin moved into the new layout) and the figure built on
// workers, shown front on, turned by a drag and never by itself.

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace library = dori_core::data::skin_library;
namespace skin3d = dori_ui::skin3d;

// The stage's view of a saved skin: front on, no cape, no turning by itself.
constexpr double kSavedSkinYaw = 25.0;

NodeId saved_skin_viewer(Ui& ui, StageFigure figure) {
  return skin3d::create_viewer_with(ui, std::move(figure.model), std::move(figure.options));
}

StageViewerMaker& stage_viewer_maker() {
  static StageViewerMaker maker = &saved_skin_viewer;
  return maker;
}

// The last saved skin file read for a figure and its PNG. UI thread.
struct ReadSkin {
  std::filesystem::path file;
  std::shared_ptr<const std::vector<std::uint8_t>> png;
};
std::optional<ReadSkin>& last_read_skin() {
  thread_local std::optional<ReadSkin> last;
  return last;
}

skin3d::ViewerOptions saved_skin_options() {
  skin3d::ViewerOptions options;
  options.yaw = kSavedSkinYaw;
  options.drag = true;
  options.auto_rotate = false;
  return options;
}

}  // namespace

void saved_skin_figure(Ui& ui, const library::Skin& skin, SavedSkinDone done) {
  const std::filesystem::path dir = app::app()->env().data_dir;
  const std::filesystem::path file = library::skin_file(dir, skin);
  if (const std::optional<ReadSkin>& last = last_read_skin(); last && last->file == file) {
    done(ui, figure::Skin{last->png, skin.slim});
    return;
  }
  widgets::background(
      ui, [dir, skin] { return upgrade_legacy_skin(dir, skin); },
      [file, slim = skin.slim, done = std::move(done)](Ui& u, std::optional<std::vector<std::uint8_t>> png) {
        if (!png) return done(u, std::nullopt);
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*png));
        last_read_skin() = ReadSkin{file, shared};
        done(u, figure::Skin{std::move(shared), slim});
      });
}

void forget_stage_skin() { last_read_skin().reset(); }

std::optional<NodeId> skin_stage(Ui& ui, const library::Skin& skin, StageFallback otherwise) {
  if (!skin.id) return std::nullopt;
  const NodeId holder = ui.stack_pane({});
  const NodeId loading = loading_figure(ui);
  ui.replace_children(holder, {loading});
  // A viewer that arrives after this call has waited behind the loading
  // figure and fades in.
  const auto returned = std::make_shared<bool>(false);
  const auto fall_back = [holder, otherwise](Ui& u) {
    if (!u.live(holder)) return;
    if (otherwise) {
      otherwise(u, holder);
    } else {
      u.replace_children(holder, {});
    }
  };
  saved_skin_figure(ui, skin, [holder, loading, returned, fall_back](Ui& u, std::optional<figure::Skin> read) {
    if (!read) return fall_back(u);
    if (!u.live(holder)) return;
    stage_figure::model_on_worker(u, figure_order(*read, holder, loading),
                                  [holder, returned, fall_back, png = read->png, slim = read->slim](
                                      Ui& v, std::optional<skin3d::PlayerModel> model) {
                                    if (!model) return fall_back(v);
                                    const NodeId viewer = stage_viewer_maker()(
                                        v, StageFigure{png, slim, std::move(*model), saved_skin_options()});
                                    below_name_tag(v, viewer);
                                    v.replace_children(holder, {viewer});
                                    if (*returned) fade_in_viewer(v, viewer);
                                  });
  });
  *returned = true;
  return holder;
}

void set_stage_viewer_maker(StageViewerMaker maker) {
  stage_viewer_maker() = maker ? std::move(maker) : StageViewerMaker(&saved_skin_viewer);
}

}  // namespace dori_launcher::screens::locker::view
