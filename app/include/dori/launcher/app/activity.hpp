#pragma once
// Window activity: the idle release, the focus and minimised handlers, Home's key bindings and the bug
// report shortcut.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The shell window's focus, minimised and input handlers and the idle
// timer (with the idle release).
void install_window_activity(const AppPtr& app, dori_ui::ui::Ui& ui);
// B on Home and Shift+Command+B (with the emote wheel and the bug report).
void install_home_key_bindings(const AppPtr& app, dori_ui::ui::Ui& ui);
void install_bug_report_shortcut(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
