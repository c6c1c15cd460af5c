#include "hauptfenster.h"

#include "ausgabedatei.h"
#include "behaelter.h"
#include "fensterstart.h"
#include "fuchsflaeche.h"
#include "zeitverlauf.h"
#include "zustandsdatei.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>

#include <iostream>
#include <utility>

namespace {

QSpinBox *spinbox(Gruppe *gruppe, const char *name, int minimum, int maximum)
{
    auto *box = gruppe->neu<QSpinBox>();
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    // A typed number reaches the model on Enter or when the box loses the
    // focus, so half-typed values never trigger a B/Q correction.
    box->setKeyboardTracking(false);
    return box;
}

template <typename W> W *benannt(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void voreinstellen(QSpinBox *box, int wert, int schritt, const char *praefix)
{
    box->setValue(wert);
    box->setSingleStep(schritt);
    box->setPrefix(QString::fromLatin1(praefix));
}

} // namespace

Hauptfenster::Hauptfenster(QWidget *parent, const char *name) : QWidget(parent), meldungen(&std::cerr)
{
    if (name)
        setObjectName(QString::fromLatin1(name));

    flaeche = new Fuchsflaeche(this, nullptr, 250, 100, 4);

    auto *status = new Raster(9, this);
    periodisch = status->neu<QCheckBox>(QStringLiteral("Periodic Boundary Conditions"));
    status->neu<QLabel>(QStringLiteral("Step : "));
    auto *schritt = benannt(status->neu<QLabel>(), "schritt");
    status->neu<QLabel>(QStringLiteral(" Progress long dist. IA (in %): "));
    auto *fortschritt = benannt(status->neu<QLabel>(), "fortschritt");
    status->neu<QLabel>(QStringLiteral("Share infected cells (in %) : "));
    auto *anteil = status->neu<QLabel>(QString());
    auto *zeit = benannt(status->neu<QCheckBox>(QStringLiteral("Show time series ?  ")), "zeit");
    auto *visu = benannt(status->neu<QCheckBox>(QStringLiteral("Dynam. Visualization ?")), "visu");
    // Room for the widest value each label usually shows, so the row (and
    // with it the window) does not change its width from step to step.
    for (auto [label, muster] : {std::pair{schritt, "000000"}, std::pair{fortschritt, "100"},
                                 std::pair{anteil, "00.000"}})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(muster)));

    auto *lokal = new Gruppe(
        QStringLiteral("OSK-Rabies-Model ----- P : Infection; Q : Recovery ; B : Death --- green: "
                       "healthy, yellow: infected, black : dead "),
        this);
    lokal->setObjectName(QStringLiteral("params"));
    anstecken = spinbox(lokal, "anstecken", 0, 1000);
    genesen = spinbox(lokal, "genesen", 0, 1000);
    sterben = spinbox(lokal, "sterben", 0, 1000);

    auto *weit = new Gruppe(QStringLiteral("Long range parameters"), this);
    weit->setObjectName(QStringLiteral("params"));
    fern = benannt(weit->neu<QCheckBox>(QStringLiteral("Long range interactions")), "fern");
    fern2 = benannt(weit->neu<QCheckBox>(QStringLiteral("With way")), "fern2");
    wander = spinbox(weit, "wander", 1, 100);
    mig = spinbox(weit, "mig", 0, 25000);
    maxdist = spinbox(weit, "maxdist", 1, 1000);

    auto *laufknoepfe = new Raster(2, this);
    auto *start = benannt(laufknoepfe->neu<QPushButton>(QStringLiteral(" &Start ")), "los");
    auto *halt = benannt(laufknoepfe->neu<QPushButton>(QStringLiteral(" St&op ")), "stopp");

    auto *neuknoepfe = new Raster(2, this);
    auto *gesund = benannt(neuknoepfe->neu<QPushButton>(QStringLiteral(" &Global Health ")), "neu");
    auto *linie = benannt(neuknoepfe->neu<QPushButton>(QStringLiteral(" &Infected Line ")), "neu2");

    auto *ende = benannt(new QPushButton(QStringLiteral(" &Quit "), this), "quit");

    auto *verlauf = new Zeitverlauf(this, nullptr, false);

    // Connections first, defaults after: the defaults then reach the model
    // through the same slots as every later change by the user.
    Fuchsflaeche *f = flaeche;
    // A mnemonic clicks its button without taking the focus from a spin box,
    // which then never commits what was typed into it: every button first
    // hands typed numbers on, so the model uses what the boxes show. Made
    // before the buttons' own connections, so it runs before their slots.
    for (QPushButton *knopf : {start, halt, gesund, linie, ende})
        connect(knopf, &QPushButton::clicked, this, &Hauptfenster::eingabenUebernehmen);
    connect(ende, &QPushButton::clicked, f, &Fuchsflaeche::quitnow);
    connect(gesund, &QPushButton::clicked, f, &Fuchsflaeche::besetzen);
    connect(linie, &QPushButton::clicked, f, &Fuchsflaeche::besetzen2);
    connect(start, &QPushButton::clicked, f, &Fuchsflaeche::los);
    connect(halt, &QPushButton::clicked, f, &Fuchsflaeche::stopp);
    connect(anstecken, &QSpinBox::valueChanged, f, &Fuchsflaeche::ansteckenaendern);
    connect(sterben, &QSpinBox::valueChanged, f, &Fuchsflaeche::sterbenaendern);
    connect(genesen, &QSpinBox::valueChanged, f, &Fuchsflaeche::genesenaendern);
    connect(mig, &QSpinBox::valueChanged, f, &Fuchsflaeche::migaendern);
    connect(maxdist, &QSpinBox::valueChanged, f, &Fuchsflaeche::maxdistaendern);
    connect(fern, &QCheckBox::toggled, f, &Fuchsflaeche::fernaendern);
    connect(f, &Fuchsflaeche::BKorrektur, sterben, &QSpinBox::setValue);
    connect(f, &Fuchsflaeche::QKorrektur, genesen, &QSpinBox::setValue);
    connect(periodisch, &QCheckBox::toggled, f, &Fuchsflaeche::randbedingungaendern);
    connect(f, &Fuchsflaeche::schrittzahlsenden, schritt, qOverload<int>(&QLabel::setNum));
    connect(f, &Fuchsflaeche::fernfortschritt, fortschritt, qOverload<int>(&QLabel::setNum));
    connect(fern2, &QCheckBox::toggled, f, &Fuchsflaeche::wegmit);
    connect(wander, &QSpinBox::valueChanged, f, &Fuchsflaeche::wanderperiodeaendern);
    connect(f, &Fuchsflaeche::anteilinfizierter, anteil, qOverload<double>(&QLabel::setNum));
    connect(visu, &QCheckBox::toggled, f, &Fuchsflaeche::sichtbarkeitaendern);
    // After the labels' connections, so the labels receive each value first.
    connect(zeit, &QCheckBox::toggled, verlauf, &Zeitverlauf::visibility);
    connect(f, &Fuchsflaeche::anteilinfizierter, verlauf, &Zeitverlauf::getinfected);
    connect(f, &Fuchsflaeche::schrittzahlsenden, verlauf, &Zeitverlauf::getstep);

    // The defaults of every program, through the same slots as a user's
    // changes, P, B and Q in this order.
    voreinstellen(anstecken, parameter::p.vorgabe, 10, "P*1000 = ");
    voreinstellen(sterben, parameter::b.vorgabe, 10, "B*1000 =   ");
    voreinstellen(genesen, parameter::q.vorgabe, 10, "Q*1000 =   ");
    voreinstellen(mig, parameter::mig.vorgabe, 1, "Number migr. foxes = ");
    voreinstellen(maxdist, parameter::maxdist.vorgabe, 1, "Max. Mig.dist. = ");
    wander->setPrefix(QStringLiteral("Migr. freq. = "));
    wander->setValue(parameter::periode.vorgabe);
    fern->setChecked(parameter::fern.vorgabe != 0);
    fern2->setChecked(parameter::weg.vorgabe != 0);
    visu->setChecked(true);
    zeit->setChecked(false);

    auto *raster = new QGridLayout(this);
    raster->setContentsMargins(3, 3, 3, 3);
    raster->setSpacing(3);
    int zeile = 0;
    for (QWidget *w : {static_cast<QWidget *>(flaeche), static_cast<QWidget *>(status),
                       static_cast<QWidget *>(lokal), static_cast<QWidget *>(weit),
                       static_cast<QWidget *>(laufknoepfe), static_cast<QWidget *>(neuknoepfe),
                       static_cast<QWidget *>(ende)})
        raster->addWidget(w, zeile++, 0);

    // During a run the keys only leave a request; the dialog opens once the
    // step in progress is complete, and the run goes on after it unless a
    // state was loaded.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            [this] { flaeche->nachDemSchritt([this] { speichernWaehlen(); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            [this] { flaeche->nachDemSchritt([this] { oeffnenWaehlen(); }); });

    setGeometry(5, 25, 1000, 400);
    // The rows need more than 1000 x 400: the maximum never falls below
    // that, so every row shows and the window-manager hints stay consistent.
    setMaximumSize(QSize(1000, 400).expandedTo(raster->totalMinimumSize()));
}

void Hauptfenster::closeEvent(QCloseEvent *ereignis)
{
    flaeche->quitnow();
    ereignis->accept();
}

void Hauptfenster::eingabenUebernehmen()
{
    for (QSpinBox *box : {anstecken, genesen, sterben, wander, mig, maxdist})
        box->interpretText();
}

void Hauptfenster::starten(const Fensterstart &start)
{
    if (start.zustand) {
        zustandLaden(*start.zustand);
        return;
    }
    if (start.saatzahl)
        flaeche->saatSetzen(*start.saatzahl);
    if (start.gitter)
        flaeche->gitterZeigen(*start.gitter);
}

std::int32_t Hauptfenster::saatzahl() const { return flaeche->saatzahl(); }

bool Hauptfenster::zustandLaden(const Modellzustand &z)
{
    if (!flaeche->zustandLaden(z))
        return false;
    // The model holds the saved values already. The controls only show
    // them: through their signals, B and Q would pass the correction one
    // after the other, and a pair valid together (B 900, Q 50 over the
    // defaults B 800, Q 150) would be corrected on the way.
    const Modellparameter &p = z.parameter;
    for (auto [box, wert] : {std::pair{anstecken, p.p}, std::pair{genesen, p.q}, std::pair{sterben, p.b},
                             std::pair{wander, p.periode}, std::pair{mig, p.mig},
                             std::pair{maxdist, p.maxdist}}) {
        const QSignalBlocker sperre(box);
        box->setValue(wert);
    }
    for (auto [box, wert] : {std::pair{periodisch, p.periodisch}, std::pair{fern, p.fern},
                             std::pair{fern2, p.weg}}) {
        const QSignalBlocker sperre(box);
        box->setChecked(wert);
    }
    // The progress label as the checkbox would have set it.
    flaeche->fernaendern(p.fern);
    return true;
}

QString Hauptfenster::zustandSpeichern(const QString &pfad)
{
    eingabenUebernehmen();
    const Ergebnis<Modellzustand> z = zustandVon(flaeche->modell(), flaeche->saatzahl());
    if (!z.gut())
        return QString::fromStdString(z.fehler);
    Ausgabedatei datei("Save state", pfad.toStdString());
    std::string fehler = datei.pruefen();
    if (fehler.empty())
        fehler = datei.schreiben(
            [&z](const std::string &arbeitspfad) { return textDateiSchreiben(arbeitspfad, zustandText(z.wert)); });
    return QString::fromStdString(fehler);
}

QString Hauptfenster::zustandOeffnen(const QString &pfad)
{
    const std::string datei = pfad.toStdString();
    const Ergebnis<Modellzustand> z = zustandsdateiLesen(datei);
    if (!z.gut())
        return QString::fromStdString(z.fehler);
    if (std::string f = fenstergitter::ausdehnungPruefen(datei, z.wert.spalten(), z.wert.zeilen()); !f.empty())
        return QString::fromStdString(f);
    zustandLaden(z.wert);
    *meldungen << "seed " << z.wert.saatzahl << " (from " << datei << ", step " << z.wert.schrittzahl << ")"
               << std::endl;
    return {};
}

namespace {
const QString zustandsfilter = QStringLiteral("Tollwut states (*.state);;All files (*)");
}

void Hauptfenster::speichernWaehlen()
{
    const QString pfad = QFileDialog::getSaveFileName(this, QStringLiteral("Save state"), QString(),
                                                      zustandsfilter);
    if (pfad.isEmpty())
        return;
    if (const QString fehler = zustandSpeichern(pfad); !fehler.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Save state"), fehler);
}

void Hauptfenster::oeffnenWaehlen()
{
    const QString pfad = QFileDialog::getOpenFileName(this, QStringLiteral("Load state"), QString(),
                                                      zustandsfilter);
    if (pfad.isEmpty())
        return;
    if (const QString fehler = zustandOeffnen(pfad); !fehler.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Load state"), fehler);
}
