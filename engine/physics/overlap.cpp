#include "engine/physics/overlap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Cross products of edge directions shorter than this come from (nearly) parallel edges,
// whose separating axes the face axes already test; Bullet's box-box test skips them too.
constexpr btScalar kParallelEdges2 = btScalar(1e-10);

struct Box {
  btVector3 center;
  btMatrix3x3 basis;  // columns are the box's axes
  btVector3 half;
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
      // A rounding margin makes Bullet test a rounded box; only sharp ones are handled here.
      if (box.getMargin() != btScalar(0)) break;
      s.kind = Kind::Box;
      s.box = {t.getOrigin(), t.getBasis(), box.getHalfExtentsWithMargin()};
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
    default:
      break;
  }
  return s;
}

// Separating axis test of two boxes: they overlap when no face normal of either and no
// cross product of an edge of each separates them. Touching counts as separated.
bool boxesOverlap(const Box& a, const Box& b) {
  btScalar r[3][3];
  btScalar absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a.basis.getColumn(i).dot(b.basis.getColumn(j));
      absR[i][j] = std::abs(r[i][j]);
    }
  }
  const btVector3 d = b.center - a.center;
  const btScalar t[3] = {d.dot(a.basis.getColumn(0)), d.dot(a.basis.getColumn(1)),
                         d.dot(a.basis.getColumn(2))};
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

bool roundedBoxOverlap(const Rounded& s, const Box& box) {
  const btVector3 q0 = (s.from - box.center) * box.basis;  // into the box's axes
  const btVector3 d = (s.to - s.from) * box.basis;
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

std::optional<bool> solidsOverlap(const Solid& a, const Solid& b) {
  if (a.kind == Kind::Unknown || b.kind == Kind::Unknown) return std::nullopt;
  if (a.kind == Kind::Box && b.kind == Kind::Box) return boxesOverlap(a.box, b.box);
  if (a.kind == Kind::Box) return roundedBoxOverlap(b.rounded, a.box);
  if (b.kind == Kind::Box) return roundedBoxOverlap(a.rounded, b.box);
  return roundedOverlap(a.rounded, b.rounded);
}

std::optional<bool> overlapWithCompound(const btCompoundShape& compound, const btTransform& tc,
                                        const btCollisionShape& other, const btTransform& to) {
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const std::optional<bool> hit = shapesOverlap(*compound.getChildShape(i),
                                                  tc * compound.getChildTransform(i), other, to);
    if (!hit || *hit) return hit;
  }
  return false;
}

}  // namespace

std::optional<bool> shapesOverlap(const btCollisionShape& a, const btTransform& ta,
                                  const btCollisionShape& b, const btTransform& tb) {
  if (a.isCompound()) {
    return overlapWithCompound(static_cast<const btCompoundShape&>(a), ta, b, tb);
  }
  if (b.isCompound()) {
    return overlapWithCompound(static_cast<const btCompoundShape&>(b), tb, a, ta);
  }
  return solidsOverlap(solidOf(a, ta), solidOf(b, tb));
}

}  // namespace engine
