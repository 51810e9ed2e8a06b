/*
 * Redeems a friend's code left in config/pending-referral.txt. start_friend_code_task runs
 * redeem_pending_code in the background, which waits for a session, reads and trims the code, and
 * sends it to the store. The file serves as the retry state: it is deleted once the matter is
 * closed and kept while another try could help. Only an error message comes back to the UI, as a
 * toast.
 */
#include "dori/launcher/app/friend_code.hpp"

#include <system_error>
#include <thread>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {

namespace {

bool testing(const dori_net::core::ServiceContext& net) { return net.social && net.social->flag(); }

// A session token and the service switched on.
bool session_ready(const dori_net::core::ServiceContext& net, const std::filesystem::path& data_dir) {
  return net.core && net.core->token->get().has_value() && dori_core::network::server_url(data_dir).has_value();
}

// The service answered for good: the code is not worth another try.
bool settled(std::uint16_t status) { return status != 0 && status != 401 && (status < 500 || status > 599); }

}  // namespace

std::optional<std::string> redeem_pending_code(const dori_net::core::ServiceContext& net,
                                               const std::filesystem::path& data_dir, SessionWait wait) {
  // Readiness is checked before each sleep, so a ready session costs no wait. With 3 rounds and a
  // pause of 2 s the wait ends after about 6 s at most; 0 rounds do not wait.
  for (int round = 0; round < wait.rounds; ++round) {
    if (testing(net) || session_ready(net, data_dir)) break;
    std::this_thread::sleep_for(wait.pause);
  }
  const std::filesystem::path file = data_dir / "config" / "pending-referral.txt";
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  // The loop above also ends when its rounds run out, hence the second check. The file stays for a
  // later call.
  if (!testing(net) && !session_ready(net, data_dir)) return std::nullopt;
  const dori::Result<std::string> text = dori_core::files::read_file(file);
  if (!text || !dori::utf8::valid(*text)) return std::nullopt;
  const std::string code(dori_core::files::trim_java(*text));
  if (code.empty() || !net.store) {
    std::filesystem::remove(file, error);
    return std::nullopt;
  }
  const auto redeemed = dori_net::social::store::redeem_referral(*net.store, code);
  if (redeemed) {
    std::filesystem::remove(file, error);
    return std::nullopt;
  }
  // A status such as 404 deletes the file; 0, 401 and 503 keep it for another try. The message is
  // returned in both cases.
  if (settled(redeemed.error().status)) std::filesystem::remove(file, error);
  return redeemed.error().message;
}

void start_friend_code_task(const AppPtr& app, dori_ui::ui::Ui& ui) {
  if (!app->net()) return;
  widgets::background(
      ui, [net = app->net(), data_dir = app->env().data_dir] { return redeem_pending_code(*net, data_dir); },
      [](dori_ui::ui::Ui& u, std::optional<std::string> message) {
        const AppPtr a = dori_launcher::app::app();
        // No message means that the code was redeemed or that nothing could be tried, and neither
        // is shown. The shell is checked on arrival because the toast needs its window root.
        if (!message || !a->has_shell()) return;
        widgets::toast(u, a->shell_handles().window_root, "check", "#3DDC97", "Friend's code: " + *message);
      });
}

}  // namespace dori_launcher::app
