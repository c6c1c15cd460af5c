#!/usr/bin/env python3
"""Checks for the window tests; standard library only.

  pruefen.py protokoll FILE [--wiederholung] [--mitten] [--parameter P,Q,B]
      The progress table the window wrote to standard output. Step numbers
      rise strictly; with --wiederholung a step may appear twice in a row,
      which a second Start during a run is allowed to cause. The table
      starts at step 3 unless --mitten says it was read from the middle of
      a run on; every line carries P, Q and B as given (default the
      window's defaults 0.4, 0.15, 0.8).

  pruefen.py bild PNG X Y WIDTH HEIGHT
      A screenshot of the whole screen and the main window's rectangle in it:
      finds the grid by the separator bar and the strip under it, and checks
      territory colours and 4 x 4 squares.

  pruefen.py felder PNG X Y WIDTH HEIGHT
      Prints the screen positions of the P, Q and B boxes' fields (x y, one
      line each): the first row under the grid's strip that holds white runs
      of at least 150 pixels, its runs from left to right.

  pruefen.py spitze OUTPUT-FILE COMMAND...
      Runs COMMAND with its standard output into OUTPUT-FILE and prints the
      child's peak resident memory in KiB; fails if the child fails.
"""

import resource
import subprocess
import sys

VOREINSTELLUNG = "0.4,0.15,0.8"

GRUEN = (0, 128, 0)
GELB = (255, 255, 0)
SCHWARZ = (0, 0, 0)
WEISS = (255, 255, 255)
GRAU = (128, 128, 128)
BLAU = (0, 0, 128)

BREITE, RASTER_HOEHE, ZELLE = 1000, 400, 4
ABSTAND, STREIFEN = 2, 60


def fehler(text):
    print("FAILED: " + text, file=sys.stderr)
    sys.exit(1)


def protokoll(pfad, wiederholung, mitten, parameter):
    with open(pfad, encoding="ascii", newline="") as datei:
        text = datei.read()
    if not text:
        fehler(f"{pfad}: no progress line at all")
    if not text.endswith("\n"):
        fehler(f"{pfad}: the last line is cut off: {text.splitlines()[-1]!r}")
    zeilen = text.split("\n")[:-1]
    rest = parameter.split(",") + ["0", "0"]
    erste = "\t".join(["3"] + rest)
    if not mitten and zeilen[0] != erste:
        fehler(f"{pfad}: first line {zeilen[0]!r}, expected {erste!r}")
    vorher = 0
    for nr, zeile in enumerate(zeilen, 1):
        felder = zeile.split("\t")
        if len(felder) != 6:
            fehler(f"{pfad}:{nr}: {len(felder)} fields, expected 6: {zeile!r}")
        if felder[1:] != rest:
            fehler(f"{pfad}:{nr}: parameters or counts differ from {rest}: {zeile!r}")
        if not felder[0].isdigit():
            fehler(f"{pfad}:{nr}: step {felder[0]!r} is no number")
        schritt = int(felder[0])
        if schritt % 3:
            fehler(f"{pfad}:{nr}: step {schritt} is no multiple of 3")
        if schritt < vorher or (schritt == vorher and not wiederholung):
            fehler(f"{pfad}:{nr}: step {schritt} after step {vorher}")
        if nr > 2 and schritt == vorher == int(zeilen[nr - 3].split("\t")[0]):
            fehler(f"{pfad}:{nr}: step {schritt} written three times")
        vorher = schritt
    print(f"{pfad}: {len(zeilen)} lines, steps {zeilen[0].split(chr(9))[0]} to {vorher}")


def ppm_lesen(pfad):
    """The picture as (width, height, rgb bytes), converted by ImageMagick."""
    roh = subprocess.run(["convert", pfad, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    # Header: P6, width, height, maximum, each followed by one white space.
    teile, pos = [], 0
    while len(teile) < 4:
        while roh[pos:pos + 1].isspace():
            pos += 1
        anfang = pos
        while not roh[pos:pos + 1].isspace():
            pos += 1
        teile.append(roh[anfang:pos])
    pos += 1
    if teile[0] != b"P6" or teile[3] != b"255":
        fehler(f"{pfad}: unexpected PPM header {teile}")
    breite, hoehe = int(teile[1]), int(teile[2])
    return breite, hoehe, roh[pos:pos + 3 * breite * hoehe]


def bild(pfad, fx, fy, fb, fh):
    breite, hoehe, daten = ppm_lesen(pfad)

    def farbe(x, y):
        i = 3 * (y * breite + x)
        return tuple(daten[i:i + 3])

    x0, trenner = trenner_suchen(pfad, farbe, breite, hoehe, fx, fy, fb, fh)
    y0 = trenner - RASTER_HOEHE
    if y0 < fy or x0 + BREITE > fx + fb or trenner + ABSTAND + STREIFEN > fy + fh:
        fehler(f"{pfad}: the grid at {x0},{y0} with its strip does not lie wholly inside "
               f"the window at {fx},{fy} {fb}x{fh}")

    # The strip: rows 402 to 461 of the widget, blue apart from its title, the
    # 50 % mark and the profile line.
    oben = trenner + ABSTAND
    anzahl = {BLAU: 0}
    for y in range(oben, oben + STREIFEN):
        for x in range(x0, x0 + BREITE):
            f = farbe(x, y)
            anzahl[f] = anzahl.get(f, 0) + 1
    flaeche = STREIFEN * BREITE
    if anzahl[BLAU] < 0.8 * flaeche:
        fehler(f"{pfad}: the strip is only {anzahl[BLAU]} of {flaeche} pixels dark blue")
    if anzahl.get((0, 255, 255), 0) < BREITE // 4:
        fehler(f"{pfad}: the profile line is missing from the strip")

    # The grid: every 4 x 4 square in one of the three territory colours.
    zaehler = {GRUEN: 0, GELB: 0, SCHWARZ: 0}
    for ty in range(RASTER_HOEHE // ZELLE):
        for tx in range(BREITE // ZELLE):
            px, py = x0 + tx * ZELLE, y0 + ty * ZELLE
            f = farbe(px, py)
            if f not in zaehler:
                fehler(f"{pfad}: territory {tx},{ty} at pixel {px},{py} has colour {f}")
            for dy in range(ZELLE):
                for dx in range(ZELLE):
                    if farbe(px + dx, py + dy) != f:
                        fehler(f"{pfad}: territory {tx},{ty} is not one 4 x 4 square of {f}")
            zaehler[f] += 1
    gesamt = (BREITE // ZELLE) * (RASTER_HOEHE // ZELLE)
    print(f"{pfad}: grid at {x0},{y0}; territories healthy {zaehler[GRUEN]}, "
          f"infected {zaehler[GELB]}, dead {zaehler[SCHWARZ]} of {gesamt}; "
          f"strip {anzahl[BLAU]} of {flaeche} dark blue")
    for name, f in (("healthy", GRUEN), ("infected", GELB), ("dead", SCHWARZ)):
        if zaehler[f] < 20:
            fehler(f"{pfad}: only {zaehler[f]} {name} territories in the grid")


def trenner_suchen(pfad, farbe, breite, hoehe, fx, fy, fb, fh):
    """The separator bar's left end: two rows of exactly BREITE grey pixels
    inside the window, with the strip's blue directly beneath."""
    def lauf(x, y, gesucht):
        n = 0
        while x + n < breite and farbe(x + n, y) == gesucht:
            n += 1
        return n

    for y in range(max(fy, 0), min(fy + fh, hoehe) - ABSTAND):
        for x in range(max(fx, 0), min(fx + fb, breite)):
            if farbe(x, y) == GRAU and farbe(x, y + ABSTAND) == BLAU:
                if (lauf(x, y, GRAU) == BREITE and lauf(x, y + 1, GRAU) == BREITE
                        and (x == 0 or farbe(x - 1, y) != GRAU)):
                    return x, y
                break
    fehler(f"{pfad}: no separator bar of {BREITE} grey pixels above a blue strip "
           f"inside the window at {fx},{fy} {fb}x{fh}")


def felder(pfad, fx, fy, fb, fh):
    breite, hoehe, daten = ppm_lesen(pfad)

    def farbe(x, y):
        i = 3 * (y * breite + x)
        return tuple(daten[i:i + 3])

    _, trenner = trenner_suchen(pfad, farbe, breite, hoehe, fx, fy, fb, fh)
    for y in range(trenner + ABSTAND + STREIFEN, min(fy + fh, hoehe)):
        laeufe, x, ende = [], max(fx, 0), min(fx + fb, breite)
        while x < ende:
            n = 0
            while x + n < ende and farbe(x + n, y) == WEISS:
                n += 1
            if n >= 150:
                laeufe.append((x, n))
            x += max(n, 1)
        if laeufe:
            if len(laeufe) != 3:
                fehler(f"{pfad}: row {y} holds {len(laeufe)} white fields, expected 3")
            # A few rows down, inside the field rather than on its border.
            for x, n in laeufe:
                print(x + n // 2, y + 4)
            return
    fehler(f"{pfad}: no spin box field under the grid")


def spitze(ausgabe, befehl):
    with open(ausgabe, "wb") as datei:
        lauf = subprocess.run(befehl, stdout=datei)
    if lauf.returncode != 0:
        fehler(f"{' '.join(befehl)} ended with status {lauf.returncode}")
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)


def main(argv):
    if len(argv) >= 2 and argv[0] == "protokoll":
        optionen = argv[2:]
        parameter = VOREINSTELLUNG
        if "--parameter" in optionen:
            i = optionen.index("--parameter")
            parameter = optionen[i + 1]
            del optionen[i:i + 2]
        if set(optionen) - {"--wiederholung", "--mitten"}:
            sys.exit(__doc__)
        protokoll(argv[1], "--wiederholung" in optionen, "--mitten" in optionen, parameter)
    elif len(argv) == 6 and argv[0] in ("bild", "felder"):
        (bild if argv[0] == "bild" else felder)(argv[1], *map(int, argv[2:]))
    elif len(argv) >= 3 and argv[0] == "spitze":
        spitze(argv[1], argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
