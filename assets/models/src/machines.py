"""The press machine and its moving parts, and the truck.

press.glb: a node per part the scene moves or shows on its own object, each centred where
that object stands (the plinth's top is 0.5 above its centre, the belts run on it):
Plinth, PressTip, PressRod, Post, Beam, Carrier, Gear, WarningLamp, Bellows, Beacon, Nozzle.
truck.glb: CargoBox, Cabin and Wheel (turning about x), each centred on its object.
"""

import os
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


plinth = part("Plinth")  # 5.5 x 1 x 2, centred
plinth.box((5.5, 0.9, 2.0), (0, -0.05, 0), "machine2")
plinth.box((5.6, 0.1, 2.1), (0, -0.45, 0), "charcoal")
plinth.box((5.56, 0.1, 2.06), (0, 0.45, 0), "steel")  # its top is the old plinth's, 0.5 up
for x in (-2.0, -0.7, 0.6, 1.9):
    plinth.box((0.9, 0.4, 0.04), (x + 0.3, -0.05, -1.0), "navy")
    plinth.box((0.7, 0.04, 0.05), (x + 0.3, 0.05, -1.01), "sky")
    plinth.box((0.7, 0.04, 0.05), (x + 0.3, -0.1, -1.01), "sky")
# Rollers at the belts' ends and side rails.
for x in (-2.15, 0.15, 2.45):
    plinth.cylinder(0.09, 0.9, (x, 0.56, 0), "darkgrey", segments=8, axis="z")
for z in (-0.44, 0.44):
    plinth.box((5.3, 0.12, 0.06), (0.05, 0.58, z), "yellow")
plinth.box((0.5, 0.3, 0.5), (-2.5, 0.65, 0.7), "darkgrey")
plinth.box((0.3, 0.1, 0.3), (-2.5, 0.85, 0.7), "red")

tip = part("PressTip")  # 0.7 x 0.15 x 0.7
tip.box((0.74, 0.12, 0.74), (0, 0.02, 0), "steel")
tip.box((0.6, 0.06, 0.6), (0, -0.07, 0), "darkgrey")
tip.box((0.76, 0.03, 0.76), (0, 0.07, 0), "yellow")

rod = part("PressRod")  # 0.25 x 0.5 x 0.25
rod.cylinder(0.11, 0.5, (0, 0, 0), "lightgrey", segments=8)
rod.cylinder(0.15, 0.08, (0, -0.22, 0), "darkgrey", segments=8)

post = part("Post")  # 0.2 x 2.8 x 0.2
post.box((0.22, 2.8, 0.22), (0, 0, 0), "machine")
post.box((0.24, 0.12, 0.24), (0, -1.34, 0), "charcoal")
for y in (-0.8, 0.0, 0.8):
    post.box((0.23, 0.1, 0.23), (0, y, 0), "black")

beam = part("Beam")  # 1.8 x 0.3 x 0.5
beam.box((1.9, 0.32, 0.52), (0, 0, 0), "machine")
beam.box((0.7, 0.4, 0.6), (0, 0.3, 0), "machine2")
beam.box((0.5, 0.06, 0.62), (0, 0.3, 0), "sky")
beam.box((1.92, 0.06, 0.54), (0, -0.14, 0), "charcoal")

carrier = part("Carrier")  # 0.9 x 0.12 x 0.9 tray
carrier.box((0.9, 0.06, 0.9), (0, -0.03, 0), "darkgrey")
for x, z, w, d in ((0, 0.43, 0.9, 0.05), (0, -0.43, 0.9, 0.05), (0.43, 0, 0.05, 0.9), (-0.43, 0, 0.05, 0.9)):
    carrier.box((w, 0.12, d), (x, 0.03, z), "steel")

gear = part("Gear")  # 0.6 x 0.6 x 0.08, turns about z
gear.cylinder(0.24, 0.08, (0, 0, 0), "lightgrey", segments=10, axis="z")
for k in range(8):
    a = lp.math.radians(45 * k)
    gear.box((0.1, 0.12, 0.08), (-0.27 * lp.math.sin(a), 0.27 * lp.math.cos(a), 0), "lightgrey",
             rot=R("z", 45 * k))
gear.cylinder(0.08, 0.1, (0, 0, 0), "darkgrey", segments=6, axis="z")
lamp = part("WarningLamp")  # a beacon 0.5 across
lamp.cylinder(0.2, 0.08, (0, -0.2, 0), "charcoal", segments=8)
lamp.ball(0.2, (0, 0.0, 0), "red", segments=8, rings=5)
lamp.ball(0.08, (0.06, 0.1, -0.1), "pink", segments=6, rings=4)

bellows = part("Bellows")  # 0.45 x 0.8 x 0.35, scaled upright about its centre
for k in range(5):
    y = -0.32 + k * 0.16
    bellows.box((0.45, 0.1, 0.35), (0, y, 0), "brown")
    bellows.box((0.38, 0.07, 0.3), (0, y + 0.08, 0), "darkbrown")
bellows.box((0.5, 0.06, 0.4), (0, 0.38, 0), "steel")

beacon = part("Beacon")  # 0.5 x 0.15 x 0.15 bar lamp, turned about z
beacon.box((0.5, 0.13, 0.13), (0, 0, 0), "orange")
beacon.box((0.2, 0.15, 0.15), (0, 0, 0), "yellow")
beacon.box((0.06, 0.16, 0.16), (0.22, 0, 0), "charcoal")
beacon.box((0.06, 0.16, 0.16), (-0.22, 0, 0), "charcoal")

nozzle = part("Nozzle")  # 0.2 x 0.4 x 0.2 paint sprayer
nozzle.cylinder(0.1, 0.3, (0, 0.05, 0), "magenta", segments=8)
nozzle.cylinder(0.05, 0.12, (0, -0.15, 0), "charcoal", segments=6)
nozzle.cylinder(0.03, 0.5, (0, 0.45, 0), "darkgrey", segments=6)

lp.finish_all(parts)
lp.export("press")

# ---- The truck.
lp.reset()
parts = []
cargo = part("CargoBox")  # 2.8 x 2.4 x 4.6, centred 1.7 above the road
cargo.box((2.8, 2.3, 4.6), (0, 0.05, 0), "white")
cargo.box((2.84, 0.3, 4.64), (0, -0.5, 0), "red")
cargo.box((2.84, 0.08, 4.64), (0, 1.18, 0), "lightgrey")
cargo.box((2.2, 1.9, 0.04), (0, 0.1, -2.31), "offwhite")
cargo.box((0.06, 1.9, 0.06), (0, 0.1, -2.33), "grey")
cargo.box((2.6, 0.3, 4.4), (0, -1.28, 0.3), "charcoal")  # chassis
cargo.box((2.4, 0.1, 0.2), (0, -1.0, -2.4), "red")
for x in (-1.1, 1.1):
    cargo.box((0.3, 0.12, 0.05), (x, -0.95, -2.42), "orange")
cargo.box((2.86, 0.6, 2.0), (0, 0.3, 0.4), "yellow")  # the side's logo band

cabin = part("Cabin")  # 2.6 x 1.9 x 1.4, centred 1.3 above the road
cabin.box((2.6, 1.4, 1.4), (0, -0.2, 0), "blue")
cabin.box((2.5, 0.7, 1.2), (0, 0.75, -0.1), "blue", taper=(0.95, 0.85))
cabin.box((2.3, 0.55, 0.05), (0, 0.72, 0.52), "glass", rot=R("x", -8))
for x in (-1.31, 1.31):
    cabin.box((0.04, 0.45, 0.7), (x, 0.72, 0.05), "glass")
cabin.box((2.7, 0.3, 0.2), (0, -0.75, 0.65), "charcoal")
for x in (-0.95, 0.95):
    cabin.box((0.4, 0.2, 0.05), (x, -0.45, 0.71), "yellow")
cabin.box((1.4, 0.3, 0.05), (0, -0.45, 0.71), "lightgrey")

wheel = part("Wheel")  # 0.8 across, 0.3 wide
wheel.cylinder(0.4, 0.3, (0, 0, 0), "rubber", segments=10, axis="x")
wheel.cylinder(0.22, 0.32, (0, 0, 0), "lightgrey", segments=8, axis="x")
wheel.cylinder(0.08, 0.34, (0, 0, 0), "darkgrey", segments=6, axis="x")
lp.finish_all(parts)
lp.export("truck")
