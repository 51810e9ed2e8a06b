/*
 * Declares the tick and draw functions of the individual kill effects, so that the code choosing a
 * kind and the files that implement it agree on the signatures. A tick gets only the effect's
 * state, which it advances by adding particles; a draw also gets the colour choice and the list it
 * appends commands to.
 */
#pragma once
// The kinds' cases of the tick and the draw (each draw ends with the frame tail).

#include <cstdint>

namespace dori_ui::effects {
// References need no full type, so this header gets by without the heavier ones; an implementation
// must include them itself.
class DrawList;
}

namespace dori_ui::effects::kill {

struct KillFx;

void tick_shatter(KillFx& fx);
// The state is not const here because the frame tail sorts and then empties its cube buffer.
void draw_shatter(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_orbital(KillFx& fx);
void draw_orbital(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_black_hole(KillFx& fx);
void draw_black_hole(KillFx& fx, std::int32_t choice, DrawList& list);
// Declared with a tick alone, as is tick_voxel_break.
void tick_phoenix(KillFx& fx);
void tick_reaper(KillFx& fx);
void draw_reaper(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_glitch(KillFx& fx);
void draw_glitch(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_supernova(KillFx& fx);
void draw_supernova(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_meteor(KillFx& fx);
void draw_meteor(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_jackpot(KillFx& fx);
void draw_jackpot(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_frostbite(KillFx& fx);
void draw_frostbite(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_tornado(KillFx& fx);
void draw_tornado(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_grave(KillFx& fx);
void draw_grave(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_thunder(KillFx& fx);
void draw_thunder(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_shadow(KillFx& fx);
void draw_shadow(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_katana(KillFx& fx);
void draw_katana(KillFx& fx, std::int32_t choice, DrawList& list);
void tick_voxel_break(KillFx& fx);
void tick_line_clear(KillFx& fx);
void draw_line_clear(KillFx& fx, std::int32_t choice, DrawList& list);
// This draw and the two after it have no tick of their own here.
void draw_block_rocket(KillFx& fx, std::int32_t choice, DrawList& list);
void draw_gg(KillFx& fx, std::int32_t choice, DrawList& list);
void draw_vortex(KillFx& fx, std::int32_t choice, DrawList& list);

}  // namespace dori_ui::effects::kill
