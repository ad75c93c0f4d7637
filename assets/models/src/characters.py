"""The people: the player, four customer looks (one file, a root node per look), the worker,
the cashier and the researcher.

Rigid parts, one node per limb: under each look's root, the body (torso, hips and head) with
arms hung at the shoulders and legs at the hips, so that clips swing them. The root is where
the scene puts the character's body object: `origin` above the feet (the player's body stands
1.0 above its feet, everyone else's 0.9). Clips: idle, walk, run, carry_idle, carry_walk,
carry_run, and the cashier's pick; a file's looks share them.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lowpoly as lp  # noqa: E402

R = lp.rotation


def person(look, root_name, prefix=""):
    s = look.get("scale", 1.0)
    feet = -look["origin"]
    root = lp.Part(root_name)
    root.finish()
    body = lp.Part(prefix + "Body", root)
    # Hips and torso: the legs hang below y = feet + 0.8 s.
    hip_y = feet + 0.82 * s
    body.box((0.42 * s, 0.2 * s, 0.26 * s), (0, hip_y + 0.02 * s, 0), look["pants"])
    body.box((0.46 * s, 0.52 * s, 0.3 * s), (0, hip_y + 0.36 * s, 0), look["shirt"], taper=(1.08, 1.0))
    if look.get("vest"):
        body.box((0.48 * s, 0.4 * s, 0.32 * s), (0, hip_y + 0.32 * s, 0), look["vest"])
        body.box((0.3 * s, 0.3 * s, 0.33 * s), (0, hip_y + 0.38 * s, 0), look["shirt"])
    if look.get("apron"):
        body.box((0.4 * s, 0.5 * s, 0.04 * s), (0, hip_y + 0.22 * s, 0.16 * s), look["apron"])
    if look.get("tie"):
        body.box((0.06 * s, 0.3 * s, 0.03 * s), (0, hip_y + 0.42 * s, 0.155 * s), look["tie"])
    # Head with a face toward +z.
    neck = hip_y + 0.62 * s
    head_c = neck + 0.24 * s
    body.box((0.14 * s, 0.1 * s, 0.14 * s), (0, neck + 0.02 * s, 0), look["skin"])
    body.box((0.36 * s, 0.36 * s, 0.34 * s), (0, head_c, 0), look["skin"])
    for x in (-0.08, 0.08):
        body.box((0.06 * s, 0.08 * s, 0.02 * s), (x * s, head_c + 0.03 * s, 0.17 * s), "black")
        body.box((0.025 * s, 0.03 * s, 0.022 * s), (x * s + 0.012 * s, head_c + 0.05 * s, 0.172 * s), "white")
    body.box((0.12 * s, 0.03 * s, 0.02 * s), (0, head_c - 0.09 * s, 0.17 * s), look.get("mouth", "darkred"))
    body.box((0.05 * s, 0.06 * s, 0.04 * s), (0, head_c - 0.02 * s, 0.18 * s), look["skin"])
    hair = look.get("hair")
    if hair:
        body.box((0.38 * s, 0.1 * s, 0.36 * s), (0, head_c + 0.19 * s, -0.01 * s), hair)
        body.box((0.38 * s, 0.24 * s, 0.08 * s), (0, head_c + 0.06 * s, -0.15 * s), hair)
        if look.get("long_hair"):
            body.box((0.4 * s, 0.36 * s, 0.1 * s), (0, head_c - 0.06 * s, -0.16 * s), hair)
    hat = look.get("hat")
    if hat == "cap":
        body.box((0.39 * s, 0.12 * s, 0.37 * s), (0, head_c + 0.22 * s, 0), look["hat_color"])
        body.box((0.3 * s, 0.03 * s, 0.16 * s), (0, head_c + 0.17 * s, 0.24 * s), look["hat_color"])
    elif hat == "helmet":
        body.box((0.42 * s, 0.14 * s, 0.4 * s), (0, head_c + 0.22 * s, 0), "yellow", taper=(0.8, 0.8))
        body.box((0.46 * s, 0.03 * s, 0.44 * s), (0, head_c + 0.16 * s, 0.01 * s), "yellow")
    elif hat == "hat":
        body.box((0.5 * s, 0.03 * s, 0.5 * s), (0, head_c + 0.19 * s, 0), look["hat_color"])
        body.box((0.32 * s, 0.16 * s, 0.32 * s), (0, head_c + 0.28 * s, 0), look["hat_color"])
        body.box((0.33 * s, 0.04 * s, 0.33 * s), (0, head_c + 0.22 * s, 0), "black")
    if look.get("glasses"):
        body.box((0.3 * s, 0.03 * s, 0.02 * s), (0, head_c + 0.04 * s, 0.185 * s), "black")
    if look.get("backpack"):
        body.box((0.36 * s, 0.44 * s, 0.14 * s), (0, hip_y + 0.36 * s, -0.21 * s), look["backpack"])
        body.box((0.3 * s, 0.06 * s, 0.16 * s), (0, hip_y + 0.1 * s, -0.2 * s), look["backpack"])

    shoulder_y = hip_y + 0.56 * s
    arms, legs = [], []
    for side in (-1, 1):
        arm = lp.Part(prefix + ("ArmR" if side > 0 else "ArmL"), body, (side * 0.3 * s, shoulder_y, 0))
        arm.box((0.14 * s, 0.3 * s, 0.15 * s), (0, -0.13 * s, 0), look["sleeve"])
        arm.box((0.12 * s, 0.24 * s, 0.12 * s), (0, -0.38 * s, 0), look["skin"] if look.get("short_sleeves") else look["sleeve"])
        arm.box((0.13 * s, 0.1 * s, 0.13 * s), (0, -0.53 * s, 0), look.get("gloves", look["skin"]))
        arms.append(arm)
        leg = lp.Part(prefix + ("LegR" if side > 0 else "LegL"), body, (side * 0.11 * s, hip_y, 0))
        leg.box((0.17 * s, 0.62 * s, 0.2 * s), (0, -0.33 * s, 0), look["pants"])
        leg.box((0.19 * s, 0.12 * s, 0.3 * s), (0, -0.74 * s, 0.04 * s), look["shoes"])
        legs.append(leg)
    everything = [body] + arms + legs
    lp.finish_all(everything)
    rest_pos = {p.name: tuple(p.at) for p in everything}

    def swing(f, period, legs_deg, arms_deg, bob, lean, arm_hold=None, carry_back=False):
        n = 8
        for k in range(n + 1):
            t = period * k / n
            phase = 2 * lp.math.pi * k / n
            sw = lp.math.sin(phase)
            up = abs(lp.math.cos(phase))
            for i, leg in enumerate(legs):
                lp.key(leg, f(t), rot=R("x", legs_deg * sw * (1 if i == 0 else -1)))
            for i, arm in enumerate(arms):
                if arm_hold is not None:
                    lp.key(arm, f(t), rot=R("x", arm_hold + 4 * sw * (1 if i else -1)) @ R("z", 8 * (1 if i else -1) * (-1 if carry_back else 1)))
                else:
                    lp.key(arm, f(t), rot=R("x", -arms_deg * sw * (1 if i == 0 else -1)))
            x, y, z = rest_pos[body.name]
            lp.key(body, f(t), pos=(x, y + bob * up, z), rot=R("x", lean))

    hold = 35 if look.get("carry_back") else -75
    lp.clip("idle", everything, lambda f: swing(f, 2.4, 0, 3, 0.015, 0))
    lp.clip("walk", everything, lambda f: swing(f, 0.8, 28, 26, 0.05, 3))
    lp.clip("run", everything, lambda f: swing(f, 0.5, 45, 50, 0.09, 10))
    lp.clip("carry_idle", everything, lambda f: swing(f, 2.4, 0, 0, 0.015, 0, hold, look.get("carry_back")))
    lp.clip("carry_walk", everything, lambda f: swing(f, 0.8, 26, 0, 0.04, 2, hold, look.get("carry_back")))
    lp.clip("carry_run", everything, lambda f: swing(f, 0.55, 40, 0, 0.07, 6, hold, look.get("carry_back")))
    if look.get("pick"):
        def pick(f):
            right = arms[1]
            for t, a in ((0, -10), (0.12, -95), (0.25, -70), (0.38, -95), (0.5, -10)):
                lp.key(right, f(t), rot=R("x", a))
            lp.key(arms[0], f(0), rot=R("x", -20))
            lp.key(arms[0], f(0.5), rot=R("x", -20))
            x, y, z = rest_pos[body.name]
            for t, lean in ((0, 0), (0.25, 8), (0.5, 0)):
                lp.key(body, f(t), pos=(x, y, z), rot=R("x", lean))
        lp.clip("pick", everything, pick)
    lp.rest(everything)


BASE = dict(origin=0.9, shoes="black", mouth="darkred")
LOOKS = [
    dict(BASE, name="player", origin=1.0, scale=1.05, skin="skin1", shirt="blue", sleeve="blue",
         pants="navy", shoes="white", hair="hair1", hat="cap", hat_color="red", backpack="orange",
         carry_back=True, short_sleeves=True),
    dict(BASE, name="customer1", skin="skin2", shirt="red", sleeve="red", pants="darkgrey",
         hair="hair2", long_hair=True, shoes="darkbrown", short_sleeves=True),
    dict(BASE, name="customer2", skin="skin3", shirt="teal", sleeve="white", pants="navy",
         hair="hair4", hat="hat", hat_color="navy", glasses=True),
    dict(BASE, name="customer3", skin="skin4", shirt="yellow", sleeve="yellow", pants="brown",
         hair="hair3", shoes="red", short_sleeves=True),
    dict(BASE, name="customer4", skin="skin1", shirt="pink", sleeve="pink", pants="lavender",
         hair="hair3", long_hair=True, shoes="white"),
    dict(BASE, name="worker", skin="skin2", shirt="orange", sleeve="orange", pants="navy",
         vest="yellow", hat="helmet", gloves="darkgrey", shoes="darkbrown"),
    dict(BASE, name="cashier", skin="skin3", shirt="white", sleeve="white", pants="charcoal",
         apron="green", hair="hair1", tie="red", pick=True),
    dict(BASE, name="researcher", skin="skin1", shirt="white", sleeve="white", pants="grey",
         hair="lightgrey", glasses=True, tie="blue"),
]

for look in LOOKS:
    if look["name"].startswith("customer"):
        continue
    lp.reset()
    person(look, "Person")
    lp.export(look["name"])

lp.reset()
for look in LOOKS:
    if look["name"].startswith("customer"):
        n = look["name"][-1]
        person(look, f"Customer{n}", f"c{n}_")
lp.export("customers")
