#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QPainter;

// Plots are drawn once, on a QPainter, and the same routine fills a PNG
// (raster) or an SVG (vector) picture.
namespace bilder
{

enum class Bildformat { png, svg };

// Sides of a plot in pixels.
inline constexpr int kleinsteSeite = 300;
inline constexpr int groessteSeite = 8000;
inline constexpr QSize standardgroesse{1200, 600};

// The format a file name asks for by its suffix, ".png" or ".svg" in any
// letter case; nothing for any other name.
std::optional<Bildformat> bildformat(const QString &dateiname);

// Whether both sides lie in kleinsteSeite .. groessteSeite.
bool groesseerlaubt(QSize groesse);

// Draws a whole picture of the given size, background included.
using Zeichnung = std::function<void(QPainter &maler, QSize groesse)>;

// Renders zeichnung in the given format into ziel (open for writing) or into
// the file pfad (created or truncated; the format comes from the argument,
// not from the name). False, with a message in *fehler when given, if the
// size is not allowed or the picture could not be written; a file's failed
// write leaves its error in errno.
bool bildschreiben(QIODevice &ziel, Bildformat format, QSize groesse, const Zeichnung &zeichnung,
                   QString *fehler = nullptr);
bool bildschreiben(const QString &pfad, Bildformat format, QSize groesse, const Zeichnung &zeichnung,
                   QString *fehler = nullptr);

} // namespace bilder
