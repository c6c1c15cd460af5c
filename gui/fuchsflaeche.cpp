#include "fuchsflaeche.h"

#include "gitterbild.h"
#include "gitterdatei.h"
#include "lauf.h"
#include "zustandsdatei.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <ctime>
#include <limits>
#include <iostream>
#include <utility>

Fuchsflaeche::Fuchsflaeche(QWidget *parent, const char *name, int spalten, int zeilen,
                           int zellgroesse_)
    : QWidget(parent),
      zellgroesse(zellgroesse_),
      // The calendar second: two starts in the same second draw alike.
      saat(Fuchsmodell::saatzahlZurSekunde(std::time(nullptr))),
      m(spalten, zeilen, -saat),
      protokollstrom(&std::cout)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m.spaltenrueckruf = [this](const Fuchsmodell::Spaltenmeldung &meldung) {
        return spalteMelden(meldung);
    };
    besetzen();

    const QSize groesse(zellgroesse * spalten, zellgroesse * zeilen + streifenhoehe + abstand);
    setMinimumSize(groesse);
    setMaximumSize(groesse);
    // Every paint covers the whole widget from the off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("Ctrl+S saves the model's state, Ctrl+O loads one"));

    puffer = QImage(size(), QImage::Format_RGB32);
    puffer.fill(Qt::black);
    streifenvorlageZeichnen();
    profil.resize(spalten + 1);
    gezeigt.resize(static_cast<std::size_t>(spalten) * static_cast<std::size_t>(zeilen));
}

Fuchsflaeche::~Fuchsflaeche()
{
    // The pass must not call back into a widget that is half destroyed.
    m.spaltenrueckruf = nullptr;
}

// ---- resets and parameter slots -------------------------------------------

void Fuchsflaeche::zuruecksetzen(bool linieInfiziert)
{
    // Ends a run and sets the counter back to 0 along with the grids.
    laufend = false;
    if (linieInfiziert)
        m.besetzen2();
    else
        m.besetzen();
    // The share of the reset grid, so that no label contradicts it; before
    // step 0, so that the time-series window stores it as that step's point
    // rather than the share of the run before.
    anteilberechnen();
    emit schrittzahlsenden(0);
    emit fernfortschritt(0);
    allesneu = true;
    repaint();
}

void Fuchsflaeche::besetzen() { zuruecksetzen(false); }
void Fuchsflaeche::besetzen2() { zuruecksetzen(true); }

void Fuchsflaeche::saatSetzen(std::int32_t zahl)
{
    saat = zahl;
    m.generator = Zufallszustand{};
    m.generator.saat = -zahl;
}

bool Fuchsflaeche::gitterZeigen(const Gitter &g)
{
    if (!gitterEinsetzen(m, g))
        return false;
    laufend = false;
    anteilberechnen();
    emit schrittzahlsenden(0);
    emit fernfortschritt(0);
    allesneu = true;
    repaint();
    return true;
}

bool Fuchsflaeche::zustandLaden(const Modellzustand &z)
{
    if (!zustandAnwenden(z, m))
        return false;
    laufend = false;
    saat = z.saatzahl;
    anteilberechnen();
    emit schrittzahlsenden(static_cast<int>(m.schrittzahl));
    emit fernfortschritt(0);
    allesneu = true;
    repaint();
    return true;
}

void Fuchsflaeche::nachDemSchritt(std::function<void()> aufgabe)
{
    if (!laufend) {
        aufgabe();
        return;
    }
    // Stopping the run here would cut a long-range pass short; the loop
    // runs it after the step instead.
    schrittende = std::move(aufgabe);
}

void Fuchsflaeche::ansteckenaendern(int v) { m.ansteckenaendern(v); }

void Fuchsflaeche::sterbenaendern(int v)
{
    m.sterbenaendern(v, [this](int korrigiert) { emit BKorrektur(korrigiert); });
}

void Fuchsflaeche::genesenaendern(int v)
{
    m.genesenaendern(v, [this](int korrigiert) { emit QKorrektur(korrigiert); });
}

void Fuchsflaeche::randbedingungaendern(bool v) { m.periodisch = v; }
void Fuchsflaeche::migaendern(int v) { m.mig = v; }
void Fuchsflaeche::maxdistaendern(int v) { m.maxdist = v; }
void Fuchsflaeche::wegmit(bool v) { m.wegmitmodellierensoll = v; }
void Fuchsflaeche::wanderperiodeaendern(int v) { m.wanderperiode = v; }

void Fuchsflaeche::fernaendern(bool v)
{
    m.fern = v;
    if (!v)
        emit fernfortschritt(0);
}

void Fuchsflaeche::wanderungaendern(int vorbei, int ende, int links, int rechts, int gerade,
                                    int endeH, int endeE)
{
    m.wanderungaendern(vorbei, ende, links, rechts, gerade, endeH, endeE);
}

void Fuchsflaeche::sichtbarkeitaendern(bool v)
{
    sichtbar = v;
    allesneu = true;
    repaint();
}

void Fuchsflaeche::quitnow()
{
    // May run twice (the application's quit closes the windows, and the main
    // window's close ends a run through here); both calls are harmless.
    allesneu = false;
    laufend = false;
    schrittende = nullptr;
    QCoreApplication::quit();
}

void Fuchsflaeche::debugslot()
{
    m.aistaktuell = !m.aistaktuell;
    allesneu = true;
    repaint();
}

// ---- run control ------------------------------------------------------------

// The window's share of the run loop: the picture before each step, the
// step number to the labels, then the user's events, the progress table
// and the share after it. Whatever the user does runs inside these calls,
// between two steps or two columns of a pass.
class Fuchsflaeche::Fensterlauf : public Laufbeobachter
{
public:
    explicit Fensterlauf(Fuchsflaeche &f) : f(f) {}

    void schrittBeginnt(Fuchsmodell &m) override
    {
        if (f.sichtbar)
            f.imLaufZeigen();
        emit f.schrittzahlsenden(static_cast<int>(m.schrittzahl));
    }
    bool spalte(Fuchsmodell &, const Fuchsmodell::Spaltenmeldung &meldung) override
    {
        return f.spalteMelden(meldung);
    }
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &) override
    {
        // The pass's last column reached: it is complete.
        if (f.durchgangsspalte == m.spalten - 1)
            emit f.fernfortschritt(100);
        f.durchgangsspalte = -1;
        // repaint() has already reached the window system; nothing to flush.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Read again: a reset during the event processing sets it to 0.
        if (m.schrittzahl % 3 == 0)
            f.protokoll(static_cast<int>(m.schrittzahl), 0, 0);
        f.anteilberechnen();
        if (f.schrittende && f.laufend) {
            // The step is complete and shown in full; the run goes on after
            // the task unless the task ends it (loading a state does).
            f.allesneu = true;
            f.repaint();
            std::exchange(f.schrittende, nullptr)();
        }
        return f.laufend;
    }

private:
    Fuchsflaeche &f;
};

void Fuchsflaeche::los()
{
    laufend = true;
    allesneu = true;
    {
        // The window counts for itself, after the user's edits of the step.
        Lauf lauf(m, false);
        Fensterlauf fenster(*this);
        lauf.beobachten(fenster);
        lauf.laufen(std::numeric_limits<std::uint64_t>::max());
    }
    // Whatever ended the run, the picture catches up with the grid: in full,
    // since without the visualisation it may be many steps behind, and once,
    // so that such runs pay nothing for it while they go on.
    allesneu = true;
    repaint();
    if (schrittende)
        std::exchange(schrittende, nullptr)();
}

void Fuchsflaeche::stopp() { laufend = false; }

void Fuchsflaeche::anteilberechnen() { emit anteilinfizierter(m.anteilinfizierter()); }

void Fuchsflaeche::protokollzeile(std::ostream &aus, const Fuchsmodell &m, int schritt, int anzahl, int weiteres)
{
    aus << schritt << '\t' << m.p << '\t' << m.q << '\t' << m.b << '\t'
        << static_cast<double>(anzahl) / (m.zeilen * m.spalten) << '\t' << weiteres << std::endl;
}

void Fuchsflaeche::protokoll(int schritt, int anzahl, int weiteres)
{
    protokollzeile(*protokollstrom, m, schritt, anzahl, weiteres);
    // Nobody may be reading (a closed pipe): the line is lost, the run goes
    // on. A stream left failed would drop every later line too, also once
    // a reader is back (a FIFO opened again).
    if (!*protokollstrom)
        protokollstrom->clear();
}

bool Fuchsflaeche::spalteMelden(const Fuchsmodell::Spaltenmeldung &meldung)
{
    if (meldung.fortschrittspunkt) {
        emit fernfortschritt(meldung.prozent);
        allesneu = true;
        imLaufZeigen();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!laufend) {
        repaint();
        durchgangsspalte = -1;
        return false;
    }
    durchgangsspalte = meldung.spalte;
    return true;
}

// ---- painting -----------------------------------------------------------------

void Fuchsflaeche::imLaufZeigen()
{
    // Painting every step cost a quarter of a run's speed in an X server; a
    // screen shows no more than one picture per frame anyway. The last step
    // of a run is always shown: los() repaints in full at its end.
    std::int64_t abstand = bildabstandVorgabe;
    if (abstand < 0) {
        const QScreen *s = screen();
        const double hz = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
        abstand = static_cast<std::int64_t>(1e9 / hz);
    }
    // Set here and cleared by the paint: also a hidden widget, which
    // paints nothing, leaves it set.
    ausgelassen = true;
    if (!isVisible() || !updatesEnabled() || (bilduhr.isValid() && bilduhr.nsecsElapsed() < abstand))
        return;
    // Only what changed goes to the window system: the squares filled and
    // the strip, not the whole picture.
    const QRegion bereich = bildNachfuehren();
    vorgezeichnet = true;
    repaint(bereich);
    vorgezeichnet = false;
}

QRegion Fuchsflaeche::bildNachfuehren()
{
    int **const aktuell = m.aktuell();
    const gitterbild::Gezeichnet gezeichnet =
        gitterbild::zeichnen(puffer, aktuell, m.anderes(), ausgelassen ? gezeigt.data() : nullptr,
                             allesneu, m.spalten, m.zeilen, zellgroesse);
    {
        QPainter maler(&puffer);
        maler.setPen(Qt::NoPen);
        profilzeichnen(&maler, aktuell);
    }
    for (int x = 0; x < m.spalten; ++x)
        std::copy_n(aktuell[x], m.zeilen, gezeigt.data() + static_cast<std::size_t>(x) * m.zeilen);
    ausgelassen = false;
    allesneu = false;
    const int g = zellgroesse * m.zeilen;
    return QRegion(gezeichnet.bereich) + QRect(0, g, puffer.width(), puffer.height() - g);
}

void Fuchsflaeche::paintEvent(QPaintEvent *ereignis)
{
    // A paint of a run finds the picture brought up to date already.
    const QRegion gezeichnet = vorgezeichnet ? QRegion() : bildNachfuehren();
    // Only the event's region reaches the screen (a mouse edit repaints one
    // square): squares filled outside it follow with a paint of their own,
    // or the next paint, finding them unchanged, would never show them.
    QPainter(this).drawImage(0, 0, puffer);
    const QRegion rest = gezeichnet.subtracted(ereignis->region());
    if (!rest.isEmpty())
        update(rest);
    bilduhr.start();
}

void Fuchsflaeche::streifenvorlageZeichnen()
{
    const int g = zellgroesse * m.zeilen;
    const int w = zellgroesse * m.spalten;
    streifenvorlage = QImage(w, puffer.height() - g, QImage::Format_RGB32);
    QPainter maler(&streifenvorlage);
    maler.translate(0, -g);
    maler.setPen(Qt::NoPen);
    maler.setBrush(Qt::darkGray);
    maler.drawRect(0, g, w, abstand);
    maler.setBrush(Qt::darkBlue);
    maler.drawRect(0, g + abstand, w, streifenhoehe + abstand);
    maler.setPen(Qt::white);
    maler.setFont(QFont(QStringLiteral("Helvetica"), 8, QFont::Light));
    maler.drawText(2, g + abstand + 10, QStringLiteral("Anteil infizierter Territorien ueber x integriert"));
    maler.setFont(QFont(QStringLiteral("Helvetica"), 6, QFont::Light));
    maler.drawRect(0, g + streifenhoehe / 2 + abstand, 3, 1);
    maler.drawText(2, g + streifenhoehe / 2 + abstand + 3, QStringLiteral(" 50%"));
}

void Fuchsflaeche::profilzeichnen(QPainter *maler, int **gitter)
{
    // The fixed part never changes: one copy instead of two bars and two texts.
    const int g = zellgroesse * m.zeilen;
    maler->drawImage(0, g, streifenvorlage);

    // The cyan line through the column left edges; the divisor is the number
    // of columns, so a fully infected column of 100 rises by 48 pixels. One
    // polyline instead of a line per column: a painter call costs more than
    // the segment it draws.
    const int y0 = g + abstand + streifenhoehe;
    profil[0] = QPoint(-10, g + streifenhoehe);
    for (int i = 0; i < m.spalten; ++i) {
        int f = 0;
        const int *spalte = gitter[i];
        for (int y = 0; y < m.zeilen; ++y)
            f += spalte[y] == Fuchsmodell::infiziert;
        profil[i + 1] = QPoint(i * zellgroesse,
                               static_cast<int>(y0 - (2.0 * streifenhoehe * f) / m.spalten));
    }
    maler->setPen(Qt::cyan);
    maler->drawPolyline(profil);
}

// ---- mouse editing ------------------------------------------------------------

// Positions off the grid (the strip below it, or beyond the widget during a
// drag) are ignored entirely: they neither write nor move mausx/mausy, so
// those always name a territory.
bool Fuchsflaeche::territoriumMalen(const QPointF &pos, int zustand)
{
    const double x = pos.x(), y = pos.y();
    if (!(x >= 0 && y >= 0 && x < zellgroesse * m.spalten && y < zellgroesse * m.zeilen))
        return false;
    const int cx = static_cast<int>(x) / zellgroesse;
    const int cy = static_cast<int>(y) / zellgroesse;
    if (zustand >= 0) {
        m.aktuell()[cx][cy] = zustand;
        m.anderes()[cx][cy] = Fuchsmodell::markierung;
    }
    mausx = cx;
    mausy = cy;
    return true;
}

void Fuchsflaeche::mousePressEvent(QMouseEvent *ereignis)
{
    switch (ereignis->button()) {
    case Qt::LeftButton: malmodus = Fuchsmodell::infiziert; break;
    case Qt::RightButton: malmodus = Fuchsmodell::tot; break;
    case Qt::MiddleButton: malmodus = Fuchsmodell::gesund; break;
    default: malmodus = -1; break;
    }
    if (territoriumMalen(ereignis->position(), malmodus))
        repaint(mausx * zellgroesse, mausy * zellgroesse, zellgroesse, zellgroesse);
}

void Fuchsflaeche::mouseMoveEvent(QMouseEvent *ereignis)
{
    if (territoriumMalen(ereignis->position(), malmodus))
        update(mausx * zellgroesse, mausy * zellgroesse, zellgroesse, zellgroesse);
}

void Fuchsflaeche::mouseReleaseEvent(QMouseEvent *) { malmodus = -1; }
