#pragma once
// Enter / stay / exit bookkeeping for trigger pairs, independent of the collision backend.
//
// Each physics step the backend lists the pairs of volumes that overlap; finishStep() compares
// them with the previous step's list: a new pair enters, a pair seen again stays, a pair that
// is gone exits. A volume that stops taking part is forgotten first, so its pairs vanish
// without an exit. Reports come in a stable order: by the creation serial of each volume's
// object and the volume's place among that object's components.

#include <cstdint>
#include <vector>

#include "engine/core/world.h"

namespace engine {

/// One volume of a pair, with what its reports and their order need.
struct PairEnd {
  std::uint64_t serial = 0;  // the object's creation serial
  int order = 0;             // the volume's index among its object's components
  int volume = -1;           // the physics proxy of the volume
  Object* object = nullptr;
};

struct TriggerReport {
  PairEnd first;
  PairEnd second;
  World::Contact contact = World::Contact::Enter;
};

class TriggerPairs {
 public:
  /// Starts a step's list of overlaps.
  void beginStep() { current_.clear(); }
  /// Notes that two volumes overlap in this step; either order, each pair once.
  void overlap(const PairEnd& a, const PairEnd& b);
  /// Compares this step's overlaps with the last step's and returns the reports in stable
  /// order. The returned list stays valid until the next finishStep().
  const std::vector<TriggerReport>& finishStep();
  /// Drops every remembered pair of `volume`, so it reports no exit (it stopped taking part).
  void forget(int volume);
  /// Pairs that overlapped in the last finished step.
  std::size_t overlapCount() const { return last_.size(); }

 private:
  struct Pair {
    PairEnd first;
    PairEnd second;
  };
  static bool before(const Pair& a, const Pair& b);

  std::vector<Pair> current_;
  std::vector<Pair> last_;
  std::vector<TriggerReport> reports_;
};

}  // namespace engine
