#include "engine/physics/triggers/trigger_pairs.h"

#include <algorithm>
#include <tuple>

namespace engine {
namespace {

bool endBefore(const PairEnd& a, const PairEnd& b) {
  return std::tie(a.serial, a.order) < std::tie(b.serial, b.order);
}

}  // namespace

// Inlined into the sort and the merge below, which call it a few thousand times a step.
inline bool TriggerPairs::before(const Pair& a, const Pair& b) {
  return std::tie(a.first.serial, a.first.order, a.second.serial, a.second.order) <
         std::tie(b.first.serial, b.first.order, b.second.serial, b.second.order);
}

void TriggerPairs::overlap(const PairEnd& a, const PairEnd& b) {
  if (endBefore(b, a)) {
    current_.push_back({b, a});
  } else {
    current_.push_back({a, b});
  }
}

const std::vector<TriggerReport>& TriggerPairs::finishStep() {
  // The backend lists its overlaps in this order already, each pair once, as a rule: one
  // pass sees that, and only another list is sorted and rid of repeats.
  const auto less = [](const Pair& a, const Pair& b) { return before(a, b); };
  if (std::adjacent_find(current_.begin(), current_.end(), [](const Pair& a, const Pair& b) {
        return !before(a, b);
      }) != current_.end()) {
    std::sort(current_.begin(), current_.end(), less);
    current_.erase(
        std::unique(current_.begin(), current_.end(),
                    [](const Pair& a, const Pair& b) { return !before(a, b) && !before(b, a); }),
        current_.end());
  }
  reports_.clear();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < current_.size() || j < last_.size()) {
    if (j == last_.size() || (i < current_.size() && before(current_[i], last_[j]))) {
      reports_.push_back({current_[i].first, current_[i].second, World::Contact::Enter});
      ++i;
    } else if (i == current_.size() || before(last_[j], current_[i])) {
      reports_.push_back({last_[j].first, last_[j].second, World::Contact::Exit});
      ++j;
    } else {
      reports_.push_back({current_[i].first, current_[i].second, World::Contact::Stay});
      ++i;
      ++j;
    }
  }
  last_.swap(current_);
  return reports_;
}

void TriggerPairs::forget(int volume) {
  std::erase_if(last_, [volume](const Pair& p) {
    return p.first.volume == volume || p.second.volume == volume;
  });
}

}  // namespace engine
