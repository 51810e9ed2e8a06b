// Stand-in until the file operations land.
#include "dori/launcher/screens/instance/packs/file_ops.hpp"

namespace dori_launcher::screens::instance::packs {

// Touches no file and only runs the refresh; both the pointer and the function it holds may be
// empty.
void set_file_enabled(dori_ui::ui::Ui& ui, const dori_core::instance::Instance&, const std::filesystem::path&,
                      dori_ui::node::NodeId, const ListRefresh& refresh) {
  if (refresh && *refresh) (*refresh)(ui);
}

// Returns false for every path, with nothing removed.
bool remove_file(dori_ui::ui::Ui&, const dori_core::instance::Instance&, const std::filesystem::path&) { return false; }

void report_file_error(dori_ui::ui::Ui&, const dori_core::instance::Instance&, const std::filesystem::path&,
                       std::string_view, const std::error_code&) {}

// Does nothing, so any stored choice stays as it is.
void forget_shader_choice(const std::filesystem::path&) {}

}  // namespace dori_launcher::screens::instance::packs
