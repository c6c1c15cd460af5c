/*
 * Turns --vary options and design files into one table of study points, writes that table back as
 * design text, and writes and checks the rows of plan.csv. variationLesen parses one option into a
 * Variation, kreuzprodukt expands several of them into points in odometer order, and designLesen
 * reads points from CSV text. All three share the key, value and extent checks in the unnamed
 * namespace, and every stored number is rewritten by std::to_string, so equal values compare equal
 * as text. Planleser takes plan.csv one line at a time through lesen and must be closed with ende,
 * which settles the replicate count when the file held only one point.
 */
#include "studienplan.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

namespace
{

// The range of a varied key; nullptr for "initial" and unknown keys.
const Bereich *bereichVon(const std::string &schluessel)
{
    // Columns and rows are looked up before the parameter fields. "initial" and any key found
    // nowhere fall through to nullptr. wertPruefen and variationLesen dereference the result only
    // for keys that schluesselPruefen accepted and that are not "initial".
    if (schluessel == parameter::spalten.schluessel)
        return &parameter::spalten.bereich;
    if (schluessel == parameter::zeilen.schluessel)
        return &parameter::zeilen.bereich;
    if (const Parameterfeld *f = parameterfeld(schluessel))
        return &f->parameter->bereich;
    return nullptr;
}

// Text from the input in a message: quoted, short, control bytes and
// non-ASCII as escapes, so that a message stays one readable line.
std::string zitat(std::string_view text)
{
    // At most 40 bytes are shown. A 50-byte value shows its first 40 bytes followed by ...' in
    // place of the closing quote.
    constexpr std::size_t hoechstens = 40;
    std::string z = "'";
    for (std::size_t i = 0; i < text.size() && i < hoechstens; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7f) {
            // Five bytes hold the backslash, the x, two hex digits and the terminating null, so
            // the byte 0x0a is shown as the four characters \x0a.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            z += escape;
        } else {
            z += static_cast<char>(c);
        }
    }
    return z + (text.size() > hoechstens ? "...'" : "'");
}

// A whole decimal number, an optional sign and digits only.
bool ganzzahl(std::string_view text, long long &wert)
{
    // anfang skips one leading sign. An empty text, or one that is only a sign, leaves nothing to
    // parse and is refused.
    const std::size_t anfang = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // More than 19 characters is refused at once. A shorter text that still lies beyond long long
    // is caught through ERANGE in the errno test below.
    if (anfang == text.size() || text.size() > 19)
        return false;
    for (std::size_t k = anfang; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    // errno is cleared first because strtoll sets it only on failure, so a stale value from an
    // earlier call would refuse a good number.
    errno = 0;
    // The view is copied into a std::string because strtoll needs null-terminated text.
    wert = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return errno == 0;
}

// Shared message tail. For v = 12 and a range of 1 to 10 it gives "12 is outside 1 to 10".
std::string ausserhalb(long long v, const Bereich &b)
{
    return std::to_string(v) + " is outside " + std::to_string(b.kleinster) + " to " +
           std::to_string(b.groesster);
}

// Splits at every separator and keeps empty fields. "a,,b" gives three fields and "" gives one
// empty field, so a missing value shows up as an empty field rather than a shorter row. The views
// point into zeile, which must outlive the result.
std::vector<std::string_view> felder(std::string_view zeile, char trenner = ',')
{
    std::vector<std::string_view> f;
    for (std::size_t anfang = 0;;) {
        const std::size_t ende = zeile.find(trenner, anfang);
        // For the last field, ende is npos and substr takes the rest of the line.
        f.push_back(zeile.substr(anfang, ende == std::string_view::npos ? ende : ende - anfang));
        if (ende == std::string_view::npos)
            return f;
        anfang = ende + 1;
    }
}

// Why a key cannot be varied, or empty.
std::string schluesselPruefen(const std::string &s)
{
    // seed, steps and replicates get a message of their own instead of being reported as unknown
    // parameters.
    if (s.empty())
        return "no parameter named";
    if (s == "seed" || s == "steps" || s == "replicates")
        return zitat(s) + " is not a model parameter (it is an option of the whole study)";
    if (!variierbar(s))
        return "unknown parameter " + zitat(s);
    return {};
}

// A value of key s as the files write it, or a message.
std::string wertPruefen(const std::string &s, std::string_view text, std::string &wert)
{
    // A start file name is stored as written and is not looked up on disk here. Only empty names
    // and names containing quotes, CR or LF are refused.
    if (s == anfangsschluessel) {
        if (text.empty())
            return "empty file name";
        if (text.find_first_of("\"\r\n") != std::string_view::npos)
            return "a start file's name may not hold quotes or line ends";
        wert = std::string(text);
        return {};
    }
    // A number is stored the way std::to_string writes it, so "+050" becomes "50". This lets the
    // duplicate checks in variationLesen and designLesen see equal values as equal.
    long long v = 0;
    if (!ganzzahl(text, v))
        return zitat(text) + " is not a whole number";
    if (!bereichVon(s)->enthaelt(v))
        return s + " " + ausserhalb(v, *bereichVon(s));
    wert = std::to_string(v);
    return {};
}

// All keys are scanned, so the positions of "initial" and of columns or rows in the list do not
// matter.
std::string extentPruefen(const std::vector<std::string> &schluessel)
{
    bool anfang = false, ausdehnung = false;
    for (const std::string &s : schluessel) {
        anfang = anfang || s == anfangsschluessel;
        ausdehnung = ausdehnung || s == parameter::spalten.schluessel || s == parameter::zeilen.schluessel;
    }
    return anfang && ausdehnung
               ? "columns and rows cannot be varied with initial (the start files give the extent)"
               : std::string();
}

} // namespace

bool variierbar(const std::string &schluessel)
{
    // A key can be varied when it is "initial" or when bereichVon finds a range for it.
    return schluessel == anfangsschluessel || bereichVon(schluessel) != nullptr;
}

// Starts from a copy of basis and overwrites only the varied keys. The stored values were
// normalized by std::to_string, so atoi reads them back exactly. p must be below anzahl().
Parametereingabe Studienpunkte::eingabe(std::size_t p, const Parametereingabe &basis) const
{
    Parametereingabe e = basis;
    for (std::size_t k = 0; k < schluessel.size(); ++k)
        if (schluessel[k] != anfangsschluessel)
            e.setzen(schluessel[k], std::atoi(werte[p][k].c_str()));
    return e;
}

Ergebnis<Variation> variationLesen(const std::string &argument)
{
    using E = Ergebnis<Variation>;
    // Only the first = splits the argument; everything before it is the key.
    const std::size_t gleich = argument.find('=');
    if (gleich == std::string::npos)
        return E::misslungen("--vary: '" + argument + "' is not NAME=VALUES");
    E e;
    Variation &v = e.wert;
    v.schluessel = argument.substr(0, gleich);
    // Prefix for every later message, naming the option and the key.
    const std::string o = "--vary " + v.schluessel + ": ";
    if (std::string f = schluesselPruefen(v.schluessel); !f.empty())
        return E::misslungen("--vary: " + f);
    const std::string_view werte = std::string_view(argument).substr(gleich + 1);
    if (werte.empty())
        return E::misslungen(o + "no values");

    // The values are split on colons first: three parts make a range and one part a comma list.
    // "initial" always takes the list path, so file names containing colons stay whole.
    const std::vector<std::string_view> bereich = felder(werte, ':');
    if (bereich.size() == 3 && v.schluessel != anfangsschluessel) {
        long long von = 0, bis = 0, schritt = 0;
        for (int i = 0; i < 3; ++i)
            if (!ganzzahl(bereich[static_cast<std::size_t>(i)], i == 0 ? von : i == 1 ? bis : schritt))
                return E::misslungen(o + "'" + std::string(werte) +
                                     "' is not a range FIRST:LAST:STEP of whole numbers");
        // A step of 0 would never advance from von.
        if (schritt == 0)
            return E::misslungen(o + "the range " + std::string(werte) + " has step 0");
        // A range whose ends are equal is one value, whatever the sign of the step. Otherwise the
        // step must point from von towards bis: 500:300:50 is refused, while 500:300:-100 gives
        // 500, 400 and 300.
        if (bis != von && (bis > von) != (schritt > 0))
            return E::misslungen(o + "the range " + std::string(werte) + " never reaches " +
                                 std::to_string(bis) + " (the step has the wrong sign)");
        // The values come from von + i * schritt for i up to (bis - von) / schritt. So 300:520:50
        // gives n = 220 / 50 = 4, the values are 300 to 500, and 520 itself is left out.
        const Bereich &b = *bereichVon(v.schluessel);
        // Only the two ends are checked, because every value produced lies between them.
        for (const long long x : {von, bis})
            if (!b.enthaelt(x))
                return E::misslungen(o + v.schluessel + " " + ausserhalb(x, b));
        // Both ends lie within the key's range, so the count cannot overflow.
        for (long long i = 0, n = (bis - von) / schritt; i <= n; ++i)
            v.werte.push_back(std::to_string(von + i * schritt));
        return e;
    }
    // Two parts, or more than three, cannot be a range. A single part without a colon goes on to
    // the list below.
    if (bereich.size() != 1 && v.schluessel != anfangsschluessel)
        return E::misslungen(o + "'" + std::string(werte) + "' is not a range FIRST:LAST:STEP");
    // Duplicates are found after normalization, so "50,050" is refused with 50 given twice.
    std::set<std::string> gesehen;
    for (const std::string_view text : felder(werte)) {
        std::string wert;
        if (std::string f = wertPruefen(v.schluessel, text, wert); !f.empty())
            return E::misslungen(o + f);
        if (!gesehen.insert(wert).second)
            return E::misslungen(o + wert + " given twice");
        v.werte.push_back(wert);
    }
    return e;
}

// Refuses a key that appears in two variations. The number of points is the product of the value
// counts, and the points are built in odometer order.
Ergebnis<Studienpunkte> kreuzprodukt(const std::vector<Variation> &variationen)
{
    using E = Ergebnis<Studienpunkte>;
    E e;
    Studienpunkte &p = e.wert;
    unsigned long long anzahl = 1;
    for (const Variation &v : variationen) {
        for (const std::string &s : p.schluessel)
            if (s == v.schluessel)
                return E::misslungen("--vary " + s + ": given twice");
        p.schluessel.push_back(v.schluessel);
        // Once the product passes hoechstlaeufe it is no longer multiplied. A long chain of
        // variations therefore cannot wrap the unsigned value around and slip back under the
        // limit.
        anzahl = anzahl > static_cast<unsigned long long>(hoechstlaeufe) ? anzahl : anzahl * v.werte.size();
    }
    if (std::string f = extentPruefen(p.schluessel); !f.empty())
        return E::misslungen("--vary: " + f);
    if (anzahl > static_cast<unsigned long long>(hoechstlaeufe))
        return E::misslungen("--vary: more than " + std::to_string(hoechstlaeufe) + " points");

    // Odometer order: the last variation turns fastest.
    std::vector<std::size_t> stelle(variationen.size(), 0);
    // Value counts of 2 and 3 give 6 points, with stelle running [0,0], [0,1], [0,2], [1,0],
    // [1,1], [1,2]. With no variations at all, anzahl stays 1 and one point with no values is
    // made.
    for (unsigned long long n = 0; n < anzahl; ++n) {
        std::vector<std::string> punkt;
        // Stays -1 unless one variation is "initial". In that case it becomes the position within
        // that variation's values, which lines up with the anfangspfade set below.
        int anfang = -1;
        for (std::size_t k = 0; k < variationen.size(); ++k) {
            punkt.push_back(variationen[k].werte[stelle[k]]);
            if (variationen[k].schluessel == anfangsschluessel)
                anfang = static_cast<int>(stelle[k]);
        }
        p.werte.push_back(std::move(punkt));
        p.anfang.push_back(anfang);
        // Carries from the last position leftwards. After the final point every position wraps to
        // 0 and the outer loop ends on its count.
        for (std::size_t k = variationen.size(); k-- > 0;) {
            if (++stelle[k] < variationen[k].werte.size())
                break;
            stelle[k] = 0;
        }
    }
    // The files of an "initial" variation are taken as paths unchanged, so anfang indexes them
    // directly.
    for (const Variation &v : variationen)
        if (v.schluessel == anfangsschluessel)
            p.anfangspfade = v.werte;
    return e;
}

// The first line is the header and each later line is one point. Any failure returns at once with
// name and line number through fehler, since nummer always holds the line being read.
Ergebnis<Studienpunkte> designLesen(std::string_view text, const std::string &name, const std::string &ordner)
{
    using E = Ergebnis<Studienpunkte>;
    E e;
    Studienpunkte &p = e.wert;
    long long nummer = 0;
    const auto fehler = [&](const std::string &was) {
        return E::misslungen(name + ": line " + std::to_string(nummer) + ": " + was);
    };
    // Whole rows, after normalization, used to refuse a repeated point.
    std::set<std::vector<std::string>> gesehen;
    std::vector<std::pair<std::vector<std::string>, long long>> zeilennummern;
    std::vector<std::string> dateien; // the start files as written, by index
    // Column of "initial" in the header, or npos when it is not varied.
    std::size_t anfangsspalte = std::string::npos;

    for (std::size_t anfang = 0; anfang < text.size();) {
        std::size_t ende = text.find('\n', anfang);
        if (ende == std::string_view::npos)
            ende = text.size();
        std::string_view zeile = text.substr(anfang, ende - anfang);
        anfang = ende + 1;
        ++nummer;
        // CR LF line ends are accepted by dropping the CR.
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.remove_suffix(1);
        if (zeile.empty())
            return fehler(nummer == 1 ? "empty header, expected parameter names"
                                      : "empty line, expected a point");
        const std::vector<std::string_view> f = felder(zeile);
        if (nummer == 1) {
            for (const std::string_view s : f) {
                const std::string schluessel(s);
                if (std::string m = schluesselPruefen(schluessel); !m.empty())
                    return fehler("header: " + m);
                for (const std::string &vorher : p.schluessel)
                    if (vorher == schluessel)
                        return fehler("header: " + schluessel + " given twice");
                // The index of "initial" is the position it takes in p.schluessel once it is
                // pushed.
                if (schluessel == anfangsschluessel)
                    anfangsspalte = p.schluessel.size();
                p.schluessel.push_back(schluessel);
            }
            if (std::string m = extentPruefen(p.schluessel); !m.empty())
                return fehler("header: " + m);
            continue;
        }
        // felder keeps empty fields, so a trailing comma counts as one field too many.
        if (f.size() != p.schluessel.size())
            return fehler(std::to_string(f.size()) + " fields, expected " +
                          std::to_string(p.schluessel.size()) + " as in the header");
        // Checked before the row is added, so at most hoechstlaeufe points are kept and the row
        // after them fails.
        if (static_cast<long long>(p.werte.size()) >= hoechstlaeufe)
            return fehler("more than " + std::to_string(hoechstlaeufe) + " points");
        std::vector<std::string> punkt(f.size());
        for (std::size_t k = 0; k < f.size(); ++k)
            if (std::string m = wertPruefen(p.schluessel[k], f[k], punkt[k]); !m.empty())
                return fehler(p.schluessel[k] + ": " + m);
        if (!gesehen.insert(punkt).second)
            return fehler("the same point as an earlier line");
        // Each distinct file name gets one index, in order of first appearance, and rows naming
        // the same file share it. anfangspfade holds one path per index.
        int index = -1;
        if (anfangsspalte != std::string::npos) {
            const std::string &datei = punkt[anfangsspalte];
            for (std::size_t i = 0; i < dateien.size() && index < 0; ++i)
                if (dateien[i] == datei)
                    index = static_cast<int>(i);
            if (index < 0) {
                index = static_cast<int>(dateien.size());
                dateien.push_back(datei);
                // datei is never empty because wertPruefen refused empty names. Absolute names,
                // and any name when ordner is empty, are kept as written; others are joined to
                // ordner.
                p.anfangspfade.push_back(datei[0] == '/' || ordner.empty() ? datei : ordner + "/" + datei);
            }
        }
        p.anfang.push_back(index);
        p.werte.push_back(std::move(punkt));
    }
    // nummer 0 means the text was empty. It is set to 1 so that the message points at the missing
    // header.
    if (nummer == 0) {
        nummer = 1;
        return fehler("empty file, expected a header of parameter names");
    }
    if (p.werte.empty()) {
        nummer = 2;
        return fehler("no points after the header");
    }
    return e;
}

// Keys and values are joined by commas in their stored order. Keys p,q with points {1,2} and {3,4}
// give "p,q\n1,2\n3,4\n".
std::string designText(const Studienpunkte &p)
{
    std::string text;
    for (std::size_t k = 0; k < p.schluessel.size(); ++k)
        text += (k ? "," : "") + p.schluessel[k];
    text += '\n';
    for (const std::vector<std::string> &punkt : p.werte) {
        for (std::size_t k = 0; k < punkt.size(); ++k)
            text += (k ? "," : "") + punkt[k];
        text += '\n';
    }
    return text;
}

// Seven fixed columns come first, then one per parameter field in parameterfelder order.
// planzeileText and Planleser::lesen depend on this same order and on the count 7 +
// anzahlParameterfelder.
std::string plankopf()
{
    std::string kopf = "run,point,replicate,seed,start,columns,rows";
    for (const Parameterfeld &f : parameterfelder())
        kopf += std::string(",") + f.parameter->schluessel;
    return kopf + '\n';
}

std::string planzeileText(const Planzeile &z)
{
    // The fields follow the columns of plankopf, and each parameter is read from z.parameter
    // through its own field.
    std::string zeile = std::to_string(z.lauf) + ',' + std::to_string(z.punkt) + ',' +
                        std::to_string(z.replikat) + ',' + std::to_string(z.saat) + ',' + z.start + ',' +
                        std::to_string(z.spalten) + ',' + std::to_string(z.zeilen);
    for (const Parameterfeld &f : parameterfelder())
        zeile += ',' + std::to_string(f.lesen(z.parameter));
    return zeile + '\n';
}

// Always returns false, so callers can return its result. The message carries the line number
// currently held in zeilen.
bool Planleser::falsch(const std::string &text)
{
    meldung = name + ": line " + std::to_string(zeilen) + ": " + text;
    return false;
}

bool Planleser::lesen(std::string_view zeile)
{
    ++zeilen;
    if (zeilen == 1) {
        const std::string kopf = plankopf();
        // The header must match plankopf exactly. It is compared without the trailing line end
        // because zeile arrives without one.
        if (zeile != std::string_view(kopf).substr(0, kopf.size() - 1))
            return falsch("expected the header " + kopf.substr(0, kopf.size() - 1));
        return true;
    }
    // From here on istZeile is true. It stays false while only the header has been read.
    kopfzeile = false;
    const std::vector<std::string_view> f = felder(zeile);
    constexpr std::size_t anzahl = 7 + anzahlParameterfelder;
    if (f.size() != anzahl)
        return falsch(std::to_string(f.size()) + " fields, expected " + std::to_string(anzahl));
    // Field 5 (index 4) is the start, which is text, so it is skipped and its slot stays 0.
    long long zahl[anzahl] = {};
    for (std::size_t k = 0; k < anzahl; ++k)
        if (k != 4 && !ganzzahl(f[k], zahl[k]))
            return falsch("field " + std::to_string(k + 1) + " is not a whole number");
    const long long lauf = zeilen - 1;
    if (zahl[0] != lauf)
        return falsch("run " + std::to_string(zahl[0]) + ", expected run " + std::to_string(lauf));
    // While r is 0, every row counts as point 1. The first row of point 2 fixes r as the number of
    // runs before it. Runs 1 to 3 at point 1 and run 4 at point 2 give r = 3; run 6 is then point
    // (6 - 1) / 3 + 1 = 2, replicate 5 % 3 = 2.
    if (r == 0 && zahl[1] == 2)
        r = lauf - 1;
    const long long punkt = r ? (lauf - 1) / r + 1 : 1, replikat = r ? (lauf - 1) % r : lauf - 1;
    if (zahl[1] != punkt || zahl[2] != replikat)
        return falsch("point " + std::to_string(zahl[1]) + " replicate " + std::to_string(zahl[2]) +
                      ", expected point " + std::to_string(punkt) + " replicate " + std::to_string(replikat));
    if (!bereiche::saatzahl.enthaelt(zahl[3]))
        return falsch("seed " + ausserhalb(zahl[3], bereiche::saatzahl));
    // The start is only required to be non-empty.
    if (f[4].empty())
        return falsch("no start");
    if (!parameter::spalten.bereich.enthaelt(zahl[5]) || !parameter::zeilen.bereich.enthaelt(zahl[6]))
        return falsch("the extent " + std::to_string(zahl[5]) + " x " + std::to_string(zahl[6]) +
                      " is out of range");
    Planzeile z;
    z.lauf = lauf;
    z.punkt = punkt;
    z.replikat = replikat;
    z.saat = zahl[3];
    z.start = std::string(f[4]);
    // Both extents are bounded by the range check above before they are narrowed to int, and each
    // parameter is range-checked before setzen.
    z.spalten = static_cast<int>(zahl[5]);
    z.zeilen = static_cast<int>(zahl[6]);
    for (std::size_t k = 0; k < anzahlParameterfelder; ++k) {
        const Parameterfeld &pf = parameterfelder()[k];
        if (!pf.parameter->bereich.enthaelt(zahl[7 + k]))
            return falsch(std::string(pf.parameter->schluessel) + " " +
                          ausserhalb(zahl[7 + k], pf.parameter->bereich));
        pf.setzen(z.parameter, static_cast<int>(zahl[7 + k]));
    }
    // aktuell changes only when a whole row has passed, so zeile() never shows a half-read row.
    aktuell = std::move(z);
    return true;
}

bool Planleser::ende()
{
    // An earlier failure is kept and not overwritten.
    if (!meldung.empty())
        return false;
    if (zeilen < 2) {
        ++zeilen;
        return falsch(zeilen == 1 ? "empty file, expected the header" : "no runs after the header");
    }
    const long long laeufe = zeilen - 1;
    // Five runs with r = 2 leave 5 % 2 = 1 replicate for the last point, which is reported at the
    // line after the last row.
    if (r && laeufe % r != 0) {
        ++zeilen;
        return falsch("the last point has " + std::to_string(laeufe % r) + " of " + std::to_string(r) +
                      " replicates");
    }
    // Only one point was seen, so all of its runs are its replicates.
    if (!r)
        r = laeufe;
    return true;
}
