// The trigger grid against a plain list of boxes: whatever it bins, moves, renews or drops, a
// query meets every box that overlaps the query exactly once, and nothing it may not.

#include "engine/physics/triggers/trigger_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace engine {
namespace {

struct Box {
  Vec3 lo;
  Vec3 hi;
};

bool meets(const Box& a, const Box& b) {
  return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y &&
         a.lo.z <= b.hi.z && b.lo.z <= a.hi.z;
}

// What the grid found for one query, by the index of the box each visit stands for.
std::vector<int> found(TriggerGrid& grid, const Box& q, std::vector<int>& tags) {
  std::vector<int> seen;
  grid.query(q.lo, q.hi, [&](void* data) {
    seen.push_back(static_cast<int>(static_cast<int*>(data) - tags.data()));
  });
  std::sort(seen.begin(), seen.end());
  return seen;
}

TEST(TriggerGrid, QueriesMeetWhatABruteForceListMeets) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-60.0f, 60.0f);
  std::uniform_real_distribution<float> small(0.05f, 3.0f);
  std::uniform_real_distribution<float> step(-0.6f, 0.6f);
  std::uniform_int_distribution<int> pick(0, 99);

  constexpr int kBoxes = 300;
  std::vector<int> tags(kBoxes);
  std::vector<Box> boxes(kBoxes);
  std::vector<int> ids(kBoxes, -1);
  TriggerGrid grid;

  const auto randomBox = [&](int i) {
    const Vec3 c(place(rng), place(rng) * 0.1f, place(rng));
    // Some boxes span the floor (they leave the cells for the list of large ones).
    const float half = i % 50 == 0 ? 45.0f : small(rng);
    return Box{c - Vec3(half, small(rng), half), c + Vec3(half, small(rng), half)};
  };
  for (int i = 0; i < kBoxes; ++i) {
    boxes[static_cast<std::size_t>(i)] = randomBox(i);
    ids[static_cast<std::size_t>(i)] = grid.add(boxes[i].lo, boxes[i].hi, &tags[i]);
  }

  for (int round = 0; round < 200; ++round) {
    // Move most boxes a little (inside their margin or out of it, across cells), drop a few
    // and add them back elsewhere.
    for (int i = 0; i < kBoxes; ++i) {
      const int roll = pick(rng);
      if (roll < 3 && ids[i] >= 0) {
        grid.remove(ids[i]);
        ids[i] = -1;
      } else if (roll < 6 && ids[i] < 0) {
        boxes[i] = randomBox(i);
        ids[i] = grid.add(boxes[i].lo, boxes[i].hi, &tags[i]);
      } else if (roll < 70 && ids[i] >= 0) {
        const Vec3 d(step(rng), step(rng) * 0.2f, step(rng));
        boxes[i].lo += d;
        boxes[i].hi += d;
        grid.move(ids[i], boxes[i].lo, boxes[i].hi);
      }
    }
    for (int k = 0; k < 20; ++k) {
      const Box q = randomBox(k == 0 ? 0 : 1);
      const std::vector<int> got = found(grid, q, tags);
      // Each box at most once.
      EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
      for (int i = 0; i < kBoxes; ++i) {
        const bool listed = std::binary_search(got.begin(), got.end(), i);
        if (ids[i] < 0) {
          EXPECT_FALSE(listed) << "a removed box was met";
          continue;
        }
        // A box is kept a margin larger than its content and renewed once the content leaves
        // it: it must be met when its content overlaps, and may be met only within twice the
        // margin (the content may have moved a margin's width to the other side).
        if (meets(boxes[i], q)) {
          EXPECT_TRUE(listed) << "round " << round << " box " << i;
        }
        const Vec3 m(2.0f * TriggerGrid::kMargin);
        if (listed) {
          EXPECT_TRUE(meets(Box{boxes[i].lo - m, boxes[i].hi + m}, q));
        }
      }
    }
  }
}

TEST(TriggerGrid, TouchingMeetsAndFarCellsSharingABucketDoNot) {
  std::vector<int> tags(3);
  TriggerGrid grid;
  grid.add(Vec3(0.0f), Vec3(1.0f), &tags[0]);
  // Hashed cells wrap around, so boxes far apart may share a bucket; the box test keeps them
  // apart.
  const float far = TriggerGrid::kCell * 4096.0f;
  grid.add(Vec3(far, 0.0f, 0.0f), Vec3(far + 1.0f, 1.0f, 1.0f), &tags[1]);
  grid.add(Vec3(0.0f, 0.0f, far), Vec3(1.0f, 1.0f, far + 1.0f), &tags[2]);

  const float edge = 1.0f + TriggerGrid::kMargin;
  EXPECT_EQ(found(grid, Box{Vec3(edge, 0.0f, 0.0f), Vec3(edge + 1.0f, 1.0f, 1.0f)}, tags),
            std::vector<int>{0});
  EXPECT_EQ(found(grid, Box{Vec3(0.5f), Vec3(0.6f)}, tags), std::vector<int>{0});
  EXPECT_EQ(found(grid, Box{Vec3(far + 0.5f, 0.5f, 0.5f), Vec3(far + 0.6f, 0.6f, 0.6f)}, tags),
            std::vector<int>{1});
}

TEST(TriggerGrid, BrokenOrHugeCoordinatesStayFindable) {
  std::vector<int> tags(3);
  TriggerGrid grid;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int wide = grid.add(Vec3(-inf), Vec3(inf), &tags[0]);
  const int lost = grid.add(Vec3(nan), Vec3(nan), &tags[1]);
  grid.add(Vec3(1.0e9f, 0.0f, 1.0e9f), Vec3(1.0e9f + 1.0f, 1.0f, 1.0e9f + 1.0f), &tags[2]);

  EXPECT_EQ(found(grid, Box{Vec3(3.0f), Vec3(4.0f)}, tags), std::vector<int>{0});
  EXPECT_EQ(found(grid, Box{Vec3(1.0e9f, 0.0f, 1.0e9f), Vec3(1.0e9f + 1.0f)}, tags),
            (std::vector<int>{0, 2}));
  // A box that went NaN meets nothing, and can be moved back and removed.
  grid.move(lost, Vec3(3.0f), Vec3(4.0f));
  EXPECT_EQ(found(grid, Box{Vec3(3.5f), Vec3(3.6f)}, tags), (std::vector<int>{0, 1}));
  grid.remove(wide);
  grid.remove(lost);
  EXPECT_EQ(found(grid, Box{Vec3(3.5f), Vec3(3.6f)}, tags), std::vector<int>{});
  EXPECT_EQ(grid.size(), 1u);
}

}  // namespace
}  // namespace engine
