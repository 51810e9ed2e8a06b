#pragma once
// Stacker (five falling-block pieces of four cubes circling the figure at
// rising heights, turning by quarter turns and popping in turn) and
// dominoes (a ring of 24 tiles on the ground that a wave topples one after
// another and stands up again half a cycle later). Both are drawn from the
// time alone: no particles, no state.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// Five pieces of four cells, each cell's (u, v) offset in cell units:
// straight, square, tee, ell and skew.
inline constexpr std::array<float, 40> STACKER_PIECES = {
    -1.5f, 0.0f,  -0.5f, 0.0f,  0.5f, 0.0f,  1.5f, 0.0f,   // straight
    -0.5f, -0.5f, 0.5f,  -0.5f, -0.5f, 0.5f, 0.5f, 0.5f,   // square
    -1.0f, -0.5f, 0.0f,  -0.5f, 1.0f, -0.5f, 0.0f, 0.5f,   // tee
    -0.5f, -1.0f, -0.5f, 0.0f,  -0.5f, 1.0f, 0.5f, -1.0f,  // ell
    -1.0f, -0.5f, 0.0f,  -0.5f, 0.0f, 0.5f,  1.0f, 0.5f};  // skew
// The pieces' own colours.
inline constexpr std::array<std::uint32_t, 5> STACKER_COLORS = {0x35D6F2, 0xF7D038, 0xA85CF0, 0xF58A2C, 0x5BD65B};

// How swollen piece i is at time t: 0, or up to 1 during its pop.
float stacker_pop(std::int32_t i, float t);
// How far tile i has toppled at time t: 0 standing, 1 lying.
float domino_fall(std::int32_t i, float t);

void draw_stacker(const Aura& aura, std::int32_t color, DrawSink& sink, float size);
void draw_dominoes(const Aura& aura, std::int32_t color, DrawSink& sink, float size);

}  // namespace dori_ui::effects::aura
