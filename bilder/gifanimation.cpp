/*
 * Writes an animated GIF through giflib, one frame at a time, into a file it owns or into a device
 * it is given. oeffnen checks the values, sets ziel and calls beginnen, which writes the screen
 * descriptor with a four-entry palette and the loop extension. Each bild call compares the grid
 * with vorher, the last frame's palette indices, and writes only the bounding rectangle of changed
 * territories; schliessen then finishes the stream and closes or flushes the device. Failures are
 * stored in meldung through scheitern, and gifscheitern and abbrechen drop the giflib handle, so
 * offen() turns false and later calls keep the first message.
 */
#include "gifanimation.h"

#include "fuchsmodell.h"
#include "gitterbild.h"

#include <QFile>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>

namespace bilder
{

namespace
{

// Palette: the territory colours, and white as the fourth entry that a
// power-of-two palette needs, for values that are no state.
constexpr std::uint8_t keinZustand = 3;

// Maps a grid value to a palette index: 0, 1 and 2 pass through, and anything else becomes 3; a
// negative value becomes huge when cast to unsigned, so -1 also gives 3.
std::uint8_t farbnummer(int wert)
{
    return static_cast<unsigned>(wert) <= 2u ? std::uint8_t(wert) : keinZustand;
}

// giflib's output callback: UserData holds the device handed to EGifOpen, and a failed device
// write (negative result) reports 0 bytes, fewer than laenge.
int schreiben(GifFileType *gif, const GifByteType *daten, int laenge)
{
    auto *ziel = static_cast<QIODevice *>(gif->UserData);
    const qint64 geschrieben = ziel->write(reinterpret_cast<const char *>(daten), laenge);
    return geschrieben < 0 ? 0 : int(geschrieben);
}

// Returns an empty string when all values fit, otherwise the message for the first check that
// fails. The side check multiplies in 64 bits, so 5000 columns at 16 pixels (80000) is compared
// without int overflow and rejected against 65535.
QString pruefen(int spalten, int zeilen, int zelle, int bilderProSekunde)
{
    if (zelle < Gifanimation::kleinsteZelle || zelle > Gifanimation::groessteZelle)
        return QStringLiteral("GIF cell size %1 outside %2 .. %3")
            .arg(zelle)
            .arg(Gifanimation::kleinsteZelle)
            .arg(Gifanimation::groessteZelle);
    if (bilderProSekunde < Gifanimation::wenigsteBilder || bilderProSekunde > Gifanimation::meisteBilder)
        return QStringLiteral("GIF frame rate %1 outside %2 .. %3")
            .arg(bilderProSekunde)
            .arg(Gifanimation::wenigsteBilder)
            .arg(Gifanimation::meisteBilder);
    if (spalten < 1 || zeilen < 1 || std::int64_t(spalten) * zelle > Gifanimation::groessteSeite ||
        std::int64_t(zeilen) * zelle > Gifanimation::groessteSeite)
        return QStringLiteral(
                   "a GIF of %1 x %2 territories at %3 pixels each does not fit in %4 pixels a side")
            .arg(spalten)
            .arg(zeilen)
            .arg(zelle)
            .arg(Gifanimation::groessteSeite);
    return {};
}

} // namespace

Gifanimation::Gifanimation() = default;

Gifanimation::~Gifanimation()
{
    if (gif) {
        int code = 0;
        EGifCloseFile(gif, &code);
    }
}

bool Gifanimation::oeffnen(const QString &pfad, int spalten, int zeilen, int zellgroesse,
                           int bilderProSekunde)
{
    // Refused while open, since the running handle and target would otherwise be replaced.
    if (offen())
        return scheitern(QStringLiteral("a GIF is already open"));
    // Checked before the file is created, so bad values leave no file.
    const QString falsch = pruefen(spalten, zeilen, zellgroesse, bilderProSekunde);
    if (!falsch.isEmpty())
        return scheitern(falsch);
    auto datei = std::make_unique<QFile>(pfad);
    if (!datei->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return scheitern(QStringLiteral("cannot write %1: %2").arg(pfad, datei->errorString()));
    // The file is kept only once it has opened, so a failed open leaves eigeneDatei empty and ziel
    // null.
    eigeneDatei = std::move(datei);
    ziel = eigeneDatei.get();
    return beginnen(spalten, zeilen, zellgroesse, bilderProSekunde);
}

bool Gifanimation::oeffnen(QIODevice &ausgabe, int spalten, int zeilen, int zellgroesse, int bilderProSekunde)
{
    if (offen())
        return scheitern(QStringLiteral("a GIF is already open"));
    const QString falsch = pruefen(spalten, zeilen, zellgroesse, bilderProSekunde);
    if (!falsch.isEmpty())
        return scheitern(falsch);
    // Whether eigeneDatei is set decides in schliessen between closing and only flushing; a
    // caller's device must be flushed and left open.
    eigeneDatei.reset();
    ziel = &ausgabe;
    return beginnen(spalten, zeilen, zellgroesse, bilderProSekunde);
}

bool Gifanimation::beginnen(int spalten, int zeilen, int zellgroesse, int bilderProSekunde)
{
    meldung.clear();
    anzahl = 0;
    breite = spalten;
    hoehe = zeilen;
    zelle = zellgroesse;
    // The delay is in hundredths of a second: 3 frames a second gives 100 / 3 = 33.3, rounded to
    // 33; 50 gives 2 and 1 gives 100.
    verzoegerung = int(std::lround(100.0 / bilderProSekunde));
    // vorher starts at 0, but the first frame is written in full anyway because anzahl is 0; zeile
    // holds one pixel row of at most the whole width.
    vorher.assign(std::size_t(spalten) * zeilen, 0);
    zeile.assign(std::size_t(spalten) * zelle, 0);

    int code = 0;
    // From here on giflib passes every byte it produces to schreiben, with ziel as the target.
    gif = EGifOpen(ziel, schreiben, &code);
    if (!gif) {
        // The file has already been created or truncated; abbrechen releases it and clears ziel,
        // so offen() stays false.
        abbrechen();
        return scheitern(
            QStringLiteral("cannot start the GIF: %1").arg(QString::fromUtf8(GifErrorString(code))));
    }
    // The loop extension and frame delays are GIF89a features.
    EGifSetGifVersion(gif, true);
    // Palette indices 0 to 2 take gitterbild::farben in the order that farbnummer yields them, and
    // index 3 is white.
    GifColorType farben[4];
    for (int i = 0; i < 4; ++i) {
        const QRgb farbe = i < 3 ? gitterbild::farben[i] : qRgb(255, 255, 255);
        farben[i] = {GifByteType(qRed(farbe)), GifByteType(qGreen(farbe)), GifByteType(qBlue(farbe))};
    }
    ColorMapObject *palette = GifMakeMapObject(4, farben);
    if (!palette) {
        abbrechen();
        return scheitern(QStringLiteral("cannot start the GIF: out of memory"));
    }
    // The screen descriptor keeps a copy of the palette.
    const int ergebnis = EGifPutScreenDesc(gif, breite * zelle, hoehe * zelle, 8, 0, palette);
    GifFreeMapObject(palette);
    if (ergebnis == GIF_ERROR)
        return gifscheitern(gif->Error);

    // NETSCAPE2.0 application extension: sub-block 1 with loop count 0, forever.
    static const GifByteType kennung[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType schleife[] = {1, 0, 0};
    // The loop extension goes out once, after the screen descriptor and before any frame.
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kennung, kennung) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof schleife, schleife) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return gifscheitern(gif->Error);
    return true;
}

bool Gifanimation::bild(const Fuchsmodell &modell)
{
    // Compared only while open; when closed, the other overload reports "no GIF is open" or keeps
    // the earlier error.
    if (offen() && (modell.spalten != breite || modell.zeilen != hoehe))
        return scheitern(QStringLiteral("the grid has %1 x %2 territories, the GIF %3 x %4")
                             .arg(modell.spalten)
                             .arg(modell.zeilen)
                             .arg(breite)
                             .arg(hoehe));
    return bild(modell.aktuell());
}

bool Gifanimation::bild(const int *const *gitter)
{
    // After a failed write the first error stays in meldung instead of being replaced by this one.
    if (!offen())
        return meldung.isEmpty() ? scheitern(QStringLiteral("no GIF is open")) : false;

    // The rectangle of territories that differ from the last frame; the
    // first frame covers the whole grid.
    int links = breite, rechts = -1, oben = hoehe, unten = -1;
    // The grid is scanned column by column while vorher is stored row by row, so alt steps breite
    // per y: with breite 4 and x 1 it visits indices 1, 5, 9, ...
    for (int x = 0; x < breite; ++x) {
        const int *spalte = gitter[x];
        std::uint8_t *alt = &vorher[x];
        for (int y = 0; y < hoehe; ++y, alt += breite) {
            const std::uint8_t neu = farbnummer(spalte[y]);
            // vorher is updated in place, so after the scan it already holds the new frame, which
            // the pixel rows below read.
            if (neu != *alt || anzahl == 0) {
                *alt = neu;
                links = std::min(links, x);
                // x only grows, so a plain assignment gives the rightmost changed column, while
                // the rows need min and max.
                rechts = x;
                oben = std::min(oben, y);
                unten = std::max(unten, y);
            }
        }
    }
    // An unchanged frame still takes its place in time: one pixel that
    // repeats what is already there.
    const bool gleich = rechts < 0;
    // For example, zelle 4 with changes in columns 2 and 3 of row 5 gives left 8, top 20, width 8
    // and height 4 pixels.
    const int pixelLinks = gleich ? 0 : links * zelle;
    const int pixelOben = gleich ? 0 : oben * zelle;
    const int pixelBreite = gleich ? 1 : (rechts - links + 1) * zelle;
    const int pixelHoehe = gleich ? 1 : (unten - oben + 1) * zelle;

    GraphicsControlBlock steuerung{};
    // The previous frame stays on screen, which is why the rectangle only has to cover the
    // changes.
    steuerung.DisposalMode = DISPOSE_DO_NOT;
    steuerung.UserInputFlag = false;
    steuerung.DelayTime = verzoegerung;
    steuerung.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType erweiterung[4];
    const int laenge = int(EGifGCBToExtension(&steuerung, erweiterung));
    // The image descriptor has no local colour map, so the frame uses the global palette, and it
    // is not interlaced.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, laenge, erweiterung) == GIF_ERROR ||
        EGifPutImageDesc(gif, pixelLinks, pixelOben, pixelBreite, pixelHoehe, false, nullptr) == GIF_ERROR)
        return gifscheitern(gif->Error);

    if (gleich) {
        // The single pixel at (0, 0) repeats territory (0, 0)'s current index, so nothing visible
        // changes while the delay still passes.
        zeile[0] = vorher[0];
        if (EGifPutLine(gif, zeile.data(), 1) == GIF_ERROR)
            return gifscheitern(gif->Error);
    } else {
        // Each territory row is expanded into one pixel row, with every index repeated zelle times
        // across, and that row is then written zelle times.
        for (int y = oben; y <= unten; ++y) {
            const std::uint8_t *quelle = &vorher[std::size_t(y) * breite];
            GifPixelType *pixel = zeile.data();
            for (int x = links; x <= rechts; ++x, pixel += zelle)
                std::fill(pixel, pixel + zelle, quelle[x]);
            for (int i = 0; i < zelle; ++i)
                if (EGifPutLine(gif, zeile.data(), pixelBreite) == GIF_ERROR)
                    return gifscheitern(gif->Error);
        }
    }
    // Once anzahl is non-zero, the following frames hold only differences.
    ++anzahl;
    return true;
}

bool Gifanimation::schliessen()
{
    if (!offen())
        return meldung.isEmpty() ? scheitern(QStringLiteral("no GIF is open")) : false;
    // The handle is cleared whatever the result, so it is never closed a second time.
    int code = 0;
    const bool gut = EGifCloseFile(gif, &code) != GIF_ERROR;
    gif = nullptr;
    if (!gut)
        return scheitern(
            QStringLiteral("cannot finish the GIF: %1").arg(QString::fromUtf8(GifErrorString(code))));
    // Buffered bytes reach the file only now: a full disk shows here.
    if (auto *datei = qobject_cast<QFileDevice *>(ziel)) {
        bool geschrieben = true;
        // An owned file is closed, but a caller's device is only flushed because the caller keeps
        // it; devices that are not files skip this check.
        if (eigeneDatei)
            datei->close();
        else
            geschrieben = datei->flush();
        if (!geschrieben || datei->error() != QFileDevice::NoError) {
            // The reason is read before abbrechen, which destroys an owned file together with its
            // error text.
            const QString grund = datei->errorString();
            abbrechen();
            return scheitern(QStringLiteral("cannot write the GIF: %1").arg(grund));
        }
    }
    eigeneDatei.reset();
    ziel = nullptr;
    return true;
}

bool Gifanimation::scheitern(const QString &text)
{
    meldung = text;
    return false;
}

bool Gifanimation::gifscheitern(int code)
{
    // A failed write says more through the device than through giflib.
    QString grund = code == E_GIF_ERR_WRITE_FAILED && ziel && !ziel->errorString().isEmpty()
                        ? ziel->errorString()
                        : QString::fromUtf8(GifErrorString(code));
    abbrechen();
    return scheitern(QStringLiteral("cannot write the GIF: %1").arg(grund));
}

// Drops everything without reporting: closes the giflib handle if there is one, destroys an owned
// file and forgets ziel, while a caller's device stays open.
void Gifanimation::abbrechen()
{
    if (gif) {
        int code = 0;
        EGifCloseFile(gif, &code);
        gif = nullptr;
    }
    eigeneDatei.reset();
    ziel = nullptr;
}

} // namespace bilder
