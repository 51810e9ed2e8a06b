#pragma once
// Requests on their way (the friends', party's and clips' actions, content
// installs): one at a time for each path and what it is about, whichever
// page, row, key or button asks, also from a page built again meanwhile.
// They belong to the UI that sent them: a later UI on the thread starts its
// own. UI thread.

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::on_its_way {

// A request's path and the player, party or clip it is about (empty for
// one's own).
using Request = std::pair<std::string, std::string>;

// Marks the request on its way; false, with nothing changed, when it is
// already.
bool begin(const dori_ui::ui::Ui& ui, const Request& request);
// Its answer is in: it may be sent again.
void end(const dori_ui::ui::Ui& ui, const Request& request);
// Whether the request is on its way from this UI.
bool pending(const dori_ui::ui::Ui& ui, const Request& request);
// Whether any request of the UI is on its way.
bool any(const dori_ui::ui::Ui& ui);

// Where the answers of requests on their way go: the controls built last
// for each (a dialog opened again, a row built again), so the answer
// reaches what is shown now. One per kind of control and thread.
template <class Shown>
class Receivers {
 public:
  // The request's answer goes to `shown`, instead of any before it.
  void hear(const Request& request, Shown shown) { shown_.insert_or_assign(request, std::move(shown)); }
  // The answer is in: the request may be sent again. Where to show it, when
  // the request was this UI's.
  std::optional<Shown> done(const dori_ui::ui::Ui& ui, const Request& request) {
    if (!pending(ui, request)) return std::nullopt;
    end(ui, request);
    auto shown = shown_.extract(request);
    return shown ? std::optional<Shown>(std::move(shown.mapped())) : std::nullopt;
  }

 private:
  std::map<Request, Shown> shown_;
};

}  // namespace dori_launcher::screens::social::on_its_way
