#include "game/core/GameController.h"

#include "engine/core/world.h"
#include "game/core/keys.h"
#include "game/economy/PlayerController.h"

namespace game {

void GameController::onCreate() {
  if (instance == nullptr) instance = this;
}

void GameController::onDestroy() {
  if (instance == this) instance = nullptr;
}

void GameController::onStart() {
  isContinue = false;
  _kameraHareketli = false;
}

void GameController::SetScore(int eklenecekScore) {
  if (PlayerController::instance != nullptr && PlayerController::instance->collectibleVarMi) {
    score += eklenecekScore;
  }
}

void GameController::ScoreCarp(int katsayi) {
  if (PlayerController::instance != nullptr && PlayerController::instance->xVarMi) {
    score *= katsayi;
  }
  engine::Store& store = world().store();
  store.setInt(keys::kTotalScore, store.getInt(keys::kTotalScore) + score);
}

void GameController::SetElmas(int eklenecekElmas) {
  elmas += eklenecekElmas;
  engine::Store& store = world().store();
  store.setInt(keys::kTotalElmas, store.getInt(keys::kTotalElmas) + eklenecekElmas);
}

}  // namespace game
