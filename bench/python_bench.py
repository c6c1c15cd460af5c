"""The Python module against the runner: the same 120-step run from the
same seed on the same grid, as m.step(120), as 120 calls of m.step(), and
as tollwut-batch --steps 120 (its time for --steps 0, start-up and set-up,
taken off). Processor time, not wall time: on a shared machine the wait
for a core would swamp the difference. The rounds interleave the three, so
that whatever else runs slows all alike; the fastest round of each counts.

    PYTHONPATH=build/python python3 bench/python_bench.py build/batch/tollwut-batch [rounds]
"""

import resource
import subprocess
import sys
import time

import tollwut

BATCH = sys.argv[1]
RUNDEN = int(sys.argv[2]) if len(sys.argv) > 2 else 15
SCHRITTE = 120
SAAT = 1765000000


def kinderzeit():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def laeufer(schritte, spalten, zeilen):
    beginn = kinderzeit()
    subprocess.run([BATCH, "--seed", str(SAAT), "--steps", str(schritte), "--columns", str(spalten),
                    "--rows", str(zeilen)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return kinderzeit() - beginn


def einmal(spalten, zeilen):
    m = tollwut.Model(spalten, zeilen, SAAT)
    beginn = time.process_time()
    m.step(SCHRITTE)
    return time.process_time() - beginn


def einzeln(spalten, zeilen):
    m = tollwut.Model(spalten, zeilen, SAAT)
    beginn = time.process_time()
    for _ in range(SCHRITTE):
        m.step()
    return time.process_time() - beginn


for spalten, zeilen in ((250, 100), (500, 200)):
    zeiten = {"runner": [], "step(120)": [], "step() x 120": []}
    for _ in range(RUNDEN):
        zeiten["runner"].append(laeufer(SCHRITTE, spalten, zeilen) - laeufer(0, spalten, zeilen))
        zeiten["step(120)"].append(einmal(spalten, zeilen))
        zeiten["step() x 120"].append(einzeln(spalten, zeilen))
    basis = min(zeiten["runner"])
    print("%d x %d, %d steps, fastest of %d rounds:" % (spalten, zeilen, SCHRITTE, RUNDEN))
    for name, werte in zeiten.items():
        bester = min(werte)
        print("  %-14s %8.1f ms  %+6.1f %%" % (name, bester * 1000, (bester / basis - 1) * 100))
