#pragma once
// A money pile beside a cash desk; its ordered children are the money bundles. A paying
// customer asks for one more bundle; the request is served by showing the first hidden
// bundle, and waits while every bundle is shown. A pile holds at most one request.

#include <string_view>

#include "engine/core/component.h"

namespace game {

/// What one money bundle is worth, in money units.
inline constexpr int kBundleValue = 10;

class moneyGrubuKontrolu : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "moneyGrubuKontrolu";

  /// A request to show one more bundle; set by customers, cleared when served.
  bool paraEklensinMi = false;

  template <class V>
  void fields(V& v) {
    v("paraEklensinMi", paraEklensinMi);
  }

  /// Serves a waiting request with the first hidden bundle, if there is one.
  void onFrame() override;
};

}  // namespace game
