#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Fuchsmodell;
class QIODevice;
struct GifFileType;

// An animated GIF of a run, written frame by frame as the run goes: each
// frame reaches the file at once and holds only the rectangle of territories
// that changed since the frame before, so memory stays that of one grid
// however many frames there are. The animation loops forever.
namespace bilder
{

class Gifanimation
{
public:
    static constexpr int kleinsteZelle = 1, groessteZelle = 16;
    static constexpr int wenigsteBilder = 1, meisteBilder = 50;
    // A GIF's sides are 16-bit numbers.
    static constexpr int groessteSeite = 65535;

    Gifanimation();
    // Finishes an open file as schliessen does, but tells no one of errors.
    ~Gifanimation();
    Gifanimation(const Gifanimation &) = delete;
    Gifanimation &operator=(const Gifanimation &) = delete;

    // Starts a GIF of a grid of spalten x zeilen territories, zellgroesse
    // pixels square each, bilderProSekunde frames a second (a frame's delay
    // is the nearest whole number of hundredths). Into the file pfad
    // (created or truncated) or into ziel (open for writing; the caller
    // keeps it open until schliessen). False, with fehler() set, on values
    // out of range or when the output cannot be opened or written.
    bool oeffnen(const QString &pfad, int spalten, int zeilen, int zellgroesse, int bilderProSekunde);
    bool oeffnen(QIODevice &ziel, int spalten, int zeilen, int zellgroesse, int bilderProSekunde);

    // Writes a frame of the model's current grid (its extent must be the one
    // opened) or of a grid indexed [x][y] with values 0 healthy, 1 infected,
    // 2 dead (any other value shows in the palette's spare colour, white).
    // A frame without changes is still written, one pixel large, so that
    // the animation keeps time. False, with fehler() set, after any error.
    bool bild(const Fuchsmodell &modell);
    bool bild(const int *const *gitter);

    // Writes the end of the GIF and closes the output. False, with fehler()
    // set, if this or any earlier write failed.
    bool schliessen();

    bool offen() const { return gif != nullptr; }
    int bilder() const { return anzahl; }
    const QString &fehler() const { return meldung; }

private:
    bool beginnen(int spalten, int zeilen, int zellgroesse, int bilderProSekunde);
    bool scheitern(const QString &text);
    bool gifscheitern(int code);
    void abbrechen();

    std::unique_ptr<QIODevice> eigeneDatei;
    QIODevice *ziel = nullptr;
    GifFileType *gif = nullptr;
    int breite = 0, hoehe = 0, zelle = 1, verzoegerung = 10;
    int anzahl = 0;
    // The last frame's palette indices, row by row ([y * breite + x]).
    std::vector<std::uint8_t> vorher;
    // One picture row of the rectangle being written.
    std::vector<std::uint8_t> zeile;
    QString meldung;
};

} // namespace bilder
