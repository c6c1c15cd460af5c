"""The Python module against the runner tollwut-batch and the reference runs.

Run by ctest with PYTHONPATH on the built package, TOLLWUT_BATCH naming the
runner and TOLLWUT_REFERENZLAEUFE the reference runs.
"""

import ast
import copy
import os
import pathlib
import pickle
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

import numpy as np
import pandas

import tollwut

BATCH = os.environ["TOLLWUT_BATCH"]
REFERENZ = pathlib.Path(os.environ["TOLLWUT_REFERENZLAEUFE"])


def optionen(kw):
    """The runner's command line for Model's keyword arguments."""
    args = []
    for name, wert in kw.items():
        option = "--" + name.replace("_", "-")
        if isinstance(wert, bool):
            args.append(option if wert else "--no-" + name.replace("_", "-"))
        elif name == "walk":
            args += [option, ",".join(map(str, wert))]
        else:
            args += [option, str(wert)]
    return args


def laeufer(*args, pruefen=True):
    return subprocess.run([BATCH, *args], capture_output=True, text=True, check=pruefen)


def csv(spalten):
    """A run's rows as the runner prints them."""
    zeilen = ["step,healthy,infected,dead,infected_percent\n"]
    for s, h, i, d, a in zip(*(spalten[k] for k in ("step", "healthy", "infected", "dead", "infected_percent"))):
        zeilen.append("%d,%d,%d,%d,%.6g\n" % (s, h, i, d, a))
    return "".join(zeilen)


def gittertext(gitter):
    return "".join("".join(map(str, zeile)) + "\n" for zeile in gitter)


def zustand(m):
    with tempfile.TemporaryDirectory() as d:
        pfad = os.path.join(d, "s")
        m.save_state(pfad)
        return pathlib.Path(pfad).read_text()


class GleichDemLaeufer(unittest.TestCase):
    # Option sets: defaults, small and periodic grids, a corrected pair,
    # the switches and the walk.
    FAELLE = [
        dict(seed=1765000000),
        dict(seed=11, columns=40, rows=25, periodic=True, mig=4, period=3),
        dict(seed=5150, way=False, q=300, b=700),
        dict(seed=42, columns=4, rows=1, periodic=True, maxdist=1, period=1),
        dict(seed=2147483646, columns=33, rows=7, long_range=False, start="healthy"),
        dict(seed=9, columns=60, rows=30, walk=(300, 900, 100, 400, 200, 0, 1000), mig=50, maxdist=5, period=2),
        dict(seed=77, columns=16, rows=16, periodic=True, p=1000, q=0, b=1000, mig=25000, maxdist=1000),
    ]
    SCHRITTE = 13

    def test_zaehlung_gitter_zustand(self):
        """Every step's counts, the grid and the saved state equal the runner's."""
        for kw in self.FAELLE:
            with self.subTest(**kw), tempfile.TemporaryDirectory() as d:
                gitter, zustandsdatei = os.path.join(d, "g"), os.path.join(d, "s")
                r = laeufer("--steps", str(self.SCHRITTE), "--grid", gitter, "--save-state", zustandsdatei,
                            *optionen(kw))
                with warnings.catch_warnings(record=True) as gewarnt:
                    warnings.simplefilter("always")
                    m = tollwut.Model(**kw)
                    df = tollwut.run(self.SCHRITTE, **kw)
                # The runner reports a correction on stderr, Python warns with the same words.
                korrekturen = [z.split(": ", 1)[1] for z in r.stderr.splitlines() if "corrected" in z]
                self.assertEqual([str(w.message) for w in gewarnt if w.category is tollwut.CorrectionWarning],
                                 korrekturen * 2)
                self.assertEqual(csv(df), r.stdout)
                # The same counts after every single step.
                zeilen = [m.counts()]
                for _ in range(self.SCHRITTE):
                    m.step()
                    zeilen.append(m.counts())
                self.assertEqual(zeilen, list(zip(df.healthy, df.infected, df.dead)))
                self.assertEqual(m.step_count, self.SCHRITTE)
                self.assertEqual(gittertext(m.grid), pathlib.Path(gitter).read_text())
                self.assertEqual(zustand(m), pathlib.Path(zustandsdatei).read_text())

    def test_referenzlaeufe(self):
        for zeile in (REFERENZ / "runs.txt").read_text().splitlines():
            name, *args = zeile.split()
            kw, schritte, i = {}, None, 0
            while i < len(args):
                schluessel = args[i][2:].replace("-", "_")
                if schluessel == "steps":
                    schritte = int(args[i + 1])
                    i += 2
                elif i + 1 < len(args) and not args[i + 1].startswith("--"):
                    kw[schluessel] = int(args[i + 1])
                    i += 2
                else:
                    kw[schluessel[3:] if schluessel.startswith("no_") else schluessel] = not schluessel.startswith("no_")
                    i += 1
            with self.subTest(name=name), warnings.catch_warnings():
                warnings.simplefilter("ignore", tollwut.CorrectionWarning)
                m = tollwut.Model(**kw)
                self.assertEqual(csv(m._record(schritte)), (REFERENZ / (name + ".csv")).read_text())
                self.assertEqual(gittertext(m.grid), (REFERENZ / (name + ".grid")).read_text())

    def test_bearbeitet_gespeichert_im_laeufer_weiter(self):
        """A belt painted from Python, saved, goes on in the runner as in Python."""
        m = tollwut.Model(seed=31, columns=80, rows=40, mig=20)
        m.step(5)
        m.grid[:, 30:34] = tollwut.DEAD
        m.grid[10:12, :] = tollwut.HEALTHY
        m.grid[20, 50] = tollwut.INFECTED
        with tempfile.TemporaryDirectory() as d:
            s, g = os.path.join(d, "s"), os.path.join(d, "g")
            m.save_state(s)
            r = laeufer("--load-state", s, "--steps", "17", "--grid", g)
            self.assertEqual(csv(m._record(17)), r.stdout)
            self.assertEqual(gittertext(m.grid), pathlib.Path(g).read_text())

    def test_ensemble_vom_gemalten_gitter(self):
        """Replicates from a grid painted through the view, as the runner's --replicates --initial."""
        # Weak enough that some runs die out and some not.
        kw = dict(seed=2000, periodic=True, p=150, q=400, b=700)
        maler = tollwut.Model(columns=30, rows=20, start="healthy")
        maler.grid[5:8, :] = tollwut.INFECTED
        maler.grid[:, 12:14] = tollwut.DEAD
        with tempfile.TemporaryDirectory() as d:
            summe, start = os.path.join(d, "summary.csv"), os.path.join(d, "start.grid")
            pathlib.Path(start).write_text(gittertext(maler.grid))
            r = laeufer("--replicates", "7", "--jobs", "2", "--steps", "40", "--summary", summe, "--initial", start,
                        "--km-per-territory", "3.5", *optionen(kw))
            with self.assertWarns(tollwut.CorrectionWarning):
                stats, zusammen = tollwut.ensemble(7, 40, jobs=2, start=maler.grid, km_per_territory=3.5, **kw)
            zahl = lambda v: "%.6g" % v if isinstance(v, float) else str(v)
            text = ",".join(stats.columns) + "\n" + "".join(
                ",".join(zahl(v) for v in zeile) + "\n" for zeile in stats.itertuples(index=False))
            self.assertEqual(text, r.stdout)
            # The summary as pandas reads the runner's file.
            pandas.testing.assert_frame_equal(zusammen, pandas.read_csv(summe))
            self.assertEqual(list(zusammen.seed), list(range(2000, 2007)))
            self.assertEqual(stats.attrs["seed"], 2000)
            self.assertTrue(zusammen.extinct_step.isna().any() and zusammen.extinct_step.notna().any())


    def test_ohne_pandas(self):
        """Without pandas the same columns come as NumPy arrays."""
        kw = dict(seed=12, columns=20, rows=10, p=150, long_range=False)
        df = tollwut.run(15, **kw)
        stats, zusammen = tollwut.ensemble(5, 30, **kw)
        vorher, tollwut._pandas = tollwut._pandas, None
        try:
            felder = tollwut.run(15, **kw)
            stats_felder, zusammen_felder = tollwut.ensemble(5, 30, **kw)
        finally:
            tollwut._pandas = vorher
        self.assertEqual(felder.pop("seed"), 12)
        for tabelle, felder in ((df, felder), (stats, stats_felder), (zusammen, zusammen_felder)):
            self.assertEqual(list(felder), list(tabelle.columns))
            for name, werte in felder.items():
                self.assertIsInstance(werte, np.ndarray)
                if werte.dtype == object:
                    self.assertEqual(list(werte), list(tabelle[name]))
                else:
                    np.testing.assert_array_equal(werte, tabelle[name].to_numpy(dtype=float, na_value=np.nan))


class Studie(unittest.TestCase):
    ARGS = dict(columns=30, rows=12, seed=5, way=False, walk=(100, 700, 250, 250, 500, 50, 300))

    def test_wie_der_laeufer_und_von_ihm_fortgesetzt(self):
        """A study from Python equals the runner's, and the runner goes on with one made here."""
        vary = {"p": [300, 400], "mig": "4:8:4"}
        with tempfile.TemporaryDirectory() as d:
            laeufer("--study", d + "/laeufer", "--vary", "p=300,400", "--vary", "mig=4:8:4", "--replicates", "3",
                    "--steps", "12", "--km-per-territory", "1.5", *optionen(self.ARGS))
            r = tollwut.study(vary, replicates=3, steps=12, directory=d + "/python", jobs=2, km_per_territory=1.5,
                              **self.ARGS)
            self.assertEqual(r.directory, d + "/python")
            dateien = ("points.csv", "stats.csv", "summary.csv", "plan.csv", "design.csv")
            for name in dateien:
                self.assertEqual(pathlib.Path(d, "python", name).read_text(),
                                 pathlib.Path(d, "laeufer", name).read_text(), name)
            pandas.testing.assert_frame_equal(r.points, pandas.read_csv(d + "/laeufer/points.csv"))
            self.assertEqual(len(r.summary), 12)
            # Two runs lost and the final files gone: the runner makes what is missing.
            for datei in ("runs/point-2/seed-6.csv", "runs/point-4/seed-5.csv", *dateien[:3]):
                os.remove(pathlib.Path(d, "python", datei))
            laeufer("--resume", d + "/python")
            for name in dateien[:3]:
                self.assertEqual(pathlib.Path(d, "python", name).read_text(),
                                 pathlib.Path(d, "laeufer", name).read_text(), name)
            # And Python goes on with the runner's, refusing other arguments.
            os.remove(pathlib.Path(d, "laeufer", "runs/point-1/seed-7.csv"))
            wieder = tollwut.study(vary, replicates=3, steps=12, directory=d + "/laeufer", km_per_territory=1.5,
                                   **self.ARGS)
            pandas.testing.assert_frame_equal(wieder.stats, r.stats)
            with self.assertRaises(ValueError):
                tollwut.study(vary, replicates=4, steps=12, directory=d + "/laeufer", **self.ARGS)

    def test_falsche_eingaben(self):
        for kw, art, text in [
            (dict(vary={"p": [300]}, p=400), ValueError, "^vary p: also given as p=400$"),
            (dict(vary={"colour": [1]}), ValueError, "colour"),
            (dict(vary={"p": "300:200:50"}), ValueError, "^--vary"),
            (dict(vary={"p": [2000]}), ValueError, "2000"),
            (dict(vary={"p": [300]}, replicates=0), ValueError, "^replicates: 0 is not"),
            (dict(vary={"p": [300]}, colour=1), TypeError, "colour"),
            (dict(vary={"p": [300]}, start=np.zeros((1, 4), int)), TypeError, "^start: a study starts from"),
        ]:
            with self.subTest(text=text), self.assertRaisesRegex(art, text):
                tollwut.study(steps=2, columns=4, rows=1, **kw)


class Gitteransicht(unittest.TestCase):
    def test_ansicht_ist_das_gitter(self):
        m = tollwut.Model(seed=5, columns=12, rows=7, start="healthy")
        g = m.grid
        self.assertEqual((g.shape, g.dtype), ((7, 12), np.int32))
        self.assertEqual(m.counts(), (84, 0, 0))
        # Strided over the model's columns (each with its two ring cells).
        self.assertEqual(g.strides, (4, 4 * 9))
        g[2, :] = tollwut.INFECTED
        g[:, 3] = tollwut.DEAD
        self.assertEqual(m.counts(), (84 - 11 - 7, 11, 7))
        self.assertEqual(m.grid[2, 4], tollwut.INFECTED)
        # Assigning to the property writes through as well.
        m.grid = np.full((7, 12), tollwut.HEALTHY)
        self.assertEqual(m.counts(), (84, 0, 0))

    def test_schritt_tauscht_die_gitter(self):
        m = tollwut.Model(seed=5, columns=20, rows=10)
        vorher = m.grid
        m.step()
        jetzt = m.grid
        # The model wrote the step into its other grid: the old view is stale.
        self.assertFalse(np.shares_memory(vorher, jetzt))
        self.assertEqual(gittertext(jetzt).count("1"), m.counts()[1])
        m.step()
        self.assertTrue(np.shares_memory(vorher, m.grid))

    def test_fremder_wert_wird_abgewiesen(self):
        m = tollwut.Model(seed=5, columns=20, rows=10)
        for wert in (3, -1, -999, 2**31 - 1):
            with self.subTest(wert=wert):
                m.grid[4, 17] = wert
                for aufruf in (m.step, m.counts, m.image, lambda: m.save_state(os.devnull), lambda: pickle.dumps(m)):
                    with self.assertRaisesRegex(ValueError, "grid: %d at row 4, column 17 is no territory state" % wert):
                        aufruf()
                self.assertEqual(m.step_count, 0)
                m.grid[4, 17] = tollwut.DEAD
                m.counts()
        m.step(2)
        self.assertEqual(m.step_count, 2)

    def test_ansicht_haelt_das_modell(self):
        g = tollwut.Model(seed=5, columns=8, rows=3, start="healthy").grid[1:, ::2]
        import gc

        gc.collect()
        g[:] = 1  # the model lives as long as a view of it
        self.assertEqual(g.sum(), 8)

    def test_bild(self):
        m = tollwut.Model(seed=5, columns=5, rows=2, start="healthy")
        m.grid[1, 4] = tollwut.DEAD
        m.grid[0, 0] = tollwut.INFECTED
        b = m.image(cell=3)
        self.assertEqual((b.shape, b.dtype), ((6, 15, 3), np.uint8))
        self.assertEqual(tuple(b[0, 0]), (255, 255, 0))
        self.assertEqual(tuple(b[2, 2]), (255, 255, 0))
        self.assertEqual(tuple(b[3, 3]), (0, 128, 0))
        self.assertEqual(tuple(b[5, 14]), (0, 0, 0))
        self.assertEqual(tuple(b[5, 11]), (0, 128, 0))


class ZustandUndParameter(unittest.TestCase):
    def test_rundreisen(self):
        m = tollwut.Model(seed=123, columns=50, rows=20, periodic=True, mig=30, walk=(1, 2, 3, 4, 5, 6, 7))
        m.step(7)
        m.grid[:, 10] = tollwut.DEAD
        with tempfile.TemporaryDirectory() as d:
            pfad = pathlib.Path(d) / "zustand"
            m.save_state(pfad)
            kopien = [tollwut.Model.load_state(pfad), pickle.loads(pickle.dumps(m)), copy.deepcopy(m)]
        for k in kopien:
            self.assertEqual((k.seed, k.step_count, k.walk, k.periodic), (123, 7, (1, 2, 3, 4, 5, 6, 7), True))
            self.assertEqual(zustand(k), zustand(m))
        erwartet = m._record(11)
        for k in kopien:
            self.assertEqual(csv(k._record(11)), csv(erwartet))

    def test_parameter_als_eigenschaften(self):
        m = tollwut.Model(seed=1)
        m.p, m.mig, m.long_range, m.walk = 350, 0, False, (0, 0, 0, 0, 0, 0, 0)
        self.assertEqual((m.p, m.mig, m.long_range, m.walk), (350, 0, False, (0,) * 7))
        # Q 300 against B 800: the setter corrects Q to (1 - B) * 1000, and
        # since 800 * 0.001 lies a hair above 0.8 that is just below 200 and
        # truncated, as in the window.
        with self.assertWarnsRegex(tollwut.CorrectionWarning, "^Q corrected to 199: "):
            m.q = 300
        self.assertEqual((m.b, m.q), (800, 199))
        with self.assertRaisesRegex(ValueError, "^period: 0 is not a whole number from 1 to 100$"):
            m.period = 0
        self.assertEqual(m.period, 6)

    def test_saat_aus_der_entropie(self):
        saaten = {tollwut.Model(columns=4, rows=1).seed for _ in range(5)}
        self.assertTrue(all(1 <= s <= 2147483646 for s in saaten))
        self.assertGreater(len(saaten), 1)
        m = tollwut.Model(columns=30, rows=10)
        m.step(5)
        wieder = tollwut.Model(columns=30, rows=10, seed=m.seed)
        wieder.step(5)
        self.assertEqual(zustand(wieder), zustand(m))


class FalscheEingaben(unittest.TestCase):
    def test_modell(self):
        faelle = [
            (dict(p=2000), ValueError, "^p: 2000 is not a whole number from 0 to 1000$"),
            (dict(p=3.5), TypeError, "^p: expected a whole number from 0 to 1000, got float$"),
            (dict(q="150"), TypeError, "^q: expected a whole number"),
            (dict(mig=True), TypeError, "^mig: expected a whole number from 0 to 25000, got bool$"),
            (dict(columns=3), ValueError, "^columns: 3 is not a whole number from 4 to 4000$"),
            (dict(rows=2**70), ValueError, "^rows: 1180591620717411303424 is not a whole number from 1 to 4000$"),
            (dict(seed=0), ValueError, "^seed: 0 is not a whole number from 1 to 2147483646$"),
            (dict(long_range=2), ValueError, "^long_range: 2 is not a whole number from 0 to 1$"),
            (dict(periodic="yes"), TypeError, "^periodic: expected True or False, got str$"),
            (dict(walk=(1, 2)), ValueError, "^walk: 2 values, expected seven whole numbers from 0 to 1000"),
            (dict(walk="1234567"), TypeError, "^walk: expected seven"),
            (dict(walk=(1, 2, 3, 4, 5, 6, 1001)), ValueError, "^walk PD: 1001 is not a whole number from 0 to 1000$"),
            (dict(start="diagonal"), ValueError, "^start: 'diagonal' is not 'healthy', 'line' or a grid$"),
            (dict(start=None), TypeError, "^start: expected"),
            (dict(start=np.zeros((5, 8))), TypeError, "^start: expected .* dtype float64$"),
            (dict(start=np.zeros((5, 3), int)), ValueError, "^start: a grid of 3 columns and 5 rows, expected 4 to"),
            (dict(start=[[0, 1, 2, 0], [0, 0, 7, 0]]), ValueError, "^start: 7 at row 1, column 2 is no territory"),
            (dict(start=np.zeros((5, 8), int), rows=6), ValueError,
             "^columns/rows: 250 x 6 does not agree with the 8 x 5 grid of start$"),
        ]
        for kw, art, text in faelle:
            with self.subTest(**{k: repr(v) for k, v in kw.items()}):
                with self.assertRaisesRegex(art, text):
                    tollwut.Model(**kw)
        m = tollwut.Model(columns=4, rows=1, seed=1)
        for aufruf, art, text in [
            (lambda: m.step(-1), ValueError, "^n: -1 is not a whole number from 0 to 4294967295$"),
            (lambda: m.step(1.0), TypeError, "^n: expected"),
            (lambda: m.image(cell=17), ValueError, "^cell: 17 is not a whole number from 1 to 16$"),
            (lambda: tollwut.run(-1), ValueError, "^steps: -1"),
            (lambda: tollwut.ensemble(0, 5), ValueError, "^replicates: 0 is not a whole number from 1 to 100000$"),
            (lambda: tollwut.ensemble(2, 5, jobs=0), ValueError, "^jobs: 0 is not"),
            (lambda: tollwut.ensemble(2, 5, front="ring"), ValueError, "^front: 'ring' is not 'line' or 'area'$"),
            (lambda: tollwut.ensemble(2, 5, days_per_step=0), ValueError, "^days_per_step: 0 is not a number above 0"),
            (lambda: tollwut.ensemble(2, 5, km_per_territory="2"), TypeError, "^km_per_territory: expected"),
            (lambda: tollwut.ensemble(100000, 4294967295), ValueError, "^the statistics would need \\d+ MB"),
            (lambda: tollwut.Model(nonsense=1), TypeError, "nonsense|incompatible"),
        ]:
            with self.subTest(text=text), self.assertRaisesRegex(art, text):
                aufruf()

    def test_zustandsdateien(self):
        """Messages as the runner gives them, OSError for files that cannot be had."""
        gut = zustand(tollwut.Model(seed=3, columns=6, rows=2))
        faelle = {
            "kaputt": "x\n",
            "zu_breit": gut.replace("columns 6\n", "columns 5000\n"),
            "anderes_ausmass": gut.replace("columns 6\n", "columns 7\n"),
            "b_plus_q": gut.replace("b 800\n", "b 900\n"),
            "abgeschnitten": gut[: len(gut) // 2 + 3],
        }
        with tempfile.TemporaryDirectory() as d:
            for name, text in faelle.items():
                pfad = os.path.join(d, name)
                pathlib.Path(pfad).write_text(text)
                with self.subTest(name):
                    meldung = laeufer("--load-state", pfad, pruefen=False).stderr.splitlines()[-1]
                    self.assertTrue(meldung.startswith("tollwut-batch: " + pfad + ": line "), meldung)
                    with self.assertRaises(ValueError) as f:
                        tollwut.Model.load_state(pfad)
                    self.assertEqual("tollwut-batch: " + str(f.exception), meldung)
            with self.assertRaisesRegex(ValueError, "^pickle: line 4: "):
                pickle.loads(pickle.dumps(tollwut.Model(columns=4, rows=1)).replace(b"step 0", b"step x"))
            with self.assertRaisesRegex(FileNotFoundError, "cannot read '%s/fehlt': No such file" % d):
                tollwut.Model.load_state(os.path.join(d, "fehlt"))
            with self.assertRaisesRegex(FileNotFoundError, "save_state: folder '%s/fehlt' does not exist" % d):
                tollwut.Model(columns=4, rows=1).save_state(os.path.join(d, "fehlt", "s"))


class OhneGil(unittest.TestCase):
    def test_anderer_faden_laeuft_waehrend_schritten(self):
        m = tollwut.Model(seed=8, columns=400, rows=200)
        zeiten, ende = [], threading.Event()

        def zaehlen():
            while not ende.is_set():
                zeiten.append(time.perf_counter())

        t = threading.Thread(target=zaehlen)
        t.start()
        try:
            time.sleep(0.05)
            beginn = time.perf_counter()
            m.step(40)
            schluss = time.perf_counter()
        finally:
            ende.set()
            t.join()
        # Holding the GIL, the step would leave the other thread at most a
        # switch at its start; released, it counts on throughout.
        self.assertGreater(sum(beginn < z < schluss for z in zeiten), 100)

    def test_andere_aufrufe_warten(self):
        m = tollwut.Model(seed=8, columns=300, rows=100)
        t = threading.Thread(target=m.step, args=(30,))
        t.start()
        gesehen = set()
        while t.is_alive():
            gesehen.add(m.step_count)
        t.join()
        self.assertLessEqual(gesehen, {0, 30})


UNTERBRECHEN = r"""
import pickle, signal, sys, time, tollwut
m = tollwut.Model(seed=4, columns=600, rows=300)
print("bereit", flush=True)
try:
    m.step(10**6)
    print("durchgelaufen")
except KeyboardInterrupt:
    k = m.step_count
    frisch = tollwut.Model(seed=4, columns=600, rows=300)
    frisch.step(k)
    print("unterbrochen", k, pickle.dumps(m) == pickle.dumps(frisch), flush=True)
# A handler of the program's own that raises nothing: the run goes on.
treffer = []
signal.signal(signal.SIGINT, lambda *a: treffer.append(1))
m = tollwut.Model(seed=4, columns=600, rows=300)
print("bereit", flush=True)
m.step(60)
print("weiter", m.step_count, treffer, signal.getsignal(signal.SIGINT) is not signal.default_int_handler, flush=True)
"""


class StrgC(unittest.TestCase):
    def test_unterbricht_nach_dem_schritt(self):
        p = subprocess.Popen([sys.executable, "-c", UNTERBRECHEN], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(p.stdout.readline(), "bereit\n")
            time.sleep(0.5)
            p.send_signal(signal.SIGINT)
            zeile = p.stdout.readline().split()
            self.assertEqual(zeile[0], "unterbrochen")
            self.assertGreater(int(zeile[1]), 0)
            self.assertEqual(zeile[2], "True")
            self.assertEqual(p.stdout.readline(), "bereit\n")
            time.sleep(0.3)
            p.send_signal(signal.SIGINT)
            self.assertEqual(p.stdout.readline(), "weiter 60 [1] True\n")
            self.assertEqual(p.wait(timeout=120), 0)
        finally:
            p.kill()
            p.wait()


class Schnittstelle(unittest.TestCase):
    def test_stubs_nennen_was_das_modul_hat(self):
        stubs = ast.parse((pathlib.Path(tollwut.__file__).parent / "__init__.pyi").read_text())
        oben = {k.name for k in stubs.body if isinstance(k, (ast.FunctionDef, ast.ClassDef))}
        oben |= {k.target.id for k in stubs.body if isinstance(k, ast.AnnAssign)}
        self.assertEqual(oben - {"_Pfad"}, set(tollwut.__all__) | {"PARAMETER_HELP"})
        klasse = next(k for k in stubs.body if isinstance(k, ast.ClassDef) and k.name == "Model")
        glieder = {k.name for k in klasse.body if isinstance(k, ast.FunctionDef)}
        glieder |= {k.target.id for k in klasse.body if isinstance(k, ast.AnnAssign)}
        self.assertEqual(glieder - {"__init__"}, {n for n in dir(tollwut.Model) if not n.startswith("__")})
        init = next(k for k in klasse.body if isinstance(k, ast.FunctionDef) and k.name == "__init__")
        signatur = tollwut.Model.__init__.__doc__.splitlines()[0]
        self.assertEqual([a.arg for a in init.args.args[1:]], re.findall(r"(\w+): object", signatur))

    def test_hilfe_erklaert_jeden_parameter(self):
        hilfe = tollwut.Model.__doc__
        for name in ("columns", "rows", "seed", "p", "q", "b", "mig", "maxdist", "period", "long_range", "way",
                     "periodic", "walk", "start"):
            self.assertRegex(hilfe, r"\n  %s \(.*\): \S" % name)
        # Texts, ranges and defaults as the runner's --help shows them.
        runner = " ".join(laeufer("--help").stdout.split())
        for option, name in (("--p N", "p"), ("--walk PV,PE,PL,PR,PG,PH,PD", "walk"), ("--mig N", "mig")):
            zeile = next(z for z in hilfe.splitlines() if z.startswith("  %s (" % name))
            text = zeile.split("): ", 1)[1]
            self.assertIn(option + " " + text, runner)


if __name__ == "__main__":
    unittest.main()
