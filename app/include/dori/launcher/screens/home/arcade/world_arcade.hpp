#pragma once
// Home's card with the game library's arcade: an arcade of the card's
// interface that owns a `dori_world::arcade::Arcade` and passes every call
// on to it, then copies what the card reads (open, active, fullscreen,
// frames, the chrome's fade, the events) into the card's view.

#include <memory>

#include "dori/launcher/screens/home/arcade/arcade.hpp"
#include "dori/world/arcade/arcade.hpp"

namespace dori_launcher::screens::home::arcade {

class WorldArcade final : public Arcade {
 public:
  explicit WorldArcade(const ArcadeSetup& setup);

  dori_world::arcade::Arcade& game() { return arcade_; }

  bool on_key(KeyCode key, int phase, bool modifier) override;
  void on_pointer(double x, double y, int kind, int button) override;
  void on_wheel(double x, double y, double delta_x, double delta_y) override;
  void show() override;
  void step(std::uint64_t now_ns) override;
  void paint(dori_canvas::gfx::Canvas& canvas, double width, double height) override;
  void resize(double width, double height) override;
  void close() override;
  void save() override;
  void request_step() override;
  void toggle_expanded() override;
  void stop() override;
  void set_skin(Sprites sprites) override;
  std::function<std::shared_ptr<SaveRead>()> save_reader() override;
  void take_save(std::shared_ptr<SaveRead> read) override;
  void flush_saves() override;

 private:
  // The card's view of the arcade, after every call.
  void sync();

  dori_world::arcade::Arcade arcade_;
  std::shared_ptr<dori_world::coop::Host> host_;
};

// Registers "Monocraft" (regular and bold) and the Geist faces the arcade
// measures with the drawing layer, once per process.
void register_monocraft();

// The factory the launcher installs: registers the fonts, then makes a
// WorldArcade.
ArcadeFactory world_arcade_factory();

}  // namespace dori_launcher::screens::home::arcade
