// The random source: the minimal standard generator and its shuffle table.
// Expected values come from the published algorithm, rebuilt here on its
// own table with Schrage's step, or straight from the 64-bit definition.

#include "zufall.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_DECLARE_METATYPE(Zufallszustand)

namespace {

constexpr double kappe = 0.99999988079071044921875; // 1 - 2^-23
constexpr double skala = 4.656612875245797e-10;      // 1 / (2^31 - 1)
constexpr std::int32_t modul = 2147483647;

std::int32_t perDefinition(std::int32_t s)
{
    return static_cast<std::int32_t>(std::int64_t{16807} * s % modul);
}

std::int32_t potenz(std::int64_t basis, std::int64_t exponent)
{
    std::int64_t ergebnis = 1;
    basis %= modul;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1)
            ergebnis = ergebnis * basis % modul;
        basis = basis * basis % modul;
    }
    return static_cast<std::int32_t>(ergebnis);
}

// The seed whose next step is `ziel`.
std::int32_t vorgaenger(std::int32_t ziel)
{
    const std::int64_t inverses = potenz(16807, modul - 2);
    return static_cast<std::int32_t>(ziel * inverses % modul);
}

// The published shuffle, with a table of its own.
struct Referenz
{
    std::int32_t tabelle[32];
    std::int32_t wert;
    std::int32_t saat;

    explicit Referenz(std::int32_t start) : saat(start)
    {
        for (int i = 0; i < 8; ++i)
            saat = zufallsdetail::schrittNachSchrage(saat);
        for (int j = 31; j >= 0; --j) {
            saat = zufallsdetail::schrittNachSchrage(saat);
            tabelle[j] = saat;
        }
        wert = tabelle[0];
    }

    double ziehen()
    {
        saat = zufallsdetail::schrittNachSchrage(saat);
        const int j = wert / 67108864;
        wert = tabelle[j];
        tabelle[j] = saat;
        const double r = wert * skala;
        return r > kappe ? kappe : r;
    }
};

constexpr int folgenlaenge = 5000;

// Child mode: the first draws of a process whose table nobody touched yet.
int frischZiehen(std::int32_t saat)
{
    for (int i = 0; i < 50; ++i)
        std::printf("%.17g\n", zufall(&saat));
    std::printf("%d\n", saat);
    return 0;
}

} // namespace

class TstZufall : public QObject
{
    Q_OBJECT

private slots:
    void pruefwert();
    void schnellerSchrittExakt();
    void ersteZiehungAusDerTabelle();
    void neuStartAbEins_data();
    void neuStartAbEins();
    void negativeSaatStartetNeu_data();
    void negativeSaatStartetNeu();
    void modulAlsSaat();
    void frischeTabelleStartetAbEins();
    void positiveSaatZiehtEinenSchritt();
    void randwerte();
    void schwelle_data();
    void schwelle();
    void eigenerZustand();
    void gueltigerZustand_data();
    void gueltigerZustand();
};

void TstZufall::pruefwert()
{
    std::int32_t schnell = 1, schrage = 1;
    for (int i = 0; i < 10000; ++i) {
        schnell = zufallsdetail::schritt(schnell);
        schrage = zufallsdetail::schrittNachSchrage(schrage);
    }
    QCOMPARE(schnell, 1043618065);
    QCOMPARE(schrage, 1043618065);
}

void TstZufall::schnellerSchrittExakt()
{
    std::vector<std::int32_t> saaten = {1, 2, 3, 16807, 127772, 127773, 127774,
                                        modul - 2, modul - 3, 1 << 30, (1 << 30) - 1,
                                        (1 << 30) + 1, 1 << 26, 67108863, 1407677000};
    // Around every multiple of the Schrage quotient, where its correction flips.
    for (std::int64_t v = 127773; v < modul; v += 127773)
        for (std::int64_t d = -1; d <= 1; ++d)
            if (v + d >= 1 && v + d <= modul - 2)
                saaten.push_back(static_cast<std::int32_t>(v + d));
    // And long runs of the generator itself from both ends of the range.
    for (std::int32_t start : {1, modul - 2}) {
        std::int32_t s = start;
        for (int i = 0; i < 300000; ++i) {
            saaten.push_back(s);
            s = perDefinition(s);
        }
    }
    for (std::int32_t s : saaten) {
        const std::int32_t erwartet = perDefinition(s);
        if (zufallsdetail::schritt(s) != erwartet || zufallsdetail::schrittNachSchrage(s) != erwartet)
            QFAIL(qPrintable(QStringLiteral("step differs for seed %1").arg(s)));
    }
}

void TstZufall::ersteZiehungAusDerTabelle()
{
    // Plain values 1..41 from the seed 1; the table holds the 9th (slot 31)
    // to the 40th (slot 0), and the 40th picks the slot of the first output.
    std::vector<std::int32_t> v(42);
    v[0] = 1;
    for (int i = 1; i <= 41; ++i)
        v[i] = zufallsdetail::schritt(v[i - 1]);
    const int slot = v[40] / (1 << 26);
    const double erwartet = v[40 - slot] * skala;

    std::int32_t saat = -1;
    QCOMPARE(zufall(&saat), erwartet);
    QCOMPARE(saat, v[41]);
}

void TstZufall::neuStartAbEins_data()
{
    QTest::addColumn<std::int32_t>("saat");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("INT_MIN") << std::int32_t{INT_MIN};
}

void TstZufall::neuStartAbEins()
{
    QFETCH(std::int32_t, saat);
    std::int32_t anderes = -4711; // some earlier use of the table
    for (int i = 0; i < 100; ++i)
        zufall(&anderes);

    Referenz ref(1);
    for (int i = 0; i < folgenlaenge; ++i)
        QCOMPARE(zufall(&saat), ref.ziehen());
    QCOMPARE(saat, ref.saat);
}

void TstZufall::negativeSaatStartetNeu_data()
{
    QTest::addColumn<std::int32_t>("saat");
    QTest::newRow("-2") << -2;
    QTest::newRow("-127773") << -127773;
    QTest::newRow("-1765000000") << -1765000000;
    QTest::newRow("-(2^31-2)") << -(modul - 2);
}

void TstZufall::negativeSaatStartetNeu()
{
    QFETCH(std::int32_t, saat);
    Referenz ref(-saat);
    for (int lauf = 0; lauf < 2; ++lauf) {
        // The second round starts on a table that the first one left used.
        std::int32_t s = saat;
        Referenz r = ref;
        for (int i = 0; i < folgenlaenge; ++i)
            QCOMPARE(zufall(&s), r.ziehen());
        QCOMPARE(s, r.saat);
    }
}

void TstZufall::modulAlsSaat()
{
    // -(2^31 - 1) (minus the calendar time early in 2038) initialises from
    // the modulus itself, which the step maps to 0: the whole table is 0 and
    // so is the first result. The seed is then 0, and the next draw starts
    // afresh from 1.
    std::int32_t s = -modul;
    QCOMPARE(zufall(&s), 0.0);
    QCOMPARE(s, 0);
    Referenz ref(1);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(zufall(&s), ref.ziehen());
}

void TstZufall::frischeTabelleStartetAbEins()
{
    // Only the first draw of a process meets an untouched table, so each
    // seed gets a process of its own.
    Referenz ref(1);
    QStringList erwartet;
    for (int i = 0; i < 50; ++i)
        erwartet << QString::number(ref.ziehen(), 'g', 17);
    erwartet << QString::number(ref.saat);

    for (const char *saat : {"-1", "0", "5", "2147483646"}) {
        QProcess kind;
        kind.start(QCoreApplication::applicationFilePath(), {"--frisch", saat});
        QVERIFY(kind.waitForFinished(30000));
        QCOMPARE(kind.exitCode(), 0);
        const QStringList zeilen =
            QString::fromLatin1(kind.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(zeilen, erwartet);
    }
}

void TstZufall::positiveSaatZiehtEinenSchritt()
{
    std::int32_t start = -99;
    zufall(&start);
    // Once the table is set up, a positive seed is one plain step per draw
    // and never restarts the table.
    Referenz ref(99);
    ref.ziehen();
    std::int32_t s = 123456789;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t vorher = s;
        ref.saat = vorher; // the reference's table follows the same stream
        QCOMPARE(zufall(&s), ref.ziehen());
        QCOMPARE(s, zufallsdetail::schritt(vorher));
    }
}

void TstZufall::randwerte()
{
    std::int32_t start = -31337;
    zufall(&start);

    // Put the largest and the smallest value of the generator into the table
    // and draw until it comes out: the largest is capped, the smallest is
    // 1 / (2^31 - 1), never 0.
    struct Fall { std::int32_t wert; double erwartet; };
    for (const Fall fall : {Fall{modul - 1, kappe}, Fall{1, skala}}) {
        std::int32_t s = vorgaenger(fall.wert);
        QCOMPARE(zufallsdetail::schritt(s), fall.wert);
        bool gesehen = false;
        for (int i = 0; i < 20000 && !gesehen; ++i)
            gesehen = zufall(&s) == fall.erwartet;
        QVERIFY2(gesehen, qPrintable(QString::number(fall.wert)));
    }

    std::int32_t s = -2024;
    for (int i = 0; i < 2000000; ++i) {
        const double r = zufall(&s);
        if (!(r > 0 && r <= kappe))
            QFAIL(qPrintable(QStringLiteral("draw %1 gives %2").arg(i).arg(r, 0, 'g', 17)));
    }
}

void TstZufall::schwelle_data()
{
    // The bound is the least table entry whose deviate fails "deviate < p".
    // Where it is known exactly it is given; -1 means "only check the edges".
    QTest::addColumn<double>("p");
    QTest::addColumn<bool>("alsFloat");
    QTest::addColumn<qint64>("grenze");
    QTest::newRow("0: no entry passes") << 0.0 << false << qint64{0};
    QTest::newRow("0.001") << 0.001 << false << qint64{-1};
    QTest::newRow("0.4") << 0.4 << false << qint64{-1};
    // w / (2^31 - 1) < 1/2 exactly for w <= 2^30 - 1.
    QTest::newRow("0.5") << 0.5 << false << (qint64{1} << 30);
    QTest::newRow("0.999: below the cap") << 0.999 << false << qint64{-1};
    QTest::newRow("1: every entry passes, the cap is below 1") << 1.0 << false << qint64{INT32_MAX};
    // p equal to the deviate of an entry: that entry fails, the one below passes.
    QTest::newRow("exactly a deviate") << zufallsdetail::ausgabe(123456789) << false
                                       << qint64{123456789};
    QTest::newRow("0.4 narrowed to float") << 0.4 << true << qint64{-1};
}

void TstZufall::schwelle()
{
    QFETCH(double, p);
    QFETCH(bool, alsFloat);
    QFETCH(qint64, grenze);

    const auto unter = [p, alsFloat](double r) {
        return alsFloat ? static_cast<float>(r) < p : r < p;
    };
    const std::int32_t g = schwelleZu(unter);
    if (grenze >= 0)
        QCOMPARE(qint64{g}, grenze);
    if (g > 0)
        QVERIFY(unter(zufallsdetail::ausgabe(g - 1)));
    if (g < INT32_MAX)
        QVERIFY(!unter(zufallsdetail::ausgabe(g)));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--frisch") == 0)
        return frischZiehen(static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10)));
    QCoreApplication app(argc, argv);
    TstZufall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zufall.moc"

namespace {

double ziehe(Zufallszustand &g)
{
    Zufallsquelle z = Zufallsquelle::aus(g);
    const double r = z.ziehen();
    z.ablegen(g);
    return r;
}

} // namespace

void TstZufall::eigenerZustand()
{
    // Two states drawing in turn give each the stream of its seed alone, the
    // process-wide table is left alone, and a copy goes on as the original.
    std::int32_t frei = -77;
    zufall(&frei);
    const Zufallszustand prozess = zufallsdetail::prozesszustand;

    Zufallszustand a, b;
    a.saat = -1765000000;
    b.saat = -42;
    Referenz ra(1765000000), rb(42);
    for (int i = 0; i < folgenlaenge; ++i) {
        QCOMPARE(ziehe(a), ra.ziehen());
        QCOMPARE(ziehe(b), rb.ziehen());
    }
    QVERIFY(zufallsdetail::prozesszustand == prozess);

    Zufallszustand kopie = a;
    for (int i = 0; i < 100; ++i)
        QCOMPARE(ziehe(kopie), ziehe(a));
    QVERIFY(kopie == a);
}

void TstZufall::gueltigerZustand_data()
{
    QTest::addColumn<Zufallszustand>("zustand");
    QTest::addColumn<bool>("gueltig");

    Zufallszustand frisch;
    frisch.saat = -5;
    Zufallszustand eingerichtet = frisch;
    ziehe(eingerichtet);
    QTest::newRow("untouched") << Zufallszustand{} << true;
    QTest::newRow("negative seed, no table") << frisch << true;
    QTest::newRow("set up") << eingerichtet << true;

    Zufallszustand z = frisch;
    z.saat = 5;
    QTest::newRow("positive seed, no table") << z << false;
    z = frisch;
    z.misch = 3;
    QTest::newRow("last value without table") << z << false;
    z = eingerichtet;
    z.tabelle[31] = 0;
    QTest::newRow("one entry 0") << z << false;
    z = eingerichtet;
    z.tabelle[0] = modul;
    QTest::newRow("entry = modulus") << z << false;
    z = eingerichtet;
    z.misch = -1;
    QTest::newRow("negative last value") << z << false;
    z = eingerichtet;
    z.saat = 0;
    QTest::newRow("seed 0 with table") << z << false;
    z = frisch;
    z.saat = -(modul - 1);
    QTest::newRow("lowest seed word a run starts from") << z << true;
    z.saat = -modul; // would set the table up from the modulus: all zeros
    QTest::newRow("seed word -modulus") << z << false;
    z.saat = INT_MIN;
    QTest::newRow("seed word INT_MIN") << z << false;
}

void TstZufall::gueltigerZustand()
{
    QFETCH(Zufallszustand, zustand);
    QFETCH(bool, gueltig);
    QCOMPARE(zustand.gueltig(), gueltig);
}
