/*
 * Keeps the run's score and diamond counters and adds them to running totals in the world's
 * progress store. Creation and destruction enter and clear the component in GameSingletons, which
 * instance() reads, so callers must expect null. The score methods ask the PlayerController for
 * its flags and treat a missing player as flags unset.
 */
#include "game/core/GameController.h"

#include "engine/core/world.h"
#include "game/core/GameSingletons.h"
#include "game/core/keys.h"
#include "game/economy/PlayerController.h"

namespace game {

GameController* GameController::instance(engine::World& world) {
  return world.service<GameSingletons>().game;
}

void GameController::onCreate() { GameSingletons::enter(*this, &GameSingletons::game); }

void GameController::onDestroy() { GameSingletons::leave(*this, &GameSingletons::game); }

void GameController::onStart() {
  isContinue = false;
  _kameraHareketli = false;
}

void GameController::SetScore(int eklenecekScore) {
  const PlayerController* player = PlayerController::instance(world());
  if (player != nullptr && player->collectibleVarMi) {
    score += eklenecekScore;
  }
}

void GameController::ScoreCarp(int katsayi) {
  const PlayerController* player = PlayerController::instance(world());
  if (player != nullptr && player->xVarMi) {
    score *= katsayi;
  }
  // Runs with or without the multiplication: a score of 30 with katsayi 2 adds 60 to the total, or
  // 30 while xVarMi is unset.
  engine::Store& store = world().store();
  store.setInt(keys::kTotalScore, store.getInt(keys::kTotalScore) + score);
}

void GameController::SetElmas(int eklenecekElmas) {
  elmas += eklenecekElmas;
  engine::Store& store = world().store();
  store.setInt(keys::kTotalElmas, store.getInt(keys::kTotalElmas) + eklenecekElmas);
}

}  // namespace game
