/*
 * Writes a run's CSV for Zeilenschreiber: the header once, then one row per observed step, each
 * optionally flushed. A failed write or flush keeps its errno in fehler and returns false, which
 * ends the run.
 */
#include "laufausgaben.h"

#include "laufdatei.h"

#include <cerrno>
#include <string>

bool Zeilenschreiber::gescheitert()
{
    // The error of the failed call itself, before anything else sets errno.
    fehler = errno != 0 ? errno : EIO;
    return false;
}

bool Zeilenschreiber::kopfSchreiben()
{
    // Cleared first, so a failing call that sets no errno is reported as EIO instead of an older
    // error number.
    errno = 0;
    if (std::fputs(statistik::laufkopf, aus) < 0 || (spuelen && std::fflush(aus) != 0))
        return gescheitert();
    return true;
}

bool Zeilenschreiber::festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z)
{
    const std::string zeile = statistik::laufzeile(m.schrittzahl, z, gebiete);
    errno = 0;
    if (std::fwrite(zeile.data(), 1, zeile.size(), aus) != zeile.size() || (spuelen && std::fflush(aus) != 0))
        return gescheitert();
    return true;
}
