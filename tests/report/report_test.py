#!/usr/bin/python3
"""The economy report on a small factory and two seeds: its figures are the runs' own, a
scene set beside itself differs in nothing, a bad scene stops it before any run, and its page
opens in a headless browser with charts that show something.

Run by CTest (tests/e2e/report.cmake) as `report_test.py PROGRAM [TestCase.test_name]`.
"""

import base64
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np
from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
REPORT = ROOT / "tools" / "report" / "report.py"
SCENE = ROOT / "tests" / "bot" / "autoplay_small_factory.json"
PROGRAM = None  # set from the command line
# The small factory's first purchase comes at about 150 s; five minutes sell a few dozen shoes.
SECONDS = "300"


def report(out, *extra, scene=SCENE):
    return subprocess.run(
        [sys.executable, str(REPORT), "--program", PROGRAM, "--scene", str(scene), "--seeds", "2",
         "--seconds", SECONDS, "--jobs", "2", "--out", str(out), *extra],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def summaries(out):
    with open(out / "summaries.jsonl") as f:
        return [json.loads(line) for line in f]


class Report(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="sf_report_"))
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def run_report(self, *extra):
        out = self.dir / "out"
        r = report(out, *extra)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out / "figures.json") as f:
            return out, json.load(f), r

    def test_figures_are_the_runs_summaries(self):
        out, figures, r = self.run_report()
        runs = {s["seed"]: s for s in summaries(out)}
        self.assertEqual(sorted(runs), [1, 2])
        scene = figures["scenes"][0]
        for run in scene["runs"]:
            summary = runs[run["seed"]]
            with self.subTest(seed=run["seed"]):
                self.assertTrue(summary["bought"], "the small factory buys within five minutes")
                self.assertEqual(run["first_purchase"]["second"], summary["bought"][0]["second"])
                self.assertEqual(run["first_purchase"]["name"], summary["bought"][0]["name"])
                self.assertEqual(run["shoes_sold"], summary["shoes_sold"])
                self.assertEqual(run["money_end"], summary["money"])
                self.assertEqual(run["earned_end"], summary["earned"])
                self.assertEqual(run["customers_served"], summary["customers_served"])
        # The trace itself: every purchase as the summary lists it, and its end record.
        for seed, summary in runs.items():
            with self.subTest(trace=seed), open(out / "traces" / f"A-{seed}.jsonl") as f:
                records = [json.loads(line) for line in f]
                bought = [{"name": r["name"], "zone": r["zone"], "second": r["t"]}
                          for r in records if r.get("event") == "bought"]
                self.assertEqual(bought, summary["bought"])
                end = records[-1]
                self.assertTrue(end["end"])
                delivered = {str(k + 1): n for k, n in enumerate(end["delivered"]) if n}
                self.assertEqual(delivered, summary["delivered"])
                seconds = [r["t"] for r in records if "money" in r and "end" not in r]
                self.assertEqual(seconds, list(range(1, int(SECONDS) + 1)))
        sold = sorted(s["shoes_sold"] for s in runs.values())
        self.assertEqual(scene["shoes_sold"]["median"], sum(sold) / 2)
        bought = [p for p in scene["purchases"] if p["name"] == runs[1]["bought"][0]["name"]]
        self.assertEqual(len(bought), 1)
        self.assertEqual(bought[0]["reached"], 2)
        # The last line names the page, which exists beside its raw data.
        self.assertIn(str((out / "report.html").resolve()), r.stdout.strip().splitlines()[-1])
        self.assertEqual(len(list((out / "traces").glob("*.jsonl"))), 2)

    def test_a_scene_beside_itself_differs_in_nothing(self):
        out, figures, _ = self.run_report("--compare", str(SCENE))
        a, b = figures["scenes"]
        for key in a:
            if key in ("label", "scene"):
                continue
            with self.subTest(figure=key):
                self.assertEqual(a[key], b[key])
        page = (out / "report.html").read_text()
        # Every difference the page shows reads "same": no signed m:ss or number.
        cells = re.findall(r"<td>([+−][0-9][^<]*)</td>", page)
        self.assertEqual(cells, [])
        self.assertGreater(page.count("<td>same</td>"), 5)

    def test_a_bad_scene_stops_it_before_any_run(self):
        good = SCENE.read_text()
        cases = {
            "not JSON": "{ \"objects\": [ }",
            "an unknown component": good.replace('"type": "ClientHareket"',
                                                 '"type": "ClientHareketX"', 1),
        }
        for name, text in cases.items():
            for flag in ("--scene", "--compare"):
                with self.subTest(fault=name, given_as=flag):
                    bad = self.dir / "level.json"
                    bad.write_text(text)
                    out = self.dir / f"out-{flag}"
                    scene = bad if flag == "--scene" else SCENE
                    extra = ("--compare", str(bad)) if flag == "--compare" else ()
                    r = report(out, *extra, scene=scene)
                    loader = subprocess.run(
                        [PROGRAM, "--headless", "--fresh", "--scene", str(bad), "--seconds",
                         "0.02", "--log", "/dev/null"], stderr=subprocess.PIPE, text=True)
                    self.assertEqual(loader.returncode, 2)
                    self.assertEqual(r.returncode, 2)
                    self.assertEqual(r.stderr.splitlines(), [loader.stderr.strip()])
                    self.assertIn(str(bad), r.stderr)
                    self.assertFalse(out.exists(), "no run may start")

    def test_the_page_opens_in_a_browser_and_its_charts_show_something(self):
        out, _, _ = self.run_report()
        page = (out / "report.html").read_text()
        self.assertNotRegex(page, r'src="(?!data:)', "everything is inlined")
        images = re.findall(r'src="data:image/png;base64,([^"]+)"', page)
        self.assertGreaterEqual(len(images), 8)
        for i, data in enumerate(images):
            with self.subTest(image=i):
                pixels = np.asarray(Image.open(io.BytesIO(base64.b64decode(data))).convert("L"))
                self.assertGreater(pixels.shape[0] * pixels.shape[1], 10000)
                self.assertGreater(pixels.std(), 5.0)
                # A chart is more than its frame: many grey levels, not two.
                self.assertGreater(len(np.unique(pixels)), 16)

        shot = self.dir / "shot.png"
        browser = shutil.which("chromium")
        self.assertIsNotNone(browser, "chromium comes from scripts/install-deps")
        cmd = [browser, "--headless=new", "--disable-gpu", "--hide-scrollbars",
               f"--user-data-dir={self.dir / 'profile'}", "--window-size=1100,3000",
               f"--screenshot={shot}", (out / "report.html").resolve().as_uri()]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        pixels = np.asarray(Image.open(shot).convert("L"), dtype=float)
        self.assertEqual(pixels.shape, (3000, 1100))
        # The charts drawn: the page's upper part holds the table and the money charts.
        self.assertGreater(pixels[:2000].std(), 20.0)
        self.assertGreater((pixels[:2000] < 128).mean(), 0.01)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
