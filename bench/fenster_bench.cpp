// The window on the offscreen platform: painting the territory widget and
// its run loop with the picture on and off.

#include "fuchsflaeche.h"
#include "messung.h"

#include <QApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace {

using messung::Uhr;

constexpr int spalten = 250, zeilen = 100, zellgroesse = 4;

// The window's defaults, through the slots as the main window sets them.
void voreinstellen(Fuchsflaeche &f)
{
    f.ansteckenaendern(400);
    f.sterbenaendern(800);
    f.genesenaendern(150);
    f.migaendern(8);
    f.maxdistaendern(60);
    f.wanderperiodeaendern(6);
    f.fernaendern(true);
}

// Shows the widget and waits until the platform has exposed it: before
// that, repaint() paints nothing.
bool zeigen(QWidget &w)
{
    w.show();
    for (int i = 0; i < 1000; ++i) {
        if (w.windowHandle() && w.windowHandle()->isExposed())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return false;
}

// A shown widget in the middle of an epidemic: 40 steps of the default run,
// so the last step's changes are what an incremental paint draws.
std::unique_ptr<Fuchsflaeche> flaecheMitEpidemie()
{
    auto f = std::make_unique<Fuchsflaeche>(nullptr, "flaeche", spalten, zeilen, zellgroesse);
    voreinstellen(*f);
    f->besetzen2();
    for (int i = 0; i < 40; ++i)
        f->modell().schritt();
    if (!zeigen(*f))
        return nullptr;
    f->repaint(); // a first paint draws everything; from here on only changes
    return f;
}

void malenSchritt(benchmark::State &st)
{
    const auto f = flaecheMitEpidemie();
    if (!f)
        return st.SkipWithError("the widget was never exposed");
    for (auto _ : st)
        f->repaint(); // the grids keep their difference, so every paint draws one step's changes
}

void malenAlles(benchmark::State &st)
{
    const auto f = flaecheMitEpidemie();
    if (!f)
        return st.SkipWithError("the widget was never exposed");
    for (auto _ : st)
        f->debugslot(); // flips the selector and repaints the whole grid
    if (f->allesNeu()) // a paint clears it
        st.SkipWithError("repaint did not paint");
}

// Steps per second of the run loop (a long-range pass every 6 steps), with
// the picture repainted every step or not at all.
void laufImFenster(benchmark::State &st)
{
    constexpr int schritte = 60;
    const bool sichtbar = st.range(0) != 0;
    Fuchsflaeche f(nullptr, "flaeche", spalten, zeilen, zellgroesse);
    voreinstellen(f);
    std::ostream nirgends(nullptr); // the progress table is not part of the figure
    f.setProtokollstrom(nirgends);
    f.sichtbarkeitaendern(sichtbar);
    if (!zeigen(f))
        return st.SkipWithError("the widget was never exposed");
    QObject::connect(&f, &Fuchsflaeche::schrittzahlsenden, &f, [&f](int schritt) {
        if (schritt >= schritte)
            f.stopp();
    });
    double sekunden = 0;
    for (auto _ : st) {
        f.besetzen2();
        const auto start = Uhr::now();
        f.los();
        const double t = messung::sekundenSeit(start);
        st.SetIterationTime(t);
        sekunden += t;
    }
    st.counters["schritte_je_s"] = static_cast<double>(st.iterations()) * schritte / sekunden;
}

} // namespace

BENCHMARK(malenSchritt)->Name("Fenster/malen_ein_Schritt")->Unit(benchmark::kMicrosecond);
BENCHMARK(malenAlles)->Name("Fenster/malen_alles")->Unit(benchmark::kMicrosecond);
BENCHMARK(laufImFenster)
    ->Name("Fenster/Lauf_60_Schritte")
    ->ArgName("bild")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Before the application object: it picks its platform when created.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication anwendung(argc, argv);
    return messung::hauptprogramm(argc, argv);
}
