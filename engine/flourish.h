#pragma once
// Flourishes: what the world shows for a moment as reward and is no part of the game: a figure
// that rises and fades over a spot, a burst of particles, a ring on a pad that fills as it is
// paid, a label drawn counting toward its text. The game's feedback (game/core/GameRewards)
// leaves them here and render/ draws them; no object is made and no state the game reads is
// touched, so a run is the same with them or without.
//
// Reached through the world: world.service<engine::Flourishes>(); the renderer looks with
// findService and draws nothing while there is none.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"
#include "engine/effect.h"

namespace engine {

class Flourishes final : public WorldService {
 public:
  /// A text that rises from `position` and fades out over `duration` seconds from `start`.
  struct RisingText {
    std::string text;
    Vec3 position{0.0f};
    double start = 0.0;
    float duration = 1.0f;
    Vec4 color{1.0f};
  };
  /// A burst of particles drawn as an Effect of `style` would be, from `start` on.
  struct Burst {
    EffectStyle style = EffectStyle::Confetti;
    Vec3 position{0.0f};
    double start = 0.0;
    float duration = 1.0f;
    int particles = 24;
    float speed = 3.0f;
    Vec4 color{1.0f};
    /// Picks the particles' directions, so each burst differs and stays the same every frame.
    std::uint64_t seed = 0;
  };
  /// A flat ring lying on the floor around `centre` whose arc shows `fraction` (0..1) done.
  struct Gauge {
    Vec3 centre{0.0f};
    float radius = 1.0f;
    float fraction = 0.0f;
  };

  explicit Flourishes(World& world) : world_(world) {}
  int order() const override { return service_order::kFlourishes; }
  /// Forgets the marks that are over.
  void frameStep(float /*dt*/) override;

  /// Shows `text` from now on (its start is the world's time).
  void rise(RisingText text);
  /// Plays `burst` from now on; a burst with no seed gets one of its own.
  void burst(Burst burst);

  /// The marks still showing.
  const std::vector<RisingText>& texts() const { return texts_; }
  const std::vector<Burst>& bursts() const { return bursts_; }

  /// The rings on the pads, as the game last set them.
  std::vector<Gauge> gauges;
  /// Texts to draw in place of a label's own, by the label object's serial: the label keeps
  /// its text (the game and its tests read it) and the screen shows this one.
  std::unordered_map<std::uint64_t, std::string> shownText;

 private:
  World& world_;
  std::vector<RisingText> texts_;
  std::vector<Burst> bursts_;
  std::uint64_t lastSeed_ = 0;
};

inline void Flourishes::rise(RisingText text) {
  text.start = world_.time();
  texts_.push_back(std::move(text));
}

inline void Flourishes::burst(Burst burst) {
  burst.start = world_.time();
  if (burst.seed == 0) burst.seed = ++lastSeed_;
  bursts_.push_back(burst);
}

inline void Flourishes::frameStep(float /*dt*/) {
  const double now = world_.time();
  std::erase_if(texts_, [now](const RisingText& t) { return now - t.start >= t.duration; });
  std::erase_if(bursts_, [now](const Burst& b) { return now - b.start >= b.duration; });
}

}  // namespace engine
