#include "engine/physics/bullet/overlap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Cross products of edge directions shorter than this come from (nearly) parallel edges,
// whose separating axes the face axes already test; Bullet's box-box test skips them too.
constexpr btScalar kParallelEdges2 = btScalar(1e-10);

struct Box {
  const btTransform* pose;  // the caller's, not copied
  btVector3 half;
  const btVector3& center() const { return pose->getOrigin(); }
  const btMatrix3x3& basis() const { return pose->getBasis(); }  // columns are the box's axes
};

// A capsule is a segment with a radius; a sphere is a capsule of length 0.
struct Rounded {
  btVector3 from;
  btVector3 to;
  btScalar radius;
};

enum class Kind { Box, Rounded, Unknown };

struct Solid {
  Kind kind = Kind::Unknown;
  Box box;
  Rounded rounded;
};

Solid solidOf(const btCollisionShape& shape, const btTransform& t) {
  Solid s;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      // A rounding margin makes Bullet test a rounded box; only sharp ones are handled here,
      // whose extents with and without the margin are the same.
      if (box.getMarginNV() != btScalar(0)) break;
      s.kind = Kind::Box;
      s.box = {&t, box.getHalfExtentsWithoutMargin()};
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const auto& sphere = static_cast<const btSphereShape&>(shape);
      s.kind = Kind::Rounded;
      s.rounded = {t.getOrigin(), t.getOrigin(), sphere.getRadius()};
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btVector3 axis = t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
      s.kind = Kind::Rounded;
      s.rounded = {t.getOrigin() - axis, t.getOrigin() + axis, capsule.getRadius()};
      break;
    }
    default: break;
  }
  return s;
}

// Whether a basis turns only about the world y axis: its y axis is exactly y and the other two
// are exactly level. Zones, and items turned with their carrier's heading, are; so are the
// products of such bases, as the zeros and the one stay exact in them. Compared as bits, with
// no branch for each: a float is == 0 when nothing but its sign bit is set, and only 0x3f800000
// is 1.
bool turnedAboutY(const btMatrix3x3& m) {
  static_assert(sizeof(btScalar) == sizeof(std::uint32_t));
  const auto bits = [](btScalar x) { return std::bit_cast<std::uint32_t>(x); };
  const std::uint32_t level = bits(m[0][1]) | bits(m[2][1]) | bits(m[1][0]) | bits(m[1][2]);
  return ((level << 1) | (bits(m[1][1]) ^ 0x3f800000u)) == 0;
}

// Two boxes turned only about y: of the fifteen axes of the test below, a_y and b_y are the
// world y axis, a_y x b_y is zero, a_y x b_x and a_y x b_z are level and at right angles to b_x
// and b_z, so along b_z and b_x, and likewise for b_y x a_x and b_y x a_z; the four cross
// products of level axes point along y. So the y interval and the four level face normals
// decide it. The terms left out are products with the exact zeros of the bases, so each face
// test sums the same numbers as the general one; the edge axes only repeat these, and could
// disagree with them by rounding alone, when the boxes touch.
bool levelBoxesOverlap(const Box& a, const Box& b) {
  const btVector3 d = b.center() - a.center();
  if (std::abs(d.y()) >= a.half.y() + b.half.y()) return false;
  const btMatrix3x3& ma = a.basis();
  const btMatrix3x3& mb = b.basis();
  // r_ij = a_i . b_j for the level axes 0 (x) and 2 (z), from their x and z components.
  const btScalar r00 = ma[0][0] * mb[0][0] + ma[2][0] * mb[2][0];
  const btScalar r02 = ma[0][0] * mb[0][2] + ma[2][0] * mb[2][2];
  const btScalar r20 = ma[0][2] * mb[0][0] + ma[2][2] * mb[2][0];
  const btScalar r22 = ma[0][2] * mb[0][2] + ma[2][2] * mb[2][2];
  const btScalar t0 = d.x() * ma[0][0] + d.z() * ma[2][0];
  const btScalar t2 = d.x() * ma[0][2] + d.z() * ma[2][2];
  const btScalar ar00 = std::abs(r00);
  const btScalar ar02 = std::abs(r02);
  const btScalar ar20 = std::abs(r20);
  const btScalar ar22 = std::abs(r22);
  if (std::abs(t0) >= a.half.x() + (b.half.x() * ar00 + b.half.z() * ar02)) return false;
  if (std::abs(t2) >= a.half.z() + (b.half.x() * ar20 + b.half.z() * ar22)) return false;
  if (std::abs(t0 * r00 + t2 * r20) >= (a.half.x() * ar00 + a.half.z() * ar20) + b.half.x()) {
    return false;
  }
  return std::abs(t0 * r02 + t2 * r22) < (a.half.x() * ar02 + a.half.z() * ar22) + b.half.z();
}

// Separating axis test of two boxes: they overlap when no face normal of either and no
// cross product of an edge of each separates them. Touching counts as separated.
bool boxesOverlap(const Box& a, const Box& b) {
  btScalar r[3][3];
  btScalar absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a.basis().getColumn(i).dot(b.basis().getColumn(j));
      absR[i][j] = std::abs(r[i][j]);
    }
  }
  const btVector3 d = b.center() - a.center();
  const btScalar t[3] = {d.dot(a.basis().getColumn(0)), d.dot(a.basis().getColumn(1)),
                         d.dot(a.basis().getColumn(2))};
  const btScalar ea[3] = {a.half.x(), a.half.y(), a.half.z()};
  const btScalar eb[3] = {b.half.x(), b.half.y(), b.half.z()};

  for (int i = 0; i < 3; ++i) {
    const btScalar rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) >= ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const btScalar tb = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(tb) >= ra + eb[j]) return false;
  }
  // Axis a_i x b_j; i1, i2 are the other two axes of a, j1, j2 those of b.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const btScalar length2 = r[i1][j] * r[i1][j] + r[i2][j] * r[i2][j];
      if (length2 < kParallelEdges2) continue;
      const btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const btScalar tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::abs(tl) >= ra + rb) return false;
    }
  }
  return true;
}

btScalar outside2(const btVector3& p, const btVector3& half) {
  btScalar sum = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar over = std::abs(p[i]) - half[i];
    if (over > 0) sum += over * over;
  }
  return sum;
}

}  // namespace

// Along the segment the squared distance to the box is a convex sum of one quadratic per
// axis that changes form where the segment crosses a face plane; on each piece between those
// crossings the minimum has a closed form.
SegmentBoxClosest segmentBoxClosest(const btVector3& q0, const btVector3& d,
                                    const btVector3& half) {
  std::array<btScalar, 8> cuts{};
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == btScalar(0)) continue;
    for (const btScalar plane : {-half[i], half[i]}) {
      const btScalar t = (plane - q0[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i) {  // at most eight: an insertion sort
    for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
  }
  SegmentBoxClosest best{0, outside2(q0, half)};
  const auto consider = [&](btScalar t) {
    const btScalar d2 = outside2(q0 + d * t, half);
    if (d2 < best.distance2) best = {t, d2};
  };
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar lo = cuts[k];
    const btScalar hi = cuts[k + 1];
    const btScalar mid = btScalar(0.5) * (lo + hi);
    btScalar a = 0;
    btScalar b = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = q0[i] + mid * d[i];
      btScalar face = 0;
      if (x > half[i]) {
        face = half[i];
      } else if (x < -half[i]) {
        face = -half[i];
      } else {
        continue;
      }
      a += d[i] * d[i];
      b += d[i] * (q0[i] - face);
    }
    consider(a > 0 ? std::clamp(-b / a, lo, hi) : lo);
    consider(hi);
  }
  return best;
}

namespace {

// A vertical segment (an upright capsule, or a sphere) against a box turned only about y.
// In the box's axes the box is the product of the intervals [-h_i, h_i], so the squared
// distance of a point to it is the sum over the axes of the squared distance of each
// coordinate to its interval, each clamped on its own. The box's y axis is the world's, so the
// segment stays vertical in the box's axes: its points are (x, y, z) with x and z fixed and y
// running over [y0, y1]. Only the y term varies along it, and its least value is the squared
// gap between [y0, y1] and [-h_y, h_y], so the squared distance of segment and box is
// over_x^2 + gap_y^2 + over_z^2. The capsule is the segment widened by its radius: it overlaps
// the box when that distance is below the radius; touching is not overlapping.
bool verticalRoundedBoxOverlap(const Rounded& s, const Box& box) {
  const btMatrix3x3& m = box.basis();
  const btVector3 p = s.from - box.center();
  const btScalar x = p.x() * m[0][0] + p.z() * m[2][0];
  const btScalar z = p.x() * m[0][2] + p.z() * m[2][2];
  btScalar y0 = p.y();
  btScalar y1 = s.to.y() - box.center().y();
  if (y1 < y0) std::swap(y0, y1);
  btScalar sum = 0;
  const btScalar overX = std::abs(x) - box.half.x();
  if (overX > 0) sum += overX * overX;
  const btScalar gapY = std::max(y0 - box.half.y(), -box.half.y() - y1);
  if (gapY > 0) sum += gapY * gapY;
  const btScalar overZ = std::abs(z) - box.half.z();
  if (overZ > 0) sum += overZ * overZ;
  return sum < s.radius * s.radius;
}

template <bool kShortcuts>
bool roundedBoxOverlap(const Rounded& s, const Box& box) {
  if (kShortcuts && s.from.x() == s.to.x() && s.from.z() == s.to.z() && turnedAboutY(box.basis())) {
    return verticalRoundedBoxOverlap(s, box);
  }
  const btVector3 q0 = (s.from - box.center()) * box.basis();  // into the box's axes
  const btVector3 d = (s.to - s.from) * box.basis();
  return segmentBoxClosest(q0, d, box.half).distance2 < s.radius * s.radius;
}

// Closest points of two segments (Ericson, Real-Time Collision Detection, 5.1.9).
btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
  const btVector3 d1 = q1 - p1;
  const btVector3 d2 = q2 - p2;
  const btVector3 r = p1 - p2;
  const btScalar a = d1.length2();
  const btScalar e = d2.length2();
  const btScalar f = d2.dot(r);
  btScalar s = 0;
  btScalar t = 0;
  if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
  if (a <= SIMD_EPSILON) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= SIMD_EPSILON) {
      s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2);
      const btScalar denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

bool roundedOverlap(const Rounded& a, const Rounded& b) {
  const btScalar reach = a.radius + b.radius;
  return segmentSegmentDistance2(a.from, a.to, b.from, b.to) < reach * reach;
}

template <bool kShortcuts>
std::optional<bool> solidsOverlap(const Solid& a, const Solid& b) {
  if (a.kind == Kind::Unknown || b.kind == Kind::Unknown) return std::nullopt;
  if (a.kind == Kind::Box && b.kind == Kind::Box) {
    if (kShortcuts && turnedAboutY(a.box.basis()) && turnedAboutY(b.box.basis())) {
      return levelBoxesOverlap(a.box, b.box);
    }
    return boxesOverlap(a.box, b.box);
  }
  if (a.kind == Kind::Box) return roundedBoxOverlap<kShortcuts>(b.rounded, a.box);
  if (b.kind == Kind::Box) return roundedBoxOverlap<kShortcuts>(a.rounded, b.box);
  return roundedOverlap(a.rounded, b.rounded);
}

template <bool kShortcuts>
std::optional<bool> overlap(const btCollisionShape& a, const btTransform& ta,
                            const btCollisionShape& b, const btTransform& tb);

template <bool kShortcuts>
std::optional<bool> overlapWithCompound(const btCompoundShape& compound, const btTransform& tc,
                                        const btCollisionShape& other, const btTransform& to) {
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const std::optional<bool> hit = overlap<kShortcuts>(
        *compound.getChildShape(i), tc * compound.getChildTransform(i), other, to);
    if (!hit || *hit) return hit;
  }
  return false;
}

template <bool kShortcuts>
std::optional<bool> overlap(const btCollisionShape& a, const btTransform& ta,
                            const btCollisionShape& b, const btTransform& tb) {
  if (a.isCompound()) {
    return overlapWithCompound<kShortcuts>(static_cast<const btCompoundShape&>(a), ta, b, tb);
  }
  if (b.isCompound()) {
    return overlapWithCompound<kShortcuts>(static_cast<const btCompoundShape&>(b), tb, a, ta);
  }
  return solidsOverlap<kShortcuts>(solidOf(a, ta), solidOf(b, tb));
}

}  // namespace

std::optional<bool> shapesOverlap(const btCollisionShape& a, const btTransform& ta,
                                  const btCollisionShape& b, const btTransform& tb) {
  return overlap<true>(a, ta, b, tb);
}

std::optional<bool> shapesOverlapInGeneral(const btCollisionShape& a, const btTransform& ta,
                                           const btCollisionShape& b, const btTransform& tb) {
  return overlap<false>(a, ta, b, tb);
}

}  // namespace engine
