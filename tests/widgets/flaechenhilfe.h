#pragma once

// Small helpers shared by the widget tests: grid snapshots, square colours,
// mouse events sent straight to a widget, and a paint counter.

#include "fuchsflaeche.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QObject>

#include <vector>

namespace hilfe {

const QRgb gruen = qRgb(0, 128, 0);
const QRgb gelb = qRgb(255, 255, 0);
const QRgb schwarz = qRgb(0, 0, 0);
const QRgb grau = qRgb(128, 128, 128);
const QRgb dunkelblau = qRgb(0, 0, 128);
const QRgb cyan = qRgb(0, 255, 255);

// Both grids, current first, flattened [x][y].
inline std::vector<int> gitterkopie(const Fuchsmodell &m)
{
    std::vector<int> werte;
    werte.reserve(2 * m.spalten * m.zeilen);
    for (int **g : {m.aktuell(), m.anderes()})
        for (int x = 0; x < m.spalten; ++x)
            for (int y = 0; y < m.zeilen; ++y)
                werte.push_back(g[x][y]);
    return werte;
}

inline void beideSetzen(Fuchsmodell &m, int x, int y, int wert)
{
    m.gitterA[x][y] = wert;
    m.gitterB[x][y] = wert;
}

inline void alleSetzen(Fuchsmodell &m, int wert)
{
    for (int x = 0; x < m.spalten; ++x)
        for (int y = 0; y < m.zeilen; ++y)
            beideSetzen(m, x, y, wert);
}

// True when every pixel of territory (cx, cy), 4 x 4 pixels, has the colour.
inline bool quadratIst(const QImage &bild, int cx, int cy, QRgb farbe)
{
    for (int y = 4 * cy; y < 4 * cy + 4; ++y)
        for (int x = 4 * cx; x < 4 * cx + 4; ++x)
            if (bild.pixel(x, y) != farbe)
                return false;
    return true;
}

// A mouse event sent synchronously: the handler has run, and no other event
// has been processed, when this returns.
inline void maus(QWidget *w, QEvent::Type art, QPointF pos, Qt::MouseButton knopf,
                 Qt::MouseButtons gehalten)
{
    QMouseEvent e(art, pos, w->mapToGlobal(pos), knopf, gehalten, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Counts the paint events that reach the widget it is installed on.
class Malzaehler : public QObject
{
public:
    int anzahl = 0;

protected:
    bool eventFilter(QObject *, QEvent *ereignis) override
    {
        if (ereignis->type() == QEvent::Paint)
            ++anzahl;
        return false;
    }
};

} // namespace hilfe
