"""Helpers for the game's low-poly models, shared by every script in this folder.

Scripts author in the scene's own axes and units (x right, y up, z forward, metres): each part
is a Blender object (a glTF node) made of boxes, cylinders, cones and balls, each face coloured
by pointing its texture coordinates at a cell of one small palette texture. Clips are keyframed
per part and exported as glTF animations. The game mirrors glTF's right-handed axes into its
left-handed ones as it loads, and `to_blender` is the inverse of that whole chain, so what a
script puts at +z faces +z in the game.

Run a script as: blender -b --factory-startup -noaudio --python SCRIPT -- OUTDIR
(scripts/make-assets runs them all); each script writes its models into OUTDIR.
"""

import math
import sys

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

# The palette: one 8 x 8 texture, a colour per cell. Names are what scripts use.
PALETTE = [
    ("white", (0.96, 0.96, 0.94)), ("offwhite", (0.88, 0.86, 0.80)),
    ("lightgrey", (0.72, 0.74, 0.76)), ("grey", (0.52, 0.54, 0.58)),
    ("darkgrey", (0.30, 0.31, 0.34)), ("charcoal", (0.16, 0.16, 0.18)),
    ("black", (0.06, 0.06, 0.07)), ("steel", (0.62, 0.68, 0.74)),
    ("skin1", (0.98, 0.80, 0.66)), ("skin2", (0.86, 0.64, 0.48)),
    ("skin3", (0.62, 0.42, 0.30)), ("skin4", (0.42, 0.28, 0.20)),
    ("hair1", (0.20, 0.13, 0.08)), ("hair2", (0.90, 0.74, 0.36)),
    ("hair3", (0.60, 0.28, 0.12)), ("hair4", (0.12, 0.12, 0.14)),
    ("red", (0.90, 0.20, 0.18)), ("darkred", (0.60, 0.10, 0.10)),
    ("orange", (0.98, 0.56, 0.12)), ("yellow", (0.99, 0.84, 0.16)),
    ("lime", (0.60, 0.86, 0.22)), ("green", (0.22, 0.66, 0.30)),
    ("darkgreen", (0.12, 0.40, 0.18)), ("olive", (0.44, 0.46, 0.22)),
    ("teal", (0.12, 0.64, 0.66)), ("sky", (0.44, 0.74, 0.96)),
    ("blue", (0.18, 0.42, 0.90)), ("navy", (0.12, 0.18, 0.44)),
    ("purple", (0.56, 0.28, 0.78)), ("pink", (0.96, 0.52, 0.70)),
    ("magenta", (0.86, 0.22, 0.56)), ("lavender", (0.74, 0.66, 0.92)),
    ("brown", (0.45, 0.28, 0.15)), ("darkbrown", (0.28, 0.17, 0.09)),
    ("tan", (0.78, 0.58, 0.36)), ("sand", (0.90, 0.80, 0.60)),
    ("wood", (0.70, 0.48, 0.28)), ("darkwood", (0.48, 0.30, 0.16)),
    ("cardboard", (0.80, 0.62, 0.40)), ("cream", (0.98, 0.94, 0.80)),
    ("grass", (0.46, 0.72, 0.30)), ("darkgrass", (0.34, 0.58, 0.24)),
    ("asphalt", (0.26, 0.27, 0.30)), ("concrete", (0.70, 0.70, 0.68)),
    ("tile", (0.86, 0.87, 0.88)), ("tile2", (0.76, 0.78, 0.80)),
    ("shopfloor", (0.92, 0.84, 0.70)), ("shopfloor2", (0.84, 0.74, 0.58)),
    ("wall", (0.92, 0.90, 0.86)), ("wallbase", (0.42, 0.50, 0.62)),
    ("glass", (0.60, 0.84, 0.96)), ("money", (0.36, 0.78, 0.36)),
    ("moneydark", (0.20, 0.52, 0.24)), ("gold", (0.96, 0.74, 0.18)),
    ("machine", (0.98, 0.66, 0.12)), ("machine2", (0.26, 0.56, 0.86)),
    ("rubber", (0.14, 0.14, 0.15)), ("snake", (0.40, 0.62, 0.22)),
    ("snake2", (0.22, 0.42, 0.14)), ("croc", (0.44, 0.50, 0.26)),
    ("croc2", (0.28, 0.32, 0.16)), ("cotton", (0.98, 0.98, 0.96)),
    ("cloth", (0.62, 0.80, 0.96)), ("hide", (0.50, 0.32, 0.18)),
]
assert len(PALETTE) <= 64
COLOR_INDEX = {name: i for i, (name, _) in enumerate(PALETTE)}
PALETTE_SIDE = 8

# Scene axes to Blender's: the inverse of Blender -> glTF (x, z, -y) -> game (-x, y, z).
_C = Matrix(((-1, 0, 0), (0, 0, -1), (0, 1, 0)))
_C_INV = _C.inverted()


def to_blender(p):
    return _C @ Vector(p)


def rotation(axis, degrees):
    """A scene-space rotation about 'x', 'y' or 'z' (right-hand rule in scene coordinates)."""
    return Matrix.Rotation(math.radians(degrees), 3, axis.upper())


def blender_rotation(scene_matrix):
    return (_C @ scene_matrix @ _C_INV).to_quaternion()


def cell_uv(color):
    i = COLOR_INDEX[color]
    return ((i % PALETTE_SIDE + 0.5) / PALETTE_SIDE, 1.0 - (i // PALETTE_SIDE + 0.5) / PALETTE_SIDE)


_material = None


def reset():
    global _material
    _material = None
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30


def palette_material():
    """One material for every model: the palette image, unlit by Blender's own light."""
    global _material
    if _material is not None:
        return _material
    image = bpy.data.images.new("palette", PALETTE_SIDE, PALETTE_SIDE, alpha=False)
    # Set before the pixels: changing it reloads the generated image and clears them.
    image.colorspace_settings.name = "Non-Color"
    pixels = [0.0] * (PALETTE_SIDE * PALETTE_SIDE * 4)
    for i in range(PALETTE_SIDE * PALETTE_SIDE):
        rgb = PALETTE[i][1] if i < len(PALETTE) else (1.0, 0.0, 1.0)
        # Blender's image rows run from the bottom; the palette's first row is its top.
        x, y = i % PALETTE_SIDE, PALETTE_SIDE - 1 - i // PALETTE_SIDE
        for k in range(3):
            pixels[(y * PALETTE_SIDE + x) * 4 + k] = rgb[k]
        pixels[(y * PALETTE_SIDE + x) * 4 + 3] = 1.0
    image.pixels = pixels
    image.update()
    mat = bpy.data.materials.new("palette")
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = image
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    bsdf.inputs["Roughness"].default_value = 1.0
    _material = mat
    return mat


class Part:
    """A node of the model: a mesh built from primitives, placed at `at` under `parent`."""

    def __init__(self, name, parent=None, at=(0, 0, 0)):
        self.name = name
        self.bm = bmesh.new()
        mesh = bpy.data.meshes.new(name)
        self.obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(self.obj)
        self.obj.rotation_mode = "QUATERNION"
        self.parent = parent
        self.at = Vector(at)
        if parent is not None:
            self.obj.parent = parent.obj
        self.obj.location = to_blender(self.at)
        self.uv = self.bm.loops.layers.uv.new("UVMap")

    # Every primitive takes its centre and size in the part's own scene-space coordinates and
    # an optional scene-space rotation matrix.
    def _add(self, geom_verts, color, center, rot):
        m = Matrix.Translation(to_blender(center)) @ (_C @ (rot or Matrix.Identity(3)) @ _C_INV).to_4x4()
        bmesh.ops.transform(self.bm, matrix=m, verts=geom_verts)
        faces = {f for v in geom_verts for f in v.link_faces}
        u = cell_uv(color)
        for f in faces:
            f.smooth = False
            for loop in f.loops:
                loop[self.uv].uv = u
        return self

    def box(self, size, center=(0, 0, 0), color="grey", rot=None, taper=None):
        """A box of scene size (x, y, z); `taper` scales its top face (x, z)."""
        sx, sy, sz = size
        r = bmesh.ops.create_cube(self.bm, size=1.0)
        verts = r["verts"]
        # create_cube is in Blender axes: scale to the scene size (Blender x, y, z = scene x, z, y).
        for v in verts:
            top = v.co.z > 0
            tx, tz = taper if (taper and top) else (1.0, 1.0)
            v.co = Vector((v.co.x * sx * tx, v.co.y * sz * tz, v.co.z * sy))
        return self._add(verts, color, center, rot)

    def cylinder(self, radius, height, center=(0, 0, 0), color="grey", segments=8, axis="y",
                 rot=None, top_radius=None):
        """An upright cylinder (or cone with `top_radius`) along scene `axis`."""
        r = bmesh.ops.create_cone(self.bm, cap_ends=True, cap_tris=False, segments=segments,
                                  radius1=radius, radius2=radius if top_radius is None else top_radius,
                                  depth=height)
        verts = r["verts"]
        # The cone stands along Blender z, which is scene y.
        turn = {"y": Matrix.Identity(3), "x": rotation("z", -90), "z": rotation("x", 90)}[axis]
        if rot is not None:
            turn = rot @ turn
        return self._add(verts, color, center, turn)

    def ball(self, radius, center=(0, 0, 0), color="grey", scale=(1, 1, 1), segments=8, rings=5):
        r = bmesh.ops.create_uvsphere(self.bm, u_segments=segments, v_segments=rings, radius=radius)
        verts = r["verts"]
        for v in verts:
            v.co = Vector((v.co.x * scale[0], v.co.y * scale[2], v.co.z * scale[1]))
        return self._add(verts, color, center, None)

    def finish(self):
        self.bm.to_mesh(self.obj.data)
        self.bm.free()
        self.obj.data.materials.append(palette_material())
        return self


def finish_all(parts):
    for p in parts:
        p.finish()


def key(part, frame, pos=None, rot=None, scale=None):
    """Keys a part's pose at `frame`: `pos` a scene-space local position, `rot` a scene-space
    rotation matrix, `scale` scene-space (x, y, z)."""
    obj = part.obj
    if pos is not None:
        obj.location = to_blender(pos)
        obj.keyframe_insert("location", frame=frame)
    if rot is not None:
        obj.rotation_quaternion = blender_rotation(rot)
        obj.keyframe_insert("rotation_quaternion", frame=frame)
    if scale is not None:
        obj.scale = Vector((scale[0], scale[2], scale[1]))
        obj.keyframe_insert("scale", frame=frame)


def clip(name, parts, build):
    """Makes clip `name`: `build(frame_of_seconds)` keys the parts; each part's keys go to an
    action on an NLA track of that name, which the exporter joins into one animation."""
    fps = bpy.context.scene.render.fps
    for p in parts:
        p.obj.animation_data_create()
        p.obj.animation_data.action = bpy.data.actions.new(f"{name}_{p.name}")
    build(lambda seconds: seconds * fps)
    for p in parts:
        ad = p.obj.animation_data
        action = ad.action
        if action is None:
            continue
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        if not action.fcurves:
            ad.action = None
            bpy.data.actions.remove(action)
            continue
        track = ad.nla_tracks.new()
        track.name = name
        track.strips.new(name, int(action.frame_range[0]), action)
        ad.action = None


def rest(parts):
    """Puts every part back at its authored place (after clips left their last keys)."""
    for p in parts:
        p.obj.location = to_blender(p.at)
        p.obj.rotation_quaternion = Quaternion()
        p.obj.scale = Vector((1, 1, 1))


def out_dir():
    return sys.argv[sys.argv.index("--") + 1]


def export(name):
    """Writes the scene as OUTDIR/name.glb."""
    path = f"{out_dir()}/{name}.glb"
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_tangents=False,
        export_materials="EXPORT", export_colors=False, export_cameras=False,
        export_lights=False, export_extras=False, export_animations=True,
        export_nla_strips=True, export_force_sampling=False, export_frame_range=False,
        export_def_bones=False, export_skins=False, export_morph=False,
        export_image_format="AUTO")
