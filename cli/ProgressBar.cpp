#include "cli/ProgressBar.h"

#include "cli/WriteAll.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int BarWidth = 40;
// Before this, and before two files, the pace says little: the first files
// carry the run's start (reading the folders, the encoders' set-up).
constexpr qint64 SettledMs = 5000;

}  // namespace

QByteArray TimeLeftText(qint64 elapsedMs, int done, int total)
{
    if (done < 2 || done >= total || elapsedMs < SettledMs)
        return {};
    const qint64 leftS = (elapsedMs * (total - done) / done + 999) / 1000;
    QByteArray text = " - about ";
    if (leftS < 60)
        text += QByteArray::number(std::max<qint64>(5, (leftS + 4) / 5 * 5)) + " s";
    else if (const qint64 minutes = (leftS + 30) / 60; minutes < 60)
        text += QByteArray::number(minutes) + " min";
    else
        text += QByteArray::number(minutes / 60) + " h " + QByteArray::number(minutes % 60).rightJustified(2, '0') + " min";
    return text + " left";
}

TProgressBar::TProgressBar(bool wanted) : shown_(wanted && ::isatty(STDERR_FILENO)) {}

void TProgressBar::Put(const QByteArray& bytes)
{
    WriteAll(STDERR_FILENO, bytes);
}

void TProgressBar::Draw(int done, int total)
{
    done_ = done;
    total_ = total;
    if (!shown_ || total <= 0)
        return;
    if (!clock_.isValid())
        clock_.start();
    const int filled = int(qint64(BarWidth) * done / total);
    QByteArray line = "\r[";
    line += QByteArray(filled, '#') + QByteArray(BarWidth - filled, '.');
    line += "] " + QByteArray::number(done) + '/' + QByteArray::number(total) + TimeLeftText(clock_.elapsed(), done, total)
            + "\033[K";
    Put(line);
    onScreen_ = true;
}

void TProgressBar::Clear()
{
    if (onScreen_)
        Put("\r\033[K");
    onScreen_ = false;
}

void TProgressBar::Finish()
{
    if (onScreen_)
        Put("\n");
    onScreen_ = false;
    total_ = 0;  // the lines that follow it are not to bring it back
}
