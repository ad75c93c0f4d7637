"""The shop and the yard's furniture: shelves, the cash desk, floor pads, the customers' door,
the research building, its desk and sign, the tutorial's arrow, the forklift and the cart.
Every node is centred on the object that shows it, at that object's size (pads are unit
squares that their objects' sizes stretch).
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


shelf = part("Shelf")  # 3 x 1.5 x 0.8, centred; shoes stand on its top
shelf.box((3.0, 0.08, 0.84), (0, 0.71, 0), "wood")
shelf.box((2.9, 1.3, 0.7), (0, -0.04, 0), "white")
shelf.box((2.92, 0.2, 0.72), (0, -0.65, 0), "wallbase")
for z in (-0.36, 0.36):
    shelf.box((2.7, 0.35, 0.02), (0, 0.2, z), "sky")
    shelf.box((2.7, 0.05, 0.03), (0, 0.02, z), "blue")
    shelf.box((2.7, 0.05, 0.03), (0, 0.38, z), "blue")
for x in (-1.45, 1.45):
    shelf.box((0.08, 1.44, 0.8), (x, -0.02, 0), "wood")

counter = part("Counter")  # 2.6 x 1.2 x 0.8 cash desk, its register on top
counter.box((2.6, 1.05, 0.8), (0, -0.075, 0), "wood")
counter.box((2.7, 0.08, 0.9), (0, 0.5, 0), "darkwood")
counter.box((2.5, 0.4, 0.02), (0, -0.1, -0.41), "green")
counter.box((2.5, 0.06, 0.03), (0, 0.12, -0.42), "yellow")
counter.box((0.5, 0.22, 0.4), (0.6, 0.65, 0.1), "darkgrey")
counter.box((0.46, 0.18, 0.04), (0.6, 0.82, 0.22), "charcoal", rot=R("x", -20))
counter.box((0.3, 0.12, 0.04), (0.6, 0.84, 0.21), "lime", rot=R("x", -20))
counter.box((0.3, 0.05, 0.3), (-0.7, 0.56, 0.0), "lightgrey")
counter.box((0.1, 0.3, 0.1), (-0.7, 0.7, 0.0), "grey")

pad = part("Pad")  # a unit floor pad: a raised rim around a flat centre
pad.box((0.86, 0.5, 0.86), (0, -0.25, 0), "white")
for x, z, w, d in ((0, 0.46, 1.0, 0.08), (0, -0.46, 1.0, 0.08), (0.46, 0, 0.08, 0.84), (-0.46, 0, 0.08, 0.84)):
    pad.box((w, 1.0, d), (x, 0, z), "white")

door = part("ShopDoor")  # 2 wide, standing on the floor at its object's origin
door.box((0.2, 2.8, 0.3), (-1.0, 1.4, 0), "wallbase")
door.box((0.2, 2.8, 0.3), (1.0, 1.4, 0), "wallbase")
door.box((2.4, 0.3, 0.34), (0, 2.75, 0), "wallbase")
door.box((0.85, 2.4, 0.06), (-0.45, 1.2, 0), "glass")
door.box((0.85, 2.4, 0.06), (0.45, 1.2, 0), "glass")
door.box((0.06, 2.4, 0.08), (0, 1.2, 0), "grey")
door.box((2.6, 0.1, 1.0), (0, 3.0, -0.4), "red", rot=R("x", 10))
door.box((1.4, 0.05, 0.8), (0, -0.0, -0.9), "red")

building = part("Building")  # 4 x 4 x 4 lab, centred, door toward -z
building.box((4.0, 3.6, 4.0), (0, -0.2, 0), "lavender")
building.box((4.2, 0.3, 4.2), (0, 1.75, 0), "purple")
building.box((4.04, 0.3, 4.04), (0, -1.85, 0), "navy")
building.box((1.2, 2.0, 0.1), (0, -1.0, -2.02), "navy")
building.box((1.0, 1.8, 0.12), (0, -1.05, -2.03), "glass")
for x in (-1.4, 1.4):
    building.box((0.9, 0.8, 0.1), (x, 0.2, -2.02), "glass")
    building.box((1.0, 0.1, 0.12), (x, -0.25, -2.03), "white")
for z in (-1.0, 1.0):
    building.box((0.1, 0.8, 0.9), (2.02, 0.2, z), "glass")
    building.box((0.1, 0.8, 0.9), (-2.02, 0.2, z), "glass")
building.cylinder(0.5, 0.1, (1.0, 2.0, 0.8), "lightgrey", segments=10, rot=R("x", -30))
building.cylinder(0.05, 0.5, (1.0, 2.0, 0.8), "grey", segments=6)
building.box((0.7, 0.6, 0.7), (-1.2, 2.2, 1.0), "steel")
building.ball(0.35, (0, 2.2, -0.8), "sky", segments=8, rings=4)

desk = part("Desk")  # 1.4 x 1 x 0.7
desk.box((1.5, 0.08, 0.8), (0, 0.46, 0), "white")
for x in (-0.65, 0.65):
    desk.box((0.08, 0.92, 0.7), (x, -0.04, 0), "grey")
desk.box((0.5, 0.35, 0.05), (0.2, 0.7, 0.15), "charcoal")
desk.box((0.44, 0.28, 0.06), (0.2, 0.7, 0.14), "teal")
desk.cylinder(0.08, 0.22, (-0.4, 0.6, 0.0), "glass", segments=6)
desk.cylinder(0.05, 0.1, (-0.4, 0.75, 0.0), "lime", segments=6)

post = part("SignPost")  # 0.1 x 2 x 0.1
post.cylinder(0.06, 2.0, (0, 0, 0), "darkgrey", segments=6)
post.box((0.4, 0.08, 0.4), (0, -0.96, 0), "charcoal")
board = part("SignBoard")  # 1.2 x 0.5 x 0.06
board.box((1.3, 0.6, 0.08), (0, 0, 0), "navy")
board.box((1.2, 0.5, 0.09), (0, 0, 0), "blue")

arrow = part("Arrow")  # pointing down once its object's turn (45, 0, 45) is applied
undo = R("z", -45) @ R("x", -45)
arrow.box((0.3, 0.75, 0.3), undo @ lp.Vector((0, 0.5, 0)), "yellow", rot=undo)
arrow.cylinder(0.55, 0.6, undo @ lp.Vector((0, -0.15, 0)), "orange", segments=4, top_radius=0.0,
               rot=undo @ R("x", 180) @ R("y", 45))
arrow.box((0.34, 0.08, 0.34), undo @ lp.Vector((0, 0.9, 0)), "white", rot=undo)

fork = part("Forklift")  # 1 x 1.2 x 1.6 body, centred
fork.box((1.0, 0.6, 1.3), (0, -0.3, -0.1), "yellow")
fork.box((0.9, 0.1, 0.8), (0, 0.55, -0.2), "charcoal")
for x in (-0.4, 0.4):
    fork.box((0.06, 0.9, 0.06), (x, 0.1, 0.25), "charcoal")
    fork.box((0.06, 0.9, 0.06), (x, 0.1, -0.6), "charcoal")
fork.box((0.1, 1.4, 0.1), (-0.35, 0.1, 0.62), "darkgrey")
fork.box((0.1, 1.4, 0.1), (0.35, 0.1, 0.62), "darkgrey")
fork.box((0.12, 0.05, 0.7), (-0.25, -0.55, 0.95), "grey")
fork.box((0.12, 0.05, 0.7), (0.25, -0.55, 0.95), "grey")
for x in (-0.5, 0.5):
    for z in (-0.45, 0.35):
        fork.cylinder(0.2, 0.16, (x, -0.4, z), "rubber", segments=8, axis="x")
fork.box((0.4, 0.4, 0.3), (0, -0.05, -0.5), "darkgrey")

cart = part("Cart")  # 1 x 1 x 1.4 delivery cart with its parcels
cart.box((1.0, 0.15, 1.4), (0, -0.3, 0), "red")
cart.box((0.8, 0.45, 0.5), (0, 0.05, -0.3), "cardboard")
cart.box((0.6, 0.35, 0.5), (0.05, 0.0, 0.3), "cardboard")
cart.box((0.82, 0.06, 0.1), (0, 0.05, -0.3), "tan")
cart.box((0.06, 0.7, 0.06), (0, 0.05, 0.7), "darkgrey")
for x in (-0.45, 0.45):
    for z in (-0.5, 0.5):
        cart.cylinder(0.13, 0.1, (x, -0.4, z), "rubber", segments=8, axis="x")

lp.finish_all(parts)
lp.export("shop")
