#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Ausgabedatei;
class QImage;
struct Studienauswertung;
namespace statistik {
class Ensemble;
}

// What the runner and tollwut-stats both write from runs: the per-step
// statistics, text files, the checks of plot names and of memory, and the
// ensemble plot. One code for both, so that they agree to the byte.
namespace auswertung {

// The program's name, which starts every message on standard error.
extern const char *programm;
// Writes "PROGRAM: text" to standard error; returns status.
int fehler(int status, const std::string &text);
// The message of a failed write to standard output, by the failed call's
// error number.
int ausgabefehler(int fehlernummer);

// Empty when statistics needing bedarf bytes fit into half of this
// machine's memory; else the message that refuses them.
std::string speicherPruefen(std::uint64_t bedarf);

// The statistics of every step, header first. On failure errno holds the
// failed write's error, as for every writer here.
bool statistikSchreiben(std::FILE *aus, const statistik::Ensemble &ensemble);

// An image in the given Qt format (encoded in memory, then written).
bool bildSchreiben(const std::string &pfad, const QImage &bild, const char *format);

// Empty when the plot's name ends in .png or .svg (or no plot is asked for).
std::string plotformatPruefen(const Ausgabedatei &plot);

// Text in a picture needs fonts, and fonts a GUI application object: made
// once, on the offscreen platform, since these programs have no window.
void zeichnenVorbereiten();

// The ensemble plot: the median and bands of the infected share, and the
// share of runs still infected.
std::string ensembleplotSchreiben(const Ausgabedatei &plot, const statistik::Ensemble &ensemble,
                                  const std::string &titel, int breite, int hoehe);

// The study plot: the points' persistence and mean peak against the first
// varied parameter.
std::string studienplotSchreiben(const Ausgabedatei &plot, const Studienauswertung &studie, int breite, int hoehe);

} // namespace auswertung
