#include "base/TimeLeft.h"

#include <algorithm>

namespace {
// Before this, and before two files, the pace says little: the first files
// carry the run's start (reading the folders, the encoders' set-up).
constexpr qint64 SettledMs = 5000;
}  // namespace

QString TimeLeft(qint64 elapsedMs, int done, int total)
{
    if (done < 2 || done >= total || elapsedMs < SettledMs)
        return {};
    const qint64 leftS = (elapsedMs * (total - done) / done + 999) / 1000;
    if (leftS < 60)
        return QStringLiteral("%1 s").arg(std::max<qint64>(5, (leftS + 4) / 5 * 5));
    const qint64 minutes = (leftS + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
