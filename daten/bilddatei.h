#pragma once

#include "ergebnis.h"
#include "gitterdatei.h"
#include "bildgrenzen.h"

#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

class Fuchsmodell;

// Pictures of a grid: every territory a square of `zelle` x `zelle` pixels
// in its colour (gitterbild::farben: healthy (0,128,0), infected
// (255,255,0), dead (0,0,0)).

// An indexed picture (one byte a pixel, the three colours as palette: a
// quarter of the memory of full colour, which counts at 16000 x 16000) for
// a grid of spalten x zeilen; null when there is not enough memory. Made
// before a long run, so that a lack of memory shows before it rather than
// after.
QImage gitterbildAnlegen(int spalten, int zeilen, int zelle);
// Draws the model's current grid, or g, into a picture from
// gitterbildAnlegen with the same extent and cell.
void gitterbildZeichnen(QImage &bild, const Fuchsmodell &m, int zelle);
void gitterbildZeichnen(QImage &bild, const Gitter &g, int zelle);
// Both in one; null when memory lacks.
QImage gitterbildVon(const Gitter &g, int zelle);

// The formats a grid picture can be written in: those Qt can write that
// hold the three colours (not the black-and-white or grey ones), lower case.
std::vector<QByteArray> bildformate();
// The format for an output file, from its name's suffix, case ignored
// ("png", "bmp", "jpg", ...). A name without a suffix, or a device under
// /dev (/dev/stdout), gets PNG; an unknown suffix a message listing the
// formats.
Ergebnis<QByteArray> bildformatZumNamen(const std::string &name);

// A picture back into a grid: every pixel one of the three colours, fully
// opaque; every square of zelle x zelle pixels, from the top left corner,
// of one colour; the picture's width and height multiples of zelle, the
// grid within 4 .. 4000 columns and 1 .. 4000 rows, the picture at most
// groessteFlaeche pixels. The message names the file and, for a wrong
// colour or a mixed square, the first such pixel (x, y), from the top left.
Ergebnis<Gitter> gitterAusBild(const QImage &bild, int zelle, const std::string &name);

// A start file's content: a grid text (gitterAusText) when it begins with a
// digit 0, 1 or 2 or no image format recognises it, else a picture of any
// format Qt reads, told by the content, never the name; a JPEG is refused,
// since it cannot hold exact colours. A picture whose header tells more
// than groessteFlaeche pixels is refused before decoding; within it Qt may
// take up to 4 bytes a pixel (a fuzzing harness with a memory limit passes
// a smaller bound).
Ergebnis<Gitter> gitterAusDaten(const QByteArray &daten, int zelle, const std::string &name,
                                long long groessteFlaeche = bildgrenzen::groessteFlaeche);
// The same for a file; the message names the file as given.
Ergebnis<Gitter> gitterdateiLesen(const std::string &pfad, int zelle);
