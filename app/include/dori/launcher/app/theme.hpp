#pragma once
// The theme style sheet of the App's current theme.

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

class App;

// Writes the theme's colour variables on the window root and the shell
// root and keeps "dori-corners.css" for its corner radius, from the App's
// theme, the launcher settings and the backdrop. Nothing without a shell.
void apply_theme(App& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
