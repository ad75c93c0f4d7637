/*
 * Holds the GLSL text of the scene, shadow-map and quad passes, tied together only by attribute
 * locations and matching in/out names. The scene vertex stage hands on normal, colour, texture
 * place, sun position and number, and each fragment stage that goes with it declares what it
 * needs. The caster stages yield nothing but depth, and the quad stages pick their shape by a
 * number in the vertex data.
 */
#include "render/shaders.h"

namespace render::shaders {

// iModel fills locations 3 to 6, so the next attribute starts at 7. In a texture 4 wide, pulled
// vertex 3 starts at texel 6 and reads (2, 1) and (3, 1). For a capsule of ratio 0.5 the upper
// pole stays at 0.25 + 0.25 = 0.5 while its equator rises to 0.25; n.y is divided because normals
// scale inversely to positions. vSun is taken before the pull, which thus leaves shadows alone,
// and the cap at half the eye distance keeps a point from passing the eye. With uIdCount 5,
// instance 0 gets uIdBase + 4.
const std::string_view kSceneVertex = R"(
layout(location = 0) in vec4 aPosition;  // w: which half of a capsule, +1 upper, -1 lower
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvTransform;
// x: capsule width / height, y: texture layer, z: pull, w: a model mesh's first packed vertex
layout(location = 12) in vec4 iParams;
uniform mat4 uViewProjection;
// Models' meshes: each instance reads its own triangles from the packed vertex texture, two
// texels a vertex from its first (the size class's padding, marked by a u below 0, is left
// out), and not from the vertex arrays.
uniform bool uPulled;
uniform highp sampler2D uVertices;
uniform mat4 uSunMatrix;     // world to shadow-map texture coordinates and depth
uniform vec3 uEye;
uniform float uPull;         // drawn this much nearer the eye on top of the instance's own
uniform float uNormalOffset; // the shadow lookup starts this far out along the normal
uniform int uIdBase;
uniform int uIdCount;        // with a count the instances come in reverse order
out vec3 vNormal;
out vec4 vColor;
out vec3 vUv;
out vec3 vSun;
flat out int vId;
void main() {
  vec4 position = aPosition;
  vec3 normal = aNormal;
  vec2 uv = aUv;
  if (uPulled) {
    int texel = 2 * (int(iParams.w) + gl_VertexID);
    int width = textureSize(uVertices, 0).x;
    vec4 a = texelFetch(uVertices, ivec2(texel % width, texel / width), 0);
    if (a.w < 0.0) {
      // The size class's padding (its u is below 0): beyond the far plane, so clipped away.
      gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
      return;
    }
    vec4 b = texelFetch(uVertices, ivec2((texel + 1) % width, (texel + 1) / width), 0);
    position = vec4(a.xyz, 0.0);
    normal = b.xyz;
    uv = vec2(a.w, b.w);
  }
  vec3 p = position.xyz;
  vec3 n = normal;
  if (position.w != 0.0) {
    // Squash each half to a round end and push the halves apart to the full height.
    float ratio = max(iParams.x, 0.001);
    p.y = p.y * ratio + position.w * (0.5 - 0.5 * ratio);
    n.y /= ratio;
  }
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * n;
  vColor = iColor;
  vUv = vec3(uv * iUvTransform.xy + iUvTransform.zw, iParams.y);
  vec3 world = (iModel * vec4(p, 1.0)).xyz;
  float nl = length(vNormal);
  vec3 unitNormal = nl > 0.0 ? vNormal / nl : vec3(0.0);
  vSun = (uSunMatrix * vec4(world + unitNormal * uNormalOffset, 1.0)).xyz;
  vId = uIdBase + (uIdCount > 0 ? uIdCount - 1 - gl_InstanceID : gl_InstanceID);
  // Moving a point along its ray to the eye keeps it on the same pixel and only wins depth.
  vec3 toEye = uEye - world;
  float eyeDistance = length(toEye);
  float pull = min(iParams.z + uPull, 0.5 * eyeDistance);
  vec3 drawn = eyeDistance > 0.0 ? world + toEye * (pull / eyeDistance) : world;
  gl_Position = uViewProjection * vec4(drawn, 1.0);
}
)";

// Points outside the shadow map count as fully lit, and surfaces turned from the sun skip the
// lookups. Back faces flip the normal, so both sides of a flat shape are lit. The ambient light
// runs from uGround at n.y = -1 to uSky at 1, and a negative texture layer means colour alone.
const std::string_view kSceneFragment = R"(
uniform sampler2DArray uTextures;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one shadow-map texel in texture coordinates
uniform vec3 uToSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uSun;
in vec3 vNormal;
in vec4 vColor;
in vec3 vUv;
in vec3 vSun;
out vec4 fragColor;
// How much of the sun reaches here: four filtered lookups (each already blends four texels'
// tests) on a turned square a texel apart, so shadow edges come out soft.
float sunlight() {
  if (any(lessThan(vSun, vec3(0.0))) || any(greaterThan(vSun, vec3(1.0)))) return 1.0;
  vec2 a = vec2(0.4, 1.1) * uShadowTexel;
  vec2 b = vec2(-1.1, 0.4) * uShadowTexel;
  float lit = texture(uShadowMap, vec3(vSun.xy + a, vSun.z));
  lit += texture(uShadowMap, vec3(vSun.xy - a, vSun.z));
  lit += texture(uShadowMap, vec3(vSun.xy + b, vSun.z));
  lit += texture(uShadowMap, vec3(vSun.xy - b, vSun.z));
  return lit * 0.25;
}
void main() {
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  float facing = max(dot(n, uToSun), 0.0);
  float sun = facing > 0.0 ? facing * sunlight() : 0.0;
  vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSun * sun;
  vec4 base = vColor;
  if (vUv.z >= 0.0) base *= texture(uTextures, vUv);
  fragColor = vec4(base.rgb * light, base.a);
}
)";

// Declares none of the vertex stage's outputs, so light, texture and instance colour have no
// effect.
const std::string_view kSilhouetteFragment = R"(
uniform vec4 uTint;
out vec4 fragColor;
void main() { fragColor = uTint; }
)";

// Adds 1 so that the first number is not black, then splits it into bytes: vId 299 becomes 300 and
// gives red 44, green 1, blue 0. Dividing by 255 makes an 8-bit target store exactly those bytes.
const std::string_view kIdFragment = R"(
flat in int vId;
out vec4 fragColor;
void main() {
  int id = vId + 1;
  fragColor = vec4(float(id % 256), float((id / 256) % 256), float((id / 65536) % 256), 255.0) /
              255.0;
}
)";

// Takes no w, so a capsule's halves must already be moved apart in the corners it is given.
const std::string_view kCasterVertex = R"(
layout(location = 0) in vec3 aPosition;  // already in the world
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)";

// Uses the same locations and packed layout as kSceneVertex, so the padding test and texel
// arithmetic must change in both together. It ignores aPosition.w and so does not shape capsules.
const std::string_view kMeshCasterVertex = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 3) in mat4 iModel;
layout(location = 12) in vec4 iParams;  // w: the first packed vertex, as in kSceneVertex
uniform mat4 uViewProjection;
uniform bool uPulled;
uniform highp sampler2D uVertices;
void main() {
  vec3 p = aPosition.xyz;
  if (uPulled) {
    int texel = 2 * (int(iParams.w) + gl_VertexID);
    int width = textureSize(uVertices, 0).x;
    vec4 a = texelFetch(uVertices, ivec2(texel % width, texel / width), 0);
    if (a.w < 0.0) {
      gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
      return;
    }
    p = a.xyz;
  }
  gl_Position = uViewProjection * (iModel * vec4(p, 1.0));
}
)";

// Empty because depth is written without it, yet GLSL ES programs need a fragment stage to link.
const std::string_view kCasterFragment = R"(
void main() {}
)";

// The label's depth is multiplied by w because the later perspective divide takes it out again: an
// origin at depth 0.9 puts every corner at 0.8995, however the label is tilted. With aAnchor.w at
// 0.5 or less, x and y are free to carry a button's offsets.
const std::string_view kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aAnchor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
flat out vec4 vAnchor;
void main() {
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  vAnchor = aAnchor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
  if (aAnchor.w > 0.5) {
    // A label facing the camera takes the depth of its origin, a little nearer the eye.
    vec4 origin = uMatrix * vec4(aAnchor.xyz, 1.0);
    gl_Position.z = (origin.z / origin.w - 0.0005) * gl_Position.w;
  }
}
)";

// The mode in vParams.x is compared halfway between whole numbers: 0 glyph, 1 rounded rectangle, 2
// ellipse, 3 ring, above that a button. The shapes compute a distance that is negative inside and
// fade it over about one pixel, so the edge itself is half covered. For a half size of (4, 2) and
// radius 1, the point (4, 0) gives q = (1, -1) and d = 1 + 0 - 1 = 0.
const std::string_view kQuadFragment = R"(
uniform sampler2D uFont;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
flat in vec4 vAnchor;
out vec4 fragColor;
void main() {
  float mode = vParams.x;
  if (mode < 0.5) {
    // Distance field: 0.5 on the glyph's edge, an outline band just outside it.
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.75, 0.001);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - vParams.y;
    float outline = smoothstep(edge - w, edge + w, d);
    fragColor = vec4(mix(vec3(0.06), vColor.rgb, fill), vColor.a * max(fill, 0.7 * outline));
    return;
  }
  vec2 p = vUv;
  vec2 halfSize = max(vParams.yz, vec2(0.0001));
  float d;
  if (mode < 1.5) {
    float r = vParams.w;
    vec2 q = abs(p) - halfSize + vec2(r);
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  } else if (mode < 2.5) {
    d = (length(p / halfSize) - 1.0) * min(halfSize.x, halfSize.y);
  } else if (mode < 3.5) {
    d = abs(length(p) - vParams.y) - vParams.z;
    // An arc: the fraction w of the ring, clockwise from the top; 0 is the whole ring.
    if (vParams.w > 0.0 && fract(atan(p.x, p.y) / 6.2831853 + 1.0) > vParams.w) discard;
  } else {
    // A button: its face, sunk by vAnchor.y, over a darker lip vAnchor.x below it.
    float r = vParams.w;
    vec2 face = abs(p + vec2(0.0, vAnchor.y)) - halfSize + vec2(r);
    float dFace = length(max(face, 0.0)) + min(max(face.x, face.y), 0.0) - r;
    vec2 lip = abs(p + vec2(0.0, vAnchor.x)) - halfSize + vec2(r);
    float dLip = length(max(lip, 0.0)) + min(max(lip.x, lip.y), 0.0) - r;
    float w = max(fwidth(dFace), 0.0001);
    float onFace = clamp(0.5 - dFace / w, 0.0, 1.0);
    float onLip = clamp(0.5 - dLip / w, 0.0, 1.0);
    vec3 colour = mix(vColor.rgb * 0.62, vColor.rgb, onFace);
    fragColor = vec4(colour, vColor.a * max(onFace, onLip));
    return;
  }
  float w = max(fwidth(d), 0.0001);
  fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d / w, 0.0, 1.0));
}
)";

}  // namespace render::shaders
