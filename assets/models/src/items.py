"""Items the player carries: hides, cotton, skins and their processed forms, the six shoes
(each unpainted and finished), the shoe box, banknote bundles and the thrown banknote.

Each look is a node centred where the scene puts its look object: materials fill 0.2 in
height from the item's origin (the bag stacks them 0.2 apart), shoes 0.2 from theirs.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lowpoly as lp  # noqa: E402

lp.reset()
parts = []


def part(name):
    p = lp.Part(name)
    parts.append(p)
    return p


# Materials: their look objects stand 0.06 above the item's origin (cotton 0.15), so the
# geometry runs from -0.06 (the item's floor) to 0.14.
def slab_stack(name, colors, width, depth, layers, wobble):
    p = part(name)
    h = 0.2 / layers
    for i in range(layers):
        c = colors[i % len(colors)]
        dx = wobble * (1 if i % 2 else -1)
        p.box((width, h * 0.92, depth), (dx, -0.06 + h * (i + 0.5), -dx * 0.6), c,
              rot=lp.rotation("y", 6 * (1 if i % 2 else -1)))
    return p


hide = slab_stack("Hide", ["hide", "brown"], 0.5, 0.36, 3, 0.02)
hide.box((0.12, 0.02, 0.1), (0.1, 0.145, 0.05), "darkbrown")
hide.box((0.1, 0.02, 0.08), (-0.12, 0.145, -0.06), "cream")
leather = slab_stack("Leather", ["tan", "sand", "tan", "sand"], 0.5, 0.36, 4, 0.008)
leather.box((0.52, 0.03, 0.05), (0, 0.05, 0.0), "darkbrown")

cotton = part("Cotton")
cotton.box((0.46, 0.16, 0.34), (0, -0.07, 0), "offwhite")
for x, z in ((-0.12, -0.08), (0.12, -0.08), (-0.12, 0.08), (0.12, 0.08), (0, 0)):
    cotton.ball(0.12, (x, 0.0, z), "cotton", scale=(1, 0.7, 1), segments=7, rings=4)
cotton.box((0.48, 0.03, 0.05), (0, -0.07, 0), "tan")

fabric = part("Fabric")
fabric.cylinder(0.1, 0.5, (0, 0.04, 0.075), "cloth", segments=10, axis="x")
fabric.cylinder(0.1, 0.5, (0, 0.04, -0.09), "sky", segments=10, axis="x")
fabric.cylinder(0.03, 0.54, (0, 0.04, 0.075), "white", segments=6, axis="x")
fabric.cylinder(0.03, 0.54, (0, 0.04, -0.09), "white", segments=6, axis="x")

snake = part("SnakeSkin")
snake.cylinder(0.18, 0.09, (0, -0.015, 0), "snake", segments=10)
snake.cylinder(0.14, 0.09, (0, 0.075, 0), "snake2", segments=10)
snake.cylinder(0.06, 0.1, (0, 0.09, 0), "lime", segments=6)
snake.box((0.5, 0.06, 0.1), (0, -0.03, 0), "snake2")
snake_leather = slab_stack("SnakeLeather", ["snake2", "darkgreen"], 0.5, 0.28, 3, 0.006)
for x in (-0.15, 0, 0.15):
    snake_leather.box((0.06, 0.01, 0.28), (x, 0.14, 0), "lime")

croc = part("CrocSkin")
croc.box((0.52, 0.14, 0.4), (0, 0.01, 0), "croc", taper=(0.9, 0.85))
for x in (-0.16, -0.05, 0.06, 0.17):
    for z in (-0.1, 0.1):
        croc.box((0.07, 0.06, 0.07), (x, 0.1, z), "croc2", rot=lp.rotation("y", 45))
croc_leather = slab_stack("CrocLeather", ["croc2", "olive", "croc2"], 0.5, 0.38, 3, 0.006)
for x in (-0.14, 0.0, 0.14):
    croc_leather.box((0.1, 0.012, 0.1), (x, 0.14, 0.06), "croc", rot=lp.rotation("y", 45))


# Shoes: toe toward +z, the sole at -0.12 (the look object stands 0.12 above the item), 0.2
# tall at most, 0.45 long. Each style has its own shape; unpainted ones are raw grey.
def shoe(name, style, main, accent, sole):
    p = part(name)
    y0 = -0.12
    if style == "sneaker":
        p.box((0.24, 0.05, 0.46), (0, y0 + 0.025, 0), sole)
        p.box((0.22, 0.09, 0.42), (0, y0 + 0.095, -0.01), main, taper=(0.9, 0.8))
        p.box((0.2, 0.07, 0.18), (0, y0 + 0.16, -0.12), main)
        p.box((0.1, 0.02, 0.2), (0, y0 + 0.15, 0.06), accent, rot=lp.rotation("x", -12))
        p.box((0.235, 0.03, 0.12), (0, y0 + 0.08, -0.05), accent)
    elif style == "boot":
        p.box((0.24, 0.05, 0.44), (0, y0 + 0.025, 0), sole)
        p.box((0.22, 0.08, 0.4), (0, y0 + 0.09, 0.0), main, taper=(0.95, 0.9))
        p.box((0.2, 0.1, 0.2), (0, y0 + 0.15, -0.1), main)
        p.box((0.215, 0.025, 0.21), (0, y0 + 0.19, -0.1), accent)
    elif style == "loafer":
        p.box((0.22, 0.03, 0.44), (0, y0 + 0.015, 0), sole)
        p.box((0.2, 0.08, 0.42), (0, y0 + 0.07, 0), main, taper=(0.85, 0.75))
        p.box((0.12, 0.02, 0.1), (0, y0 + 0.12, 0.08), accent)
        p.box((0.08, 0.05, 0.1), (0, y0 + 0.06, -0.22), sole)
    elif style == "hightop":
        p.box((0.24, 0.05, 0.44), (0, y0 + 0.025, 0), sole)
        p.box((0.22, 0.08, 0.4), (0, y0 + 0.09, 0.01), main, taper=(0.9, 0.85))
        p.box((0.2, 0.12, 0.16), (0, y0 + 0.14, -0.12), main)
        p.ball(0.035, (0.11, y0 + 0.15, -0.12), accent, segments=6, rings=4)
        p.ball(0.035, (-0.11, y0 + 0.15, -0.12), accent, segments=6, rings=4)
        p.box((0.24, 0.02, 0.44), (0, y0 + 0.05, 0), accent)
    elif style == "heel":
        p.box((0.18, 0.025, 0.26), (0, y0 + 0.06, 0.1), sole, rot=lp.rotation("x", -14))
        p.box((0.06, 0.12, 0.06), (0, y0 + 0.06, -0.17), sole)
        p.box((0.18, 0.07, 0.24), (0, y0 + 0.12, 0.1), main, rot=lp.rotation("x", -14), taper=(0.8, 0.7))
        p.box((0.17, 0.06, 0.14), (0, y0 + 0.15, -0.13), main)
        p.ball(0.035, (0, y0 + 0.16, 0.2), accent, segments=6, rings=4)
    else:  # sandal
        p.box((0.22, 0.045, 0.44), (0, y0 + 0.0225, 0), sole)
        for z in (-0.12, 0.0, 0.12):
            p.box((0.23, 0.05, 0.05), (0, y0 + 0.07, z), main, rot=lp.rotation("z", 0))
        p.box((0.04, 0.07, 0.22), (0, y0 + 0.08, 0.0), accent)
        p.box((0.22, 0.06, 0.04), (0, y0 + 0.08, -0.2), main)
    return p


STYLES = [
    ("sneaker", "red", "white", "white"),
    ("boot", "blue", "navy", "darkbrown"),
    ("loafer", "green", "yellow", "darkbrown"),
    ("hightop", "yellow", "black", "white"),
    ("heel", "purple", "gold", "black"),
    ("sandal", "orange", "tan", "brown"),
]
for i, (style, main, accent, sole) in enumerate(STYLES, start=1):
    shoe(f"Shoe{i}", style, main, accent, sole)
    shoe(f"ShoeRaw{i}", style, "lightgrey", "offwhite", "grey")

box = part("ShoeBox")
box.box((0.34, 0.24, 0.54), (0, -0.03, 0), "cardboard")
box.box((0.36, 0.07, 0.56), (0, 0.115, 0), "orange")
box.box((0.362, 0.02, 0.2), (0, 0.115, 0), "white")
box.box((0.02, 0.1, 0.2), (0.172, -0.02, 0), "white")
box.box((0.02, 0.1, 0.2), (-0.172, -0.02, 0), "white")

bundle = part("MoneyBundle")
bundle.box((0.4, 0.12, 0.26), (0, -0.005, 0), "money")
bundle.box((0.36, 0.125, 0.262), (0, -0.005, 0), "moneydark")
bundle.box((0.41, 0.122, 0.07), (0, -0.005, 0), "yellow")
bundle.box((0.08, 0.01, 0.08), (0.12, 0.06, 0), "cream")

note = part("Banknote")
note.box((0.34, 0.05, 0.21), (0, 0, 0), "money")
note.box((0.1, 0.055, 0.1), (0, 0, 0), "cream")
note.box((0.35, 0.052, 0.04), (0, 0, 0), "moneydark")

lp.finish_all(parts)
lp.export("items")
