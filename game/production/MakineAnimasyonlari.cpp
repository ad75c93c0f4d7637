#include "game/production/MakineAnimasyonlari.h"

#include "engine/core/world.h"
#include "engine/renderer.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/production/EffectCopy.h"

namespace game {

namespace {

constexpr float kStepSeconds = 0.01f;
constexpr float kBeltStep = 0.01f;
constexpr float kBellowsStep = 0.05f;
// The two bellows' scales always add up to this.
constexpr float kBellowsSum = 1.3f;
constexpr float kBellowsTop = 1.0f;
constexpr float kBellowsBottom = 0.3f;
constexpr float kLampFactor = 5.0f;

// Adding to the world z angle (rotations apply y, then x, then z) is a turn about the
// object's own z axis: world * Rz = parent * (local * Rz), so the local rotation takes the
// turn alone, without a round trip through the world angles.
void turnAboutZ(engine::Object& object, const engine::Quat& turn) {
  object.setLocalRotation(object.localRotation() * turn);
}

engine::Quat turnOf(float degrees) {
  return glm::angleAxis(glm::radians(degrees), engine::Vec3(0.0f, 0.0f, 1.0f));
}

// The gears' turn per step, made again only when `_donusHizi` changed.
const engine::Quat& gearTurn(float degrees, float& madeFor, engine::Quat& turn) {
  if (!engine::sameBits(degrees, madeFor)) {
    madeFor = degrees;
    turn = turnOf(degrees);
  }
  return turn;
}

}  // namespace

void MakineAnimasyonlari::onStart() {
  _korukHizi = 0.01f;
  _bandHizi = 0.0f;
  _donusHizi = 1.0f;
  _korukYonu = false;
}

void MakineAnimasyonlari::onPhysics() {
  const bool running = GameController::running(world());
  if ((running && _animCalisma) != postedRunning_) postRunning(running && _animCalisma);
  if (!running || !_animCalisma) return;
  _timer += world().deltaTime();
  if (_timer > kStepSeconds) {
    _timer = 0.0f;
    animationStep();
  }
}

void MakineAnimasyonlari::postRunning(bool running) {
  postedRunning_ = running;
  GameEvent e = GameEvent::at(GameEventKind::MachineRunning, object());
  e.value = running ? 1 : 0;
  postGameEvent(world(), e);
}

void MakineAnimasyonlari::animationStep() {
  scrollBelts();
  turnGears();
  if (pamukMakinesiMi) pumpBellows();
}

void MakineAnimasyonlari::scrollBelts() {
  _bandHizi += kBeltStep;
  if (auto* renderer = ustBantRenderer_.on(_ustBant)) renderer->textureOffset = {_bandHizi, 0.0f};
  if (auto* renderer = altBantRenderer_.on(_altBant)) renderer->textureOffset = {_bandHizi, 0.0f};
}

void MakineAnimasyonlari::turnGears() {
  if (_carkListesi.empty()) return;
  const engine::Quat& turn = gearTurn(_donusHizi, gearTurnFor_, gearTurn_);
  for (const engine::Ref<engine::Object>& gear : _carkListesi) {
    if (gear) turnAboutZ(*gear, turn);
  }
}

// One half of the swing per step: a turn at the top or the bottom changes the direction
// for the next step, it does not move the bellows back in the same step.
void MakineAnimasyonlari::pumpBellows() {
  if (!_korukYonu) {
    _korukHizi += kBellowsStep;
    setBellowsScales();
    if (_korukHizi > kBellowsTop) {
      _korukYonu = true;
      if (_korukefekt1) playEffectCopy(world(), *_korukefekt1);
    }
    return;
  }
  _korukHizi -= kBellowsStep;
  setBellowsScales();
  if (_lamba) turnAboutZ(*_lamba, turnOf(kLampFactor * _donusHizi));
  if (_korukHizi < kBellowsBottom) {
    _korukYonu = false;
    if (_korukefekt2) playEffectCopy(world(), *_korukefekt2);
  }
}

void MakineAnimasyonlari::setBellowsScales() {
  if (_koruk1) _koruk1->setLocalScale({1.0f, _korukHizi, 1.0f});
  if (_koruk2) _koruk2->setLocalScale({1.0f, kBellowsSum - _korukHizi, 1.0f});
}

}  // namespace game
