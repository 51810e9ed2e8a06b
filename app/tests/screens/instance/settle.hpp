#pragma once
// Running a Ui's posted tasks until background completions have landed.

#include "dori/testsupport/wait.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::test_ui {

// Runs the posted tasks until `done` holds; false when it never did.
template <class P>
bool settle(dori_ui::ui::Ui& ui, P done) {
  return dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    return done();
  });
}

}  // namespace dori_launcher::screens::instance::test_ui
