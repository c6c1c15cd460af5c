// The JSON records of a run and of an ensemble, read back as JSON.

#include "laufbericht.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

namespace
{

// Parses the text and aborts the run unless it is a JSON object, so the field checks never run on
// an empty object.
QJsonObject gelesen(const std::string &text)
{
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(text), &fehler);
    if (fehler.error != QJsonParseError::NoError || !d.isObject())
        qFatal("no JSON object: %s", qPrintable(fehler.errorString()));
    return d.object();
}

// p, maxdist, period and long_range are left unset here; gemeinsamPruefen expects 400, 60, 6 and
// true for them, the values a fresh Modellparameter carries.
Modellparameter beispielparameter()
{
    Modellparameter p;
    p.q = 150;
    p.b = 849;
    p.mig = 25000;
    p.periodisch = true;
    p.weg = false;
    // Seven walk values, written as a JSON array in this order.
    p.wanderung = {1, 2, 3, 4, 5, 6, 1000};
    return p;
}

// 12:30:05 at UTC+2 is 10:30:05 UTC.
QDateTime beginn()
{
    // QTimeZone(7200) is an offset of 7200 seconds, two hours east of UTC.
    return QDateTime(QDate(2025, 3, 1), QTime(12, 30, 5), QTimeZone(7200));
}

// Checks the fields the run and ensemble records share.
void gemeinsamPruefen(const QJsonObject &o)
{
    QCOMPARE(o["program"].toString(), "tollwut-batch");
    QCOMPARE(o["version"].toString(), "1.5");
    // Seed and steps sit at the top of their ranges; steps 4294967295 exceeds int, so it is read
    // with toInteger.
    QCOMPARE(o["seed"].toInteger(), 2147483646);
    QCOMPARE(o["steps"].toInteger(), 4294967295LL);
    QCOMPARE(o["columns"].toInt(), 4000);
    QCOMPARE(o["rows"].toInt(), 1);
    QCOMPARE(o["p"].toInt(), 400);
    QCOMPARE(o["q"].toInt(), 150);
    QCOMPARE(o["b"].toInt(), 849);
    QCOMPARE(o["mig"].toInt(), 25000);
    QCOMPARE(o["maxdist"].toInt(), 60);
    QCOMPARE(o["period"].toInt(), 6);
    QCOMPARE(o["long_range"], QJsonValue(true));
    QCOMPARE(o["way"], QJsonValue(false));
    QCOMPARE(o["periodic"], QJsonValue(true));
    QCOMPARE(o["walk"].toArray(), (QJsonArray{1, 2, 3, 4, 5, 6, 1000}));
    // The start time is written in UTC, marked with Z.
    QCOMPARE(o["started"].toString(), "2025-03-01T10:30:05Z");
    // 12.25 is exact in binary, so an exact comparison is sound.
    QCOMPARE(o["seconds"].toDouble(), 12.25);
}

// The keys both records carry. Each test adds its own keys, sorts the list and compares it with
// QJsonObject's sorted keys, so an extra or a missing key fails.
const QStringList parameterschluessel{
    "program", "version", "seed",   "steps",      "start", "columns",  "rows", "p",       "q",      "b",
    "mig",     "maxdist", "period", "long_range", "way",   "periodic", "walk", "started", "seconds"};

} // namespace

class TstLaufbericht : public QObject
{
    Q_OBJECT

private slots:
    void lauf();
    void ensemble();
};

void TstLaufbericht::lauf()
{
    Laufbericht b;
    b.programm = "tollwut-batch";
    b.version = "1.5";
    b.saat = 2147483646;
    b.schritte = 4294967295u;
    // Quotes in the start name check that the string is escaped into valid JSON.
    b.start = "start \"1\".png";
    b.spalten = 4000;
    b.zeilen = 1;
    b.parameter = beispielparameter();
    b.begonnen = beginn();
    b.sekunden = 12.25;
    b.zaehlung = {3990, 7, 3};
    // Continued from step 300 of seed 7 and cut short by a signal.
    b.ersterSchritt = 300;
    b.letzterSchritt = 1710;
    b.unterbrochen = true;
    b.geschichte = Laufbericht::Geschichte{7, 300};
    const std::string text = laufberichtJson(b);
    // The record ends with a newline.
    QVERIFY(text.back() == '\n');
    const QJsonObject o = gelesen(text);
    gemeinsamPruefen(o);
    QCOMPARE(o["start"].toString(), "start \"1\".png");
    QCOMPARE(o["healthy"].toInt(), 3990);
    QCOMPARE(o["infected"].toInt(), 7);
    QCOMPARE(o["dead"].toInt(), 3);
    QCOMPARE(o["first_step"].toInteger(), 300);
    QCOMPARE(o["last_step"].toInteger(), 1710);
    QCOMPARE(o["interrupted"], QJsonValue(true));
    QCOMPARE(o["history"].toObject(), (QJsonObject{{"seed", 7}, {"step", 300}}));
    QStringList schluessel = parameterschluessel
                             + QStringList{"healthy", "infected", "dead", "first_step", "last_step", "interrupted",
                                           "history"};
    schluessel.sort();
    // Compared after sorting the expected list, since QJsonObject returns its keys sorted.
    QCOMPARE(o.keys(), schluessel);
}

void TstLaufbericht::ensemble()
{
    Ensemblebericht b;
    b.programm = "tollwut-batch";
    b.version = "1.5";
    b.saat = 2147483646;
    b.replikate = 64;
    b.jobs = 2;
    b.schritte = 4294967295u;
    b.start = "line";
    b.spalten = 4000;
    b.zeilen = 1;
    b.parameter = beispielparameter();
    b.begonnen = beginn();
    b.sekunden = 12.25;
    // A fresh start: no history.
    b.letzterSchritt = 4294967295u;
    const QJsonObject o = gelesen(ensembleberichtJson(b));
    gemeinsamPruefen(o);
    QCOMPARE(o["start"].toString(), "line");
    QCOMPARE(o["replicates"].toInt(), 64);
    QCOMPARE(o["jobs"].toInt(), 2);
    QCOMPARE(o["first_step"].toInteger(), 0);
    QCOMPARE(o["last_step"].toInteger(), 4294967295LL);
    QStringList schluessel = parameterschluessel + QStringList{"replicates", "jobs", "first_step", "last_step"};
    schluessel.sort();
    QCOMPARE(o.keys(), schluessel);
}

QTEST_APPLESS_MAIN(TstLaufbericht)
#include "tst_laufbericht.moc"
