/*
 * Shared output helpers for the batch programs. They write error messages to standard error under
 * the program's name, check memory against half of physical memory, write the per-step statistics
 * in chunks, and encode images in memory before a single file write. The two plot writers turn
 * their data into the picture module's own types and create the offscreen GUI application if none
 * exists. They leave path handling to Ausgabedatei::schreiben, passing it a callback that renders
 * into the given path.
 */
#include "auswertung.h"

#include "ausgabedatei.h"
#include "bildformat.h"
#include "ensemble.h"
#include "ensemblebild.h"
#include "studie.h"
#include "studienbild.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace auswertung {

const char *programm = "tollwut";

int fehler(int status, const std::string &text)
{
    std::fprintf(stderr, "%s: %s\n", programm, text.c_str());
    return status;
}

// The status is always 1. The text takes strerror of the error number the caller saved, so later
// errno changes do not alter the message.
int ausgabefehler(int fehlernummer)
{
    return fehler(1, std::string("standard output: ") + std::strerror(fehlernummer));
}

std::string speicherPruefen(std::uint64_t bedarf)
{
    // Physical memory is pages times page size. If either query fails or reports nothing, the
    // check lets any demand pass.
    const long seiten = sysconf(_SC_PHYS_PAGES), seite = sysconf(_SC_PAGE_SIZE);
    if (seiten <= 0 || seite <= 0)
        return {};
    const std::uint64_t haelfte = static_cast<std::uint64_t>(seiten) * static_cast<std::uint64_t>(seite) / 2;
    if (bedarf <= haelfte)
        return {};
    constexpr std::uint64_t mb = 1u << 20;
    // Both figures are in MB of 2^20 bytes, and the demand is rounded up: one byte over 3 MB shows
    // as 4 MB.
    return "the statistics would need " + std::to_string((bedarf + mb - 1) / mb)
           + " MB (runs x steps), more than half of this machine's memory ("
           + std::to_string(haelfte / mb) + " MB); use fewer runs or steps";
}

bool statistikSchreiben(std::FILE *aus, const statistik::Ensemble &ensemble)
{
    std::string text = statistik::ensemblekopf();
    bool gut = true;
    // The loop stops after the first failed write, so errno still holds that write's error when
    // the function returns.
    for (std::size_t i = 0; i < ensemble.laenge() && gut; ++i) {
        text += statistik::ensemblezeile(ensemble.statistik(i));
        // In pieces, so that a long ensemble does not build all its rows in memory.
        if (text.size() > (1u << 16) || i + 1 == ensemble.laenge()) {
            // A chunk goes out once it passes 65536 bytes, or at the last row.
            gut = std::fwrite(text.data(), 1, text.size(), aus) == text.size();
            text.clear();
        }
    }
    // Text is only left over here when the ensemble has no rows; the header alone is then written.
    if (gut && !text.empty())
        gut = std::fwrite(text.data(), 1, text.size(), aus) == text.size();
    // The first failure's error stands, not what a later flush makes of it.
    return gut && std::fflush(aus) == 0;
}

bool bildSchreiben(const std::string &pfad, const QImage &bild, const char *format)
{
    QBuffer puffer;
    puffer.open(QIODevice::WriteOnly);
    // An encoder failure returns before any file is touched.
    if (!bild.save(&puffer, format)) {
        errno = 0; // the encoder's failure, not a write's
        return false;
    }
    return datenDateiSchreiben(pfad, puffer.data().constData(), static_cast<std::size_t>(puffer.data().size()));
}

std::string plotformatPruefen(const Ausgabedatei &plot)
{
    if (!plot.gesetzt() || bilder::bildformat(QString::fromStdString(plot.pfad())))
        return {};
    return plot.option() + ": '" + plot.pfad() + "' must end in .png or .svg";
}

void zeichnenVorbereiten()
{
    // Returns early if an application object already exists, for example on a second call or in a
    // program that made its own.
    if (QGuiApplication::instance())
        return;
    // The toolkit's notes on its environment (no runtime folder and the
    // like) are not this program's messages; its errors still are.
    qInstallMessageHandler([](QtMsgType art, const QMessageLogContext &, const QString &text) {
        if (art == QtCriticalMsg || art == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // This is set before the application is constructed, because the platform is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static so that argc and argv outlive the application object, which keeps referring
    // to them; the application itself lives until program exit.
    static int argc = 1;
    static char name[] = "tollwut";
    static char *argv[] = {name, nullptr};
    static QGuiApplication anwendung(argc, argv);
}

std::string ensembleplotSchreiben(const Ausgabedatei &plot, const statistik::Ensemble &ensemble,
                                  const std::string &titel, int breite, int hoehe)
{
    std::vector<bilder::Ensemblezeile> zeilen;
    zeilen.reserve(ensemble.laenge());
    for (const statistik::Schrittstatistik &s : ensemble.statistik())
        zeilen.push_back({static_cast<std::uint64_t>(s.schritt), static_cast<int>(s.laeufe), s.q05, s.q25,
                          s.median, s.q75, s.q95, static_cast<int>(s.ausgestorben)});
    // The format lookup is dereferenced unchecked, so the plot's name must already have passed
    // plotformatPruefen.
    const auto format = *bilder::bildformat(QString::fromStdString(plot.pfad()));
    zeichnenVorbereiten();
    return plot.schreiben([&](const std::string &pfad) {
        return bilder::ensembleschreiben(QString::fromStdString(pfad), format, QSize(breite, hoehe), zeilen,
                                         QString::fromStdString(titel));
    });
}

std::string studienplotSchreiben(const Ausgabedatei &plot, const Studienauswertung &studie, int breite, int hoehe)
{
    bilder::Studienbild bild;
    for (const std::string &s : studie.schluessel)
        bild.schluessel.push_back(QString::fromStdString(s));
    for (const Punktergebnis &p : studie.punkte) {
        bilder::Studienpunkt punkt;
        for (const std::string &w : p.werte)
            punkt.werte.push_back(QString::fromStdString(w));
        punkt.persistenz = p.persistenz;
        punkt.spitzenmittel = p.spitzenmittel;
        bild.punkte.push_back(std::move(punkt));
    }
    // For example, 12 points with 50 replicates give "12 points, 50 runs each".
    const QString titel = QString("%1 points, %2 runs each").arg(studie.punkte.size()).arg(studie.replikate);
    const auto format = *bilder::bildformat(QString::fromStdString(plot.pfad()));
    zeichnenVorbereiten();
    return plot.schreiben([&](const std::string &pfad) {
        return bilder::studienschreiben(QString::fromStdString(pfad), format, QSize(breite, hoehe), bild, titel);
    });
}

} // namespace auswertung
