#pragma once

// Shared by the tests of the window's states: files to start from, and an
// answer to a modal dialog given from within the dialog's own event loop.

#include "fuchsmodell.h"
#include "gitterdatei.h"
#include "modellparameter.h"
#include "zustandsdatei.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace hilfe {

inline bool textSchreiben(const QString &pfad, const std::string &text)
{
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && datei.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// A state other than the window's defaults in every parameter, with B 900
// and Q 50 (valid together, but B 900 beside the default Q 150 is not),
// some steps into a run, the generator set up.
inline Modellzustand fremderZustand(int spalten = 250, int zeilen = 100, int b = 900, int q = 50)
{
    Fuchsmodell m(spalten, zeilen, -99);
    Modellparameter p;
    p.p = 300;
    p.q = q;
    p.b = b;
    p.mig = 20;
    p.maxdist = 40;
    p.periode = 4;
    p.fern = false;
    p.weg = false;
    p.periodisch = true;
    p.wanderung = {90, 650, 300, 200, 500, 40, 150};
    parameterSetzen(m, p);
    m.besetzen2();
    for (int i = 0; i < 7; ++i)
        m.schritt();
    return zustandVon(m, 99).wert;
}

// Every grid value, the three states mixed.
inline Gitter muster(int spalten = 250, int zeilen = 100)
{
    Gitter g{spalten, zeilen, {}};
    for (int y = 0; y < zeilen; ++y)
        for (int x = 0; x < spalten; ++x)
            g.zellen.push_back(static_cast<std::int8_t>((x * 7 + y * 3) % 5 < 3 ? 0 : (x + y) % 2 + 1));
    return g;
}

// Answers the next top-level widget of type D (a file dialog, a message
// box) that shows, from within its event loop; again at every tick while
// it stays open (a file dialog may still be reading its folder and ignore
// the first answer), until it has closed.
// The answer goes with besitzer, so that it cannot outlive the test that
// set it up (and answer a later test's dialog).
template <typename D> void beantworten(QObject *besitzer, std::function<void(D *)> antwort)
{
    auto *zeitgeber = new QTimer(besitzer);
    zeitgeber->setInterval(20);
    QObject::connect(zeitgeber, &QTimer::timeout, zeitgeber, [zeitgeber, antwort, beantwortet = false]() mutable {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<D *>(w); d && d->isVisible()) {
                beantwortet = true;
                antwort(d);
                return;
            }
        if (beantwortet) {
            zeitgeber->stop();
            zeitgeber->deleteLater();
        }
    });
    zeitgeber->start();
}

// Types the name into a (non-native) file dialog's name field and accepts,
// as a user would. selectFile() leaves the field alone once it has the focus.
inline void dateiEintragen(QFileDialog *d, const QString &pfad)
{
    if (auto *feld = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        feld->setText(pfad);
    static_cast<QDialog *>(d)->accept(); // QFileDialog::accept, protected there
}

} // namespace hilfe
