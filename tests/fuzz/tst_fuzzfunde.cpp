// Replays the inputs in tests/fuzz: every stored finding (regressions/)
// must now be refused cleanly, and every seed of the corpora (corpus/)
// must pass the readers' checks, here in the normal build and under its
// sanitizers.

#include "leser.h"

#include <QtTest>

namespace {

struct Eintrag
{
    const char *name;
    fuzz::Leser leser;
};

const Eintrag lesertabelle[] = {
    {"gitterdatei", fuzz::gitterdatei},
    {"bilddatei", fuzz::bilddatei},
    {"zustand", fuzz::zustand},
    {"laufdatei", fuzz::laufdatei},
    {"befehlszeile", fuzz::befehlszeile},
    {"design", fuzz::design},
    {"plan", fuzz::plan},
};

fuzz::Leser leserZu(const QString &name)
{
    for (const Eintrag &e : lesertabelle)
        if (name == QLatin1String(e.name))
            return e.leser;
    return nullptr;
}

QDir ablage(const char *teil) { return QDir(QStringLiteral(TOLLWUT_FUZZABLAGE "/") + QLatin1String(teil)); }

// One row per file in <teil>/<reader>/; how many.
int zeilen(const char *teil)
{
    int anzahl = 0;
    QTest::addColumn<QString>("leser");
    QTest::addColumn<QString>("datei");
    const QDir d = ablage(teil);
    for (const QString &leser : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QFileInfo &f : QDir(d.filePath(leser)).entryInfoList(QDir::Files, QDir::Name))
            ++anzahl, QTest::newRow(qPrintable(leser + '/' + f.fileName())) << leser << f.filePath();
    return anzahl;
}

fuzz::Befund lesen(const QString &leser, const QString &datei)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("%s: cannot open", qPrintable(datei));
    const QByteArray bytes = f.readAll();
    return leserZu(leser)(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()));
}

} // namespace

class TstFuzzfunde : public QObject
{
    Q_OBJECT

private slots:
    void ordner();
    void funde_data();
    void funde();
    void korpus_data();
    void korpus();
};

// A folder named after no reader would be skipped silently, and so would
// a reader without seeds.
void TstFuzzfunde::ordner()
{
    for (const char *teil : {"corpus", "regressions"})
        for (const QString &leser : ablage(teil).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(leserZu(leser), qPrintable(QString(teil) + '/' + leser + ": no such reader"));
    for (const Eintrag &e : lesertabelle)
        QVERIFY2(!QDir(ablage("corpus").filePath(e.name)).isEmpty(QDir::Files), e.name);
}

void TstFuzzfunde::funde_data()
{
    if (zeilen("regressions") == 0)
        QSKIP("no findings stored");
}

void TstFuzzfunde::funde()
{
    QFETCH(QString, leser);
    QFETCH(QString, datei);
    const fuzz::Befund b = lesen(leser, datei);
    QVERIFY(!b.angenommen);
    QVERIFY(!b.meldung.empty());
}

void TstFuzzfunde::korpus_data() { zeilen("corpus"); }

void TstFuzzfunde::korpus()
{
    QFETCH(QString, leser);
    QFETCH(QString, datei);
    const fuzz::Befund b = lesen(leser, datei);
    QCOMPARE(b.meldung.empty(), b.angenommen);
}

QTEST_APPLESS_MAIN(TstFuzzfunde)
#include "tst_fuzzfunde.moc"
