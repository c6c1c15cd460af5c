// tollwut-batch: runs the model without any window, as the window's run loop
// does when nobody touches anything, and writes the counts of every step;
// with --replicates, many runs on every core and their statistics.

#include "anfangsdatei.h"
#include "ausgabedatei.h"
#include "auswertung.h"
#include "bilddatei.h"
#include "bildformat.h"
#include "einzellauf.h"
#include "ensemblelauf.h"
#include "laufoptionen.h"
#include "matrix.h"
#include "studienlauf.h"
#include "version.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

namespace {

// SIGINT or SIGTERM. With --save-state the run ends after the step in
// progress and writes its outputs; without, temporary files are removed
// and the signal ends the program as it would have.
std::atomic<int> signalEmpfangen{0};
bool signaleSichern = false;

extern "C" void signalBehandeln(int nummer)
{
    if (signaleSichern) {
        signalEmpfangen = nummer;
        return;
    }
    temporaereDateienEntfernen();
    std::signal(nummer, SIG_DFL);
    std::raise(nummer);
}

// The start's checks against the command line: the extent, and the steps
// a state can still take.
std::string anfangPruefen(const Laufoptionen &o, const Anfang &a)
{
    const Parametereingabe &e = o.parameter;
    if ((e.spalten || e.zeilen) && a.art != Anfang::Art::muster
        && (a.spalten(e) != e.spalten.value_or(a.spalten(e)) || a.zeilen(e) != e.zeilen.value_or(a.zeilen(e))))
        return "--columns/--rows: " + std::to_string(e.spalten.value_or(parameter::spalten.vorgabe)) + " x "
               + std::to_string(e.zeilen.value_or(parameter::zeilen.vorgabe)) + " does not agree with the "
               + std::to_string(a.spalten(e)) + " x " + std::to_string(a.zeilen(e)) + " grid of '" + a.name + "'";
    if (a.art == Anfang::Art::zustand
        && a.zustand.schrittzahl + static_cast<unsigned long long>(o.schritte)
               > static_cast<unsigned long long>(hoechsteSchrittzahl))
        return "--steps: the state is at step " + std::to_string(a.zustand.schrittzahl) + "; "
               + std::to_string(o.schritte) + " further steps pass the step counter's "
               + std::to_string(hoechsteSchrittzahl);
    return {};
}

int laufen(int argc, char **argv)
{
    using auswertung::fehler;

    // A reader that goes away (| head) makes writes fail with EPIPE, which
    // ends the run with a message, instead of killing the process unseen.
    std::signal(SIGPIPE, SIG_IGN);

    Auswertung a = optionenLesen(std::vector<std::string>(argv + 1, argv + argc));
    if (!a.fehler.empty())
        return fehler(2, a.fehler);
    if (!a.optionen.fortsetzen.empty() && !a.optionen.hilfe && !a.optionen.version) {
        a = fortsetzungLesen(a.optionen);
        if (!a.fehler.empty())
            return fehler(2, a.fehler);
    }
    const Laufoptionen &o = a.optionen;
    if (o.hilfe || o.version) {
        std::fputs(o.hilfe ? hilfetext().c_str() : "tollwut-batch " TOLLWUT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : auswertung::ausgabefehler(errno);
    }

    // Names first (usage errors, status 2), then the files themselves.
    QByteArray bildformat = "PNG";
    if (!o.bilddatei.empty()) {
        const Ergebnis<QByteArray> f = bildformatZumNamen(o.bilddatei);
        if (!f.gut())
            return fehler(2, "--image: " + f.fehler);
        bildformat = f.wert;
    }
    Einzelausgaben aus{{"--grid", o.gitterdatei},         {"--image", o.bilddatei},
                       {"--save-state", o.speicherdatei}, {"--record", o.protokolldatei},
                       {"--summary", o.zusammenfassung},  {"--plot", o.plotdatei},
                       {"--animation", o.animationsdatei}, {"--measures", o.messdatei},
                       {"--survival", o.ueberlebensdatei}};
    if (std::string f = auswertung::plotformatPruefen(aus.plot); !f.empty())
        return fehler(2, f);
    if (aus.animation.gesetzt() && !QString::fromStdString(o.animationsdatei).endsWith(".gif", Qt::CaseInsensitive))
        return fehler(2, "--animation: '" + o.animationsdatei + "' must end in .gif");

    const Ergebnis<Anfang> anfang = anfangLesen(o.zustandsdatei, o.anfangsdatei, o.zelle, o.linie);
    if (!anfang.gut())
        return fehler(2, anfang.fehler);
    if (std::string f = anfangPruefen(o, anfang.wert); !f.empty())
        return fehler(2, f);
    const auto anfangZeiger = std::make_shared<const Anfang>(anfang.wert);

    int status = 0;
    if (const std::string f = ausgabenPruefen({&aus.gitter, &aus.bild, &aus.zustand, &aus.protokoll,
                                               &aus.zusammenfassung, &aus.plot, &aus.animation, &aus.messungen,
                                               &aus.ueberleben},
                                              status);
        !f.empty())
        return fehler(status, f);

    std::signal(SIGINT, signalBehandeln);
    std::signal(SIGTERM, signalBehandeln);
    // A study ends after the runs in flight, resumable.
    signaleSichern = aus.zustand.gesetzt() || o.studie();

    if (o.studie())
        return studieAusfuehren(o, a.studienargumente, anfangZeiger, aus.plot, signalEmpfangen);
    if (o.replikate > 0)
        return ensembleLaufen(o, anfangZeiger, o.saat ? *o.saat : saatAusEntropie(), aus.protokoll,
                              aus.zusammenfassung, aus.plot, aus.messungen, aus.ueberleben);
    return einzellauf(o, anfangZeiger, aus, bildformat, signalEmpfangen);
}

} // namespace

int main(int argc, char **argv)
{
    auswertung::programm = "tollwut-batch";
    try {
        return laufen(argc, argv);
    } catch (const Matrixfehler &f) {
        // A grid larger than the memory: the model's own three lines.
        laufzeitfehler(f.what());
    }
}
