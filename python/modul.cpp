// tollwut._kern: the model, single runs and ensembles for Python. The
// package around it (tollwut/__init__.py) turns results into DataFrames.

#include "ausgabedatei.h"
#include "ensemble.h"
#include "feldmessung.h"
#include "fuchsmodell.h"
#include "gitterdatei.h"
#include "lauf.h"
#include "laufzusammenfassung.h"
#include "modellparameter.h"
#include "optionen.h"
#include "replikate.h"
#include "studie.h"
#include "studienplan.h"
#include "version.h"
#include "zustandsdatei.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace
{

// Makes the fox-rabies model callable from Python through pybind11. Keyword arguments are checked
// against the runner's option table and turned into a run description, and from that a Modell is
// built: it holds the model, its seed, a mutex taken through Zugriff, and counters for NumPy views
// that let gitterPruefen re-check cells written from Python before the model reads them. Stepping,
// recording, studies and ensembles run with the GIL released. Unterbrechbar puts a SIGINT handler
// in front of Python's so that a run can stop between steps and let Python's handler decide.
// Parameter corrections are collected during setup and raised as warnings once the GIL is held
// again; this warning category is null until module init creates it.
PyObject *korrekturwarnung = nullptr; // tollwut.CorrectionWarning

// ---- values from Python, checked with the programs' words ------------------

// The keyword's option in the table: "long_range" is "--long-range".
const optionen::Option &option(const std::string &name)
{
    // Every underscore becomes a hyphen, so each Python keyword maps onto exactly one runner
    // option name.
    std::string o = "--" + name;
    std::replace(o.begin(), o.end(), '_', '-');
    // A keyword missing from the table means the bindings and the table disagree, not that the
    // user passed bad input, so it is a logic_error rather than a TypeError or ValueError.
    const optionen::Option *gefunden = optionen::finden(o);
    if (!gefunden)
        throw std::logic_error("no option " + o + " in the table");
    return *gefunden;
}

std::string typname(py::handle wert)
{
    // The name of the value's type for messages, for example "float" or "str".
    return Py_TYPE(wert.ptr())->tp_name;
}

// A whole number within the option's range; a bool is no number here, and
// neither is a float, even 3.0.
long long ganzzahl(py::handle wert, const std::string &name, long long min, long long max)
{
    // The expected-range text is built once, because both the type error and the range error use
    // it.
    const std::string erwartet = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    // bool is tested first because it subclasses int and would pass PyIndex_Check. A float has no
    // __index__, so 3.0 is a TypeError here, while an integer object such as a NumPy integer is
    // accepted.
    if (PyBool_Check(wert.ptr()) || !PyIndex_Check(wert.ptr()))
        throw py::type_error(name + ": expected " + erwartet + ", got " + typname(wert));
    // PyNumber_Index returns a new reference, which is stolen here. It is null only when the
    // conversion raised, and that Python error is then passed on.
    const py::int_ zahl = py::reinterpret_steal<py::int_>(PyNumber_Index(wert.ptr()));
    if (!zahl)
        throw py::error_already_set();
    int ueberlauf = 0;
    // The overflow flag catches values beyond long long that the range test alone could not see.
    // For 2**70 the flag is 1 and v is -1, so the first operand already refuses it.
    const long long v = PyLong_AsLongLongAndOverflow(zahl.ptr(), &ueberlauf);
    // The message shows the converted number, for example "rows: 0 is not a whole number from ..."
    // when 0 lies below the option's minimum.
    if (ueberlauf || v < min || v > max)
        throw py::value_error(name + ": " + py::str(static_cast<py::handle>(zahl)).cast<std::string>() +
                              " is not " + erwartet);
    return v;
}

// The bounds come from the option with the keyword's name, so Python enforces the same limits as
// the command line.
long long parameterzahl(py::handle wert, const std::string &name)
{
    const optionen::Option &o = option(name);
    return ganzzahl(wert, name, o.min, o.max);
}

// A positive real number up to the option's bound, as --km-per-territory.
double dezimalzahl(py::handle wert, const std::string &name)
{
    // Floats and integer-like objects are accepted, but bool is not, even though it is an integer.
    const optionen::Option &o = option(name);
    if (PyBool_Check(wert.ptr()) || !(PyFloat_Check(wert.ptr()) || PyIndex_Check(wert.ptr())))
        throw py::type_error(name + ": expected " + optionen::erwartet(o) + ", got " + typname(wert));
    const double v = PyFloat_AsDouble(wert.ptr());
    // -1.0 is also an ordinary result of PyFloat_AsDouble, so only a pending Python error marks a
    // failed conversion, for example an int too large for a double.
    if (v == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    // The negated comparison also refuses NaN, because every comparison with NaN is false. Zero
    // and negative values fail too, and the upper bound is the option's maximum taken as a double.
    if (!(v > 0) || v > static_cast<double>(o.max))
        throw py::value_error(name + ": " + py::str(wert).cast<std::string>() + " is not " +
                              optionen::erwartet(o));
    return v;
}

// How the front is measured: 'line' or 'area'.
Frontmethode frontmethode(py::handle wert)
{
    // The option is looked up only for its expected-values text in the messages.
    const optionen::Option &o = option("front");
    if (!py::isinstance<py::str>(wert))
        throw py::type_error("front: expected " + optionen::erwartet(o) + ", got " + typname(wert));
    // Only these two exact strings are accepted: bytes fail the str test, and 'Line' fails the
    // comparison.
    const std::string text = wert.cast<std::string>();
    if (text != "line" && text != "area")
        throw py::value_error("front: '" + text + "' is not " + optionen::erwartet(o));
    return text == "line" ? Frontmethode::linie : Frontmethode::flaeche;
}

// A switch: True or False (0 and 1 too, as a state file writes them).
bool schalter(py::handle wert, const std::string &name)
{
    // Compared by identity with Py_True, since the bool singletons are the only bool objects.
    if (PyBool_Check(wert.ptr()))
        return wert.ptr() == Py_True;
    if (PyIndex_Check(wert.ptr())) {
        // Integers go through the 0..1 range check, so 2 is a ValueError, not a true switch.
        const long long v = ganzzahl(wert, name, 0, 1);
        return v != 0;
    }
    throw py::type_error(name + ": expected True or False, got " + typname(wert));
}

// ---- warnings, signals -------------------------------------------------------

// What a run does with parameters other than asked (a B/Q correction, say),
// gathered while the GIL may be released and warned about after.
struct Korrekturen {
    std::vector<std::string> liste;
    // The reporter captures this, so the Korrekturen object must outlive every use of the returned
    // function.
    Korrekturmelder melder()
    {
        return [this](const std::string &meldung) { liste.push_back(meldung); };
    }
    // Called with the GIL held, after the work that collected the messages has finished.
    void warnen() const
    {
        // When the warnings filter turns CorrectionWarning into an error, PyErr_WarnEx returns a
        // negative value and the exception is raised, and later messages are not warned about.
        for (const std::string &meldung : liste)
            if (PyErr_WarnEx(korrekturwarnung, meldung.c_str(), 1) < 0)
                throw py::error_already_set();
    }
};

// Ctrl+C while the GIL is released. Python's own handler only notes the
// signal for the interpreter's loop, which is not running; this one, put in
// front of it for the time of a run on the main thread, also sets a flag
// the step loop looks at between steps. There the GIL is taken and Python's
// handler run (PyErr_CheckSignals): it raises KeyboardInterrupt, or does
// whatever the program told it to, and the run goes on if nothing was raised.
std::atomic<int> unterbrochen{0};
// The SIGINT disposition in force before the outermost Unterbrechbar replaced it. The signal
// handler chains to it, and the destructor puts it back.
struct sigaction pythonsHandler;
// Set at import from threading.main_thread().ident and compared with PyThread_get_thread_ident,
// which yields the same kind of identifier.
unsigned long hauptfaden = 0; // Python's main thread

// Runs in signal context: it only stores to an atomic flag and then calls the saved handler the
// way that handler was registered.
extern "C" void unterbrechungMerken(int nummer, siginfo_t *info, void *kontext)
{
    // The flag is set before Python's handler runs, so a run polling the flag sees the interrupt
    // even though the interpreter loop is not running.
    unterbrochen.store(1);
    if (pythonsHandler.sa_flags & SA_SIGINFO)
        pythonsHandler.sa_sigaction(nummer, info, kontext);
    else
        pythonsHandler.sa_handler(nummer);
}

// Scoped guard for one run. The constructor ends in one of three states: nothing installed (not on
// the main thread, a default or ignore disposition, or a failed query), inner (the handler is
// already this file's), or active (it installed the handler). flagge gives a flag only in the last
// two states.
class Unterbrechbar
{
public:
    // Called with the GIL held.
    Unterbrechbar()
    {
        // Only the main thread gets SIGINT handled by Python, so on any other thread the run
        // simply cannot be interrupted.
        if (PyThread_get_thread_ident() != hauptfaden)
            return; // Python's handlers run on the main thread only
        // A null new action makes sigaction only report the current one, and if that query fails
        // nothing is changed.
        struct sigaction jetzt;
        if (sigaction(SIGINT, nullptr, &jetzt) != 0)
            return;
        // SIG_DFL ends the process anyway, SIG_IGN wants nothing to happen.
        const bool funktion = (jetzt.sa_flags & SA_SIGINFO)
                                  ? jetzt.sa_sigaction != nullptr
                                  : jetzt.sa_handler != SIG_DFL && jetzt.sa_handler != SIG_IGN;
        // A default or ignore disposition needs no bridge: either the process ends on its own or
        // nothing is meant to happen.
        if (!funktion)
            return;
        // A run started by Python's handler during another run: the flag
        // is already watched, and the handler stays as it is.
        if ((jetzt.sa_flags & SA_SIGINFO) && jetzt.sa_sigaction == unterbrechungMerken) {
            innen = true;
            return;
        }
        // The saved action is global, and only the outermost guard reaches here, so a nested guard
        // never overwrites it.
        pythonsHandler = jetzt;
        struct sigaction neu = jetzt;
        neu.sa_flags |= SA_SIGINFO;
        neu.sa_sigaction = unterbrechungMerken;
        // Cleared before installing, so a flag left over from an earlier run does not stop this
        // run at once.
        unterbrochen.store(0);
        // If installing fails, aktiv stays false, the destructor restores nothing, and flagge
        // returns null.
        aktiv = sigaction(SIGINT, &neu, nullptr) == 0;
    }
    ~Unterbrechbar()
    {
        // Only the guard that installed the handler restores it, so an inner guard leaves the
        // outer run's bridge in place.
        if (aktiv)
            sigaction(SIGINT, &pythonsHandler, nullptr);
    }
    // Copies are forbidden because two destructors would each restore the saved handler.
    Unterbrechbar(const Unterbrechbar &) = delete;
    Unterbrechbar &operator=(const Unterbrechbar &) = delete;

    // The flag for Lauf::laufen (nullptr when Ctrl+C cannot come here).
    const std::atomic<int> *flagge() const { return aktiv || innen ? &unterbrochen : nullptr; }
    // Called without the GIL after a run stopped for the flag: true when
    // Python's handler raised (the exception is then set).
    bool pythonFragen()
    {
        // The GIL is needed because PyErr_CheckSignals runs Python code.
        py::gil_scoped_acquire gil;
        // Reset before asking Python, so a Ctrl+C arriving during Python's handler stops the next
        // stretch of the run.
        unterbrochen.store(0);
        // PyErr_CheckSignals returns -1 when a handler raised, and leaves that exception set for
        // error_already_set.
        return PyErr_CheckSignals() != 0;
    }

private:
    bool aktiv = false; // this one put the handler in front
    bool innen = false; // an outer one did
};

// Runs `schritte` steps of `lauf`, interruptible as above. Called without
// the GIL; true when Python's handler raised.
bool laufenUnterbrechbar(Lauf &lauf, std::uint64_t schritte, Unterbrechbar &u)
{
    // Example: 100 steps requested and the flag stops the run after 40, so e.schritte is 40 and 60
    // remain. If Python's handler raises nothing, the loop goes on with those 60.
    while (schritte > 0) {
        // The flag may be null, in which case the run is given no interruption flag.
        const Laufende e = lauf.laufen(schritte, u.flagge());
        schritte -= e.schritte;
        // Any end other than a stop for the flag means the run is over for its own reason, and
        // Python is not consulted.
        if (e.grund != Laufende::Grund::angehalten)
            return false;
        if (u.pythonFragen())
            return true;
    }
    return false;
}

// As the runner: statistics that would take more than half of the
// machine's memory are refused before they are begun.
void speicherPruefen(std::uint64_t bedarf)
{
    // sysconf reports -1 when a value is unknown, and then the check is skipped rather than
    // refusing everything.
    const long seiten = sysconf(_SC_PHYS_PAGES), seite = sysconf(_SC_PAGE_SIZE);
    if (seiten <= 0 || seite <= 0)
        return;
    // Half of physical memory. For example, 4194304 pages of 4096 bytes (16 GiB) give a limit of
    // 8589934592 bytes, shown as 8192 MB.
    const std::uint64_t haelfte = static_cast<std::uint64_t>(seiten) * static_cast<std::uint64_t>(seite) / 2;
    constexpr std::uint64_t mb = 1u << 20;
    // The needed size is rounded up to whole MB: 3 MB plus one byte is reported as 4 MB.
    if (bedarf > haelfte)
        throw py::value_error("the statistics would need " +
                              std::to_string(bedarf / mb + (bedarf % mb != 0)) +
                              " MB (runs x steps), more than half of this machine's memory (" +
                              std::to_string(haelfte / mb) + " MB); use fewer runs or steps");
}

// A seed when none was given, drawn from std::random_device.
std::int64_t saatAusEntropie()
{
    std::random_device quelle;
    // Two draws are combined, the first in the high half, so the modulo below spreads over a
    // 64-bit value.
    const std::uint64_t zufall = (std::uint64_t{quelle()} << 32) | quelle();
    // The remainder lies in 0 to groesster-1, and adding kleinster shifts it to kleinster up to
    // kleinster+groesster-1.
    return static_cast<std::int64_t>(zufall % static_cast<std::uint64_t>(bereiche::saatzahl.groesster)) +
           bereiche::saatzahl.kleinster;
}

// ---- a run's description from keyword arguments --------------------------------

// A start grid: a two-dimensional array of whole numbers 0, 1, 2, rows by
// columns, within the runner's bounds.
Gitter gitterAusArray(const py::object &objekt)
{
    // One text serves every type error about the start argument.
    const std::string erwartet = "'healthy', 'line' or a grid (rows x columns of 0, 1, 2)";
    // NumPy is imported per call, so a missing NumPy surfaces as an ImportError only when a grid
    // is passed.
    const py::object np = py::module_::import("numpy");
    py::array roh;
    try {
        // asarray also turns nested lists into arrays. Any error raised by that conversion is
        // reported as a TypeError naming the original type.
        roh = np.attr("asarray")(objekt);
    } catch (const py::error_already_set &) {
        throw py::type_error("start: expected " + erwartet + ", got " + typname(objekt));
    }
    // Kind 'i' is signed and 'u' unsigned integer, so bool ('b') and float ('f') arrays are
    // refused below.
    const char art = roh.dtype().kind();
    // A non-array whose conversion is not 2-D gets the short message. An ndarray, or a converted
    // 2-D list of the wrong dtype, falls through to the detailed one.
    if (!py::isinstance<py::array>(objekt) && roh.ndim() != 2)
        throw py::type_error("start: expected " + erwartet + ", got " + typname(objekt));
    // For example, a float64 array of shape (10, 10) is refused here, with its dimension count and
    // dtype in the message.
    if (roh.ndim() != 2 || (art != 'i' && art != 'u'))
        throw py::type_error("start: expected " + erwartet + ", got " + typname(objekt) + " of " +
                             std::to_string(roh.ndim()) + " dimensions and dtype " +
                             py::str(static_cast<py::handle>(roh.dtype())).cast<std::string>());
    // Axis 0 is rows and axis 1 is columns, matching the grid property's (rows, columns) shape.
    const auto zeilen = roh.shape(0), spalten = roh.shape(1);
    // The extent is checked before any copy is made, so an oversized array is refused without
    // allocating the cell vector.
    if (!bereiche::spalten.enthaelt(spalten) || !bereiche::zeilen.enthaelt(zeilen))
        throw py::value_error("start: a grid of " + std::to_string(spalten) + " columns and " +
                              std::to_string(zeilen) + " rows, expected " +
                              std::to_string(bereiche::spalten.kleinster) + " to " +
                              std::to_string(bereiche::spalten.groesster) + " columns and " +
                              std::to_string(bereiche::zeilen.kleinster) + " to " +
                              std::to_string(bereiche::zeilen.groesster) + " rows");
    // forcecast with c_style yields a contiguous long long array, copying when needed, for example
    // from uint8 or Fortran order, so the unchecked reads see plain row-major data.
    const auto werte = py::array_t<long long, py::array::c_style | py::array::forcecast>::ensure(roh);
    const auto z = werte.unchecked<2>();
    Gitter g;
    g.spalten = static_cast<int>(spalten);
    g.zeilen = static_cast<int>(zeilen);
    // Cells are stored row by row: with 3 columns, row 1 column 2 goes to index 1*3+2 = 5.
    g.zellen.resize(static_cast<std::size_t>(spalten * zeilen));
    for (py::ssize_t y = 0; y < zeilen; ++y)
        for (py::ssize_t x = 0; x < spalten; ++x) {
            const long long v = z(y, x);
            // The first value outside 0..2 stops the copy, with its row and column in the message.
            if (v < 0 || v > 2)
                throw py::value_error("start: " + std::to_string(v) + " at row " + std::to_string(y) +
                                      ", column " + std::to_string(x) +
                                      " is no territory state (0 healthy, 1 infected, 2 dead)");
            g.zellen[static_cast<std::size_t>(y * spalten + x)] = static_cast<std::int8_t>(v);
        }
    return g;
}

// Labels for the seven walk values in error messages, indexed like parameter::wanderung.
const char *const wandernamen[7] = {"PV", "PE", "PL", "PR", "PG", "PH", "PD"};

// The fourteen keyword values as Python passed them, still unchecked. beschreibung validates them.
struct Argumente {
    py::object spalten, zeilen, saat, p, q, b, mig, maxdist, periode, fern, weg, periodisch, wanderung, start;
};

// Checks run in a fixed order (extent, seed, the six numbers, the three switches, walk, start),
// and the first failure raises.
Laufbeschreibung beschreibung(const Argumente &a)
{
    Laufbeschreibung l;
    Parametereingabe &e = l.parameter;
    // None leaves the extent unset, so it can come from a start grid or from the table's default.
    if (!a.spalten.is_none())
        e.spalten = static_cast<int>(parameterzahl(a.spalten, "columns"));
    if (!a.zeilen.is_none())
        e.zeilen = static_cast<int>(parameterzahl(a.zeilen, "rows"));
    // With no seed, each call draws a new one, so two models built without one generally differ.
    l.saat = a.saat.is_none() ? saatAusEntropie() : parameterzahl(a.saat, "seed");
    // Each parameter is paired with its argument. Its key serves both as the Parametereingabe key
    // and as the option name for the range check.
    const std::pair<const Parameter &, const py::object &> zahlen[] = {{parameter::p, a.p},
                                                                       {parameter::q, a.q},
                                                                       {parameter::b, a.b},
                                                                       {parameter::mig, a.mig},
                                                                       {parameter::maxdist, a.maxdist},
                                                                       {parameter::periode, a.periode}};
    // Every numeric value is within its option's int range after the check, so the narrowing cast
    // cannot overflow.
    for (const auto &[par, wert] : zahlen)
        e.setzen(par.schluessel, static_cast<int>(parameterzahl(wert, par.schluessel)));
    const std::pair<const Parameter &, const py::object &> schalterwerte[] = {
        {parameter::fern, a.fern}, {parameter::weg, a.weg}, {parameter::periodisch, a.periodisch}};
    for (const auto &[par, wert] : schalterwerte)
        e.setzen(par.schluessel, schalter(wert, par.schluessel) ? 1 : 0);

    const optionen::Option &w = option("walk");
    const std::string erwartet = "seven whole numbers from " + std::to_string(w.min) + " to " +
                                 std::to_string(w.max) + " (" + w.wert + ")";
    // A str is excluded explicitly because it is a sequence: "1234567" would otherwise be read as
    // seven values.
    if (py::isinstance<py::str>(a.wanderung) || !PySequence_Check(a.wanderung.ptr()))
        throw py::type_error("walk: expected " + erwartet + ", got " + typname(a.wanderung));
    const py::sequence folge = py::reinterpret_borrow<py::sequence>(a.wanderung);
    // Exactly seven values are required, and a list of six is a ValueError with its length.
    if (folge.size() != 7)
        throw py::value_error("walk: " + std::to_string(folge.size()) + " values, expected " + erwartet);
    for (std::size_t k = 0; k < 7; ++k)
        e.setzen(parameter::wanderung[k].schluessel,
                 static_cast<int>(ganzzahl(folge[k], std::string("walk ") + wandernamen[k], w.min, w.max)));

    auto anfang = std::make_shared<Anfang>();
    // A string start selects a pattern, and anything else is treated as a grid.
    if (py::isinstance<py::str>(a.start)) {
        const std::string start = a.start.cast<std::string>();
        if (start != "line" && start != "healthy")
            throw py::value_error("start: '" + start + "' is not 'healthy', 'line' or a grid");
        // 'healthy' leaves linie false.
        anfang->linie = start == "line";
        anfang->name = start;
    } else {
        // Grid starts are marked as such, and studie refuses them by this kind.
        anfang->art = Anfang::Art::gitter;
        // A bad array raises here, before any model exists.
        anfang->gitter = gitterAusArray(a.start);
        anfang->name = "grid";
        // As the runner's --initial: an extent given must be the grid's.
        if (e.spalten.value_or(anfang->gitter.spalten) != anfang->gitter.spalten ||
            e.zeilen.value_or(anfang->gitter.zeilen) != anfang->gitter.zeilen)
            throw py::value_error(
                "columns/rows: " + std::to_string(e.spalten.value_or(parameter::spalten.vorgabe)) + " x " +
                std::to_string(e.zeilen.value_or(parameter::zeilen.vorgabe)) + " does not agree with the " +
                std::to_string(anfang->gitter.spalten) + " x " + std::to_string(anfang->gitter.zeilen) +
                " grid of start");
    }
    // Shared ownership lets the same start be handed on to study and ensemble orders.
    l.anfang = anfang;
    return l;
}

// The keyword arguments every entry point takes, with the table's defaults.
auto parameterargumente()
{
    // Returned as a tuple so that std::apply can expand the same keyword list into both the Model
    // constructor and _ensemble.
    const auto &w = parameter::wanderung;
    // The order of these arguments must match the parameter order of the lambdas they are applied
    // to, because pybind11 binds keywords by position.
    return std::make_tuple(
        py::arg("columns") = py::none(), py::arg("rows") = py::none(), py::arg("seed") = py::none(),
        py::arg("p") = parameter::p.vorgabe, py::arg("q") = parameter::q.vorgabe,
        py::arg("b") = parameter::b.vorgabe, py::arg("mig") = parameter::mig.vorgabe,
        py::arg("maxdist") = parameter::maxdist.vorgabe, py::arg("period") = parameter::periode.vorgabe,
        py::arg("long_range") = parameter::fern.vorgabe != 0, py::arg("way") = parameter::weg.vorgabe != 0,
        py::arg("periodic") = parameter::periodisch.vorgabe != 0,
        py::arg("walk") = py::make_tuple(w[0].vorgabe, w[1].vorgabe, w[2].vorgabe, w[3].vorgabe, w[4].vorgabe,
                                         w[5].vorgabe, w[6].vorgabe),
        py::arg("start") = "line");
}

// ---- the model -------------------------------------------------------------------

class Modell
{
public:
    // Takes ownership of the built model. The seed is kept separately, since the model itself is
    // not asked for it.
    Modell(std::unique_ptr<Fuchsmodell> m, std::int64_t saat) : m(std::move(m)), saat(saat) {}

    // One caller at a time: a step runs without the GIL, and whatever
    // else is called meanwhile waits for it. Taken with the GIL released,
    // so that the stepping thread can take the GIL for Ctrl+C.
    class Zugriff
    {
    public:
        // The lock is deferred so that a free mutex can be taken without giving up the GIL.
        explicit Zugriff(Modell &modell) : sperre(modell.sperre, std::defer_lock)
        {
            // The fast path succeeds whenever no step is running on this model.
            if (!sperre.try_lock()) {
                // Waiting with the GIL held would deadlock, because the stepping thread must take
                // the GIL in pythonFragen before it can finish and unlock.
                py::gil_scoped_release ohne;
                sperre.lock();
            }
        }

    private:
        std::unique_lock<std::mutex> sperre;
    };

    // Owned model. Every access to it goes through Zugriff, except for the values that never
    // change.
    std::unique_ptr<Fuchsmodell> m;
    // The seed the model was built from, also written into saved states.
    std::int64_t saat;
    // Serialises calls on one model across threads.
    std::mutex sperre;
    // Arrays over the grids that Python still holds, and whether one was
    // handed out since the last check: only then can a cell have been
    // written from Python, and the grid is checked before the model reads it.
    int ansichten = 0;
    // Set when a view is handed out. Cleared only after a successful check, so a failed check
    // repeats on the next call.
    bool ausgegeben = false;

    // A value written through a view that is no state would send the
    // rules out of their tables: refused before the model reads it.
    void gitterPruefen()
    {
        // With no live view and none handed out since the last check, no cell can have been
        // written from Python, and the scan is skipped.
        if (ansichten == 0 && !ausgegeben)
            return;
        // The grid is indexed as g[column][row].
        int **g = m->aktuell();
        for (int x = 0; x < m->spalten; ++x) {
            const int *spalte = g[x];
            bool gut = true;
            // Casting to unsigned turns negatives into large values, so one comparison refuses
            // both -1 and 3. The first pass stays branch-free.
            for (int y = 0; y < m->zeilen; ++y)
                gut &= static_cast<unsigned>(spalte[y]) <= 2u;
            // Only a bad column is scanned again, to find the row for the message.
            if (!gut)
                for (int y = 0; y < m->zeilen; ++y)
                    if (static_cast<unsigned>(spalte[y]) > 2u)
                        throw py::value_error("grid: " + std::to_string(spalte[y]) + " at row " +
                                              std::to_string(y) + ", column " + std::to_string(x) +
                                              " is no territory state (0 healthy, 1 infected, 2 dead)");
        }
        // With views still alive, ansichten keeps the next call checking even after this reset.
        ausgegeben = false;
    }
};

// Capsule payload that keeps a reference to the Python Model, so the memory a view points into
// stays alive.
struct Ansichtsbasis {
    py::object modell;
};

// Takes the Python object rather than the C++ one, so the capsule can hold a reference to it.
py::array_t<int> gitteransicht(py::object selbst)
{
    // The Python object must wrap a Modell, and the lock is taken before the grid pointer is read.
    Modell &modell = selbst.cast<Modell &>();
    Modell::Zugriff z(modell);
    Fuchsmodell &m = *modell.m;
    int **g = m.aktuell();
    // The capsule keeps the model alive and counts the views.
    ++modell.ansichten;
    modell.ausgegeben = true;
    // The destructor runs when the last array using this base is released and drops the count
    // again.
    py::capsule basis(new Ansichtsbasis{selbst}, [](void *p) {
        auto *b = static_cast<Ansichtsbasis *>(p);
        --b->modell.cast<Modell &>().ansichten;
        delete b;
    });
    // Moving one row means moving one int within a column, since cells are g[x][y].
    const auto zelle = static_cast<py::ssize_t>(sizeof(int));
    // The column stride is the distance between two column pointers in bytes: columns 52 ints
    // apart give 208 bytes.
    const py::ssize_t spaltenabstand = (g[1] - g[0]) * zelle;
    // The view has shape (rows, columns), so view[y, x] reads g[x][y] without a copy, and the
    // capsule is its base object.
    return py::array_t<int>({static_cast<py::ssize_t>(m.zeilen), static_cast<py::ssize_t>(m.spalten)},
                            {zelle, spaltenabstand}, &g[0][0], basis);
}

// Builds a model from keyword arguments and warns about corrections once it exists.
std::unique_ptr<Modell> modellNeu(const Argumente &a)
{
    // All validation happens here, before any model memory is allocated.
    const Laufbeschreibung l = beschreibung(a);
    Korrekturen k;
    // Corrections during setup are only collected, since warning could run Python code in the
    // middle of setup.
    std::unique_ptr<Fuchsmodell> m = modellAufsetzen(l, k.melder());
    auto modell = std::make_unique<Modell>(std::move(m), l.saat);
    // If warnings are turned into errors, this throws and the new model is destroyed with the
    // exception.
    k.warnen();
    return modell;
}

// Accepts str, bytes or any os.PathLike through PyOS_FSPath, as Python's own file functions do.
std::string pfadtext(py::handle pfad)
{
    // PyOS_FSPath returns a new reference, or null with a TypeError set for other types.
    const py::object p = py::reinterpret_steal<py::object>(PyOS_FSPath(pfad.ptr()));
    if (!p)
        throw py::error_already_set();
    // bytes are used unchanged, and str is encoded to UTF-8 by the cast.
    if (py::isinstance<py::bytes>(p))
        return p.cast<std::string>();
    return py::str(p).cast<std::string>();
}

// Raises Python's OSError. A nonzero errno goes in as its first argument, so Python picks the
// matching subclass, for example 2 (ENOENT) giving FileNotFoundError.
[[noreturn]] void oserror(int nummer, const std::string &text)
{
    // errno 0 carries no meaning for Python, so only the message is passed.
    if (nummer == 0)
        PyErr_SetString(PyExc_OSError, text.c_str());
    else
        PyErr_SetObject(PyExc_OSError, py::make_tuple(nummer, text).ptr());
    // The exception is already set, and error_already_set carries it through pybind11.
    throw py::error_already_set();
}

// Builds a model from a state file, keeping I/O failures apart from format failures.
std::unique_ptr<Modell> zustandLaden(const std::string &pfad)
{
    // A trial open separates the two: a file that cannot be opened raises OSError with the
    // system's errno, and only then is the file parsed.
    if (std::FILE *f = std::fopen(pfad.c_str(), "rb"))
        std::fclose(f);
    else
        oserror(errno, "cannot read '" + pfad + "': " + std::strerror(errno));
    // Parse errors come back as text in the Ergebnis and become a ValueError.
    const Ergebnis<Modellzustand> z = zustandsdateiLesen(pfad);
    if (!z.gut())
        throw py::value_error(z.fehler);
    // The seed is taken from the state, so the seed property matches the saved run.
    return std::make_unique<Modell>(modellAus(z.wert), z.wert.saatzahl);
}

// Produces the state text under the model lock. Shared by save_state and pickling.
std::string zustandstext(Modell &modell)
{
    Modell::Zugriff zugriff(modell);
    // Checked first, so a bad value written through a view never reaches a saved state.
    modell.gitterPruefen();
    // The seed is narrowed to 32 bits for the state format.
    const Ergebnis<Modellzustand> z = zustandVon(*modell.m, static_cast<std::int32_t>(modell.saat));
    if (!z.gut())
        throw py::value_error(z.fehler);
    return zustandText(z.wert);
}

// The path is converted and the text built before the file is touched, so a bad path or bad grid
// leaves any existing file as it was.
void zustandSpeichern(Modell &modell, py::handle pfadobjekt)
{
    // A bad path type raises before the model is locked.
    const std::string pfad = pfadtext(pfadobjekt);
    // The model lock ends with zustandstext, so the file I/O below does not hold it.
    const std::string text = zustandstext(modell);
    // Writing goes through Ausgabedatei, which names the operation in its messages and chooses the
    // working path for the callback.
    Ausgabedatei datei("save_state", pfad);
    // A nonempty string is an error message, raised as OSError with the current errno.
    if (std::string f = datei.pruefen(); !f.empty())
        oserror(errno, f);
    // The callback writes to the working path it is given and reports success as a bool.
    const std::string f = datei.schreiben([&text](const std::string &arbeitspfad) {
        std::FILE *aus = std::fopen(arbeitspfad.c_str(), "wb");
        if (!aus)
            return false;
        // A short write is remembered, but fclose still runs so the file is always closed.
        const bool gut = std::fwrite(text.data(), 1, text.size(), aus) == text.size();
        // fclose can fail while flushing buffered data, so its result counts as well.
        return std::fclose(aus) == 0 && gut;
    });
    if (!f.empty())
        oserror(errno, f);
}

// Bound to step(n). The lock is held for the whole run, so other calls on this model wait.
void schritte(Modell &modell, py::handle anzahl)
{
    Modell::Zugriff zugriff(modell);
    Fuchsmodell &m = *modell.m;
    // The bound keeps the step counter within its range: with a maximum of 1000 and 990 steps
    // taken, n may be at most 10.
    const long long n = ganzzahl(anzahl, "n", 0, bereiche::schritt.groesster - m.schrittzahl);
    // Grid and arguments are checked while the GIL is still held, so both raise normally.
    modell.gitterPruefen();
    // The guard is created with the GIL held, as its constructor requires, and is destroyed after
    // the GIL is taken back.
    Unterbrechbar u;
    bool ausnahme;
    {
        // Released only around the run. Python objects must not be touched inside this block.
        py::gil_scoped_release ohne;
        // The second argument is false here, unlike the recording run below.
        Lauf lauf(m, false);
        ausnahme = laufenUnterbrechbar(lauf, static_cast<std::uint64_t>(n), u);
    }
    // Set by Python's signal handler in pythonFragen, and raised now that the GIL is held again.
    if (ausnahme)
        throw py::error_already_set();
}

// The counts of the start and of every step after it, as the run's CSV has them.
class Zaehlungen : public Laufbeobachter
{
public:
    // One entry per recorded row, all four vectors growing together.
    std::vector<std::uint64_t> schritt;
    std::vector<std::int32_t> gesund, infiziert, tot;
    // Records the step number and the three counts, and always returns true.
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z) override
    {
        schritt.push_back(m.schrittzahl);
        gesund.push_back(z.gesund);
        infiziert.push_back(z.infiziert);
        tot.push_back(z.tot);
        return true;
    }
};

// Copies the vector into a new NumPy array, so the result does not depend on the vector's
// lifetime.
template <typename T> py::array_t<T> feld(const std::vector<T> &v)
{
    // Without a base object, pybind11 allocates and copies the data here.
    return py::array_t<T>(v.size(), v.data());
}

// Turns the recorded counts into the columns of the run's CSV, keyed by column name.
py::dict zaehlungenAlsDict(const Zaehlungen &z, std::int64_t gebiete)
{
    // The infected share is computed per row relative to the number of territories.
    std::vector<double> anteil(z.infiziert.size());
    for (std::size_t i = 0; i < anteil.size(); ++i)
        anteil[i] = anteilProzent(z.infiziert[i], gebiete);
    py::dict d;
    d["step"] = feld(z.schritt);
    d["healthy"] = feld(z.gesund);
    d["infected"] = feld(z.infiziert);
    d["dead"] = feld(z.tot);
    d["infected_percent"] = feld(anteil);
    return d;
}

// n steps, counting the start and each step: the rows of the runner's CSV.
py::dict aufzeichnen(Modell &modell, py::handle anzahl)
{
    // Recording holds the model lock for the whole run, like step.
    Modell::Zugriff zugriff(modell);
    Fuchsmodell &m = *modell.m;
    // Bounded like step, so the recorded step numbers stay within the step range.
    const long long n = ganzzahl(anzahl, "steps", 0, bereiche::schritt.groesster - m.schrittzahl);
    modell.gitterPruefen();
    Unterbrechbar u;
    Zaehlungen z;
    bool ausnahme;
    {
        py::gil_scoped_release ohne;
        // Only the step vector is reserved: n steps plus the start row.
        z.schritt.reserve(static_cast<std::size_t>(n) + 1);
        Lauf lauf(m);
        // The observer must be attached before the start is recorded, so that the start lands in
        // z.
        lauf.beobachten(z);
        // Records the current state as the first row. With steps=3 from step 0, the step column
        // reads 0, 1, 2, 3.
        lauf.anfangFesthalten();
        ausnahme = laufenUnterbrechbar(lauf, static_cast<std::uint64_t>(n), u);
    }
    if (ausnahme)
        throw py::error_already_set();
    return zaehlungenAlsDict(z, static_cast<std::int64_t>(m.spalten) * m.zeilen);
}

// The current grid in the runner's colours, cell x cell pixels a territory.
py::array_t<std::uint8_t> bild(Modell &modell, py::handle zellobjekt)
{
    // Locked so that no step swaps the grids while the picture is drawn.
    Modell::Zugriff zugriff(modell);
    const Fuchsmodell &m = *modell.m;
    const optionen::Option &o = option("cell");
    // Pixel edge length per territory, within the cell option's range.
    const auto zelle = static_cast<py::ssize_t>(ganzzahl(zellobjekt, "cell", o.min, o.max));
    modell.gitterPruefen();
    // The picture is cell times the grid in both directions: 4 pixels on a 100 x 50 grid give 400
    // x 200.
    const py::ssize_t breite = m.spalten * zelle, hoehe = m.zeilen * zelle;
    // A fresh C-contiguous array of height x width x 3, filled completely by the loops below.
    py::array_t<std::uint8_t> b({hoehe, breite, py::ssize_t{3}});
    std::uint8_t *pixel = b.mutable_data();
    int **g = m.aktuell();
    // Each pixel row is filled from left to right: every territory of the model row writes cell
    // RGB triples.
    for (py::ssize_t py_ = 0; py_ < hoehe; ++py_) {
        std::uint8_t *zeile = pixel + py_ * breite * 3;
        // Integer division maps pixel rows to model rows: with cell 4, pixel rows 4 to 7 show row
        // 1.
        const int y = static_cast<int>(py_ / zelle);
        for (int x = 0; x < m.spalten; ++x) {
            // The cell value indexes the colour table directly, which is why the grid is checked
            // before drawing.
            const unsigned char *farbe = gitterfarben[g[x][y]];
            for (py::ssize_t k = 0; k < zelle; ++k, zeile += 3)
                std::memcpy(zeile, farbe, 3);
        }
    }
    return b;
}

// ---- parameters as properties ---------------------------------------------------

Modellparameter werte(const Modell &modell)
{
    // A copy of the model's current parameter values.
    return parameterVon(*modell.m).wert;
}

void setzen(Modell &modell, const char *schluessel, int wert)
{
    // An input holding only this one key, so every other parameter is left alone.
    Parametereingabe e;
    e.setzen(schluessel, wert);
    Korrekturen k;
    {
        // The lock covers only the application, and its scope ends before any warning.
        Modell::Zugriff zugriff(modell);
        // Corrections such as adjusting B or Q are collected by the reporter instead of printed.
        parameterAnwenden(*modell.m, e, false, k.melder());
    }
    // Warned without the model lock, so a warning filter or handler can call back into this model
    // without waiting on it.
    k.warnen();
}

// The option's help as one line, for docstrings.
std::string hilfe(const std::string &name)
{
    std::string text = option(name).hilfe;
    // Newlines become spaces, and wrapping is left to parameterhilfe.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The parameters' part of a docstring: each as the runner's --help has it.
std::string parameterhilfe()
{
    // Each parameter gets one entry, word-wrapped so that docstrings and help output stay
    // readable.
    std::string t = "Parameters, as the runner's options of the same names:\n";
    // Wrapped to 88 columns, continuation lines indented.
    const auto eintrag = [&t](const std::string &name, const std::string &art, const std::string &text) {
        // The entry starts with two spaces of indent, followed by the name and its type and range.
        const std::string ganz = "  " + name + " (" + art + "): " + text;
        std::size_t zeile = 0;
        for (std::size_t anfang = 0; anfang < ganz.size();) {
            // For the first word the search starts after the two leading spaces, so "  name" stays
            // one word.
            std::size_t ende = ganz.find(' ', anfang + (anfang == 0 ? 2 : 0));
            if (ende == std::string::npos)
                ende = ganz.size();
            const std::string wort = ganz.substr(anfang, ende - anfang);
            // If a word would pass column 88, a new line is started with a 6-space indent. At
            // column 85, a 5-letter word needs 85+1+5 = 91, so it moves and the line reaches 11. A
            // word longer than the limit is still placed whole.
            if (zeile > 0 && zeile + 1 + wort.size() > 88) {
                t += "\n      ";
                zeile = 6;
            } else if (anfang > 0) {
                // Inside a line, words are separated by one space, which counts towards the width.
                t += ' ';
                ++zeile;
            }
            t += wort;
            zeile += wort.size();
            anfang = ende + 1;
        }
        t += '\n';
    };
    // Numeric entries show the option's range and default, with an optional note after the
    // default.
    const auto zahl = [&](const std::string &name, const std::string &zusatz = "") {
        const optionen::Option &o = option(name);
        eintrag(name,
                std::to_string(o.min) + ".." + std::to_string(o.max) + ", default " + o.vorgabe + zusatz,
                hilfe(name));
    };
    // The extent can also come from a start grid, which the note says.
    zahl("columns", " or the start grid's");
    zahl("rows", " or the start grid's");
    // The seed entry's range uses the seed bounds and says what None does.
    eintrag("seed",
            "1.." + std::to_string(bereiche::saatzahl.groesster) +
                ", default None: drawn from the system's entropy",
            hilfe("seed"));
    // The six numeric parameters, in the order the constructor takes them.
    for (const char *n : {"p", "q", "b", "mig", "maxdist", "period"})
        zahl(n);
    // Switch defaults are written as literal text here.
    eintrag("long_range", "bool, default True", hilfe("long_range"));
    eintrag("way", "bool, default True", hilfe("way"));
    eintrag("periodic", "bool, default False", hilfe("periodic"));
    // The walk default is the option's default text, shown in parentheses.
    eintrag("walk", std::string("seven per mille, default (") + option("walk").vorgabe + ")", hilfe("walk"));
    eintrag("start", "'line', 'healthy' or a grid, default 'line'",
            hilfe("start") +
                "; or a grid to start from as the runner's --initial: an integer array of 0, 1, 2, "
                "rows x columns (m.grid of another model, for one)");
    return t;
}

// The model's keyword arguments from a dict, the table's defaults for the
// rest; another key is a TypeError, as in a call.
Argumente argumenteAus(const py::dict &kw)
{
    // Gives the same defaults as parameterargumente, written out again, so the two must be kept
    // equal.
    Argumente a;
    const auto &w = parameter::wanderung;
    // None for extent and seed, as in the keyword defaults.
    a.spalten = a.zeilen = a.saat = py::none();
    a.p = py::int_(parameter::p.vorgabe);
    a.q = py::int_(parameter::q.vorgabe);
    a.b = py::int_(parameter::b.vorgabe);
    a.mig = py::int_(parameter::mig.vorgabe);
    a.maxdist = py::int_(parameter::maxdist.vorgabe);
    a.periode = py::int_(parameter::periode.vorgabe);
    a.fern = py::bool_(parameter::fern.vorgabe != 0);
    a.weg = py::bool_(parameter::weg.vorgabe != 0);
    a.periodisch = py::bool_(parameter::periodisch.vorgabe != 0);
    // The walk default as a tuple of the seven table defaults.
    a.wanderung = py::make_tuple(w[0].vorgabe, w[1].vorgabe, w[2].vorgabe, w[3].vorgabe, w[4].vorgabe,
                                 w[5].vorgabe, w[6].vorgabe);
    a.start = py::str("line");
    const std::pair<const char *, py::object *> felder[] = {{"columns", &a.spalten},
                                                            {"rows", &a.zeilen},
                                                            {"seed", &a.saat},
                                                            {"p", &a.p},
                                                            {"q", &a.q},
                                                            {"b", &a.b},
                                                            {"mig", &a.mig},
                                                            {"maxdist", &a.maxdist},
                                                            {"period", &a.periode},
                                                            {"long_range", &a.fern},
                                                            {"way", &a.weg},
                                                            {"periodic", &a.periodisch},
                                                            {"walk", &a.wanderung},
                                                            {"start", &a.start}};
    // Every key of the dict is matched against the fourteen names. Values are borrowed, so the
    // Argumente object holds its own references.
    for (const auto &[schluessel, wert] : kw) {
        const std::string name = py::str(schluessel).cast<std::string>();
        bool bekannt = false;
        for (const auto &[feld, ziel] : felder)
            if (name == feld) {
                *ziel = py::reinterpret_borrow<py::object>(wert);
                // A known key replaces the default, and keys that are not passed keep it.
                bekannt = true;
            }
        // The message imitates Python's own wording for an unknown keyword, naming study().
        if (!bekannt)
            throw py::type_error("study() got an unexpected keyword argument '" + name + "'");
    }
    return a;
}

// A study into ordner, as tollwut-batch --study makes it; argumente are
// the runner's options that make the same study (for --resume). Returns
// when every run is done and the final files are written.
void studie(const std::vector<std::string> &variationen, py::handle replikate, py::handle schrittzahl,
            py::handle jobs, const std::string &ordner, bool fortsetzen, std::vector<std::string> argumente,
            py::handle front, py::handle km, py::handle tage, bool stopBeiAussterben, const py::dict &kw)
{
    // The model keywords are parsed and validated like the constructor's.
    const Laufbeschreibung l = beschreibung(argumenteAus(kw));
    // A study repeats runs from a pattern, so a grid start is refused.
    if (l.anfang->art != Anfang::Art::muster)
        throw py::type_error("start: a study starts from 'line' or 'healthy'");
    Studienauftrag a;
    a.anfang = l.anfang;
    a.parameter = l.parameter;
    std::vector<Variation> liste;
    // Each variation text is parsed on its own. The first invalid one raises with its message.
    for (const std::string &v : variationen) {
        Ergebnis<Variation> e = variationLesen(v);
        if (!e.gut())
            throw py::value_error(e.fehler);
        liste.push_back(std::move(e.wert));
    }
    // The study points are every combination of the variations' values.
    Ergebnis<Studienpunkte> punkte = kreuzprodukt(liste);
    if (!punkte.gut())
        throw py::value_error(punkte.fehler);
    a.punkte = std::move(punkte.wert);
    a.saat = l.saat;
    const optionen::Option &r = option("replicates");
    // Replicates and steps get their ranges from the runner's options.
    a.replikate = ganzzahl(replikate, "replicates", r.min, r.max);
    const optionen::Option &s = option("steps");
    a.schritte = static_cast<std::uint64_t>(ganzzahl(schrittzahl, "steps", s.min, s.max));
    const optionen::Option &j = option("jobs");
    // hardware_concurrency may report 0, so at least one job is used.
    a.jobs = jobs.is_none() ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                            : static_cast<int>(ganzzahl(jobs, "jobs", j.min, j.max));
    a.stopBeiAussterben = stopBeiAussterben;
    // Without front, the order keeps its own default.
    if (!front.is_none())
        a.front = frontmethode(front);
    // Both scales must be positive and within their option's bounds.
    a.skala = {dezimalzahl(km, "km_per_territory"), dezimalzahl(tage, "days_per_step")};
    a.ordner = ordner;
    a.fortsetzen = fortsetzen;
    a.programm = "tollwut (Python module)";
    a.version = TOLLWUT_VERSION;
    // Records the working directory, or an empty string when getcwd fails.
    char ort[PATH_MAX];
    // If getcwd fails, the empty string is recorded instead.
    a.arbeitsordner = getcwd(ort, sizeof ort) ? ort : "";
    // The seed belongs to the study: --resume must make the same plan.
    argumente.push_back("--seed");
    // Includes a seed drawn from entropy, so resuming repeats the same plan even then.
    argumente.push_back(std::to_string(a.saat));
    a.argumente = argumente;
    // The assembled order is checked before any run, and an error message becomes a ValueError.
    if (std::string f = studiePruefen(a); !f.empty())
        throw py::value_error(f);
    // The statistics hold replicates by (steps + 1) values, checked against half of physical
    // memory before starting.
    speicherPruefen(statistik::speicherbedarf(static_cast<std::uint64_t>(a.replikate), a.schritte + 1));

    // The guard is installed with the GIL held. u.flagge is passed to every pass of the loop.
    Unterbrechbar u;
    std::vector<std::string> hinweise;
    Studienergebnis e;
    bool ausnahme = false;
    {
        py::gil_scoped_release ohne;
        // Loops only when the study stopped for Ctrl+C and Python's handler raised nothing.
        for (;;) {
            // Notes from the study are collected, since warnings cannot be raised without the GIL.
            e = studieLaufen(a, u.flagge(), [&hinweise](const std::string &t) { hinweise.push_back(t); });
            // A failure, or a study that was not stopped, ends the loop.
            if (e.status != 0 || !e.angehalten)
                break;
            // Python's handler runs here. If it raised, the study is left as it stopped.
            if ((ausnahme = u.pythonFragen()))
                break;
            // Later passes resume in the same folder, so finished runs are not repeated.
            a.fortsetzen = true; // Python's handler raised nothing: go on
        }
    }
    // The collected notes are raised as UserWarning once the GIL is held again.
    for (const std::string &h : hinweise)
        if (PyErr_WarnEx(PyExc_UserWarning, h.c_str(), 1) < 0)
            throw py::error_already_set();
    if (ausnahme)
        throw py::error_already_set();
    // Status 1 becomes an OSError without errno, and any other nonzero status a ValueError.
    if (e.status == 1)
        oserror(0, e.fehler);
    if (e.status != 0)
        throw py::value_error(e.fehler);
}

} // namespace

PYBIND11_MODULE(_kern, modul)
{
    modul.doc() = "The compiled core of tollwut; use the package tollwut.";
    // The main thread's identity is captured once at import, for Unterbrechbar to compare against.
    hauptfaden = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    // A new warning class derived from UserWarning, so filters for UserWarning also match it.
    korrekturwarnung =
        PyErr_NewExceptionWithDoc("tollwut.CorrectionWarning",
                                  "A parameter was set other than asked, as the window and the runner do: B "
                                  "or Q corrected so that B + Q "
                                  "stays below 1000 per mille, or walk chances that leave a turn no share.",
                                  PyExc_UserWarning, nullptr);
    // Exported so that users can filter for it or catch it.
    modul.attr("CorrectionWarning") = py::handle(korrekturwarnung);
    // The state values as plain ints, for comparing against grid contents.
    modul.attr("HEALTHY") = static_cast<int>(Fuchsmodell::gesund);
    modul.attr("INFECTED") = static_cast<int>(Fuchsmodell::infiziert);
    modul.attr("DEAD") = static_cast<int>(Fuchsmodell::tot);
    // One RGB tuple per state, in state order, the same table image() draws with.
    modul.attr("COLOURS") =
        py::make_tuple(py::make_tuple(gitterfarben[0][0], gitterfarben[0][1], gitterfarben[0][2]),
                       py::make_tuple(gitterfarben[1][0], gitterfarben[1][1], gitterfarben[1][2]),
                       py::make_tuple(gitterfarben[2][0], gitterfarben[2][1], gitterfarben[2][2]));
    // The same help text as in Model's docstring, available to the package.
    modul.attr("PARAMETER_HELP") = parameterhilfe();
    // pybind11 converts Python arguments to the C++ parameter types of studie.
    modul.def("_study", &studie);

    // The constructor's docstring, combining fixed text with the generated parameter help.
    const std::string modelldoku =
        "Model(columns=None, rows=None, seed=None, p=400, q=150, b=800, mig=8, maxdist=60, period=6,\n"
        "      long_range=True, way=True, periodic=False, walk=(100, 700, 250, 250, 500, 50, 200),\n"
        "      start='line')\n\n"
        "The rabies model of the window and the runner tollwut-batch: the same rules, the same\n"
        "random draws, the same grids from the same seed. A fresh model holds step 0; step()\n"
        "advances it as the runner does. B and Q are corrected as in the runner, so that\n"
        "B + Q stays below 1000 per mille (with a CorrectionWarning).\n\n" +
        parameterhilfe() +
        "\nThe grid (m.grid) is a NumPy view of the current territories, rows x columns:\n"
        "0 healthy (tollwut.HEALTHY), 1 infected (INFECTED), 2 dead (DEAD).";
    // Python's Model is this Modell, and each bound method locks it as needed.
    py::class_<Modell> klasse(modul, "Model", modelldoku.c_str());
    // Expands the shared keyword list into the constructor definition.
    std::apply(
        [&klasse](auto... argumente) {
            // All fourteen arguments are taken as raw objects, so validation and its messages stay
            // in beschreibung.
            klasse.def(py::init([](py::object spalten, py::object zeilen, py::object saat, py::object p,
                                   py::object q, py::object b, py::object mig, py::object maxdist,
                                   py::object periode, py::object fern, py::object weg, py::object periodisch,
                                   py::object wanderung, py::object start) {
                           // The brace list follows the field order of Argumente, which matches
                           // the keyword order.
                           return modellNeu({spalten, zeilen, saat, p, q, b, mig, maxdist, periode, fern, weg,
                                             periodisch, wanderung, start});
                       }),
                       argumente...);
        },
        parameterargumente());

    // Bound to schritte, with n defaulting to 1.
    klasse.def("step", &schritte, py::arg("n") = 1,
               "step(n=1)\n\n"
               "n steps exactly as the runner's loop takes them. The GIL is released meanwhile; other\n"
               "calls on this model wait, and writing through a grid view meanwhile is undefined.\n"
               "Ctrl+C stops after the step in progress (KeyboardInterrupt); the model is then\n"
               "consistent at that step. A grid value other than 0, 1, 2 written through a view is\n"
               "refused here with ValueError, before any step.");
    // Bound to aufzeichnen, under a leading-underscore name.
    klasse.def("_record", &aufzeichnen, py::arg("steps"));
    // counts() takes the lock and checks the grid first, since counting reads every cell.
    klasse.def(
        "counts",
        [](Modell &m) {
            // The lock makes counts wait for a running step.
            Modell::Zugriff z(m);
            // Refuses values written through a view before they are counted.
            m.gitterPruefen();
            const Zaehlung c = m.m->zaehlen();
            return py::make_tuple(c.gesund, c.infiziert, c.tot);
        },
        "counts() -> (healthy, infected, dead): the territories in each state now.");
    // Locked, because a running step changes the step count.
    klasse.def_property_readonly(
        "step_count",
        [](Modell &m) {
            // Waits until any running step has finished.
            Modell::Zugriff z(m);
            return m.m->schrittzahl;
        },
        "Steps taken since the start (a loaded state goes on counting from its step).");
    // The seed is set once at construction and read without the lock.
    klasse.def_property_readonly(
        "seed", [](const Modell &m) { return m.saat; },
        "The seed number the run started from (the generator's seed word is its "
        "negative); drawn from the system's entropy when none was given.");
    // Columns and rows are read directly, without the lock.
    klasse.def_property_readonly(
        "columns", [](const Modell &m) { return m.m->spalten; }, hilfe("columns").c_str());
    klasse.def_property_readonly(
        "rows", [](const Modell &m) { return m.m->zeilen; }, hilfe("rows").c_str());
    // The getter returns a live view. The setter assigns through a fresh view, so NumPy broadcasts
    // and casts the value: m.grid = 0 makes every territory healthy.
    klasse.def_property(
        "grid", &gitteransicht,
        [](py::object selbst, py::object werte) {
            // A fresh view also marks the grid as handed out, so bad values are caught by the next
            // check.
            py::array_t<int> ansicht = gitteransicht(selbst);
            // Assigning through the ellipsis copies into the model's memory rather than replacing
            // the view.
            ansicht[py::ellipsis()] = werte;
        },
        "The current grid as a NumPy array of shape (rows, columns), dtype int32 (the model's\n"
        "cells): a strided view of the model's memory without the ring of border cells, not a\n"
        "copy. Writing 0, 1 or 2 sets territories as a mouse edit in the window does; any other\n"
        "value is refused by the next step(), counts(), image() or save_state() with ValueError.\n"
        "The model swaps its two grids at each step: a view kept across step() is stale (it then\n"
        "shows the other grid, which the next step overwrites); read m.grid again after stepping.");

    // Every parameter but the walk's seven (one list, below) as a property
    // named by its key in the parameter table.
    for (const Parameterfeld &f : parameterfelder()) {
        // The seven walk values are exposed together as one tuple property.
        if (parameter::istWanderwert(*f.parameter))
            continue;
        // The property's name is the parameter's key, which must also be an option name for hilfe
        // and option.
        const std::string name = f.parameter->schluessel;
        const bool istSchalter = parameter::istSchalter(*f.parameter);
        // The reader is copied into the closures, because f only lives for this iteration.
        const auto lesen = f.lesen;
        // Numeric properties have their range appended to the help text, while switches do not.
        const std::string doku = istSchalter ? hilfe(name)
                                             : hilfe(name) + " (" + std::to_string(option(name).min) + ".." +
                                                   std::to_string(option(name).max) + ")";
        // Each parameter becomes a Python property with its own getter, setter and help text.
        klasse.def_property(
            name.c_str(),
            [lesen, istSchalter](Modell &m) -> py::object {
                // Locked, because a running step may read the parameters.
                Modell::Zugriff zugriff(m);
                // The reader picks this parameter's value out of the full set.
                const int wert = lesen(werte(m));
                // Switches are returned as bool and the others as int.
                return istSchalter ? py::object(py::bool_(wert != 0)) : py::object(py::int_(wert));
            },
            [name, istSchalter](Modell &m, py::handle wert) {
                // Validated before setzen takes the lock, so a bad value never waits for a running
                // step.
                const int v = istSchalter ? int{schalter(wert, name)} : static_cast<int>(parameterzahl(wert, name));
                // setzen locks the model and warns about any correction after the lock is
                // released.
                setzen(m, name.c_str(), v);
            },
            doku.c_str());
    }
    // The walk's seven values as one tuple, read and written together.
    klasse.def_property(
        "walk",
        [](Modell &m) {
            // The whole parameter set is read under the lock.
            Modell::Zugriff zugriff(m);
            const auto w = werte(m).wanderung;
            return py::make_tuple(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
        },
        [](Modell &m, py::object wert) {
            // Checked as the constructor checks it, the rest left alone.
            const optionen::Option &w = option("walk");
            // A string is refused even though it is a sequence, as in the constructor.
            if (py::isinstance<py::str>(wert) || !PySequence_Check(wert.ptr()))
                throw py::type_error(std::string("walk: expected seven whole numbers, got ") + typname(wert));
            const py::sequence folge = py::reinterpret_borrow<py::sequence>(wert);
            // The length is checked before any element.
            if (folge.size() != 7)
                throw py::value_error("walk: " + std::to_string(folge.size()) + " values, expected seven (" +
                                      w.wert + ")");
            // All seven values are checked before any is applied, so one bad value leaves the
            // model unchanged.
            Parametereingabe e;
            // Each value is range-checked under its own label.
            for (std::size_t k = 0; k < 7; ++k)
                e.setzen(parameter::wanderung[k].schluessel,
                         static_cast<int>(
                             ganzzahl(folge[k], std::string("walk ") + wandernamen[k], w.min, w.max)));
            // The lock is taken only after validation succeeded.
            Modell::Zugriff zugriff(m);
            // The seven values are applied in one call.
            parameterAnwenden(*m.m, e, false);
        },
        hilfe("walk").c_str());

    // Bound to zustandSpeichern: the path is converted, the state text built, then the file
    // written.
    klasse.def("save_state", &zustandSpeichern, py::arg("path"),
               "save_state(path)\n\n"
               "Writes the complete state in the runner's state format (--save-state), via a temporary\n"
               "file and a rename: tollwut-batch --load-state, or Model.load_state, goes on exactly as\n"
               "this model would.");
    // Static, because it builds a new Model from a file instead of acting on one.
    klasse.def_static(
        "load_state", [](py::handle pfad) { return zustandLaden(pfadtext(pfad)); }, py::arg("path"),
        "Model.load_state(path) -> Model\n\n"
        "A model holding the state in path (written by save_state or tollwut-batch --save-state),\n"
        "which goes on exactly as the saved one would have. OSError when the file cannot be read,\n"
        "ValueError (naming the line) when it is no state.");
    // The image docstring, with the cell option's help and its range.
    const std::string bilddoku =
        "image(cell=4) -> numpy.ndarray\n\n"
        "The current grid as an RGB picture (rows*cell, columns*cell, 3) of uint8 in the\n"
        "window's colours, for matplotlib.pyplot.imshow; cell: " +
        hilfe("cell") + " (1..16).";
    // Bound to bild, with a default cell size of 4.
    klasse.def("image", &bild, py::arg("cell") = 4, bilddoku.c_str());
    // Pickling stores the same state text as save_state, as bytes, so a pickle goes on like a
    // loaded state.
    klasse.def(py::pickle([](Modell &m) { return py::bytes(zustandstext(m)); },
                          [](const py::bytes &text) {
                              // The bytes are copied into a std::string for parsing.
                              const std::string t = text;
                              // "pickle" names the source in parse errors, where a file path would
                              // stand otherwise.
                              const Ergebnis<Modellzustand> z = zustandAusText(t, "pickle");
                              if (!z.gut())
                                  throw py::value_error(z.fehler);
                              // The restored model carries the saved seed.
                              return std::make_unique<Modell>(modellAus(z.wert), z.wert.saatzahl);
                          }));

    // Expands the shared keyword list between jobs and front, so _ensemble takes the same model
    // keywords as Model.
    std::apply(
        [&modul](auto... argumente) {
            // The lambda's parameter order must match: replicates, steps, jobs, the fourteen model
            // keywords, then front and the two scales.
            modul.def(
                "_ensemble",
                [](py::object replikate, py::object schrittzahl, py::object jobs, py::object spalten,
                   py::object zeilen, py::object saat, py::object p, py::object q, py::object b,
                   py::object mig, py::object maxdist, py::object periode, py::object fern, py::object weg,
                   py::object periodisch, py::object wanderung, py::object start, py::object front,
                   py::object km, py::object tage) {
                    // One order for all replicates of the ensemble.
                    Replikatauftrag auftrag;
                    // One description for all replicates, validated once here.
                    auftrag.lauf = beschreibung({spalten, zeilen, saat, p, q, b, mig, maxdist, periode, fern,
                                                 weg, periodisch, wanderung, start});
                    const optionen::Option &r = option("replicates");
                    auftrag.anzahl = ganzzahl(replikate, "replicates", r.min, r.max);
                    const optionen::Option &s = option("steps");
                    auftrag.schritte =
                        static_cast<std::uint64_t>(ganzzahl(schrittzahl, "steps", s.min, s.max));
                    const optionen::Option &j = option("jobs");
                    // As in studie, the job count falls back to the hardware count and is never
                    // below 1.
                    auftrag.jobs = jobs.is_none()
                                       ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                                       : static_cast<int>(ganzzahl(jobs, "jobs", j.min, j.max));
                    // The field measures of the summary, as the runner takes them.
                    auftrag.front =
                        front.is_none() ? frontmethodeFuer(*auftrag.lauf.anfang) : frontmethode(front);
                    auftrag.skala = {dezimalzahl(km, "km_per_territory"), dezimalzahl(tage, "days_per_step")};
                    // Set up once here, so that a correction is warned about once.
                    Korrekturen k;
                    // The probe model is built only to warn about corrections once, and to give
                    // the start step and the territory count the ensemble needs.
                    const std::unique_ptr<Fuchsmodell> probe = modellAufsetzen(auftrag.lauf, k.melder());
                    k.warnen();
                    // The replicate count, validated within the option's range above.
                    const auto n = static_cast<std::size_t>(auftrag.anzahl);
                    // Checked before the ensemble allocates its n by (steps + 1) statistics.
                    speicherPruefen(statistik::speicherbedarf(n, auftrag.schritte + 1));
                    // Sized for n runs of steps + 1 rows each, including the start.
                    statistik::Ensemble ensemble(n, static_cast<std::size_t>(auftrag.schritte) + 1,
                                                 static_cast<std::int64_t>(probe->schrittzahl),
                                                 static_cast<std::int32_t>(probe->spalten * probe->zeilen));
                    std::vector<std::string> zusammenfassungen(n);
                    std::string fehler;
                    {
                        py::gil_scoped_release ohne;
                        // Computed without the GIL, so nothing inside may touch Python. The error
                        // comes back as text.
                        fehler = replikateRechnen(auftrag, ensemble, zusammenfassungen, {});
                    }
                    // A nonempty message becomes a RuntimeError through pybind11's translation of
                    // std::runtime_error.
                    if (!fehler.empty())
                        throw std::runtime_error(fehler);

                    // One record per step, summarising all replicates.
                    const std::vector<statistik::Schrittstatistik> s_ = ensemble.statistik();
                    // Builds one NumPy column from the accessor's return type: an accessor
                    // returning a double gives a float64 array.
                    const auto spalte = [&s_](auto wert) {
                        using T = decltype(wert(s_[0]));
                        std::vector<T> v;
                        v.reserve(s_.size());
                        for (const auto &z : s_)
                            v.push_back(wert(z));
                        return feld(v);
                    };
                    using S = statistik::Schrittstatistik;
                    py::dict statistik;
                    // Each dict entry is one statistics column, ready to become a DataFrame
                    // column.
                    statistik["step"] = spalte([](const S &z) { return z.schritt; });
                    statistik["runs"] = spalte([](const S &z) { return z.laeufe; });
                    statistik["infected_mean"] = spalte([](const S &z) { return z.mittel; });
                    statistik["infected_sd"] = spalte([](const S &z) { return z.standardabweichung; });
                    statistik["infected_min"] = spalte([](const S &z) { return z.minimum; });
                    statistik["infected_q05"] = spalte([](const S &z) { return z.q05; });
                    statistik["infected_q25"] = spalte([](const S &z) { return z.q25; });
                    statistik["infected_median"] = spalte([](const S &z) { return z.median; });
                    statistik["infected_q75"] = spalte([](const S &z) { return z.q75; });
                    statistik["infected_q95"] = spalte([](const S &z) { return z.q95; });
                    statistik["infected_max"] = spalte([](const S &z) { return z.maximum; });
                    statistik["healthy_mean"] = spalte([](const S &z) { return z.gesundmittel; });
                    statistik["dead_mean"] = spalte([](const S &z) { return z.totmittel; });
                    statistik["extinct_runs"] = spalte([](const S &z) { return z.ausgestorben; });

                    // One header line followed by one summary line per replicate, in replicate
                    // order.
                    std::string zusammenfassung = statistik::Laufzusammenfassung::kopf();
                    for (const std::string &zeile : zusammenfassungen)
                        zusammenfassung += zeile;
                    // The seed is returned, so an ensemble started from an entropy seed can be
                    // repeated.
                    return py::make_tuple(statistik, zusammenfassung, auftrag.lauf.saat);
                },
                py::arg("replicates"), py::arg("steps"), py::arg("jobs") = py::none(), argumente...,
                py::arg("front") = py::none(),
                py::arg("km_per_territory") = optionen::dezimalvorgabe("--km-per-territory"),
                py::arg("days_per_step") = optionen::dezimalvorgabe("--days-per-step"));
        },
        parameterargumente());
}
