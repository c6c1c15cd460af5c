"""The rabies model of tollwut for Python.

The very model of the window and of the runner tollwut-batch, compiled: the
same rules, random draws and grids from the same seed.

    m = tollwut.Model(seed=7)
    m.grid[:, 100:110] = tollwut.DEAD      # a belt, painted through the NumPy view
    m.step(120)
    print(m.counts())

    df = tollwut.run(120, seed=7)           # the runner's CSV as a DataFrame
    stats, summary = tollwut.ensemble(20, 120, seed=1)
    r = tollwut.study({"mig": [0, 8, 32]}, replicates=10, steps=120, directory="mig")

Parameters take the runner's names, ranges and defaults; see help(tollwut.Model).
"""

from ._kern import COLOURS, DEAD, HEALTHY, INFECTED, PARAMETER_HELP, CorrectionWarning, Model
from . import _kern

# Shown and pickled as tollwut.Model.
Model.__module__ = __name__
CorrectionWarning.__module__ = __name__

import collections as _collections
import io as _io
import os as _os
import tempfile as _tempfile
import warnings as _warnings

try:
    import pandas as _pandas
except ImportError:  # the results then come as NumPy arrays
    _pandas = None

__all__ = ["Model", "run", "ensemble", "study", "Study", "HEALTHY", "INFECTED", "DEAD", "COLOURS", "CorrectionWarning"]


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


def ensemble(replicates, steps, jobs=None, front=None, km_per_territory=2.0, days_per_step=7.0, **params):
    """ensemble(replicates, steps, jobs=None, front=None, km_per_territory=2.0, days_per_step=7.0, **params)
    -> (statistics, summary)

    `replicates` runs with the seeds S, S+1, ... (S is `seed`, drawn from the
    system's entropy when not given), computed on `jobs` threads (default: one
    per core) by the runner's ensemble code, as `tollwut-batch --replicates`:

    statistics: one row per step with the columns of the runner's ensemble CSV
      (step, runs, infected_mean, infected_sd, infected_min, infected_q05, ...,
      infected_max, healthy_mean, dead_mean, extinct_runs), shares in percent;
    summary: one row per run, the runner's --summary file as pandas reads it
      (seed, extinct_step, peak_infected_percent, peak_step,
      final_infected_percent and the front's and outbreaks' measures; a field
      the runner leaves empty, such as extinct_step of a run in which the
      infection survived, is NaN).

    Both carry the first seed in .attrs["seed"]. Without pandas, a dict of
    NumPy arrays each.

    front, km_per_territory, days_per_step: the field measures of the summary,
    as the runner's --front (None: 'line' for the line start, else 'area'),
    --km-per-territory and --days-per-step.

    Ctrl+C takes effect when the runs have ended.

    params are those of tollwut.Model:

    """
    with _warnings.catch_warnings(record=True) as gewarnt:
        _warnings.simplefilter("always", CorrectionWarning)
        statistik, zusammenfassung, saat = _kern._ensemble(
            replicates, steps, jobs, front=front, km_per_territory=km_per_territory, days_per_step=days_per_step,
            **params
        )
    _weitersagen(gewarnt)
    if _pandas is not None:
        stats = _pandas.DataFrame(statistik)
        # The summary as pandas reads the runner's --summary file.
        zusammen = _pandas.read_csv(_io.StringIO(zusammenfassung))
        stats.attrs["seed"] = saat
        zusammen.attrs["seed"] = saat
        return stats, zusammen
    return statistik, _spalten(zusammenfassung)


def _spalten(text):
    """A CSV's columns as NumPy arrays: whole numbers, else numbers (NaN
    where empty), else text; as pandas would read them."""
    import csv
    import numpy

    zeilen = list(csv.reader(_io.StringIO(text)))
    spalten = {}
    for k, name in enumerate(zeilen[0]):
        werte = [z[k] for z in zeilen[1:]]
        for art in (int, float, str):
            try:
                if art is int:
                    spalten[name] = numpy.array([int(w) for w in werte], dtype=numpy.int64)
                elif art is float:
                    spalten[name] = numpy.array([float(w) if w else numpy.nan for w in werte])
                else:
                    spalten[name] = numpy.array(werte, dtype=object)
                break
            except ValueError:
                continue
    return spalten


Study = _collections.namedtuple("Study", "points stats summary directory")


def _runner_options(params):
    """The runner's options for the model's keyword arguments."""
    args = []
    for name, wert in params.items():
        option = "--" + name.replace("_", "-")
        if name == "seed":
            continue  # the study records its seed itself
        if isinstance(wert, bool):
            args.append(option if wert else "--no-" + option[2:])
        elif name == "walk":
            args += [option, ",".join(str(int(v)) for v in wert)]
        else:
            args += [option, str(wert)]
    return args


def study(vary, replicates=1, steps=100, directory=None, jobs=None, front=None, km_per_territory=2.0,
          days_per_step=7.0, stop_at_extinction=False, **params):
    """study(vary, replicates=1, steps=100, directory=None, jobs=None, front=None, km_per_territory=2.0,
          days_per_step=7.0, stop_at_extinction=False, **params) -> Study(points, stats, summary, directory)

    A study as `tollwut-batch --study DIR --vary KEY=VALUES ...` makes it: every
    point of the cross product of `vary` (a dict of key to values: a list such
    as [300, 350, 400], or a range "300:500:50" as --vary takes it; keys are
    the parameters' names, walk chances as pv, pe, pl, pr, pg, ph, pd, and
    columns, rows) runs `replicates` replicates with the seeds S, S+1, ... on
    `jobs` threads (default one per core), the GIL released.

    directory: the study's folder, which the runner reads alike: a folder
    with a study of the same arguments is gone on with (only the runs still
    missing are made), as is `tollwut-batch --resume DIR` on one made here.
    None: a temporary folder, removed afterwards.

    Returns a named tuple: the folder's points.csv (one row per point: the
    varied values, persistence, peaks and field measures), stats.csv (the
    statistics per point and step), summary.csv (one row per run) as
    DataFrames (dicts of NumPy arrays without pandas), and the directory.

    Ctrl+C stops once the runs in flight are done; call again with the same
    directory to go on.

    params are those of tollwut.Model (start 'line' or 'healthy'):

    """
    doppelt = sorted(set(vary) & set(params))
    if doppelt:
        raise ValueError("vary %s: also given as %s=%r" % (doppelt[0], doppelt[0], params[doppelt[0]]))
    variationen = []
    for schluessel, werte in vary.items():
        if isinstance(werte, str):
            text = werte
        else:
            text = ",".join(str(int(w)) for w in werte)
        variationen.append("%s=%s" % (schluessel, text))
    argumente = ["--replicates", str(replicates), "--steps", str(steps)]
    argumente += ["--vary=" + v for v in variationen]
    argumente += _runner_options(params)
    if front is not None:
        argumente += ["--front", str(front)]
    if km_per_territory != 2.0:
        argumente += ["--km-per-territory", repr(float(km_per_territory))]
    if days_per_step != 7.0:
        argumente += ["--days-per-step", repr(float(days_per_step))]
    if stop_at_extinction:
        argumente.append("--stop-at-extinction")

    def laufen(ordner):
        ordner = _os.path.abspath(_os.fsdecode(ordner))
        fortsetzen = _os.path.exists(_os.path.join(ordner, "study.json"))
        with _warnings.catch_warnings(record=True) as gewarnt:
            _warnings.simplefilter("always", CorrectionWarning)
            _kern._study(variationen, replicates, steps, jobs, ordner, fortsetzen, argumente, front,
                         km_per_territory, days_per_step, bool(stop_at_extinction), params)
        _weitersagen(gewarnt)
        tabellen = []
        for name in ("points.csv", "stats.csv", "summary.csv"):
            with open(_os.path.join(ordner, name), encoding="utf-8") as f:
                text = f.read()
            tabellen.append(_pandas.read_csv(_io.StringIO(text)) if _pandas is not None else _spalten(text))
        return tabellen

    if directory is None:
        with _tempfile.TemporaryDirectory(prefix="tollwut-study-") as ordner:
            return Study(*laufen(_os.path.join(ordner, "study")), None)
    return Study(*laufen(directory), _os.path.abspath(_os.fsdecode(directory)))


# The parameters explained once, from the runner's option table.
run.__doc__ += "\n".join("    " + z for z in PARAMETER_HELP.splitlines()) + "\n"
ensemble.__doc__ += "\n".join("    " + z for z in PARAMETER_HELP.splitlines()) + "\n"
study.__doc__ += "\n".join("    " + z for z in PARAMETER_HELP.splitlines()) + "\n"
