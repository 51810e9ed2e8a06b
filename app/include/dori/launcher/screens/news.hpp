#pragma once
// The News page's entry points used by other pages.

#include "dori/core/json.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news {

// Opens the post on the News page and records it as seen. UI thread.
void mark_seen(dori_ui::ui::Ui& ui, const dori_core::Json& post);

}  // namespace dori_launcher::screens::news
