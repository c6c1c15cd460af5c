#include "laufbericht.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace
{

// What both records share; numbers up to 2^53 are exact in JSON's doubles,
// and the largest here (a step count below 2^32) is far below.
QJsonObject gemeinsam(const std::string &programm, const std::string &version, std::int64_t saat,
                      std::uint64_t schritte, const std::string &start, int spalten, int zeilen,
                      const Modellparameter &p, const QDateTime &begonnen, double sekunden)
{
    QJsonArray wanderung;
    for (const int w : p.wanderung)
        wanderung.append(w);
    return QJsonObject{
        {"program", QString::fromStdString(programm)},
        {"version", QString::fromStdString(version)},
        {"seed", static_cast<qint64>(saat)},
        {"steps", static_cast<qint64>(schritte)},
        {"start", QString::fromStdString(start)},
        {"columns", spalten},
        {"rows", zeilen},
        {"p", p.p},
        {"q", p.q},
        {"b", p.b},
        {"mig", p.mig},
        {"maxdist", p.maxdist},
        {"period", p.periode},
        {"long_range", p.fern},
        {"way", p.weg},
        {"periodic", p.periodisch},
        {"walk", wanderung},
        {"started", begonnen.toUTC().toString(Qt::ISODate)},
        {"seconds", sekunden},
    };
}

// The measures' columns as keys: numbers as numbers, empty fields null.
void messungenEinfuegen(QJsonObject &o, const std::string &csv, double km, double tage)
{
    if (csv.empty())
        return;
    o.insert("km_per_territory", km);
    o.insert("days_per_step", tage);
    const QStringList zeilen = QString::fromStdString(csv).split('\n');
    const QStringList namen = zeilen.value(0).split(','), werte = zeilen.value(1).split(',');
    for (qsizetype i = 0; i < namen.size(); ++i) {
        const QString w = werte.value(i);
        bool zahl = false;
        const double d = w.toDouble(&zahl);
        o.insert(namen[i], w.isEmpty() ? QJsonValue() : zahl ? QJsonValue(d) : QJsonValue(w));
    }
}

std::string text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace

std::string laufberichtJson(const Laufbericht &b)
{
    QJsonObject o = gemeinsam(b.programm, b.version, b.saat, b.schritte, b.start, b.spalten, b.zeilen,
                              b.parameter, b.begonnen, b.sekunden);
    o.insert("healthy", b.zaehlung.gesund);
    o.insert("infected", b.zaehlung.infiziert);
    o.insert("dead", b.zaehlung.tot);
    messungenEinfuegen(o, b.messungen, b.kmJeGebiet, b.tageJeSchritt);
    return text(o);
}

std::string ensembleberichtJson(const Ensemblebericht &b)
{
    QJsonObject o = gemeinsam(b.programm, b.version, b.saat, b.schritte, b.start, b.spalten, b.zeilen,
                              b.parameter, b.begonnen, b.sekunden);
    o.insert("replicates", b.replikate);
    o.insert("jobs", b.jobs);
    messungenEinfuegen(o, b.messungen, b.kmJeGebiet, b.tageJeSchritt);
    return text(o);
}
