/*
 * Keeps the mute choice in the progress store alone and, at start and on each toggle, passes it on
 * to the audio service and the label.
 */
#include "game/core/MuteButton.h"

#include "engine/audio.h"
#include "engine/core/world.h"
#include "game/core/keys.h"

namespace game {

std::string_view MuteButton::key() const { return music ? keys::kMuzikKapali : keys::kSesKapali; }

bool MuteButton::muted() const { return world().store().getInt(key()) != 0; }

void MuteButton::onStart() { apply(muted()); }

void MuteButton::Toggle() {
  // Taken from the store, where a missing key reads 0, so the first toggle mutes.
  const bool off = !muted();
  world().store().setInt(key(), off ? 1 : 0);
  apply(off);
}

void MuteButton::apply(bool off) {
  engine::Audio& audio = world().service<engine::Audio>();
  if (music) {
    audio.setMusicMuted(off);
  } else {
    audio.setSoundMuted(off);
  }
  if (label) label->setText(off ? offText : onText);
}

}  // namespace game
