#include "render/shaders.h"

namespace render::shaders {

const std::string_view kSceneVertex = R"(
#ifdef PULLED_VERTICES
// Models' meshes: each instance reads its own triangle list from the packed vertex texture
// (two texels a vertex), from iParams.z for iParams.w vertices; the rest of its size class
// becomes empty triangles outside the view.
uniform highp sampler2D uVertices;
vec4 aPosition;
vec3 aNormal;
vec2 aUv;
#else
layout(location = 0) in vec4 aPosition;  // w: which half of a capsule, +1 upper, -1 lower
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#endif
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvTransform;
layout(location = 12) in vec4 iParams;  // x: capsule width / height, y: texture layer
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec3 vUv;
void main() {
#ifdef PULLED_VERTICES
  if (float(gl_VertexID) >= iParams.w) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  int texel = 2 * (int(iParams.z) + gl_VertexID);
  int width = textureSize(uVertices, 0).x;
  vec4 a = texelFetch(uVertices, ivec2(texel % width, texel / width), 0);
  vec4 b = texelFetch(uVertices, ivec2((texel + 1) % width, (texel + 1) / width), 0);
  aPosition = vec4(a.xyz, 0.0);
  aNormal = b.xyz;
  aUv = vec2(a.w, b.w);
#endif
  vec3 p = aPosition.xyz;
  vec3 n = aNormal;
  if (aPosition.w != 0.0) {
    // Squash each half to a round end and push the halves apart to the full height.
    float ratio = max(iParams.x, 0.001);
    p.y = p.y * ratio + aPosition.w * (0.5 - 0.5 * ratio);
    n.y /= ratio;
  }
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * n;
  vColor = iColor;
  vUv = vec3(aUv * iUvTransform.xy + iUvTransform.zw, iParams.y);
  gl_Position = uViewProjection * (iModel * vec4(p, 1.0));
}
)";

const std::string_view kSceneFragment = R"(
uniform sampler2DArray uTextures;
uniform vec3 uToSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uSun;
in vec3 vNormal;
in vec4 vColor;
in vec3 vUv;
out vec4 fragColor;
void main() {
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSun * max(dot(n, uToSun), 0.0);
  vec4 base = vColor;
  if (vUv.z >= 0.0) base *= texture(uTextures, vUv);
  fragColor = vec4(base.rgb * light, base.a);
}
)";

const std::string_view kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;   // centre x, z; half extents along and across the axis
layout(location = 2) in vec4 iShape;  // axis cos, sin; opacity; roundness
layout(location = 3) in vec4 iSoft;   // blur width; ground height
uniform mat4 uViewProjection;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec3 vHalf;
void main() {
  vec2 halfSize = iRect.zw;
  vec2 local = aCorner * (halfSize + vec2(iSoft.x));
  vec2 axis = iShape.xy;
  vec2 across = vec2(-axis.y, axis.x);
  vec2 xz = iRect.xy + axis * local.x + across * local.y;
  vLocal = local;
  vShape = iShape;
  vHalf = vec3(halfSize, iSoft.x);
  gl_Position = uViewProjection * vec4(xz.x, iSoft.y, xz.y, 1.0);
}
)";

const std::string_view kShadowFragment = R"(
in vec2 vLocal;
flat in vec4 vShape;
flat in vec3 vHalf;
out vec4 fragColor;
void main() {
  vec2 halfSize = max(vHalf.xy, vec2(0.0001));
  float blur = max(vHalf.z, 0.0001);
  float d;
  if (vShape.w > 0.5) {
    d = (length(vLocal / halfSize) - 1.0) * min(halfSize.x, halfSize.y);
  } else {
    vec2 q = abs(vLocal) - halfSize;
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
  }
  fragColor = vec4(0.0, 0.0, 0.0, vShape.z * (1.0 - smoothstep(-blur, blur, d)));
}
)";

const std::string_view kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const std::string_view kQuadFragment = R"(
uniform sampler2D uFont;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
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
  } else {
    d = abs(length(p) - vParams.y) - vParams.z;
  }
  float w = max(fwidth(d), 0.0001);
  fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d / w, 0.0, 1.0));
}
)";

}  // namespace render::shaders
