#pragma once
// The models that scenes name, read from glTF 2.0 binaries (.glb) with tinygltf, kept as meshes
// with no GL so that the scene loader can check them and tests can read them without a context.
//
// glTF is right-handed and the scene's axes are left-handed (engine/renderer.h), so every model
// is mirrored across x as it loads: what faces +z in the file (Blender's front) faces +z in the
// scene, and the model's right hand stays its right hand. Triangles are rewound to match, and
// every mesh keeps the shape meshes' rule: (b - a) x (c - a) points out of the surface.
//
// Models colour their faces from one palette texture (their texture coordinates point at its
// cells); the library keeps the first model's palette, which the renderer holds as a layer of
// its texture array.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/renderer.h"
#include "render/shape_mesh.h"

namespace render {

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  engine::Vec3 translation{0.0f};
  engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vec3 scale{1.0f};
  /// The library's mesh, or -1 for a node that only groups others.
  int mesh = -1;
};

/// One animated value of one node: keys at rising times, linear between them (rotations
/// spherically); values are xyz for translation and scale, a quaternion's xyzw for rotation.
struct ModelChannel {
  enum class Path { Translation, Rotation, Scale };
  int node = -1;
  Path path = Path::Translation;
  std::vector<float> times;
  std::vector<engine::Vec4> values;
};

struct ModelClip {
  std::string name;
  float duration = 0.0f;
  std::vector<ModelChannel> channels;
};

struct Model {
  std::string file;
  std::vector<ModelNode> nodes;
  /// Nodes without a parent, in the file's scene order.
  std::vector<int> roots;
  std::vector<ModelClip> clips;

  /// The node named `name`, or -1.
  int findNode(std::string_view name) const;
  /// The node a renderer's `node` names for an object: the node of that name, or, for a name
  /// ending in "*", one of the nodes whose names start with the rest, chosen by `key` (so each
  /// customer keeps one look of several); -1 when none matches.
  int pickNode(std::string_view pattern, std::uint64_t key) const;
  /// The clip named `name`, or -1.
  int findClip(std::string_view name) const;
};

/// The extent of a mesh in its own space.
struct MeshBounds {
  engine::Vec3 min{0.0f};
  engine::Vec3 max{0.0f};
};

/// Where a mesh's triangle list lies in the packed vertices: `count` vertices from `first`.
struct MeshSpan {
  int first = 0;
  int count = 0;
};

/// Floats per packed vertex: position xyz and u, then normal xyz and v.
inline constexpr int kPackedVertexFloats = 8;

/// The program's assets folder: $SF_ASSETS when set, else the source tree's assets/.
std::string assetsFolder();

class ModelLibrary : public engine::ModelCatalog {
 public:
  /// Model names are paths relative to `root` (the assets folder).
  explicit ModelLibrary(std::string root);

  /// Empty when `model` loads and holds `node` (or `node` is empty); else one line naming the
  /// file and what is wrong. Loads the model on first ask.
  std::string check(std::string_view model, std::string_view node) override;
  /// The model, loaded on first ask; null when it does not load.
  const Model* find(std::string_view model);

  /// Every loaded mesh, in load order: a node's `mesh` indexes this list. Loading adds to the
  /// end and never changes what is there.
  const std::vector<MeshData>& meshes() const { return meshes_; }
  const std::vector<MeshBounds>& bounds() const { return bounds_; }
  const std::vector<MeshSpan>& spans() const { return spans_; }
  /// Every mesh's triangles as a plain list of vertices, kPackedVertexFloats each, in mesh
  /// order: what the renderer's vertex texture holds.
  const std::vector<float>& packed() const { return packed_; }
  /// The palette's RGBA8 pixels, rows from v = 0; empty until a model with one loads.
  const std::vector<std::uint8_t>& palette() const { return palette_; }
  int paletteWidth() const { return paletteWidth_; }
  int paletteHeight() const { return paletteHeight_; }

 private:
  struct Entry {
    std::unique_ptr<Model> model;
    std::string fault;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const Entry& entry(std::string_view model);
  std::string load(const std::string& name, Model& out);

  std::string root_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::vector<MeshData> meshes_;
  std::vector<MeshBounds> bounds_;
  std::vector<MeshSpan> spans_;
  std::vector<float> packed_;
  std::vector<std::uint8_t> palette_;
  int paletteWidth_ = 0;
  int paletteHeight_ = 0;
};

}  // namespace render
