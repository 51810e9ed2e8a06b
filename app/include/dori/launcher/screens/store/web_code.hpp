#pragma once
// The one-time website sign-in code: a dialog over the main window that
// copies the code at once, shows it large and counts down its five minutes.
// One such dialog is open at a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::web_code {

inline constexpr std::int64_t kValidMs = 300'000;

// The code as shown: its first three characters, a space, then the rest.
std::string spaced(std::string_view code);
// The status line with `left_ms` to go: "{prefix}expires in {m}:{ss}", the
// prefix "Copied to your clipboard · " only when the first copy worked; the
// expired text once nothing is left.
std::string countdown_text(std::int64_t left_ms, bool copied, std::string_view expired);

// Closes the open code dialog, if any, and shows this one. UI thread.
void show(dori_ui::ui::Ui& ui, const std::string& code, const std::string& title, const std::string& heading,
          const std::string& message, const std::string& expired);
// Whether a code dialog is open now (a test look).
bool open();

}  // namespace dori_launcher::screens::store::web_code
