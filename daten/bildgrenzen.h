#pragma once

#include "modellparameter.h"

// The bounds of grid pictures, without Qt, for the option table.
namespace bildgrenzen
{
constexpr int kleinsteZelle = static_cast<int>(bereiche::zelle.kleinster);
constexpr int groessteZelle = static_cast<int>(bereiche::zelle.groesster);
constexpr int standardZelle = 4;
// The largest picture read back: what a 4000 x 4000 grid makes at the
// standard cell. Qt refuses pictures past 128 MB by default.
constexpr long long groessteFlaeche = 16000LL * 16000;
// The suffixes a grid picture may be written with, where Qt can write the
// format: those that hold the three colours (JPEG only roughly: it is
// written because people ask for it, but cannot be read back as a grid).
constexpr const char *schreibformate = "bmp|jpeg|jpg|png|ppm|tif|tiff|xpm";
} // namespace bildgrenzen
