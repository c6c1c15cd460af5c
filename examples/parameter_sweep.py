"""How far the migration carries the disease: an ensemble for each number
of migrating foxes, the runs' summaries gathered into one pandas table.

    python3 examples/parameter_sweep.py [OUTPUT_FOLDER]
"""

import os
import sys

import matplotlib.pyplot as plt
import pandas as pd

import tollwut

ausgabe = sys.argv[1] if len(sys.argv) > 1 else "."
os.makedirs(ausgabe, exist_ok=True)

SCHRITTE, LAEUFE = 150, 12
WERTE = [0, 2, 8, 32]

tabellen, verlaeufe = [], {}
for mig in WERTE:
    stats, summary = tollwut.ensemble(LAEUFE, SCHRITTE, seed=100, columns=80, rows=40, mig=mig, p=300)
    tabellen.append(summary.assign(mig=mig))
    verlaeufe[mig] = stats

runs = pd.concat(tabellen, ignore_index=True)
# Per value: how many runs died out, and the peak and final shares.
table = runs.groupby("mig").agg(
    died_out=("extinct_step", lambda s: s.notna().mean()),
    mean_extinct_step=("extinct_step", "mean"),
    peak_percent=("peak_infected_percent", "mean"),
    final_percent=("final_infected_percent", "mean"),
)
print(table.round(2).to_string())

fig, ax = plt.subplots(figsize=(8, 4))
for mig, stats in verlaeufe.items():
    ax.plot(stats.step, stats.infected_mean, label="mig %d" % mig)
ax.set_xlabel("step")
ax.set_ylabel("infected territories, mean (%)")
ax.legend()
fig.tight_layout()
datei = os.path.join(ausgabe, "parameter_sweep.png")
fig.savefig(datei, dpi=100)
print("figure:", datei)
