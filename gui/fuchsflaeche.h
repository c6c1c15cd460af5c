#pragma once

#include "fuchsmodell.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

class QPainter;
struct Gitter;
struct Modellzustand;

// The territory widget: owns one model and adds what the window needs
// around it: slots for the controls, signals for the labels, the run loop,
// the picture of the grid with its profile strip, and painting territories
// with the mouse.
//
// A run is a loop inside los() that lets the toolkit process events once
// per step (and once per column of a long-range pass), so every control and
// the mouse act between two steps without a second thread.
class Fuchsflaeche : public QWidget
{
    Q_OBJECT

public:
    Fuchsflaeche(QWidget *parent, const char *name, int spalten, int zeilen, int zellgroesse);
    ~Fuchsflaeche() override;

    Fuchsmodell &modell() { return m; }
    const Fuchsmodell &modell() const { return m; }
    // The off-screen picture of the whole widget, as last painted.
    const QImage &bild() const { return puffer; }
    // Where the progress table goes; standard output unless a test says
    // otherwise. Its write errors are ignored: lines nobody reads are lost.
    void setProtokollstrom(std::ostream &strom) { protokollstrom = &strom; }
    // One line of the progress table: step, P, Q, B, count share, further.
    static void protokollzeile(std::ostream &aus, const Fuchsmodell &m, int schritt, int anzahl, int weiteres);

    // The seed number the generator's history started from: the calendar
    // second at construction, one set here, or a loaded state's. Resets keep
    // the generator, so it names the whole session's draws.
    std::int32_t saatzahl() const { return saat; }
    // A fresh generator with seed word -zahl (before any run).
    void saatSetzen(std::int32_t zahl);
    // The grid in both of the model's grids, counter 0, as after a reset;
    // false, and nothing changed, for another extent.
    bool gitterZeigen(const Gitter &g);
    // Grids, counter, parameters and generator exactly as saved (no B/Q
    // correction); false, and nothing changed, for another extent.
    bool zustandLaden(const Modellzustand &z);
    // Runs aufgabe at the end of a step: at once when no run goes on, else
    // once the step in progress is complete (its long-range pass included);
    // the run then goes on, unless aufgabe ended it (a state loaded, a
    // reset). So a state saved or replaced there is one an uninterrupted
    // run passes through, never a half-written pass. A second request
    // before then replaces the first.
    void nachDemSchritt(std::function<void()> aufgabe);

    // Whether a run goes on (los until Stop, a reset, a load or Quit).
    bool laeuft() const { return laufend; }
    // The least time between two paints of a run, in nanoseconds; negative
    // (the default) for one frame of the screen. 0 paints every step.
    void bildabstandSetzen(std::int64_t ns) { bildabstandVorgabe = ns; }

    bool sichtbarkeit() const { return sichtbar; }
    bool allesNeu() const { return allesneu; }
    int malModus() const { return malmodus; }
    int mausX() const { return mausx; }
    int mausY() const { return mausy; }

public slots:
    void besetzen();
    void besetzen2();
    void los();
    void stopp();
    void ansteckenaendern(int v);
    void sterbenaendern(int v);
    void genesenaendern(int v);
    void randbedingungaendern(bool v);
    void migaendern(int v);
    void maxdistaendern(int v);
    void fernaendern(bool v);
    void wanderungaendern(int vorbei, int ende, int links, int rechts, int gerade, int endeH,
                          int endeE);
    void wegmit(bool v);
    void wanderperiodeaendern(int v);
    void sichtbarkeitaendern(bool v);
    void quitnow();
    void debugslot();

signals:
    void schrittzahlsenden(int schritt);
    void anteilinfizierter(double prozent);
    void fernfortschritt(int prozent);
    void QKorrektur(int wert);
    void BKorrektur(int wert);

protected:
    void paintEvent(QPaintEvent *ereignis) override;
    void mousePressEvent(QMouseEvent *ereignis) override;
    void mouseReleaseEvent(QMouseEvent *ereignis) override;
    void mouseMoveEvent(QMouseEvent *ereignis) override;

private:
    void zuruecksetzen(bool linieInfiziert);
    void anteilberechnen();
    void protokoll(int schritt, int anzahl, int weiteres);
    void profilzeichnen(QPainter *maler, int **gitter);
    void streifenvorlageZeichnen();
    bool spalteMelden(const Fuchsmodell::Spaltenmeldung &meldung);
    class Fensterlauf;
    // A paint of a run: at once, unless the last paint is less than a frame
    // of the screen ago (bildabstandSetzen); then this one is left out.
    void imLaufZeigen();
    // Draws into the picture what changed since the last paint (all of it
    // when allesneu is set) and the strip; returns where it drew.
    QRegion bildNachfuehren();
    // Writes the edit state into the territory under pos, if pos is on the grid.
    bool territoriumMalen(const QPointF &pos, int zustand);

    const int zellgroesse;
    std::int32_t saat;
    Fuchsmodell m;
    bool allesneu = true;
    bool laufend = false;
    const int streifenhoehe = 60;
    const int abstand = 2;
    bool sichtbar = true;
    int mausx = 0;
    int mausy = 0;
    int malmodus = -1;
    // An RGB32 image rather than a pixmap: territory colours are written
    // straight into its pixels, which costs a fraction of filling squares
    // through a painter, and copying it to the screen costs the same.
    QImage puffer;
    // The strip's fixed part (bar, background, title, 50 % mark), drawn once.
    QImage streifenvorlage;
    // The profile line's points, kept so a paint allocates nothing.
    QPolygon profil;
    // The current grid as the last paint showed it (column after column),
    // and whether a paint has been left out since: then the next one also
    // fills every square that differs from it, since the changes of the
    // steps not shown are no longer between the two grids.
    std::vector<int> gezeigt;
    bool ausgelassen = false;
    bool vorgezeichnet = false; // the paint to come only copies the picture
    QElapsedTimer bilduhr; // since the last paint
    std::int64_t bildabstandVorgabe = -1;
    std::ostream *protokollstrom;
    // Waits for the end of the step in progress (nachDemSchritt).
    std::function<void()> schrittende;
    // The column of a long-range pass last reached, -1 when none or when the
    // pass was cut short: a pass that reached its last column is complete.
    int durchgangsspalte = -1;
};
