/*
 * Brings the build's version text to exactly four dot-separated parts.
 */
#include "app/GetVersionInfo.h"

#include <QStringList>

#ifndef VIGNAR_VERSION
#define VIGNAR_VERSION "0.0.0.0"
#endif

QString VersionText()
{
    QStringList numbers = QString(VIGNAR_VERSION).split('.', Qt::SkipEmptyParts);
    while (numbers.size() < 4)
        numbers << "0";
    return numbers.mid(0, 4).join('.');
}
