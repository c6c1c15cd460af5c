// A single run of the runner, in-process: its rows and outputs are those of
// the run engine stepping the same model, and a signal ends it at a step
// boundary with every output written.

#include "einzellauf.h"

#include "gitterdatei.h"
#include "laufdatei.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string lesen(std::FILE *f)
{
    std::rewind(f);
    std::string text;
    char puffer[4096];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, f)) > 0;)
        text.append(puffer, n);
    return text;
}

std::string dateitext(const std::string &pfad)
{
    std::ifstream ein(pfad, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

Laufoptionen optionen(long long schritte)
{
    Laufoptionen o;
    o.saat = 11;
    o.schritte = schritte;
    o.parameter.spalten = 30;
    o.parameter.zeilen = 8;
    o.parameter.setzen("period", 2);
    return o;
}

// The rows and final grid of the same run, stepped by the engine alone.
std::pair<std::string, std::string> erwartet(const Laufoptionen &o, long long schritte)
{
    Laufbeschreibung l;
    l.parameter = o.parameter;
    l.saat = *o.saat;
    const auto m = modellAufsetzen(l);
    const std::int64_t gebiete = 30 * 8;
    std::string zeilen = statistik::laufkopf + statistik::laufzeile(0, m->zaehlen(), gebiete);
    for (long long i = 0; i < schritte; ++i) {
        m->schritt();
        zeilen += statistik::laufzeile(m->schrittzahl, m->zaehlen(), gebiete);
    }
    return {zeilen, gitterText(*m)};
}

} // namespace

class TestEinzellauf : public QObject
{
    Q_OBJECT

private slots:
    // To its end, and with a flag raised before the first step (SIGTERM):
    // the start's row, the outputs of step 0, and the signal's status.
    void zeilenUndGitter_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("schritte");
        QTest::addColumn<int>("status");
        QTest::newRow("bis zum Ende") << 0 << 9 << 0;
        QTest::newRow("Signal am Anfang") << 15 << 0 << 128 + 15;
    }
    void zeilenUndGitter()
    {
        QFETCH(int, signal);
        QFETCH(int, schritte);
        QFETCH(int, status);
        QTemporaryDir ordner;
        const Laufoptionen o = optionen(9);
        Einzelausgaben aus;
        aus.gitter = Ausgabedatei("--grid", ordner.filePath("ende.grid").toStdString());
        QVERIFY(aus.gitter.pruefen().empty());
        std::FILE *zeilen = std::tmpfile();
        const std::atomic<int> flagge{signal};
        QCOMPARE(einzellauf(o, std::make_shared<Anfang>(), aus, "PNG", flagge, zeilen), status);
        const auto [zeilenErwartet, gitterErwartet] = erwartet(o, schritte);
        QCOMPARE(lesen(zeilen), zeilenErwartet);
        QCOMPARE(dateitext(aus.gitter.pfad()), gitterErwartet);
        std::fclose(zeilen);
    }
};

QTEST_GUILESS_MAIN(TestEinzellauf)
#include "test_einzellauf.moc"
