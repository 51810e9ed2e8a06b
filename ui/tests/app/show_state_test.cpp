/*
 * Checks how a window event and the SDL window flags combine into a maximized and a minimized
 * state. The event wins over the flags in what it tells for certain, since the flags may lag
 * behind it.
 */
#include "app/show_state.hpp"

#include <gtest/gtest.h>

namespace dori_ui::app {
namespace {

TEST(ShowState, TheEventCorrectsWhatTheFlagsSay) {
  struct Case {
    const char* name;
    Uint8 event;
    Uint32 flags;
    WindowShowState expected;
  };
  const Uint32 max = SDL_WINDOW_MAXIMIZED;
  const Uint32 min = SDL_WINDOW_MINIMIZED;
  // An empty maximized value means the event leaves it open: a minimize gives nullopt even with
  // the maximized flag set. A restore or show clears minimized but still reads maximized from the
  // flags.
  const Case cases[] = {
      {"a resize reads the flags", SDL_WINDOWEVENT_SIZE_CHANGED, max, {true, false}},
      {"a resize of a normal window", SDL_WINDOWEVENT_SIZE_CHANGED, 0, {false, false}},
      {"minimized says nothing of maximized", SDL_WINDOWEVENT_MINIMIZED, max, {std::nullopt, true}},
      {"minimized before the flags follow", SDL_WINDOWEVENT_MINIMIZED, 0, {std::nullopt, true}},
      {"maximized is never minimized", SDL_WINDOWEVENT_MAXIMIZED, min, {true, false}},
      {"restored from minimized", SDL_WINDOWEVENT_RESTORED, min, {false, false}},
      {"restored, already maximized again", SDL_WINDOWEVENT_RESTORED, max | min, {true, false}},
      {"shown is never minimized", SDL_WINDOWEVENT_SHOWN, min, {false, false}},
      {"shown maximized", SDL_WINDOWEVENT_SHOWN, max | min, {true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(show_state(c.event, c.flags), c.expected) << c.name;
}

}  // namespace
}  // namespace dori_ui::app
