# Types of the package tollwut; the explanations are in the docstrings
# (help(tollwut.Model)), which come from the runner's option table.
from os import PathLike
from typing import Any, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

HEALTHY: int
INFECTED: int
DEAD: int
COLOURS: Tuple[Tuple[int, int, int], Tuple[int, int, int], Tuple[int, int, int]]
PARAMETER_HELP: str

class CorrectionWarning(UserWarning): ...

_Pfad = Union[str, bytes, PathLike[str], PathLike[bytes]]

class Model:
    """The rabies model of the window and the runner; see help(tollwut.Model)."""

    def __init__(
        self,
        columns: Optional[int] = None,
        rows: Optional[int] = None,
        seed: Optional[int] = None,
        p: int = 400,
        q: int = 150,
        b: int = 800,
        mig: int = 8,
        maxdist: int = 60,
        period: int = 6,
        long_range: bool = True,
        way: bool = True,
        periodic: bool = False,
        walk: Sequence[int] = (100, 700, 250, 250, 500, 50, 200),
        start: Union[str, npt.ArrayLike] = "line",
    ) -> None: ...
    def step(self, n: int = 1) -> None:
        """n steps as the runner takes them, GIL released; Ctrl+C stops after the step in progress."""
    def counts(self) -> Tuple[int, int, int]:
        """(healthy, infected, dead) now."""
    @property
    def grid(self) -> npt.NDArray[np.int32]:
        """A writable view (rows, columns) of the current grid; stale after step()."""
    @grid.setter
    def grid(self, value: npt.ArrayLike) -> None: ...
    @property
    def step_count(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def columns(self) -> int: ...
    @property
    def rows(self) -> int: ...
    p: int
    q: int
    b: int
    mig: int
    maxdist: int
    period: int
    long_range: bool
    way: bool
    periodic: bool
    walk: Tuple[int, int, int, int, int, int, int]
    def save_state(self, path: _Pfad) -> None:
        """Writes the runner's state format; the runner's --load-state goes on exactly."""
    @staticmethod
    def load_state(path: _Pfad) -> "Model":
        """A model holding a saved state."""
    def image(self, cell: int = 4) -> npt.NDArray[np.uint8]:
        """The grid as an RGB array (rows*cell, columns*cell, 3) in the window's colours."""
    def _record(self, steps: int) -> dict[str, npt.NDArray[Any]]: ...

class Study(NamedTuple):
    points: Any
    stats: Any
    summary: Any
    directory: Optional[str]

def study(
    vary: Mapping[str, Union[str, Sequence[int]]],
    replicates: int = 1,
    steps: int = 100,
    directory: Optional[_Pfad] = None,
    jobs: Optional[int] = None,
    front: Optional[str] = None,
    km_per_territory: float = 2.0,
    days_per_step: float = 7.0,
    stop_at_extinction: bool = False,
    **params: Any,
) -> Study:
    """A study as tollwut-batch --study makes it; the folder is resumable by either."""

def run(steps: int, **params: Any) -> Any:
    """One run as a DataFrame with the runner's CSV columns (dict of arrays without pandas)."""

def ensemble(
    replicates: int,
    steps: int,
    jobs: Optional[int] = None,
    front: Optional[str] = None,
    km_per_territory: float = 2.0,
    days_per_step: float = 7.0,
    **params: Any,
) -> Tuple[Any, Any]:
    """(statistics, summary) of replicates with seeds S, S+1, ... as DataFrames."""
