/*
 * Plays short guided looks at pairs of scene points. The four public sequences differ only in
 * their points and first arrow height, and all run through one shared routine that marks the
 * camera as moving, visits both points and then restores the view.
 */
#include "game/tutorial/OnBoardingController.h"

#include "engine/camera.h"
#include "engine/core/world.h"
#include "game/core/GameController.h"
#include "game/core/tags.h"

namespace game {

void OnBoardingController::onStart() {
  if (engine::Object* camera = world().findWithTag(engine::kMainCameraTag)) {
    _cameraMovement = camera->getComponent<CameraMovement>();
  }
  if (_onBoardingOku) _onBoardingOku->setActive(false);
}

engine::Sequence OnBoardingController::StartOnBoarding() {
  return show(_stuffKonum, 2.0f, _sezlongKonum);
}

engine::Sequence OnBoardingController::HamDeriIsleme() {
  return show(_hamMandaDerisi, 0.0f, _islemeMakinesiGiris);
}

engine::Sequence OnBoardingController::AyakkabiUretimi() {
  return show(_islemeCikis, 0.0f, _ayakkabiMakinesiGiris);
}

engine::Sequence OnBoardingController::reyonaTasi() {
  return show(_ayakkabimakinesiCikis, 0.0f, _reyon);
}

// Runs as a sequence of whichever component started it; the handles it reads may go null
// meanwhile, so each step checks them again.
engine::Sequence OnBoardingController::show(engine::Ref<engine::Object> first, float arrowHeight,
                                            engine::Ref<engine::Object> second) {
  // A handle to this component that can be tested after each wait, when the component may be gone.
  engine::Ref<OnBoardingController> self = this;
  // The world outlives every sequence; this component may not.
  engine::World& world = this->world();
  // Uses the point's x and z but replaces its y with the given height. An empty point leaves
  // camera and arrow where they were.
  auto step = [&](engine::Ref<engine::Object> point, float height) {
    if (!self) return;
    if (self->_cameraMovement && point) self->_cameraMovement->KamerayiYonlendir(*point);
    if (self->_onBoardingOku && point) {
      const engine::Vec3 p = point->position();
      self->_onBoardingOku->setPosition({p.x, height, p.z});
    }
  };

  if (GameController* game = GameController::instance(world)) game->_kameraHareketli = true;
  step(first, arrowHeight);
  // Shown only after the first step has placed it, so it does not appear at its old position.
  if (_onBoardingOku) _onBoardingOku->setActive(true);
  co_await engine::wait(3.0f);

  step(second, 0.0f);
  co_await engine::wait(3.0f);

  if (self) {
    if (self->_onBoardingOku) self->_onBoardingOku->setActive(false);
    if (self->_cameraMovement) self->_cameraMovement->KamerayiResetle();
  }
  // Outside the test of `self`, so the game flag is cleared even when this component has gone.
  if (GameController* game = GameController::instance(world)) game->_kameraHareketli = false;
}

}  // namespace game
