#pragma once
// The HUD's switch for the game's sounds or for its music: a screen button's operation turns
// it over, the choice is kept in the progress store ("SesKapali" or "MuzikKapali") and the
// engine's audio service mutes what it names. The label says the state.
//
// Applies the stored choice when it starts, so a muted game stays muted from its first frame.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

class MuteButton : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "MuteButton";

  /// False: the switch for the sounds; true: for the music.
  bool music = false;
  engine::Ref<engine::Text> label;
  std::string onText;
  std::string offText;

  template <class V>
  void fields(V& v) {
    v("music", music);
    v("label", label);
    v("onText", onText);
    v("offText", offText);
  }

  template <class O>
  static void operations(O& o) {
    o("Toggle", &MuteButton::Toggle);
  }

  /// Turns the sound (or the music) off when it is on, on when it is off, and stores that.
  void Toggle();
  /// Whether what this switch names is muted now, as stored.
  bool muted() const;

  void onStart() override;

 private:
  std::string_view key() const;
  void apply(bool off);
};

}  // namespace game
