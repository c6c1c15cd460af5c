/*
 * Turns a single-run or ensemble record into indented JSON text. Both records take their shared
 * keys from gemeinsam and their step counters from schritteEintragen, then add their own fields.
 * Finally messungenEinfuegen spreads the CSV measures into keys of their own.
 */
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
    QJsonObject o{
        {"program", QString::fromStdString(programm)},
        {"version", QString::fromStdString(version)},
        {"seed", static_cast<qint64>(saat)},
        {"steps", static_cast<qint64>(schritte)},
        {"start", QString::fromStdString(start)},
        {"columns", spalten},
        {"rows", zeilen},
    };
    // Every parameter by its key, the walk's seven as one list.
    QJsonArray wanderung;
    // The walk array follows the order in which parameterfelder lists the walk values; switches
    // become booleans and every other parameter a number.
    for (const Parameterfeld &f : parameterfelder()) {
        if (parameter::istWanderwert(*f.parameter))
            wanderung.append(f.lesen(p));
        else if (parameter::istSchalter(*f.parameter))
            o.insert(f.parameter->schluessel, f.lesen(p) != 0);
        else
            o.insert(f.parameter->schluessel, f.lesen(p));
    }
    o.insert("walk", wanderung);
    // The time is converted to UTC before formatting, so the text carries a Z whatever the local
    // zone.
    o.insert("started", begonnen.toUTC().toString(Qt::ISODate));
    o.insert("seconds", sekunden);
    return o;
}

void schritteEintragen(QJsonObject &o, std::uint64_t erster, std::uint64_t letzter,
                       const std::optional<Laufbericht::Geschichte> &g)
{
    // The 64-bit counters are cast to qint64, the widest integer QJsonValue takes.
    o.insert("first_step", static_cast<qint64>(erster));
    o.insert("last_step", static_cast<qint64>(letzter));
    // Without a saved history the key is left out entirely rather than written as null.
    if (g)
        o.insert("history", QJsonObject{{"seed", static_cast<qint64>(g->saat)},
                                        {"step", static_cast<qint64>(g->schritt)}});
}

// The measures' columns as keys: numbers as numbers, empty fields null.
void messungenEinfuegen(QJsonObject &o, const std::string &csv, double km, double tage)
{
    // With no measures, neither the scale keys nor any column key is written.
    if (csv.empty())
        return;
    o.insert("km_per_territory", km);
    o.insert("days_per_step", tage);
    const QStringList zeilen = QString::fromStdString(csv).split('\n');
    // value() gives an empty string past the end, so a missing row or a short row yields null
    // fields instead of a failure.
    const QStringList namen = zeilen.value(0).split(','), werte = zeilen.value(1).split(',');
    for (qsizetype i = 0; i < namen.size(); ++i) {
        const QString w = werte.value(i);
        bool zahl = false;
        const double d = w.toDouble(&zahl);
        // Example: header a,b,c with row 3.5,,yes gives a: 3.5, b: null, c: "yes".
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
    schritteEintragen(o, b.ersterSchritt, b.letzterSchritt, b.geschichte);
    o.insert("interrupted", b.unterbrochen);
    o.insert("healthy", b.zaehlung.gesund);
    o.insert("infected", b.zaehlung.infiziert);
    o.insert("dead", b.zaehlung.tot);
    // Measures go in last, so a column named like an earlier key such as seed replaces that key's
    // value.
    messungenEinfuegen(o, b.messungen, b.kmJeGebiet, b.tageJeSchritt);
    return text(o);
}

std::string ensembleberichtJson(const Ensemblebericht &b)
{
    QJsonObject o = gemeinsam(b.programm, b.version, b.saat, b.schritte, b.start, b.spalten, b.zeilen,
                              b.parameter, b.begonnen, b.sekunden);
    schritteEintragen(o, b.ersterSchritt, b.letzterSchritt, b.geschichte);
    o.insert("replicates", b.replikate);
    o.insert("jobs", b.jobs);
    messungenEinfuegen(o, b.messungen, b.kmJeGebiet, b.tageJeSchritt);
    return text(o);
}
