// The run engine: set-up by the parameter table's rules, the step loop and
// what its observers see, and where it stops.

#include "lauf.h"

#include "gitterhilfe.h"

#include <QtTest>

#include <atomic>
#include <vector>

namespace {

// Records what the engine tells an observer; optionally ends the run or a
// pass, or raises a stop flag, at a chosen step.
struct Protokoll : Laufbeobachter {
    std::vector<unsigned> begonnen, festgehalten;
    std::vector<Fuchsmodell::Zaehlung> zaehlungen;
    std::vector<int> spalten;
    unsigned endeNach = 0;            // festhalten false after this step
    unsigned passAbbruchBei = 0;      // the pass of this step ends at column 2
    std::atomic<int> *flagge = nullptr;
    unsigned flaggeNach = 0;

    void schrittBeginnt(Fuchsmodell &m) override { begonnen.push_back(m.schrittzahl); }
    bool spalte(Fuchsmodell &m, const Fuchsmodell::Spaltenmeldung &s) override
    {
        spalten.push_back(s.spalte);
        return !(passAbbruchBei == m.schrittzahl && s.spalte == 2);
    }
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z) override
    {
        festgehalten.push_back(m.schrittzahl);
        zaehlungen.push_back(z);
        if (flagge && m.schrittzahl == flaggeNach)
            *flagge = 15;
        return endeNach == 0 || m.schrittzahl < endeNach;
    }
};

Laufbeschreibung beschreibung(std::int64_t saat)
{
    Laufbeschreibung l;
    l.saat = saat;
    l.parameter.spalten = 12;
    l.parameter.zeilen = 5;
    l.parameter.setzen("period", 2);
    return l;
}

bool gleich(const Fuchsmodell &a, const Fuchsmodell &b)
{
    return gitterLesen(a, a.aktuell()) == gitterLesen(b, b.aktuell()) && a.generator.saat == b.generator.saat
           && a.schrittzahl == b.schrittzahl;
}

} // namespace

class TstLauf : public QObject
{
    Q_OBJECT

private slots:
    // Defaults are set as values, P, B and Q through the setters in that
    // order, so that a B given alone corrects the default Q as the window
    // would; a state keeps what it does not get.
    void aufsetzen()
    {
        Laufbeschreibung l = beschreibung(7);
        l.parameter.setzen("b", 900);
        std::vector<std::string> korrekturen;
        const auto m = modellAufsetzen(l, [&](const std::string &meldung) { korrekturen.push_back(meldung); });
        QCOMPARE(m->spalten, 12);
        QCOMPARE(m->p, 0.4);
        QCOMPARE(m->b, 0.9);
        // B 900 with the default Q 150 would pass 1000 per mille: the
        // setter corrects Q to 99, as the window's box shows it.
        QCOMPARE(korrekturen.size(), std::size_t{1});
        QVERIFY2(korrekturen[0].rfind("Q corrected to 99:", 0) == 0, korrekturen[0].c_str());
        QCOMPARE(m->wanderperiode, 2);
        QCOMPARE(m->mig, parameter::mig.vorgabe);
        QCOMPARE(m->generator.saat, -7);
        QCOMPARE(gitterLesen(*m, m->aktuell())[0], QStringLiteral("100000000000"));
    }

    // The loop is the model's own step, watched: the same grids and draws
    // as stepping by hand, the start and every step seen once, each step's
    // counter already advanced when it begins, and the counts those of the
    // grid after it.
    void gleichHaendisch()
    {
        const auto gelaufen = modellAufsetzen(beschreibung(3));
        const auto haendisch = modellAufsetzen(beschreibung(3));
        Lauf lauf(*gelaufen);
        Protokoll p;
        lauf.beobachten(p);
        QVERIFY(lauf.anfangFesthalten());
        const Laufende e = lauf.laufen(5);
        for (int i = 0; i < 5; ++i)
            haendisch->schritt();
        QVERIFY(gleich(*gelaufen, *haendisch));
        QCOMPARE(e.grund, Laufende::Grund::fertig);
        QCOMPARE(e.schritte, std::uint64_t{5});
        QCOMPARE(p.begonnen, (std::vector<unsigned>{1, 2, 3, 4, 5}));
        QCOMPARE(p.festgehalten, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
        const Fuchsmodell::Zaehlung z = haendisch->zaehlen();
        QCOMPARE(p.zaehlungen.back().infiziert, z.infiziert);
        QCOMPARE(p.zaehlungen.back().tot, z.tot);
        // Passes at steps 2 and 4, every column told.
        QCOMPARE(p.spalten.size(), std::size_t{24});
    }

    // Ends: an observer, a flag raised between steps (a signal), a column
    // hook cutting its pass short; each at a step boundary.
    void enden()
    {
        {
            const auto m = modellAufsetzen(beschreibung(3));
            Lauf lauf(*m);
            Protokoll p;
            p.endeNach = 3;
            lauf.beobachten(p);
            const Laufende e = lauf.laufen(10);
            QCOMPARE(e.grund, Laufende::Grund::beendet);
            QCOMPARE(e.schritte, std::uint64_t{3});
        }
        {
            const auto m = modellAufsetzen(beschreibung(3));
            std::atomic<int> flagge{0};
            Lauf lauf(*m);
            Protokoll p;
            p.flagge = &flagge;
            p.flaggeNach = 4;
            lauf.beobachten(p);
            const Laufende e = lauf.laufen(10, &flagge);
            QCOMPARE(e.grund, Laufende::Grund::angehalten);
            QCOMPARE(e.schritte, std::uint64_t{4});
            QCOMPARE(m->schrittzahl, 4u);
        }
        {
            // The pass of step 2 ends before column 2: its later columns are
            // never walked, so fewer draws than the full pass.
            const auto geschnitten = modellAufsetzen(beschreibung(3));
            const auto ganz = modellAufsetzen(beschreibung(3));
            Lauf lauf(*geschnitten);
            Protokoll p;
            p.passAbbruchBei = 2;
            lauf.beobachten(p);
            lauf.laufen(2);
            Lauf(*ganz).laufen(2);
            QCOMPARE(p.spalten, (std::vector<int>{0, 1, 2}));
            QVERIFY(geschnitten->generator.saat != ganz->generator.saat);
        }
    }

    // No infected territory left: the run stops after that step, unless it
    // was the last asked for anyway. With certain death and no infection,
    // the infected first column dies in step 1.
    void aussterben_data()
    {
        QTest::addColumn<int>("schritte");
        QTest::addColumn<int>("grund");
        QTest::newRow("vor dem Ende") << 5 << int(Laufende::Grund::ausgestorben);
        QTest::newRow("im letzten Schritt") << 1 << int(Laufende::Grund::fertig);
    }
    void aussterben()
    {
        QFETCH(int, schritte);
        QFETCH(int, grund);
        Laufbeschreibung l = beschreibung(3);
        l.parameter.setzen("p", 0);
        l.parameter.setzen("q", 0);
        l.parameter.setzen("b", 1000);
        l.parameter.setzen("long_range", 0);
        const auto m = modellAufsetzen(l);
        Lauf lauf(*m);
        lauf.stopBeiAussterben = true;
        Protokoll p;
        lauf.beobachten(p);
        const Laufende e = lauf.laufen(static_cast<std::uint64_t>(schritte));
        QCOMPARE(int(e.grund), grund);
        QCOMPARE(e.schritte, std::uint64_t{1});
        QCOMPARE(p.zaehlungen.back().infiziert, 0);
    }
};

QTEST_APPLESS_MAIN(TstLauf)
#include "tst_lauf.moc"
