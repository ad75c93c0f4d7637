/*
 * Tells an item's kind by comparing child names in template order, so if two templates share a
 * name the lower index wins.
 */
#include "game/carry/ItemKinds.h"

namespace game {

int kindTemplateIndex(const std::vector<engine::Ref<engine::Object>>& templates,
                      const engine::Object& item) {
  const engine::Object* mark = item.child(0);
  // A null mark must leave here, because its name is read in the loop.
  if (mark == nullptr) return -1;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const engine::Object* kindTemplate = templates[i].get();
    const engine::Object* templateMark = kindTemplate != nullptr ? kindTemplate->child(0) : nullptr;
    if (templateMark != nullptr && templateMark->name() == mark->name()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace game
