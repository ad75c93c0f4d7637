#!/usr/bin/python3
"""The economy report: plays the bot on a level for many seeds and draws its pacing.

Runs `shoefactory --headless --autoplay --fresh --seed N --trace FILE --summary json` for
seeds 1..SEEDS on every core at once, reads the traces (format in docs/report.md) and writes
one self-contained HTML page (charts inlined as PNG, it opens offline) with, beside it:

  traces/<scene>-<seed>.jsonl   each run's trace as the program wrote it
  summaries.jsonl               each run's summary, with "scene" and "seed" added
  figures.json                  every figure the page shows, per run and over the seeds

With --compare the same runs play on a second scene and the page shows both and their
differences. Every scene is loaded once before any run starts: a bad file stops the report
with the loader's one line and its exit status.

Usage: tools/report/report.py [--scene FILE] [--seeds 32] [--seconds 3600] [--compare FILE]
                              [--out DIR] [--program PATH] [--jobs N] [--frame-dt S]
`make report` runs it with SCENE=, SEEDS=, SECONDS= and COMPARE=.
"""

import argparse
import base64
import concurrent.futures
import html
import io
import json
import math
import multiprocessing
import os
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend is chosen first)
import numpy as np  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
COLOURS = ["#1f6fb4", "#e0701b"]
# The bot's goals as the page names them, grouped by what the character does.
BOT_TIME = [
    ("pickup", "walking to an item"),
    ("collect", "walking to money"),
    ("truck", "walking to the free truck"),
    ("buy", "paying into a zone"),
    ("deliver", "carrying to an area"),
    ("idle", "idle"),
    ("tutorial", "held by the tutorial"),
    ("between", "between goals"),
]
# A stretch shorter than this is the bot on its way, not money lying idle.
IDLE_STRETCH_MIN = 30


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--scene", default=str(ROOT / "scenes" / "factory.json"))
    p.add_argument("--compare", help="a second scene to play and set beside the first")
    p.add_argument("--seeds", type=int, default=32, help="seeds 1..N (default 32)")
    p.add_argument("--seconds", type=float, default=3600, help="game seconds a run")
    p.add_argument("--frame-dt", default="0.02", help="the runs' fixed frame time")
    p.add_argument("--out", default=str(ROOT / "build" / "report"), help="folder for the page")
    p.add_argument("--program", default=str(ROOT / "build" / "app" / "shoefactory"))
    p.add_argument("--jobs", type=int, default=os.cpu_count(), help="runs at once (all cores)")
    args = p.parse_args(argv)
    if args.seeds < 1 or args.seconds <= 0 or args.jobs < 1:
        p.error("--seeds, --seconds and --jobs must be positive")
    return args


# ---- running ----------------------------------------------------------------------------


def check_scene(program, scene):
    """Loads the scene once; returns None, or the loader's message and status on a fault."""
    r = subprocess.run(
        [program, "--headless", "--fresh", "--scene", scene, "--seconds", "0.02",
         "--frame-dt", "0.02", "--log", "/dev/null"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        return r.stderr.strip() or f"{scene}: the program stopped with status {r.returncode}", \
            r.returncode
    return None


class Progress:
    """One line on stderr: a bar over every run's game seconds, redrawn as traces grow."""

    def __init__(self, runs, seconds):
        self.runs, self.seconds = runs, seconds
        self.done = set()
        self.started = time.monotonic()
        self.tty = sys.stderr.isatty()
        self.lock = threading.Lock()

    def played(self, run):
        if run["trace"] in self.done:
            return self.seconds
        try:
            with open(run["trace"], "rb") as f:
                f.seek(0, os.SEEK_END)
                f.seek(max(0, f.tell() - 400))
                tail = f.read().decode(errors="replace").splitlines()
            for line in reversed(tail[1:] if len(tail) > 1 else tail):
                if line.startswith('{"t":'):
                    return min(self.seconds, float(line[5:line.index(",")]))
        except (OSError, ValueError):
            pass
        return 0.0

    def draw(self, final=False):
        with self.lock:
            share = sum(self.played(r) for r in self.runs) / (self.seconds * len(self.runs))
            width = 40
            filled = int(round(share * width))
            line = (f"\rreport: [{'#' * filled}{'.' * (width - filled)}] {share * 100:3.0f}% "
                    f"{len(self.done)}/{len(self.runs)} runs, "
                    f"{time.monotonic() - self.started:.1f} s")
            if self.tty or final:
                sys.stderr.write(line + ("\n" if final else ""))
                sys.stderr.flush()


def play(program, run, args):
    cmd = [program, "--headless", "--autoplay", "--fresh", "--scene", run["scene"],
           "--seed", str(run["seed"]), "--seconds", repr(args.seconds), "--frame-dt",
           args.frame_dt, "--summary", "json", "--log", "/dev/null", "--trace", run["trace"]]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"seed {run['seed']} on {run['scene']} stopped with status "
                           f"{r.returncode}: {r.stderr.strip()}")
    summary = json.loads(r.stdout.strip().splitlines()[-1])
    # Read while the other runs play.
    return summary, run_figures(read_trace(run["trace"]), args.seconds)


def play_all(program, runs, args):
    progress = Progress(runs, args.seconds)
    stop = threading.Event()

    def redraw():
        while not stop.wait(0.25):
            progress.draw()

    painter = threading.Thread(target=redraw, daemon=True)
    painter.start()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(play, program, run, args): run for run in runs}
            for future in concurrent.futures.as_completed(futures):
                run = futures[future]
                run["summary"], run["figures"] = future.result()
                progress.done.add(run["trace"])
    finally:
        stop.set()
        painter.join()
    progress.draw(final=True)


# ---- reading a trace --------------------------------------------------------------------


def read_trace(path):
    with open(path) as f:
        records = [json.loads(line) for line in f if line.strip()]
    header, rest = records[0], records[1:]
    seconds = [r for r in rest if "event" not in r and "bot" not in r and "end" not in r]
    events = [r for r in rest if "event" in r]
    bots = [r for r in rest if "bot" in r and "end" not in r]
    end = next(r for r in rest if r.get("end"))
    return {"header": header, "seconds": seconds, "events": events, "bots": bots, "end": end}


def stretches(flags):
    """(start index, length) of every run of true values."""
    out, start = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i - start))
            start = None
    return out


def run_figures(trace, seconds):
    """What one run shows: its curves, purchases, waits, idle money and the bot's time."""
    rows = trace["seconds"]
    n = int(round(seconds))
    t = np.array([r["t"] for r in rows])
    money = np.array([r["money"] for r in rows], dtype=float)
    earned = np.array([r["earned"] for r in rows], dtype=float)
    sold = np.array([r["sold"] for r in rows], dtype=float)
    served = np.array([r["served"] for r in rows], dtype=float)
    waiting = np.array([r["waiting"] for r in rows], dtype=float)
    cheapest = [r["cheapest"] for r in rows]
    bought = [e for e in trace["events"] if e["event"] == "bought"]
    unlock_kinds = {z["name"]: z["zone"] for z in trace["header"]["zones"]}

    # Each unlock once; a paid truck's first trip stands for the line's start.
    reached = {}
    trips = {}
    for e in bought:
        if e["zone"] == "truck":
            trips[e["name"]] = trips.get(e["name"], 0) + 1
            key = e["name"] + " (first trip)"
        else:
            key = e["name"]
        reached.setdefault(key, {"second": e["t"], "price": e["price"], "zone": e["zone"]})

    # Idle money: with an unlock on show, either enough money in hand for it (and nothing
    # bought while it lasts), or not enough for any; or nothing on show at all.
    affordable = [c is not None and m >= c for m, c in zip(money, cheapest)]
    short = [c is not None and m < c for m, c in zip(money, cheapest)]
    none_on_show = [c is None for c in cheapest]
    idle = [{"start": int(t[s]), "seconds": length, "money": int(money[s]),
             "cheapest": cheapest[s]} for s, length in stretches(affordable)]
    saving = [{"start": int(t[s]), "seconds": length, "money": int(money[s]),
               "cheapest": cheapest[s]} for s, length in stretches(short)]

    waits = [e["seconds"] for e in trace["events"] if e["event"] == "desk_wait"]
    no_shoe = [e["t"] for e in trace["events"] if e["event"] == "no_shoe"]

    bot = trace["end"].get("bot")
    bot_time = None
    if bot:
        goals = bot["goals"]
        bot_time = {k: goals.get(k, {}).get("seconds", 0.0) for k, _ in BOT_TIME
                    if k not in ("tutorial", "between")}
        bot_time["tutorial"] = bot["held_by_tutorial_seconds"]
        bot_time["between"] = max(0.0, trace["end"]["t"] - sum(bot_time.values()))

    # The same split for each ten game minutes, from the minute records: a goal's seconds are
    # counted when it ends, so a stretch holds the goals that ended in it.
    bot_spells = []
    marks = [r for r in trace["bots"] if int(round(r["t"])) % 600 == 0]
    before = None
    for r in marks:
        now = {k: r["bot"]["goals"].get(k, {}).get("seconds", 0.0) for k, _ in BOT_TIME
               if k not in ("tutorial", "between")}
        now["tutorial"] = r["bot"]["held_by_tutorial_seconds"]
        spell = {k: v - (before[k] if before else 0.0) for k, v in now.items()}
        spell["between"] = max(0.0, 600.0 - sum(spell.values()))
        bot_spells.append(spell)
        before = now

    def per_minute(cumulative):
        marks = cumulative[59::60]
        return np.diff(np.concatenate([[0.0], marks])).tolist()

    end = trace["end"]
    return {
        "seed": trace["header"]["seed"],
        "t": t.tolist(),
        "money": money.tolist(),
        "earned": earned.tolist(),
        "waiting": waiting.tolist(),
        "cheapest": cheapest,
        "sold_per_minute": per_minute(sold),
        "served_per_minute": per_minute(served),
        "first_purchase": ({"name": bought[0]["name"], "second": bought[0]["t"],
                            "price": bought[0]["price"]} if bought else None),
        "reached": reached,
        "unlocks_reached": sum(1 for k in reached if unlock_kinds.get(k) in ("generic", "shelf")),
        "unlocks_total": sum(1 for z in unlock_kinds.values() if z in ("generic", "shelf")),
        "truck_trips": trips,
        "idle_stretches": [s for s in idle if s["seconds"] >= IDLE_STRETCH_MIN],
        "saving_stretches": [s for s in saving if s["seconds"] >= IDLE_STRETCH_MIN],
        "seconds_affordable_unbought": int(sum(affordable)),
        "seconds_nothing_affordable": int(sum(short)),
        "seconds_nothing_on_show": int(sum(none_on_show)),
        "longest_idle": max((s["seconds"] for s in idle), default=0),
        "longest_saving": max((s["seconds"] for s in saving), default=0),
        "desk_waits": waits,
        "no_shoe": len(no_shoe),
        "bot_time": bot_time,
        "bot_spells": bot_spells,
        "shoes_sold": end["sold"],
        "customers_served": end["served"],
        "money_end": end["money"],
        "earned_end": end["earned"],
        "delivered": end["delivered"],
        "length": n,
    }


# ---- over the seeds ---------------------------------------------------------------------


def pct(values, q):
    return float(np.percentile(np.asarray(values, dtype=float), q)) if len(values) else None


def band(curves):
    """Median and 10-90 % band of same-length curves."""
    length = min(len(c) for c in curves)
    a = np.array([c[:length] for c in curves], dtype=float)

    def listed(q):
        return [None if math.isnan(v) else v for v in np.percentile(a, q, axis=0).tolist()]

    return {"p10": listed(10), "p50": listed(50), "p90": listed(90)}


def scene_figures(label, scene, runs):
    n = len(runs)
    purchases = {}
    for r in runs:
        for name, p in r["reached"].items():
            e = purchases.setdefault(name, {"name": name, "zone": p["zone"], "price": p["price"],
                                            "seconds": []})
            e["seconds"].append(p["second"])
    table = []
    for e in purchases.values():
        s = e["seconds"]
        table.append({**e, "reached": len(s), "median": pct(s, 50), "p10": pct(s, 10),
                      "p90": pct(s, 90), "min": min(s), "max": max(s)})
    # In the order players reach them: the ones most seeds reach first by their median;
    # ones fewer than half the seeds reach come last.
    table.sort(key=lambda e: (e["reached"] * 2 < n, e["median"]))
    # The slowest unlock: the longest wait after the purchase before it, by medians.
    slowest, before = None, 0.0
    for p in table:
        if p["reached"] * 2 >= n and (slowest is None or p["median"] - before > slowest["wait"]):
            slowest = {"name": p["name"], "price": p["price"], "median": p["median"],
                       "wait": p["median"] - before}
        before = p["median"]
    firsts = [r["first_purchase"] for r in runs if r["first_purchase"]]
    first_names = [f["name"] for f in firsts]
    waits = [w for r in runs for w in r["desk_waits"]]
    customers = sum(len(r["desk_waits"]) + r["no_shoe"] for r in runs)
    bot_runs = [r["bot_time"] for r in runs if r["bot_time"]]
    trucks = sorted({k for r in runs for k in r["truck_trips"]})
    idle = sorted((dict(s, seed=r["seed"]) for r in runs for s in r["idle_stretches"]),
                  key=lambda s: -s["seconds"])
    saving = sorted((dict(s, seed=r["seed"]) for r in runs for s in r["saving_stretches"]),
                    key=lambda s: -s["seconds"])
    return {
        "label": label,
        "scene": scene,
        "seeds": n,
        "money": band([r["money"] for r in runs]),
        "earned": band([r["earned"] for r in runs]),
        "waiting": band([r["waiting"] for r in runs]),
        # No unlock on show reads as no price at all: nan, which the median passes on.
        "cheapest": band([[np.nan if c is None else c for c in r["cheapest"]] for r in runs]),
        "sold_per_minute": band([r["sold_per_minute"] for r in runs]),
        "served_per_minute": band([r["served_per_minute"] for r in runs]),
        "first_purchase": {
            "name": max(set(first_names), key=first_names.count) if firsts else None,
            "reached": len(firsts),
            "median": pct([f["second"] for f in firsts], 50),
            "p10": pct([f["second"] for f in firsts], 10),
            "p90": pct([f["second"] for f in firsts], 90),
        },
        "purchases": table,
        "slowest_unlock": slowest,
        "unlocks_reached_median": pct([r["unlocks_reached"] for r in runs], 50),
        "unlocks_total": runs[0]["unlocks_total"],
        "truck_trips": {k: pct([r["truck_trips"].get(k, 0) for r in runs], 50) for k in trucks},
        "shoes_sold": {"median": pct([r["shoes_sold"] for r in runs], 50),
                       "p10": pct([r["shoes_sold"] for r in runs], 10),
                       "p90": pct([r["shoes_sold"] for r in runs], 90)},
        "customers_served_median": pct([r["customers_served"] for r in runs], 50),
        "money_end_median": pct([r["money_end"] for r in runs], 50),
        "earned_end_median": pct([r["earned_end"] for r in runs], 50),
        "desk_wait": {"count": len(waits), "median": pct(waits, 50), "p90": pct(waits, 90),
                      "max": max(waits) if waits else None,
                      "waited_at_all": (sum(1 for w in waits if w > 0) / len(waits)
                                        if waits else None)},
        "no_shoe": {"total": sum(r["no_shoe"] for r in runs),
                    "per_hour": (statistics.mean(r["no_shoe"] for r in runs)
                                 * 3600.0 / runs[0]["length"]),
                    "share": (sum(r["no_shoe"] for r in runs) / customers if customers else 0.0)},
        "idle": {
            "affordable_unbought_median": pct([r["seconds_affordable_unbought"] for r in runs], 50),
            "nothing_affordable_median": pct([r["seconds_nothing_affordable"] for r in runs], 50),
            "nothing_on_show_median": pct([r["seconds_nothing_on_show"] for r in runs], 50),
            "longest_idle_median": pct([r["longest_idle"] for r in runs], 50),
            "longest_saving_median": pct([r["longest_saving"] for r in runs], 50),
            "longest_idle": idle[:10],
            "longest_saving": saving[:10],
        },
        "bot_time": ({k: pct([b[k] for b in bot_runs], 50) for k, _ in BOT_TIME}
                     if bot_runs else None),
        "bot_spells": [{k: pct([r["bot_spells"][i][k] for r in runs], 50) for k, _ in BOT_TIME}
                       for i in range(min(len(r["bot_spells"]) for r in runs))],
        "runs": [{"seed": r["seed"], "first_purchase": r["first_purchase"],
                  "shoes_sold": r["shoes_sold"], "customers_served": r["customers_served"],
                  "money_end": r["money_end"], "earned_end": r["earned_end"],
                  "unlocks_reached": r["unlocks_reached"], "no_shoe": r["no_shoe"],
                  "seconds_affordable_unbought": r["seconds_affordable_unbought"],
                  "seconds_nothing_affordable": r["seconds_nothing_affordable"]}
                 for r in runs],
    }


# ---- the page ---------------------------------------------------------------------------


def png(fig):
    buf = io.BytesIO()
    fig.savefig(buf, format="png", dpi=100, bbox_inches="tight")
    plt.close(fig)
    return base64.b64encode(buf.getvalue()).decode()


def band_chart(scenes, key, title, ylabel, x_minutes=False, price_line=False):
    fig, ax = plt.subplots(figsize=(10, 3.6))
    for i, s in enumerate(scenes):
        b = {k: np.array(v, dtype=float) for k, v in s[key].items()}
        x = np.arange(1, len(b["p50"]) + 1)
        x = x if x_minutes else x / 60.0
        ax.fill_between(x, b["p10"], b["p90"], color=COLOURS[i], alpha=0.2, linewidth=0)
        ax.plot(x, b["p50"], color=COLOURS[i], label=f"{s['label']}: median (band 10-90 %)")
        if price_line:
            c = np.array(s["cheapest"]["p50"], dtype=float)
            ax.step(x[:len(c)], c, where="post", color=COLOURS[i], ls="--", lw=1, alpha=0.8,
                    label=f"{s['label']}: cheapest unlock on show (median)")
    ax.set_title(title)
    ax.set_xlabel("game minute" if x_minutes else "game minutes")
    ax.set_ylabel(ylabel)
    ax.grid(alpha=0.3)
    ax.legend(loc="upper left")
    return png(fig)


def timeline_chart(scenes):
    names = []
    for s in scenes:
        for p in s["purchases"]:
            if p["name"] not in names:
                names.append(p["name"])
    fig, ax = plt.subplots(figsize=(10, 0.32 * len(names) + 1.4))
    offsets = [0.0] if len(scenes) == 1 else [-0.17, 0.17]
    for i, s in enumerate(scenes):
        by_name = {p["name"]: p for p in s["purchases"]}
        for row, name in enumerate(names):
            p = by_name.get(name)
            if p is None:
                continue
            y = row + offsets[i]
            ax.plot([p["min"] / 60, p["max"] / 60], [y, y], color=COLOURS[i], alpha=0.35, lw=1)
            ax.plot([p["p10"] / 60, p["p90"] / 60], [y, y], color=COLOURS[i], lw=5,
                    solid_capstyle="butt", label=s["label"] if row == 0 else None)
            ax.plot(p["median"] / 60, y, "|", color="black", ms=9, mew=2)
            if p["reached"] < s["seeds"]:
                ax.annotate(f"{p['reached']}/{s['seeds']}", (p["max"] / 60, y),
                            xytext=(4, -3), textcoords="offset points", fontsize=7)
    ax.set_yticks(range(len(names)))
    ax.set_yticklabels(names, fontsize=8)
    ax.invert_yaxis()
    ax.set_xlabel("game minutes (bar 10-90 %, line min-max, tick median; n/N: seeds that "
                  "reached it)")
    ax.set_title("When each purchase happens, in the order players reach them")
    ax.grid(axis="x", alpha=0.3)
    if len(scenes) > 1:
        ax.legend(loc="lower right")
    return png(fig)


def idle_chart(scenes):
    """The share of seeds in each money state, second by second."""
    fig, axes = plt.subplots(len(scenes), 1, figsize=(10, 2.6 * len(scenes)), squeeze=False,
                             constrained_layout=True)
    for ax, s in zip(axes[:, 0], scenes):
        runs = s["_runs"]
        length = min(len(r["money"]) for r in runs)
        states = np.zeros((3, length))
        for r in runs:
            for i in range(length):
                c = r["cheapest"][i]
                states[0 if c is None else (1 if r["money"][i] >= c else 2), i] += 1
        states /= len(runs)
        x = np.arange(1, length + 1) / 60.0
        ax.stackplot(x, states[1], states[2], states[0],
                     labels=["money enough for an unlock on show, not spent",
                             "saving up: nothing on show affordable", "no unlock on show"],
                     colors=["#d62728", "#9ecae1", "#cccccc"])
        ax.set_ylim(0, 1)
        ax.set_xlim(x[0], x[-1])
        ax.set_ylabel("share of seeds")
        ax.set_title(f"Idle money: {s['label']}")
        ax.legend(loc="upper right", fontsize=8)
    axes[-1, 0].set_xlabel("game minutes")
    return png(fig)


def bot_chart(scenes):
    """The whole run's split, and each ten game minutes', as shares of the time."""
    rows = []
    for s in scenes:
        rows.append((f"{s['label']}: whole run", s["bot_time"]))
        rows += [(f"{s['label']}: min {10 * i}-{10 * i + 10}", spell)
                 for i, spell in enumerate(s["bot_spells"])]
    fig, ax = plt.subplots(figsize=(10, 0.32 * len(rows) + 1.6))
    cmap = plt.get_cmap("tab10")
    for row, (name, split) in enumerate(rows):
        left = 0.0
        total = sum(split.values()) or 1.0
        for i, (k, label) in enumerate(BOT_TIME):
            v = split[k] / total * 100
            ax.barh(row, v, left=left, color=cmap(i), label=label if row == 0 else None,
                    height=0.8)
            if v >= 5:
                ax.text(left + v / 2, row, f"{v:.0f}%", ha="center", va="center", fontsize=7,
                        color="white")
            left += v
    ax.set_yticks(range(len(rows)))
    ax.set_yticklabels([name for name, _ in rows], fontsize=8)
    ax.invert_yaxis()
    ax.set_xlim(0, 100)
    ax.set_xlabel("share of the game time (median seconds over the seeds)")
    ax.set_title("Where the bot's time went")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.6 / (0.32 * len(rows) + 1.6) - 0.08),
              ncol=4, fontsize=8)
    return png(fig)


def wait_chart(scenes):
    fig, ax = plt.subplots(figsize=(10, 3.2))
    top = max((max(s["_waits"]) if s["_waits"] else 0) for s in scenes)
    bins = np.linspace(0, max(1.0, top), 40)
    for i, s in enumerate(scenes):
        if s["_waits"]:
            ax.hist(s["_waits"], bins=bins, color=COLOURS[i], alpha=0.55, label=s["label"],
                    weights=np.full(len(s["_waits"]), 100.0 / len(s["_waits"])))
    ax.set_xlabel("game seconds a customer waited at its shelf for a free desk")
    ax.set_ylabel("% of customers")
    ax.set_title("Desk waits")
    ax.grid(alpha=0.3)
    if any(s["_waits"] for s in scenes):
        ax.legend()
    return png(fig)


def fmt(v, digits=0):
    if v is None:
        return "–"
    if isinstance(v, float) and math.isnan(v):
        return "–"
    return f"{v:,.{digits}f}"


def mmss(seconds):
    if seconds is None:
        return "–"
    s = int(round(seconds))
    return f"{s // 60}:{s % 60:02d}"


def diff(a, b, digits=0, seconds=False):
    if a is None or b is None:
        return "–"
    d = b - a
    if abs(d) < 0.5 * 10 ** -digits:
        return "same"
    text = f"{abs(d) // 60:.0f}:{abs(d) % 60:02.0f}" if seconds else f"{abs(d):,.{digits}f}"
    return ("+" if d > 0 else "−") + text


def table(head, rows, cls=""):
    out = [f'<table class="{cls}"><tr>' + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
    for r in rows:
        out.append("<tr>" + "".join(f"<td>{c}</td>" for c in r) + "</tr>")
    return "\n".join(out) + "</table>"


def figure_rows(scenes):
    """The headline figures, one row each, a column per scene (and their difference)."""
    def row(name, getter, digits=0, seconds=False):
        values = [getter(s) for s in scenes]
        shown = [mmss(v) if seconds else fmt(v, digits) for v in values]
        if len(scenes) > 1:
            shown.append(diff(values[0], values[1], digits, seconds))
        return [name] + shown

    return [
        row("first purchase (median m:ss)", lambda s: s["first_purchase"]["median"],
            seconds=True),
        row("unlocks reached (median)", lambda s: s["unlocks_reached_median"]),
        row("shoes sold (median)", lambda s: s["shoes_sold"]["median"]),
        row("customers served (median)", lambda s: s["customers_served_median"]),
        row("money earned (median)", lambda s: s["earned_end_median"]),
        row("money in hand at the end (median)", lambda s: s["money_end_median"]),
        row("desk wait, median s", lambda s: s["desk_wait"]["median"], 1),
        row("desk wait, 90 % s", lambda s: s["desk_wait"]["p90"], 1),
        row("customers who found no shoe, per hour", lambda s: s["no_shoe"]["per_hour"], 1),
        row("seconds with money enough, unspent (median)",
            lambda s: s["idle"]["affordable_unbought_median"]),
        row("seconds saving up, nothing affordable (median)",
            lambda s: s["idle"]["nothing_affordable_median"]),
        row("longest unspent stretch, s (median over seeds)",
            lambda s: s["idle"]["longest_idle_median"]),
        row("longest saving stretch, s (median over seeds)",
            lambda s: s["idle"]["longest_saving_median"]),
    ]


def purchase_table(scenes):
    names = []
    for s in scenes:
        for p in s["purchases"]:
            if p["name"] not in names:
                names.append(p["name"])
    first = {s["label"]: s["first_purchase"]["name"] for s in scenes}
    head = ["#", "purchase", "price"]
    for s in scenes:
        head += [f"{s['label']}: median", "10-90 %", "seeds"]
    if len(scenes) > 1:
        head.append("difference")
    rows = []
    for i, name in enumerate(names, 1):
        by = [next((p for p in s["purchases"] if p["name"] == name), None) for s in scenes]
        prices = {p["price"] for p in by if p}
        # A price that the compared scene changes reads "A → B".
        price = (" → ".join(str(p["price"]) if p else "–" for p in by) if len(prices) > 1
                 else str(prices.pop()))
        label = html.escape(name)
        if any(first[s["label"]] == name for s in scenes):
            label = f"<b>{label}</b> (first purchase)"
        row = [str(i), label, price]
        for s, p in zip(scenes, by):
            if p is None:
                row += ["never", "", f"0/{s['seeds']}"]
            else:
                row += [mmss(p["median"]), f"{mmss(p['p10'])} – {mmss(p['p90'])}",
                        f"{p['reached']}/{s['seeds']}"]
        if len(scenes) > 1:
            row.append(diff(by[0]["median"] if by[0] else None,
                            by[1]["median"] if by[1] else None, seconds=True))
        rows.append(row)
    return table(head, rows, "purchases")


def stretch_table(scenes, key, title):
    parts = []
    for s in scenes:
        rows = [[str(x["seed"]), mmss(x["start"]), str(x["seconds"]), str(x["money"]),
                 str(x["cheapest"])] for x in s["idle"][key]]
        parts.append(f"<h4>{title}: {html.escape(s['label'])}</h4>" + (
            table(["seed", "from m:ss", "seconds", "money then", "cheapest unlock then"], rows)
            if rows else f"<p>None of {IDLE_STRETCH_MIN} s or more.</p>"))
    return "\n".join(parts)


CSS = """
body { font: 15px/1.45 system-ui, sans-serif; margin: 24px auto; max-width: 1040px; color: #222; }
h1 { font-size: 24px; margin-bottom: 4px; } h2 { margin-top: 34px; border-bottom: 1px solid #ddd; }
table { border-collapse: collapse; margin: 8px 0 16px; font-size: 13px; }
th, td { border: 1px solid #ddd; padding: 3px 8px; text-align: right; }
th { background: #f3f3f3; } td { white-space: nowrap; }
td:first-child, th:first-child { text-align: left; }
table.purchases td:nth-child(2) { text-align: left; }
.callout { background: #fff6d8; border-left: 4px solid #e0a800; padding: 10px 14px; }
img { max-width: 100%; } .meta { color: #666; }
"""


# The charts of the page, by name: the function and its arguments after the scenes.
CHARTS = {
    "money": ("band_chart", ("money", "Money in hand", "money", False, True)),
    "earned": ("band_chart", ("earned", "Money earned (collected from the piles)", "money")),
    "timeline": ("timeline_chart", ()),
    "sold": ("band_chart", ("sold_per_minute", "Shoes sold per minute", "shoes", True)),
    "served": ("band_chart", ("served_per_minute", "Customers served per minute", "customers",
                              True)),
    "waiting": ("band_chart", ("waiting", "Customers in the shop with a shoe, not yet paying",
                               "customers")),
    "waits": ("wait_chart", ()),
    "idle": ("idle_chart", ()),
    "bot": ("bot_chart", ()),
}
_scenes_to_draw = None  # what forked drawing processes read


def _draw(name):
    function, extra = CHARTS[name]
    return name, globals()[function](_scenes_to_draw, *extra)


def draw_charts(scenes):
    """Every chart as base64 PNG, drawn side by side: matplotlib takes most of the page's time."""
    global _scenes_to_draw
    _scenes_to_draw = scenes
    try:
        with multiprocessing.get_context("fork").Pool(len(CHARTS)) as pool:
            return dict(pool.map(_draw, CHARTS))
    except OSError:
        return dict(_draw(name) for name in CHARTS)


def page(scenes, args, wall):
    charts = draw_charts(scenes)
    labels = " vs ".join(html.escape(s["label"]) for s in scenes)
    callouts = []
    for s in scenes:
        f = s["first_purchase"]
        if not f["reached"]:
            callouts.append(f"<b>{html.escape(s['label'])}</b>: no seed bought anything in "
                            f"{fmt(args.seconds)} game seconds")
            continue
        callouts.append(
            f"<b>{html.escape(s['label'])}</b>: the first purchase is "
            f"<b>{html.escape(str(f['name']))}</b> at <b>{mmss(f['median'])}</b> (median; "
            f"10-90 % {mmss(f['p10'])} – {mmss(f['p90'])}; {f['reached']}/{s['seeds']} seeds)")
        if s["slowest_unlock"]:
            w = s["slowest_unlock"]
            callouts[-1] += (f"; the slowest unlock is <b>{html.escape(w['name'])}</b> "
                             f"({w['price']}), {mmss(w['wait'])} after the purchase before it "
                             f"(at {mmss(w['median'])})")
    head = ["figure"] + [html.escape(s["label"]) for s in scenes]
    if len(scenes) > 1:
        head.append("difference")
    trucks = sorted({k for s in scenes for k in s["truck_trips"]})
    truck_rows = [[k] + [fmt(s["truck_trips"].get(k)) for s in scenes] for k in trucks]
    no_shoe = "; ".join(
        f"{html.escape(s['label'])}: {s['no_shoe']['total']} of the customers over all seeds "
        f"({s['no_shoe']['share'] * 100:.1f} %) found no shoe" for s in scenes)
    body = f"""<!doctype html><html><head><meta charset="utf-8">
<title>Economy report: {labels}</title><style>{CSS}</style></head><body>
<h1>Economy report: {labels}</h1>
<p class="meta">{scenes[0]['seeds']} seeds (1–{scenes[0]['seeds']}) × {fmt(args.seconds)} game
seconds each, frame time {args.frame_dt} s, the autoplay bot playing; {fmt(wall, 1)} s of wall
time on {args.jobs} cores. Scenes: {"; ".join(html.escape(s["scene"]) for s in scenes)}.</p>
<p class="callout">{"<br>".join(callouts)}</p>
{table(head, figure_rows(scenes))}
<h2>Money</h2>
<img alt="money in hand" src="data:image/png;base64,{charts['money']}">
<img alt="money earned" src="data:image/png;base64,{charts['earned']}">
<h2>Purchases</h2>
<img alt="purchase timeline" src="data:image/png;base64,{charts['timeline']}">
{purchase_table(scenes)}
<p>Paid truck trips per run (median): </p>
{table(["truck"] + [html.escape(s["label"]) for s in scenes], truck_rows)}
<h2>Sales and customers</h2>
<img alt="shoes sold per minute" src="data:image/png;base64,{charts['sold']}">
<img alt="customers served per minute" src="data:image/png;base64,{charts['served']}">
<img alt="customers waiting" src="data:image/png;base64,{charts['waiting']}">
<img alt="desk waits" src="data:image/png;base64,{charts['waits']}">
<p>{no_shoe}.</p>
<h2>Idle money</h2>
<p>Each second of a run falls in one of three states, judged by the cheapest unlock (a generic
or shelf pay zone; truck trips left out) on show: money in hand enough for it and not yet spent;
saving up, with nothing on show affordable; or no unlock on show. Stretches of
{IDLE_STRETCH_MIN} s or more are listed, longest first.</p>
<img alt="idle money" src="data:image/png;base64,{charts['idle']}">
{stretch_table(scenes, 'longest_idle', 'Money enough, not spent')}
{stretch_table(scenes, 'longest_saving', 'Saving up, nothing affordable')}
<h2>Where the bot's time went</h2>
<img alt="bot time" src="data:image/png;base64,{charts['bot']}">
<p class="meta">From the bot's own tally of its goals' seconds and the seconds the tutorial
held it; "between goals" is what is left. The raw data is beside this page: traces/,
summaries.jsonl and figures.json (format in docs/report.md).</p>
</body></html>
"""
    return body


# ---- main -------------------------------------------------------------------------------


def main(argv):
    args = parse_args(argv)
    program = str(Path(args.program).resolve())
    if not os.access(program, os.X_OK):
        print(f"report: no program at {program} (make build)", file=sys.stderr)
        return 1
    scenes = [("A" if args.compare else Path(args.scene).stem, args.scene)]
    if args.compare:
        scenes.append(("B", args.compare))
        scenes = [(f"{lab}: {Path(sc).stem}", sc) for lab, sc in scenes]
    for _, scene in scenes:
        fault = check_scene(program, scene)
        if fault:
            print(fault[0], file=sys.stderr)
            return fault[1]

    out = Path(args.out)
    (out / "traces").mkdir(parents=True, exist_ok=True)
    for old in (out / "traces").glob("*.jsonl"):
        old.unlink()
    runs = []
    for i, (label, scene) in enumerate(scenes):
        for seed in range(1, args.seeds + 1):
            runs.append({"label": label, "scene": str(Path(scene).resolve()), "seed": seed,
                         "trace": str(out / "traces" / f"{'AB'[i]}-{seed}.jsonl")})
    started = time.monotonic()
    try:
        play_all(program, runs, args)
    except RuntimeError as e:
        print(f"report: {e}", file=sys.stderr)
        return 1
    wall = time.monotonic() - started

    with open(out / "summaries.jsonl", "w") as f:
        for run in runs:
            f.write(json.dumps({"scene": run["scene"], "seed": run["seed"], **run["summary"]})
                    + "\n")

    figures = []
    for label, scene in scenes:
        per_run = [r["figures"] for r in runs if r["label"] == label]
        sf = scene_figures(label, scene, per_run)
        sf["_runs"] = per_run
        sf["_waits"] = [w for r in per_run for w in r["desk_waits"]]
        figures.append(sf)

    html_page = page(figures, args, wall)
    (out / "report.html").write_text(html_page)
    with open(out / "figures.json", "w") as f:
        json.dump({"seeds": args.seeds, "seconds": args.seconds, "frame_dt": args.frame_dt,
                   "wall_seconds": wall, "jobs": args.jobs,
                   "scenes": [{k: v for k, v in s.items() if not k.startswith("_")}
                              for s in figures]}, f)

    total = time.monotonic() - started
    parts = []
    for s in figures:
        f = s["first_purchase"]
        parts.append(f"{s['label']}: first purchase {mmss(f['median'])}, "
                     f"{fmt(s['unlocks_reached_median'])}/{s['unlocks_total']} unlocks, "
                     f"{fmt(s['shoes_sold']['median'])} shoes sold")
    print(f"report: {len(runs)} runs of {fmt(args.seconds)} game s in {total:.1f} s "
          f"(runs {wall:.1f} s); "
          f"{'; '.join(parts)} (medians) -> {(out / 'report.html').resolve()}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
