/*
 * Turns the window program's command line into a Fensterstart. The result is either text to print
 * with an exit status (help, version or an error) or the seed, a starting grid or a saved state,
 * plus the arguments left for Qt. fensterstartLesen() parses in pass-through mode and refuses
 * conflicting options. It then reads the named grid or state file and checks that file's extent
 * against the window's grid with fenstergitter::ausdehnungPruefen.
 */
#include "fensterstart.h"

#include "bilddatei.h"
#include "optionen.h"
#include "version.h"

namespace {

std::string hilfetext()
{
    // The option lines come from the shared table, so they match what lesen() accepts for
    // fensteroptionen().
    return "Usage: tollwut [OPTION]... [QT-OPTION]...\n"
           "Shows the rabies model in a window: a grid of 250 x 100 fox territories.\n"
           "Ctrl+S saves the model's state, Ctrl+O loads one.\n"
           "\n"
           + optionen::hilfezeilen(optionen::fensteroptionen())
           + "\n"
             "Without --seed the seed number is the calendar second of the start; a state\n"
             "loaded (also one saved with Ctrl+S) brings its own generator and seed number.\n"
             "Qt's own options (-platform, -display, ...) go on to Qt.\n"
             "The seed in use is reported on standard error as 'seed N'.\n"
             "Exit status: 0 done, 2 bad command line or input file.\n";
}

// Every error ends with status 2, as the help text states, and its message starts with the
// program's name.
Fensterstart fehler(const std::string &text)
{
    Fensterstart s;
    s.ende = 2;
    s.text = "tollwut: " + text + "\n";
    return s;
}

} // namespace

std::string fenstergitter::ausdehnungPruefen(const std::string &datei, int s, int z)
{
    // An empty result means the extents match; any other text is the error to report.
    if (s == spalten && z == zeilen)
        return {};
    return "'" + datei + "': the grid is " + std::to_string(s) + " x " + std::to_string(z)
           + "; the window shows " + std::to_string(spalten) + " x " + std::to_string(zeilen);
}

Fensterstart fensterstartLesen(const std::vector<std::string> &args)
{
    const optionen::Ergebnis e = optionen::lesen(optionen::fensteroptionen(), args, optionen::Rest::durchlassen);
    if (!e.fehler.empty())
        return fehler(e.fehler);
    // Help and version are answered before the combination checks and before any file is read, so
    // "--help --load-state x" prints help without opening x.
    if (e.hat("--help") || e.hat("--version")) {
        Fensterstart s;
        s.ende = 0;
        s.text = e.hat("--help") ? hilfetext() : "tollwut " TOLLWUT_VERSION "\n";
        return s;
    }
    if (e.hat("--cell") && !e.hat("--initial"))
        return fehler("--cell: only with --initial");
    if (e.hat("--initial") && e.hat("--load-state"))
        return fehler("--initial: not together with --load-state");
    if (e.hat("--seed") && e.hat("--load-state"))
        return fehler("--seed: not together with --load-state (the state holds its generator)");

    Fensterstart s;
    s.uebrige = e.uebrige;
    if (e.hat("--seed"))
        s.saatzahl = static_cast<std::int32_t>(e.zahl("--seed"));
    if (e.hat("--initial")) {
        const std::string &datei = e.text("--initial");
        // Without --cell the pixel size is the table's default, the same one --help shows.
        const int zelle = e.hat("--cell") ? static_cast<int>(e.zahl("--cell"))
                                          : static_cast<int>(optionen::vorgabe("--cell").at(0));
        Ergebnis<Gitter> g = gitterdateiLesen(datei, zelle);
        if (!g.gut())
            return fehler(g.fehler);
        if (std::string f = fenstergitter::ausdehnungPruefen(datei, g.wert.spalten, g.wert.zeilen); !f.empty())
            return fehler("--initial: " + f);
        s.gitter = std::move(g.wert);
    }
    if (e.hat("--load-state")) {
        const std::string &datei = e.text("--load-state");
        Ergebnis<Modellzustand> z = zustandsdateiLesen(datei);
        if (!z.gut())
            return fehler(z.fehler);
        if (std::string f = fenstergitter::ausdehnungPruefen(datei, z.wert.spalten(), z.wert.zeilen()); !f.empty())
            return fehler("--load-state: " + f);
        // The state's own seed number is used, which is why --seed is refused beside --load-state.
        s.saatzahl = z.wert.saatzahl;
        s.zustand = std::move(z.wert);
    }
    return s;
}
