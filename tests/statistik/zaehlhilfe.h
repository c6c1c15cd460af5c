#pragma once

#include "laufzaehlung.h"

#include <QString>
#include <QStringList>

#include <vector>

// Runs written compactly in test tables: "healthy/infected/dead" per step,
// steps separated by spaces, e.g. "3/1/0 2/2/0".
inline std::vector<statistik::Zaehlung> zaehlungen(const QString &text)
{
    std::vector<statistik::Zaehlung> z;
    for (const QString &schritt : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList teile = schritt.split('/');
        z.push_back({teile.value(0).toInt(), teile.value(1).toInt(), teile.value(2).toInt()});
    }
    return z;
}
