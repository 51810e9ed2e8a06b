#include "dori/launcher/app/updates.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/progress.hpp"
#include "dori/system/update_flow/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

using dori_system::update_flow::Background;
using dori_system::update_flow::Checked;
using dori_system::update_service::Release;
using dori_ui::ui::Ui;

// "UPDATE AVAILABLE", once per version per process, and only while nothing
// else is under way and the user installs updates themselves.
void offer(const AppPtr& app, Ui& ui, const Release& release, bool installs_itself) {
  if (installs_itself) return;
  {
    auto state = app->state().borrow_mut();
    if (state->downloading || state->launcher_ready || pages::table().update.popup_showing() ||
        state->announced_version == release.version) {
      return;
    }
    state->announced_version = release.version;
  }
  show_update_available(app, ui, release);
}

// Whether the settings let the launcher install updates by itself; read
// again from the settings file, since the user may have changed it since
// the check.
void offer_unless_automatic(const AppPtr& app, Ui& ui, Release release) {
  const bool packaged = app->update_context()->installed_exe.has_value();
  widgets::background(
      ui, [data = dori_core::files::data_dir(app->env())] { return dori_core::settings::Settings::load(data).auto_update; },
      [weak = std::weak_ptr<App>(app), release = std::move(release), packaged](Ui& u, bool auto_update) {
        if (const AppPtr a = weak.lock()) offer(a, u, release, auto_update && packaged);
      });
}

// Shows a download's progress in the App's status line and bar. UI thread.
void show_progress(const AppPtr& app, Ui& ui, double fraction, const std::string& text) {
  std::optional<std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId>> view;
  {
    auto state = app->state().borrow_mut();
    state->download_fraction = fraction;
    state->download_text = text;
    view = state->download_view;
  }
  if (!view) return;
  if (ui.node(view->first)) ui.set_progress(view->first, fraction);
  if (ui.node(view->second)) ui.set_text(view->second, text);
}

// A progress report of the work, posted to the UI thread.
dori_system::update_service::ProgressFn progress_poster(const AppPtr& app, Ui& ui) {
  return [weak = std::weak_ptr<App>(app), wake = ui.waker()](const dori_system::update_service::Progress& p) {
    wake.post([weak, fraction = progress_fraction(p), text = progress_text(p)](Ui& u) {
      if (const AppPtr a = weak.lock()) show_progress(a, u, fraction, text);
    });
  };
}

void mods_installed(const AppPtr& app, Ui& ui, const Release& release) {
  app->state().borrow_mut()->update_available.reset();
  shell::refresh_bell(app, ui);
  pages::table().update.show_installed(app, ui, release);
}

void on_prepared(const AppPtr& app, Ui& ui, const Release& release, Background outcome) {
  if (outcome == Background::LauncherReady) {
    {
      auto state = app->state().borrow_mut();
      state->launcher_ready = true;
      state->update_ready = release;
    }
    shell::refresh_bell(app, ui);
    pages::table().update.show_ready(ui, release);
  } else if (outcome == Background::ModBuildsUpdated) {
    mods_installed(app, ui, release);
  }
  app->state().borrow_mut()->downloading = false;
  shell::refresh_bell(app, ui);
}

}  // namespace

void show_update_available(const AppPtr& app, Ui& ui, const Release& release) {
  pages::table().update.show_available(app, ui, release);
}

void act_on_update_check(const AppPtr& app, Ui& ui, const Checked& checked) {
  if (checked.installer_notice) show_error_dialog(ui, "Update didn't install", *checked.installer_notice, {}, {});
  note_update_check(app, ui, checked);
  if (!checked.release) return;
  const auto policy = app->state().borrow()->update_policy;
  if (policy) {
    pages::table().update.show_dialog(ui, *checked.release, policy->message.value_or(""));
  } else if (!checked.install_automatically) {
    offer_unless_automatic(app, ui, *checked.release);
  }
  if (checked.install_automatically) background_update(app, ui, *checked.release);
}

void check_for_updates(const AppPtr& app, Ui& ui) {
  if (app->scripted() || !app->update_context()) return;
  widgets::background(
      ui, [us = app->update_context()] { return dori_system::update_flow::check(*us, false); },
      [weak = std::weak_ptr<App>(app)](Ui& u, const Checked& checked) {
        if (const AppPtr a = weak.lock()) act_on_update_check(a, u, checked);
      });
}

void note_update_check(const AppPtr& app, Ui& ui, const Checked& checked) {
  {
    auto state = app->state().borrow_mut();
    state->update_available = checked.release;
    state->update_policy = checked.release ? checked.required_update : std::nullopt;
  }
  shell::refresh_bell(app, ui);
}

void background_update(const AppPtr& app, Ui& ui, Release release) {
  if (!app->update_context()) return;
  {
    auto state = app->state().borrow_mut();
    if (state->downloading) return;
    state->downloading = true;
    state->downloading_version = release.version;
    state->download_fraction = -1;
    state->download_text = "Starting the download...";
  }
  shell::refresh_bell(app, ui);
  auto shared = std::make_shared<const Release>(std::move(release));
  widgets::background(
      ui,
      [us = app->update_context(), shared, progress = progress_poster(app, ui)] {
        return dori_system::update_flow::prepare_in_background(*us, *shared, progress);
      },
      [weak = std::weak_ptr<App>(app), shared](Ui& u, Background outcome) {
        if (const AppPtr a = weak.lock()) on_prepared(a, u, *shared, outcome);
      });
}

void quit_after_delay(Ui& ui, double ms) {
  ui.after_delay(ms, [](Ui& u) {
    u.request_quit();
    u.wake();
  });
}

double progress_fraction(const dori_system::update_service::Progress& p) {
  return p.total > 0 ? std::min(1.0, static_cast<double>(p.done) / static_cast<double>(p.total)) : -1;
}

std::string progress_text(const dori_system::update_service::Progress& p) {
  return dori_system::game::format_download_progress(
      dori_system::game::DownloadProgress{p.done, p.total, static_cast<double>(p.speed), p.attempt});
}

}  // namespace dori_launcher::app
