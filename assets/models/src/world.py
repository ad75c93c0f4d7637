"""The factory's shell and what lies beyond it: the four walls (the north one with the loading
bays the trucks drive out of), with a few props inside along them (pallets, barrels, plants,
crates), and the road with the yard around it (ground, fence, trees, bushes). Each is one node
centred on the object that shows it: the level adds no objects for what is only drawn.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lowpoly as lp  # noqa: E402

R = lp.rotation
lp.reset()
parts = []


def part(name):
    p = lp.Part(name)
    parts.append(p)
    return p


def wall_along_x(name, length, inner_z, bays=(), windows=False):
    """A wall 3 high and 1 thick along x, centred; `inner_z` is the side facing the floor."""
    p = part(name)
    p.box((length, 2.6, 1.0), (0, -0.2, 0), "wall")
    p.box((length + 0.02, 0.6, 1.02), (0, -1.2, 0), "wallbase")
    p.box((length + 0.1, 0.25, 1.1), (0, 1.38, 0), "grey")
    x = -length / 2 + 3
    while x < length / 2 - 1:
        if all(abs(x - b) > 2.2 for b in bays):
            p.box((0.5, 3.0, 0.2), (x, 0, inner_z * 0.55), "lightgrey")
            if windows:
                p.box((1.8, 0.8, 0.06), (x + 1.5, 0.4, inner_z * 0.52), "glass")
        x += 6
    for b in bays:
        p.box((3.4, 2.6, 0.1), (b, -0.2, inner_z * 0.52), "darkgrey")
        for k in range(6):
            p.box((3.2, 0.3, 0.12), (b, -1.3 + 0.42 * k, inner_z * 0.54), "steel")
        p.box((3.8, 0.3, 0.3), (b, 1.2, inner_z * 0.6), "yellow")
        p.box((0.25, 2.6, 0.3), (b - 1.8, -0.2, inner_z * 0.6), "yellow")
        p.box((0.25, 2.6, 0.3), (b + 1.8, -0.2, inner_z * 0.6), "yellow")
    return p


def wall_along_z(name, length, inner_x, windows=True):
    p = part(name)
    p.box((1.0, 2.6, length), (0, -0.2, 0), "wall")
    p.box((1.02, 0.6, length + 0.02), (0, -1.2, 0), "wallbase")
    p.box((1.1, 0.25, length + 0.1), (0, 1.38, 0), "grey")
    z = -length / 2 + 3
    while z < length / 2 - 1:
        p.box((0.2, 3.0, 0.5), (inner_x * 0.55, 0, z), "lightgrey")
        if windows:
            p.box((0.06, 0.8, 1.8), (inner_x * 0.52, 0.4, z + 1.5), "glass")
        z += 6
    return p


wall_along_x("WallNorth", 66, -1, bays=(-21, -7, 7, 21))
wall_along_x("WallSouth", 66, 1, windows=True)
wall_along_z("WallEast", 64, -1)
wall_along_z("WallWest", 64, 1)

road = part("Yard")  # the road, 64 x 0.1 x 34 centred on its object, and the yard around it
road.box((64, 0.1, 34), (0, 0, 0), "asphalt")
for z in (-16.5, 16.5):
    road.box((64, 0.14, 1.0), (0, 0.01, z), "concrete")
x = -30
while x < 31:
    road.box((2.0, 0.11, 0.25), (x, 0.005, 6), "white")
    road.box((2.0, 0.11, 0.25), (x, 0.005, -6), "white")
    x += 4
for bx in (-21, -7, 7, 21):
    road.box((3.2, 0.11, 0.2), (bx - 1.6, 0.005, -11), "yellow")
    road.box((3.2, 0.11, 0.2), (bx + 1.6, 0.005, -11), "yellow")

# Props, added into the wall next to them (they are drawn only, and a wall is one draw).
def pallet(p, at, turn=0):
    x0, y0, z0 = at
    t = R("y", turn)
    def put(size, c, color):
        p.box(size, lp.Vector(at) + t @ lp.Vector(c), color, rot=t)
    for z in (-0.4, 0.0, 0.4):
        put((1.2, 0.1, 0.16), (0, 0.05, z), "darkwood")
    for x in (-0.5, -0.17, 0.17, 0.5):
        put((0.14, 0.03, 1.0), (x, 0.115, 0), "wood")
    put((1.1, 0.7, 0.9), (0, 0.48, 0), "cardboard")
    put((1.12, 0.08, 0.92), (0, 0.6, 0), "tan")


def barrel(p, at, color="blue"):
    x, y, z = at
    p.cylinder(0.32, 0.9, (x, y + 0.45, z), color, segments=10)
    p.cylinder(0.33, 0.06, (x, y + 0.2, z), "navy", segments=10)
    p.cylinder(0.33, 0.06, (x, y + 0.7, z), "navy", segments=10)


def plant(p, at):
    x, y, z = at
    p.cylinder(0.26, 0.45, (x, y + 0.225, z), "orange", segments=8, top_radius=0.3)
    p.ball(0.36, (x, y + 0.75, z), "green", segments=7, rings=4)
    p.ball(0.24, (x + 0.12, y + 1.0, z - 0.05), "lime", segments=6, rings=4)


def crates(p, at, turn=0):
    x, y, z = at
    p.box((0.8, 0.8, 0.8), (x, y + 0.4, z), "wood", rot=R("y", turn))
    p.box((0.82, 0.1, 0.82), (x, y + 0.4, z), "darkwood", rot=R("y", turn))
    p.box((0.6, 0.6, 0.6), (x + 0.1, y + 1.1, z + 0.05), "wood", rot=R("y", turn + 20))


# The walls' objects stand 1.5 above the floor: props' floor is y = -1.5 in them.
north, south, east, west = parts[0], parts[1], parts[2], parts[3]
for x, z, turn in ((-30, -2, 0), (-28.4, -2, 0), (30, -2, 0), (30.2, -3.9, 90)):
    pallet(north, (x, -1.5, z), turn)
for z in (19.5, 18.7):
    barrel(east, (-1.7, -1.5, z))
barrel(east, (-2.4, -1.5, 19.1), "red")
crates(east, (-1.7, -1.5, -3), 30)
for z in (-26, -14):
    plant(east, (-1.3, -1.5, z))
barrel(west, (1.5, -1.5, 12))
crates(west, (1.7, -1.5, -4))
for x in (-20, -8, 4, 28):
    plant(south, (x, -1.5, 1.3))

# Beyond the walls: the yard's ground under the road's node, and the fence, trees and bushes
# in child nodes of 24-unit squares, so that what the camera cannot see is left out square by
# square. The road's object stands at (0, -0.05, 50) in the level, so the level's origin is
# (0, 0.05, -50) in these nodes.
o = lp.Vector((0, 0.05, -50))
road.box((420, 0.02, 420), o + lp.Vector((0, -0.04, 60)), "grass")
squares = {}


def square(x, z):
    """The child node for level point (x, z)."""
    key = (int(x // 24), int(z // 24))
    if key not in squares:
        squares[key] = lp.Part(f"Yard{key[0] + 10}_{key[1] + 10}", road)
        parts.append(squares[key])
    return squares[key]


def fence_post(x, z):
    square(x, z).box((0.14, 1.4, 0.14), o + lp.Vector((x, 0.68, z)), "white")


def fence_rails(x, z, along_x):
    size = (4.0, 0.12, 0.08) if along_x else (0.08, 0.12, 4.0)
    c = (x + 2, z) if along_x else (x, z + 2)
    for y in (1.1, 0.5):
        square(*c).box(size, o + lp.Vector((c[0], y, c[1])), "white")


for k in range(37):
    x = -72 + 4 * k
    for z in (74, -44):
        fence_post(x, z)
        if k < 36:
            fence_rails(x, z, True)
for k in range(30):
    z = -44 + 4 * k
    for x in (-72, 72):
        fence_post(x, z)
        if k < 29:
            fence_rails(x, z, False)
rng = random.Random(7)
placed = 0
while placed < 34:
    x, z = rng.uniform(-68, 68), rng.uniform(-42, 72)
    if -36 < x < 36 and -36 < z < 36:
        continue
    if -33 < x < 33 and 31 < z < 69:
        continue
    x, z = round(x, 1), round(z, 1)
    at = o + lp.Vector((x, -0.03, z))
    cell = square(x, z)
    if placed % 3:
        cell.cylinder(0.18, 1.4, at + lp.Vector((0, 0.7, 0)), "darkwood", segments=5)
        cell.cylinder(1.1, 1.6, at + lp.Vector((0, 2.0, 0)), "darkgreen", segments=6, top_radius=0.2)
        cell.cylinder(0.85, 1.3, at + lp.Vector((0, 2.9, 0)), "green", segments=6, top_radius=0.0)
    else:
        cell.ball(0.7, at + lp.Vector((0, 0.45, 0)), "darkgrass", scale=(1, 0.7, 1), segments=6, rings=4)
    placed += 1

lp.finish_all(parts)
lp.export("world")
