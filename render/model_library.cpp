/*
 * Reads binary glTF files on demand and turns them into node trees, animation clips and meshes
 * that share one library-wide set of arrays. A request goes through entry(), which runs load() the
 * first time a name is seen and keeps the outcome, a model or a fault text, for later calls.
 * load() pulls vertex, index and key data out of the parsed file through bounds-checked readers,
 * mirrors it across x, and unrolls the meshes into a flat float array padded by size class. The
 * library's own arrays change only after the last check that can fail, so a rejected file leaves
 * them as they were. The lookups by name work on the finished nodes and clips and answer -1 for no
 * match.
 */
#include "render/model_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "render/frame_data.h"

// tinygltf decodes the embedded palette with stb_image, from Debian's stb package, whose one
// implementation in the program is this; it writes no images.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <tiny_gltf.h>

namespace render {
namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// The bytes of the buffer behind `view`; null with `fault` set when the file has no such buffer.
const std::vector<unsigned char>* bufferOf(const tinygltf::Model& m,
                                           const tinygltf::BufferView& view, std::string& fault) {
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
    fault = "a buffer is missing";
    return nullptr;
  }
  // Points into `m`, so the result is good only while the parsed model lives and its buffers stay
  // put.
  return &m.buffers[static_cast<std::size_t>(view.buffer)].data;
}

// Reads accessor `index` as floats, `width` per element (a normalised integer type reads as
// its [0, 1] value). Empty with `fault` set when the accessor does not fit.
std::vector<float> readFloats(const tinygltf::Model& m, int index, int width, std::string& fault) {
  std::vector<float> out;
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    fault = "an accessor is missing";
    return out;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  if (components != width || a.bufferView < 0 ||
      a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    fault = "an accessor has the wrong type";
    return out;
  }
  const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  const std::vector<unsigned char>* bytes = bufferOf(m, view, fault);
  if (bytes == nullptr) return out;
  const std::vector<unsigned char>& data = *bytes;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  if (size <= 0) {
    fault = "an accessor has an unknown component type";
    return out;
  }
  // A byteStride of 0 means the elements are tightly packed; otherwise they are interleaved with
  // other data and the stride is the distance between their starts.
  const std::size_t stride =
      view.byteStride != 0 ? view.byteStride : static_cast<std::size_t>(size * components);
  const std::size_t start = view.byteOffset + a.byteOffset;
  // One past the last byte read. The final element counts only its own size, not a full stride: 10
  // float triples at stride 32 end at start + 9 * 32 + 12 = start + 300, since an interleaved view
  // may stop right there.
  const std::size_t last =
      a.count == 0 ? start
                   : start + (a.count - 1) * stride + static_cast<std::size_t>(size * width);
  // Both limits matter: the first keeps the reads inside memory, the second keeps them from
  // running into another view's data.
  if (last > data.size() || last > view.byteOffset + view.byteLength) {
    fault = "an accessor reaches past its buffer";
    return out;
  }
  out.resize(a.count * static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = data.data() + start + i * stride;
    for (int k = 0; k < width; ++k) {
      const unsigned char* c = p + k * size;
      float v = 0.0f;
      // Values are copied out with memcpy because nothing here ensures that `c` is aligned for a
      // wider type. The integer cases scale by the type's maximum, so a byte of 255 reads as 1.0.
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, c, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = static_cast<float>(*c) / 255.0f; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t u;
          std::memcpy(&u, c, 2);
          v = static_cast<float>(u) / 65535.0f;
          break;
        }
        default: fault = "an accessor has an unsupported component type"; return {};
      }
      out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)] = v;
    }
  }
  return out;
}

// Reads accessor `index` as adjacent unsigned integers, widened to 32 bits so the caller can check
// their range before narrowing them. A negative index, as for a primitive without indices, sets
// `fault`, so non-indexed geometry is refused.
std::vector<std::uint32_t> readIndices(const tinygltf::Model& m, int index, std::string& fault) {
  std::vector<std::uint32_t> out;
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    fault = "a primitive has no indices";
    return out;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  if (a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 ||
      a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    fault = "an index accessor has the wrong type";
    return out;
  }
  const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  const std::vector<unsigned char>* bytes = bufferOf(m, view, fault);
  if (bytes == nullptr) return out;
  const std::vector<unsigned char>& data = *bytes;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  const std::size_t start = view.byteOffset + a.byteOffset;
  if (size <= 0 || start + a.count * static_cast<std::size_t>(size) > data.size()) {
    fault = "an index accessor reaches past its buffer";
    return out;
  }
  out.resize(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* c = data.data() + start + i * static_cast<std::size_t>(size);
    std::uint32_t v = 0;
    if (size == 1) {
      v = *c;
    } else if (size == 2) {
      std::uint16_t u;
      std::memcpy(&u, c, 2);
      v = u;
    } else {
      std::memcpy(&v, c, 4);
    }
    out[i] = v;
  }
  return out;
}

// Mirrors across x: the file's right-handed axes into the scene's left-handed ones.
Vec3 mirrored(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Reflecting x keeps a turn about the x axis but reverses turns about y and z, hence the two sign
// changes: 90 degrees about y becomes -90 degrees. The constructor takes w first.
Quat mirrored(const Quat& q) { return {q.w, q.x, -q.y, -q.z}; }

}  // namespace

// A linear search; when several nodes share the name, the first in file order wins.
int Model::findNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Without a trailing '*' this is a plain findNode(). With one, `key` chooses among the nodes whose
// names start with the text before it, and the same key gives the same node each time. A lone "*"
// matches every node.
int Model::pickNode(std::string_view pattern, std::uint64_t key) const {
  if (pattern.empty() || pattern.back() != '*') return findNode(pattern);
  const std::string_view prefix = pattern.substr(0, pattern.size() - 1);
  int count = 0;
  for (const ModelNode& n : nodes) count += n.name.starts_with(prefix) ? 1 : 0;
  if (count == 0) return -1;
  // A fixed mix of the key, so that consecutive serials do not walk the looks in order.
  std::uint64_t x = key * 0x9E3779B97F4A7C15ull;
  // Folds high bits into the low ones, which the remainder depends on. With four matches, the
  // product's low two bits equal the key's own, so without this step keys 0, 1, 2, 3 would still
  // pick in order.
  x ^= x >> 29;
  int pick = static_cast<int>(x % static_cast<std::uint64_t>(count));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // The name test comes first, so `pick` counts down on matches alone: starting at 2, two
    // matching nodes are passed over and the third is returned.
    if (nodes[i].name.starts_with(prefix) && pick-- == 0) return static_cast<int>(i);
  }
  return -1;
}

int Model::findClip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string assetsFolder() {
  // An SF_ASSETS that is set but empty counts as unset.
  if (const char* dir = std::getenv("SF_ASSETS"); dir != nullptr && *dir != '\0') return dir;
  return SF_ASSETS_DIR;
}

ModelLibrary::ModelLibrary(std::string root) : root_(std::move(root)) {}

// Loads the model if needed and returns an empty string when it is usable, else the reason it is
// not. `node` may be a '*' pattern; key 0 will do, because pickNode() fails only when nothing
// matches, whatever the key.
std::string ModelLibrary::check(std::string_view model, std::string_view node) {
  const Entry& e = entry(model);
  if (!e.fault.empty()) return e.fault;
  if (!node.empty() && e.model->pickNode(node, 0) < 0)
    return "model \"" + std::string(model) + "\" has no node \"" + std::string(node) + "\"";
  return {};
}

// Null when the file failed to load; the reason is available from check().
const Model* ModelLibrary::find(std::string_view model) {
  if (const auto it = entries_.find(model); it != entries_.end()) return it->second.model.get();
  return entry(model).model.get();
}

// Failures are stored too, so a missing or broken file is tried once and not on every request. A
// half-filled Model from a failed load is dropped here, which means an entry has either a fault or
// a model.
const ModelLibrary::Entry& ModelLibrary::entry(std::string_view model) {
  if (const auto it = entries_.find(model); it != entries_.end()) return it->second;
  const std::string name(model);
  Entry e;
  auto loaded = std::make_unique<Model>();
  e.fault = load(name, *loaded);
  if (e.fault.empty()) e.model = std::move(loaded);
  return entries_.emplace(name, std::move(e)).first->second;
}

// Returns an empty string on success, else a message that names the model. `out` may be partly
// filled on failure, so the caller must discard it then.
std::string ModelLibrary::load(const std::string& name, Model& out) {
  namespace fs = std::filesystem;
  const std::string path = (fs::path(root_) / name).string();
  const std::string prefix = "model \"" + name + "\": ";
  std::error_code ec;
  // The overload with an error code does not throw, so a path that cannot be examined is reported
  // like a missing file.
  if (!fs::is_regular_file(path, ec)) return prefix + "no file " + path;

  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string err, warn;
  if (!loader.LoadBinaryFromFile(&m, &err, &warn, path)) {
    // Keeps the loader's message on one line, as it is embedded in ours.
    std::replace(err.begin(), err.end(), '\n', ' ');
    while (!err.empty() && err.back() == ' ') err.pop_back();
    return prefix + "not a glTF binary" + (err.empty() ? "" : " (" + err + ")");
  }

  // The file's meshes, each read once into one MeshData of the library.
  std::vector<int> meshOf(m.meshes.size(), -1);
  std::vector<MeshData> meshes;
  std::vector<MeshBounds> bounds;
  std::string fault;
  for (std::size_t mi = 0; mi < m.meshes.size(); ++mi) {
    MeshData mesh;
    // The box starts inside out, so the first vertex sets both of its corners.
    MeshBounds box{Vec3(std::numeric_limits<float>::max()),
                   Vec3(std::numeric_limits<float>::lowest())};
    for (const tinygltf::Primitive& p : m.meshes[mi].primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES) return prefix + "a primitive is not triangles";
      const auto pos = p.attributes.find("POSITION");
      const auto nor = p.attributes.find("NORMAL");
      if (pos == p.attributes.end() || nor == p.attributes.end())
        return prefix + "a primitive lacks positions or normals";
      const std::vector<float> positions = readFloats(m, pos->second, 3, fault);
      const std::vector<float> normals = readFloats(m, nor->second, 3, fault);
      std::vector<float> uvs;
      if (const auto uv = p.attributes.find("TEXCOORD_0"); uv != p.attributes.end())
        uvs = readFloats(m, uv->second, 2, fault);
      const std::vector<std::uint32_t> indices = readIndices(m, p.indices, fault);
      // The readers set `fault` but never clear it, so this one test covers all of the reads
      // above, including the optional texture coordinates.
      if (!fault.empty()) return prefix + fault;
      const std::size_t count = positions.size() / 3;
      if (normals.size() != positions.size() || (!uvs.empty() && uvs.size() / 2 != count))
        return prefix + "a primitive's attributes differ in length";
      // A mesh's primitives are merged into one vertex list, so each one's indices shift by the
      // vertices already there: after 24 vertices, index 3 becomes 27. The limit below applies to
      // the merged total, because the stored indices have 16 bits.
      const std::size_t base = mesh.vertices.size();
      if (base + count > std::numeric_limits<std::uint16_t>::max())
        return prefix + "a mesh has more than 65535 vertices";
      for (std::size_t v = 0; v < count; ++v) {
        const Vec3 pv =
            mirrored(Vec3(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]));
        const Vec3 nv = mirrored(Vec3(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]));
        const Vec2 t = uvs.empty() ? Vec2(0.0f) : Vec2(uvs[2 * v], uvs[2 * v + 1]);
        mesh.vertices.push_back({{pv.x, pv.y, pv.z, 0.0f}, {nv.x, nv.y, nv.z}, {t.x, t.y}});
        box.min = glm::min(box.min, pv);
        box.max = glm::max(box.max, pv);
      }
      if (indices.size() % 3 != 0) return prefix + "a primitive's indices are not triangles";
      for (std::size_t i = 0; i < indices.size(); i += 3) {
        // Checked against this primitive's own count before `base` is added; a bad index could
        // otherwise land on a neighbouring primitive's vertex or be cut short by the 16-bit cast.
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count)
          return prefix + "an index is out of range";
        // The mirror turns the winding over; swapping two corners turns it back.
        for (const std::uint32_t k : {indices[i], indices[i + 2], indices[i + 1]})
          mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
      }
    }
    // Without vertices the box would stay inside out, so it goes back to the default.
    if (mesh.vertices.empty()) box = MeshBounds{};
    // The position the mesh will have once appended at the end of this function: with 12 meshes in
    // the library, the file's mesh 2 becomes 14. This holds only while nothing else is added to
    // meshes_ before then and the order is kept.
    meshOf[mi] = static_cast<int>(meshes_.size() + mi);
    // Held back until the whole file reads, so a broken file adds nothing.
    meshes.push_back(std::move(mesh));
    bounds.push_back(box);
  }

  out.file = name;
  // Sized up front because a node writes the parent of its children, which may come later in the
  // list. Node numbers stay those of the file, and the animation channels rely on that.
  out.nodes.resize(m.nodes.size());
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    ModelNode& node = out.nodes[i];
    node.name = n.name;
    if (n.matrix.size() == 16) return prefix + "node \"" + n.name + "\" has a matrix, not TRS";
    if (n.translation.size() == 3)
      node.translation =
          mirrored(Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                        static_cast<float>(n.translation[2])));
    // glTF stores x, y, z, w, while Quat takes w first. Scale, below, needs no mirroring, since
    // stretching along an axis is the same in both directions.
    if (n.rotation.size() == 4)
      node.rotation =
          mirrored(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                        static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
      node.scale = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                        static_cast<float>(n.scale[2]));
    if (n.mesh >= 0) {
      if (n.mesh >= static_cast<int>(m.meshes.size())) return prefix + "a node's mesh is missing";
      node.mesh = meshOf[static_cast<std::size_t>(n.mesh)];
    }
    // A child that an earlier node has already claimed fails the load, as a node stores only one
    // parent.
    for (const int c : n.children) {
      if (c < 0 || c >= static_cast<int>(m.nodes.size()) ||
          out.nodes[static_cast<std::size_t>(c)].parent >= 0)
        return prefix + "node \"" + n.name + "\" has a bad child";
      node.children.push_back(c);
    }
    for (const int c : n.children)
      out.nodes[static_cast<std::size_t>(c)].parent = static_cast<int>(i);
  }
  // Roots can be told apart only now, since a parent may be listed after its child.
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
  }

  for (const tinygltf::Animation& a : m.animations) {
    ModelClip clip;
    clip.name = a.name;
    for (const tinygltf::AnimationChannel& c : a.channels) {
      if (c.sampler < 0 || c.sampler >= static_cast<int>(a.samplers.size()) || c.target_node < 0 ||
          c.target_node >= static_cast<int>(m.nodes.size()))
        return prefix + "clip \"" + a.name + "\" has a bad channel";
      const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(c.sampler)];
      // Cubic splines store two tangents beside each value, which the one-value-per-key layout
      // below has no place for.
      if (s.interpolation == "CUBICSPLINE")
        return prefix + "clip \"" + a.name + "\" uses cubic splines";
      ModelChannel channel;
      channel.node = c.target_node;
      int width = 3;
      if (c.target_path == "translation") {
        channel.path = ModelChannel::Path::Translation;
      } else if (c.target_path == "rotation") {
        channel.path = ModelChannel::Path::Rotation;
        width = 4;
      } else if (c.target_path == "scale") {
        channel.path = ModelChannel::Path::Scale;
      } else {
        continue;  // morph weights: no model uses them
      }
      channel.times = readFloats(m, s.input, 1, fault);
      const std::vector<float> values = readFloats(m, s.output, width, fault);
      if (!fault.empty()) return prefix + fault;
      // Requiring at least one key also makes the times.back() below valid.
      if (values.size() != channel.times.size() * static_cast<std::size_t>(width) ||
          channel.times.empty())
        return prefix + "clip \"" + a.name + "\" has keys and values that differ in count";
      for (std::size_t k = 0; k < channel.times.size(); ++k) {
        const float* v = &values[k * static_cast<std::size_t>(width)];
        if (channel.path == ModelChannel::Path::Rotation) {
          // Keys get the same mirroring as the nodes' rest transforms, so both are in the same
          // axes. Rotations are kept as x, y, z, w; the other paths leave the fourth component 0.
          const Quat q = mirrored(Quat(v[3], v[0], v[1], v[2]));
          channel.values.emplace_back(q.x, q.y, q.z, q.w);
        } else {
          const Vec3 t = channel.path == ModelChannel::Path::Translation
                             ? mirrored(Vec3(v[0], v[1], v[2]))
                             : Vec3(v[0], v[1], v[2]);
          channel.values.emplace_back(t, 0.0f);
        }
        // Equal neighbouring times are allowed; only a step backwards is refused.
        if (k > 0 && channel.times[k] < channel.times[k - 1])
          return prefix + "clip \"" + a.name + "\" has keys out of order";
      }
      // The keys are in order, so the last one is the channel's latest, and the clip lasts as long
      // as its longest channel.
      clip.duration = std::max(clip.duration, channel.times.back());
      clip.channels.push_back(std::move(channel));
    }
    out.clips.push_back(std::move(clip));
  }

  // From here on nothing fails, so the library's shared state may change. The first image that is
  // 8-bit RGBA becomes the palette for all models; one in another format is passed over without a
  // fault, and a later file can still supply it.
  if (palette_.empty() && !m.images.empty()) {
    // glTF's v = 0 is the image's first row, which the renderer uploads as the texture's first.
    const tinygltf::Image& image = m.images.front();
    if (image.component == 4 && image.bits == 8 && image.width > 0 && image.height > 0 &&
        image.image.size() == static_cast<std::size_t>(image.width) * image.height * 4) {
      paletteWidth_ = image.width;
      paletteHeight_ = image.height;
      palette_ = image.image;
    }
  }

  for (std::size_t mi = 0; mi < meshes.size(); ++mi) {
    const MeshData& mesh = meshes[mi];
    // A span is the mesh's first corner in packed_ and its number of real corners, padding
    // excluded. The division relies on kPackedVertexFloats matching the eight floats written per
    // corner: after 960 floats, the next mesh starts at corner 120.
    spans_.push_back({static_cast<int>(packed_.size() / kPackedVertexFloats),
                      static_cast<int>(mesh.indices.size())});
    // Indices are resolved here, so shared vertices are repeated: a quad of 4 vertices and 6
    // indices takes 6 corners, or 48 floats. u and v fill the fourth place after the position and
    // after the normal.
    for (const std::uint16_t i : mesh.indices) {
      const MeshVertex& v = mesh.vertices[i];
      packed_.insert(packed_.end(), {v.position[0], v.position[1], v.position[2], v.uv[0],
                                     v.normal[0], v.normal[1], v.normal[2], v.uv[1]});
    }
    // Up to its size class with padding that the vertex shader leaves out: a u below 0 (the
    // corners are at the origin too, so a triangle of them would draw nothing anyway).
    const int batch = modelBatch(static_cast<int>(mesh.indices.size()));
    // A negative batch means the mesh has no size class and gets no padding. Batch numbers count
    // the built-in shapes first, hence the subtraction. If a class holds 36 corners, a mesh with
    // 30 gets 6 more.
    if (batch >= 0) {
      const int room = modelBucketVertices(batch - kShapeCount);
      for (int k = static_cast<int>(mesh.indices.size()); k < room; ++k)
        packed_.insert(packed_.end(), {0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    }
    // Moved only after packing, because `mesh` refers to this same element. meshes_, bounds_ and
    // spans_ grow together, so one mesh number serves for all three.
    meshes_.push_back(std::move(meshes[mi]));
    bounds_.push_back(bounds[mi]);
  }
  return {};
}

}  // namespace render
