"""A vaccination belt against the spreading front.

A belt of ten columns is cleared (painted dead: no fox there to be infected
or to infect) through the NumPy view of the model's grid; then 24 runs from
that grid and 24 without the belt, with the same seeds, are computed as
ensembles, and the infected share over time is plotted with the picture of
one belted run. The spread is local only (long_range=False): the long-range
pass would carry migrating foxes over any belt.

    python3 examples/vaccination_belt.py [OUTPUT_FOLDER]
"""

import os
import sys

import matplotlib.pyplot as plt

import tollwut

ausgabe = sys.argv[1] if len(sys.argv) > 1 else "."
os.makedirs(ausgabe, exist_ok=True)

SCHRITTE, LAEUFE, SAAT = 150, 24, 1

# The start: the first column infected, as in the window; a belt at
# columns 60 to 69 painted into the grid.
PARAMETER = dict(columns=150, rows=60, long_range=False)
mit = tollwut.Model(seed=SAAT, **PARAMETER)
ohne = tollwut.Model(seed=SAAT, **PARAMETER)
mit.grid[:, 60:70] = tollwut.DEAD

ergebnisse = {}
for name, modell in (("belt", mit), ("no belt", ohne)):
    stats, summary = tollwut.ensemble(LAEUFE, SCHRITTE, seed=SAAT, start=modell.grid, long_range=False)
    ergebnisse[name] = stats
    print("%-8s died out in %2d of %d runs, mean peak %.2f %%"
          % (name, summary.extinct_step.notna().sum(), LAEUFE, summary.peak_infected_percent.mean()))

# One belted run for the picture.
mit.step(SCHRITTE)

fig, (links, rechts) = plt.subplots(1, 2, figsize=(12, 4), gridspec_kw={"width_ratios": [3, 2]})
for name, stats in ergebnisse.items():
    zeile = links.plot(stats.step, stats.infected_mean, label=name)[0]
    links.fill_between(stats.step, stats.infected_q05, stats.infected_q95, color=zeile.get_color(), alpha=0.2)
links.set_xlabel("step")
links.set_ylabel("infected territories (%)")
links.set_title("%d runs each: mean and 5-95 %% band" % LAEUFE)
links.legend()
rechts.imshow(mit.image(cell=2))
rechts.set_title("with the belt, seed %d, step %d" % (mit.seed, mit.step_count))
rechts.axis("off")
fig.tight_layout()
datei = os.path.join(ausgabe, "vaccination_belt.png")
fig.savefig(datei, dpi=100)
print("figure:", datei)
