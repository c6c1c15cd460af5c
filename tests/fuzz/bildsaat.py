#!/usr/bin/env python3
# bildsaat.py PNG CELL PREFIX: turns a palette PNG written by
# tollwut-batch --image --cell CELL into two seeds of the bilddatei fuzz
# target (layout in tests/fuzz/leser.h): PREFIX-indiziert as Qt decodes such
# a file (Indexed8), and PREFIX-argb32.
import struct, sys, zlib
def lesen(pfad):
    d = open(pfad, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n'
    i, idat, plte = 8, b'', None
    while i < len(d):
        n, = struct.unpack('>I', d[i:i+4]); typ = d[i+4:i+8]; inhalt = d[i+8:i+8+n]; i += 12 + n
        if typ == b'IHDR':
            w, h, tiefe, farbtyp = struct.unpack('>IIBB', inhalt[:10])
        elif typ == b'PLTE':
            plte = [tuple(inhalt[k:k+3]) for k in range(0, n, 3)]
        elif typ == b'IDAT':
            idat += inhalt
    assert tiefe == 8 and farbtyp == 3, (tiefe, farbtyp)
    roh = zlib.decompress(idat); zeilen = []; vorher = bytes(w)
    for y in range(h):
        f = roh[y*(w+1)]; z = bytearray(roh[y*(w+1)+1:(y+1)*(w+1)])
        for x in range(w):
            a = z[x-1] if x else 0; b = vorher[x]; c = vorher[x-1] if x else 0
            if f == 1: z[x] = (z[x] + a) & 255
            elif f == 2: z[x] = (z[x] + b) & 255
            elif f == 3: z[x] = (z[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p-a), abs(p-b), abs(p-c)
                z[x] = (z[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        zeilen.append(bytes(z)); vorher = bytes(z)
    return w, h, plte, zeilen
pfad, zelle, ziel = sys.argv[1], int(sys.argv[2]), sys.argv[3]
w, h, plte, zeilen = lesen(pfad)
kopf = lambda fmt, npal: bytes([fmt]) + struct.pack('<HH', w, h) + bytes([zelle, npal])
# Indexed8 (format byte 2), as Qt decodes such a file: palette, rows padded to 4 bytes.
pal = b''.join(bytes([255]) + bytes(f) for f in plte)
pixel = b''.join(z + bytes(-w % 4) for z in zeilen)
open(ziel + '-indiziert', 'wb').write(kopf(2, len(plte)) + pal + pixel)
# ARGB32 (format byte 4): B, G, R, A in memory.
pixel = b''.join(bytes([plte[i][2], plte[i][1], plte[i][0], 255]) for z in zeilen for i in z)
open(ziel + '-argb32', 'wb').write(kopf(4, 0) + pixel)
