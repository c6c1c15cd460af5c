"""The rabies model of tollwut for Python.

The very model of the window and of the runner tollwut-batch, compiled: the
same rules, random draws and grids from the same seed.

    m = tollwut.Model(seed=7)
    m.grid[:, 100:110] = tollwut.DEAD      # a belt, painted through the NumPy view
    m.step(120)
    print(m.counts())

    df = tollwut.run(120, seed=7)           # the runner's CSV as a DataFrame
    stats, summary = tollwut.ensemble(20, 120, seed=1)

Parameters take the runner's names, ranges and defaults; see help(tollwut.Model).
"""

from ._kern import COLOURS, DEAD, HEALTHY, INFECTED, PARAMETER_HELP, CorrectionWarning, Model
from . import _kern

# Shown and pickled as tollwut.Model.
Model.__module__ = __name__
CorrectionWarning.__module__ = __name__

import warnings as _warnings

try:
    import pandas as _pandas
except ImportError:  # the results then come as NumPy arrays
    _pandas = None

__all__ = ["Model", "run", "ensemble", "HEALTHY", "INFECTED", "DEAD", "COLOURS", "CorrectionWarning"]


def _weitersagen(gewarnt):
    """Warnings caught here, told at the caller's line."""
    for w in gewarnt:
        _warnings.warn(w.message, w.category, stacklevel=3)


def run(steps, **params):
    """run(steps, **params) -> DataFrame

    One run of `steps` steps from a fresh model, as `tollwut-batch --steps N`
    runs it: a row for the start and one for each step, with the columns of
    the runner's CSV (step, healthy, infected, dead, infected_percent). The
    seed used is in df.attrs["seed"]. Without pandas, a dict of NumPy arrays
    (with the seed under "seed").

    params are those of tollwut.Model:

    """
    with _warnings.catch_warnings(record=True) as gewarnt:
        _warnings.simplefilter("always", CorrectionWarning)
        m = Model(**params)
    _weitersagen(gewarnt)
    spalten = m._record(steps)
    if _pandas is None:
        spalten["seed"] = m.seed
        return spalten
    df = _pandas.DataFrame(spalten)
    df.attrs["seed"] = m.seed
    return df


def ensemble(replicates, steps, jobs=None, **params):
    """ensemble(replicates, steps, jobs=None, **params) -> (statistics, summary)

    `replicates` runs with the seeds S, S+1, ... (S is `seed`, drawn from the
    system's entropy when not given), computed on `jobs` threads (default: one
    per core) by the runner's ensemble code, as `tollwut-batch --replicates`:

    statistics: one row per step with the columns of the runner's ensemble CSV
      (step, runs, infected_mean, infected_sd, infected_min, infected_q05, ...,
      infected_max, healthy_mean, dead_mean, extinct_runs), shares in percent;
    summary: one row per run as --summary writes it (seed, extinct_step,
      peak_infected_percent, peak_step, final_infected_percent); extinct_step
      is missing (NA) for a run in which the infection survived.

    Both carry the first seed in .attrs["seed"]. Without pandas, a dict of
    NumPy arrays each (extinct_step then NaN where missing).

    Ctrl+C takes effect when the runs have ended.

    params are those of tollwut.Model:

    """
    with _warnings.catch_warnings(record=True) as gewarnt:
        _warnings.simplefilter("always", CorrectionWarning)
        statistik, zusammenfassung, saat = _kern._ensemble(replicates, steps, jobs, **params)
    _weitersagen(gewarnt)
    # The summary rows as the runner's --summary file has them.
    zeilen = zusammenfassung.splitlines()
    namen = zeilen[0].split(",")
    werte = [z.split(",") for z in zeilen[1:]]

    def spalte(k, typ):
        return [typ(w[k]) if w[k] != "" else None for w in werte]

    if _pandas is None:
        import numpy

        zusammen = {
            namen[0]: numpy.array(spalte(0, int), dtype=numpy.int64),
            namen[1]: numpy.array([numpy.nan if v is None else v for v in spalte(1, float)]),
            namen[2]: numpy.array(spalte(2, float)),
            namen[3]: numpy.array(spalte(3, int), dtype=numpy.int64),
            namen[4]: numpy.array(spalte(4, float)),
        }
        return statistik, zusammen
    stats = _pandas.DataFrame(statistik)
    zusammen = _pandas.DataFrame(
        {
            namen[0]: _pandas.array(spalte(0, int), dtype="int64"),
            namen[1]: _pandas.array(spalte(1, int), dtype="Int64"),
            namen[2]: _pandas.array(spalte(2, float), dtype="float64"),
            namen[3]: _pandas.array(spalte(3, int), dtype="int64"),
            namen[4]: _pandas.array(spalte(4, float), dtype="float64"),
        }
    )
    stats.attrs["seed"] = saat
    zusammen.attrs["seed"] = saat
    return stats, zusammen


# The parameters explained once, from the runner's option table.
run.__doc__ += "\n".join("    " + z for z in PARAMETER_HELP.splitlines()) + "\n"
ensemble.__doc__ += "\n".join("    " + z for z in PARAMETER_HELP.splitlines()) + "\n"
