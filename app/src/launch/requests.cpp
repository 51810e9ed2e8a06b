// Launch requests of the command line, the single-instance listener and AI
// agents, made into an ordinary Play.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::launch {
namespace {

// With a wait of 500 ms before each retry this gives sign-in about 60 seconds.
constexpr std::uint32_t kSignInRetries = 120;
constexpr double kRetryMs = 500;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The words are views into the text and are valid only as long as it is. Runs of blanks count as
// one gap, so no empty word comes out.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !blank(text[at])) ++at;
    if (at > start) out.push_back(text.substr(start, at - start));
  }
  return out;
}

// 0 to 65535, an optional leading "+", digits only.
std::optional<std::uint16_t> port_number(std::string_view text) {
  // from_chars doesn't accept a leading plus, so it is removed here, once: "+80" gives 80, while
  // "++80" fails the digit test.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code catches numbers too long for unsigned long, the last test those from 65536 up.
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool has(const std::vector<std::string_view>& options, std::string_view word) {
  return std::find(options.begin(), options.end(), word) != options.end();
}

// The first profile whose id, else whose name, equals the text ignoring
// ASCII letter case (a missing id or name counts as empty).
std::optional<dori_core::instance::Instance> find_by_text(const std::vector<dori_core::instance::Instance>& all,
                                                          const std::string& text) {
  // Two separate passes, so an id beats a name wherever it stands in the list: for "abc", a second
  // profile with that id wins over a first one with that name.
  for (const auto& p : all) {
    if (dori::ascii::equal_ignoring_case(p.id.value_or(""), text)) return p;
  }
  for (const auto& p : all) {
    if (dori::ascii::equal_ignoring_case(p.name.value_or(""), text)) return p;
  }
  return std::nullopt;
}

}  // namespace

// A request is the profile's id or name, optionally followed by a tab and options. "My Pack", a
// tab and "--ai-port 4000" start "My Pack" for an AI on port 4000. Only the tab separates the two,
// so names may contain spaces.
void launch_from_ai(dori_ui::ui::Ui& ui, std::string_view request) {
  const app::AppPtr app = app::app();
  std::string profile_text;
  std::vector<std::string_view> options;
  if (const std::size_t tab = request.find('\t'); tab != std::string_view::npos) {
    profile_text = std::string(trimmed(request.substr(0, tab)));
    options = words(request.substr(tab + 1));
  } else {
    profile_text = std::string(trimmed(request));
  }
  std::optional<std::uint16_t> port;
  // The flag needs a word after it, so one at the very end is ignored. The first valid port ends
  // the search; after an invalid one a later flag still counts.
  for (std::size_t i = 0; i + 1 < options.size() && !port; ++i) {
    if (options[i] == "--ai-port") port = port_number(options[i + 1]);
  }
  // A hidden window or a valid port is enough to make this an AI launch, even without "--ai", and
  // so to bring it under the AI Access setting below.
  const bool ai = has(options, "--ai") || has(options, "--hidden") || port.has_value();
  const auto settings = app::load_launcher_settings(app->env().data_dir);
  // "--hidden" beats "--visible" when both are given; with neither, the setting decides.
  const bool hidden = has(options, "--hidden") ? true : has(options, "--visible") ? false : settings.ai_hidden;
  if (ai && !settings.ai_access) {
    log_info("--launch " + profile_text + " --ai: AI launches are off (launcher Settings > AI Access)");
    if (app->has_shell()) {
      widgets::toast(ui, app->shell(), "info", "#f7c04a",
                     "An AI tried to start " + profile_text + " - turn on Settings > AI Access to allow it");
    }
    return;
  }
  // The mode is 0 for a visible AI launch, 1 for a hidden one and 2 for an ordinary one, which
  // launch_by_name turns back into an AiMode. Port 0 stands for no port given.
  launch_by_name(app, ui, profile_text, port.value_or(0), ai ? (hidden ? 1 : 0) : 2, 0);
}

void launch_by_name(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& profile_text, std::uint16_t port,
                    std::uint8_t mode, std::uint32_t attempt) {
  // An empty request names no profile (it would match one without id).
  if (profile_text.empty()) {
    log_info("--launch " + profile_text + ": no profile with that id or name");
    return;
  }
  // At program start the account may not be there yet, so the request calls itself again with the
  // next attempt number. After the last retry it goes on without an account, so that the log below
  // can tell an unknown profile from a missing sign-in.
  if (!app->account() && attempt < kSignInRetries) {
    ui.after_delay(kRetryMs, [profile_text, port, mode, attempt](dori_ui::ui::Ui& u) {
      launch_by_name(app::app(), u, profile_text, port, mode, attempt + 1);
    });
    return;
  }
  // The profiles' records are read on a worker.
  widgets::background(
      ui,
      [data = app->env().data_dir, profile_text] {
        return find_by_text(dori_core::instance::load_all(data), profile_text);
      },
      [profile_text, port, mode](dori_ui::ui::Ui& u, const std::optional<dori_core::instance::Instance>& found) {
        const app::AppPtr current = app::app();
        // The account is looked at again, because the retries may have run out or it may have gone
        // while the profiles were read.
        if (!found || !current->account()) {
          log_info("--launch " + profile_text + ": " + (found ? "not signed in" : "no profile with that id or name"));
          return;
        }
        log_info("--launch: starting " + found->name.value_or(""));
        std::optional<AiMode> ai;
        if (mode != 2) ai = AiMode{port, mode == 1};
        // A request carries no server, so the game starts without joining one. From here the usual
        // checks of a Play apply.
        play_selected(current, u, *found, std::nullopt, ai);
      });
}

}  // namespace dori_launcher::launch
