#pragma once
// Orders UI tabs: a tab brought to the front takes a fixed sibling index.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class TabController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "TabController";

  int tabCount = 0;

  template <class V>
  void fields(V& v) {
    v("tabCount", tabCount);
  }

  /// Puts `tabObject` at sibling index `tabCount` (later siblings are drawn in front).
  void SetTabFront(engine::Object& tabObject) const { tabObject.setSiblingIndex(tabCount); }
};

}  // namespace game
