#pragma once
// The button that gives the title, loading or lists screen the player's own
// background picture: the open-file panel, the checks of the chosen file
// and its copy into the pictures folder as <screen>.<ext>.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"

namespace dori_launcher::screens::customize {

// "Change" when the screen has a picture, else "Choose..."; a click opens the
// panel ("Background picture") and hands its answer to picture_chosen.
RowControl picture_buttons(dori_ui::ui::Ui& ui, const PagePtr& page, std::string_view screen);

// The panel's answer (only the first path counts; none is a cancel): the
// checks and the copy run on a background task, then the cards are rebuilt,
// or a failure is told in a toast at the button. UI thread.
void picture_chosen(dori_ui::ui::Ui& ui, const PagePtr& page, const std::string& screen,
                    dori_ui::node::NodeId button, const std::vector<std::string>& chosen);

// The task's work, for a worker thread: own_picture::copy_in of the chosen
// file (named .png, .jpg, .jpeg, .gif or .bmp) as <screen>.<ext> in the
// pictures folder (made when missing). The text to show on failure; nothing
// on success.
std::optional<std::string> copy_screen_picture(const std::filesystem::path& folder, const std::string& screen,
                                               const std::filesystem::path& chosen);

}  // namespace dori_launcher::screens::customize
