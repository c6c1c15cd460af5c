"""How far the migration carries the disease: a small study over the number
of migrating foxes, read into pandas.

Every value of mig runs 12 replicates; the study's folder is the one
tollwut-batch --study writes (and --resume goes on with), kept here under
OUTPUT_FOLDER/mig-study.

    python3 examples/study.py [OUTPUT_FOLDER]
"""

import os
import sys

import matplotlib.pyplot as plt

import tollwut

ausgabe = sys.argv[1] if len(sys.argv) > 1 else "."
os.makedirs(ausgabe, exist_ok=True)

r = tollwut.study(vary={"mig": [0, 2, 8, 32]}, replicates=12, steps=150, directory=os.path.join(ausgabe, "mig-study"),
                  seed=100, columns=80, rows=40, p=300)

# One row per point, as points.csv has it.
print(r.points[["mig", "runs", "persisting_share", "extinct_step_median", "peak_mean"]].to_string(index=False))

# The runs themselves: when they died out, and how high they peaked.
runs = r.summary
table = runs.groupby("mig").agg(
    died_out=("extinct_step", lambda s: s.notna().mean()),
    peak_percent=("peak_infected_percent", "mean"),
    final_percent=("final_infected_percent", "mean"),
)
print(table.round(2).to_string())

fig, ax = plt.subplots(figsize=(8, 4))
for mig, stats in r.stats.groupby("mig"):
    ax.plot(stats.step, stats.infected_mean, label="mig %d" % mig)
ax.set_xlabel("step")
ax.set_ylabel("infected territories, mean (%)")
ax.legend()
fig.tight_layout()
datei = os.path.join(ausgabe, "study.png")
fig.savefig(datei, dpi=100)
print("figure:", datei)
