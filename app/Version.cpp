/*
 * Pads or cuts the build's version to four dotted parts.
 */
#include "app/Version.h"

#include "base/BuildVersion.h"

#include <QStringList>

QString VersionText()
{
    QStringList numbers = QString(VIGNAR_VERSION).split('.', Qt::SkipEmptyParts);
    while (numbers.size() < 4)
        numbers << "0";
    return numbers.mid(0, 4).join('.');
}
