#include "zeitverlauf.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>

Zeitverlauf::Zeitverlauf(QWidget *parent, const char *name, bool modal) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);

    // The plot's dimensions and the stored values start from their member
    // initialisers; the window follows from them.
    setGeometry(300, 200, 578, 266);
    setMaximumSize(plotbreite + 2 * randbreite, plothoehe + 2 * randbreite);
    setMinimumSize(plotbreite + 2 * randbreite - 100, plothoehe + 2 * randbreite - 100);
    setWindowTitle(QStringLiteral(" Zeitverlauf des Anteils Infizierter "));
    // Every paint event covers the whole dialog: never erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    puffer = QPixmap(size());
}

void Zeitverlauf::visibility(bool vis)
{
    setVisible(vis);
}

void Zeitverlauf::getinfected(double anteilI)
{
    letzterwert = anteilI * 0.01;
}

void Zeitverlauf::getstep(int steps)
{
    // The step counter behind the signal is unsigned: past 2^31 steps the
    // number arrives negative. Read as unsigned, the paging goes on and stelle
    // stays within werte.
    const unsigned schritt = static_cast<unsigned>(steps);
    if (schritt <= 64) {
        skala = 64;
        stelle = static_cast<int>(schritt);
        seite = 0;
    } else if (schritt <= 128) {
        skala = 128;
        stelle = static_cast<int>(schritt);
    } else if (schritt <= 256) {
        skala = 256;
        stelle = static_cast<int>(schritt);
    } else {
        // From here on the line starts at the last point of the page before.
        skala = 512;
        startwert = static_cast<int>(plothoehe * werte[511]);
        stelle = static_cast<int>(schritt % 512);
        if (schritt >= 512)
            seite = static_cast<int>(schritt / 512);
    }
    eintragen();
}

void Zeitverlauf::eintragen()
{
    werte[stelle] = letzterwert;
    update();
}

QString Zeitverlauf::ueberschrift() const
{
    // 64 bits: a page number near 2^23 times 512 leaves the int range.
    return QStringLiteral(" Aktueller Schritt : ") + QString::number(qint64(seite) * 512 + stelle);
}

QStringList Zeitverlauf::schrittbeschriftungen() const
{
    // The stages before 512 always count from 0; the full axis counts from its page.
    const qint64 anfang = skala == 512 ? qint64(seite) * 512 : 0;
    QStringList marken;
    for (int k = 1; k <= 4; ++k)
        marken << QString::number(anfang + (k * skala) / 4);
    return marken;
}

void Zeitverlauf::achsenzeichnen(QPainter *painter)
{
    const int R = randbreite, H = plothoehe, B = plotbreite;

    painter->fillRect(painter->window(), Qt::black);

    // Pens of width 0 are cosmetic: lines stay one full-coloured pixel wide when the
    // picture is scaled down to a smaller dialog.
    painter->setPen(QPen(QColor(128, 128, 0), 0));
    painter->drawText(10, 14, ueberschrift());

    painter->setBrush(QColor(0, 25, 0));
    painter->setPen(QPen(QColor(0, 25, 0), 0));
    painter->drawRect(R, R, B, H);

    painter->setPen(QPen(QColor(0, 80, 0), 0));

    // Horizontal lines from the bottom (0 %) to the top (100 %), each after its label.
    static const char *const prozente[] = {" 0 %", " 25 %", " 50 %", " 75 %", "100 % "};
    for (int k = 0; k < 5; ++k) {
        const int y = R + ((4 - k) * H) / 4 - 1;
        painter->drawText(1, y + 5, QString::fromLatin1(prozente[k]));
        painter->drawLine(R - 2, y, R + B, y);
    }

    painter->drawText(6, R + H + 15, QStringLiteral("Schritt Nr."));

    // Vertical lines: right edge, left edge, quarter, half, three quarters.
    for (int k : {4, 0, 1, 2, 3})
        painter->drawLine(R + (k * B) / 4, R + H, R + (k * B) / 4, R);

    // Step labels 8 pixels left of their lines: right edge, quarter, three quarters, half.
    const QStringList marken = schrittbeschriftungen();
    for (int k : {4, 1, 3, 2})
        painter->drawText(R + (k * B) / 4 - 8, R + H + 12, marken[k - 1]);
}

void Zeitverlauf::paintEvent(QPaintEvent *)
{
    QPainter painter(&puffer);
    // Draw in the coordinates of the full-size picture, scaled to the dialog's current size.
    painter.setViewport(0, 0, width(), height());
    painter.setWindow(puffer.rect());
    achsenzeichnen(&painter);

    // y counts upwards from the bottom edge of the plot area.
    painter.translate(randbreite, randbreite + plothoehe);
    painter.scale(1, -1);
    painter.setPen(QPen(QColor(Qt::yellow), 0));
    const int schrittweite = plotbreite / skala;
    QPoint letzter(0, startwert);
    // The point at stelle, stored last, is drawn from the next step on.
    for (int i = 0; i < stelle; ++i) {
        const QPoint punkt(schrittweite * i, static_cast<int>(plothoehe * werte[i]));
        painter.drawLine(letzter, punkt);
        letzter = punkt;
    }
    painter.end();

    QPainter(this).drawPixmap(0, 0, puffer);
}
