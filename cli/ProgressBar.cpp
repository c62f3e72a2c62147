/*
 * Keeps a text bar on one terminal line and remembers the last counts, so that the bar can be
 * taken off for a message and put back. Off a terminal the counts are kept but nothing is written.
 */
#include "cli/ProgressBar.h"

#include "base/TimeLeft.h"
#include "base/WriteAll.h"

#include <unistd.h>

namespace {

constexpr int BarWidth = 40;

QByteArray LeftText(qint64 elapsedMs, int done, int total)
{
    const QString left = TimeLeft(elapsedMs, done, total);
    return left.isEmpty() ? QByteArray() : " - about " + left.toLatin1() + " left";
}

}  // namespace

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
    // Multiplied in 64 bits so that a large count cannot overflow: 3 of 8 gives 40 * 3 / 8 = 15
    // cells filled and 25 dots.
    const int filled = int(qint64(BarWidth) * done / total);
    QByteArray line = "\r[";
    line += QByteArray(filled, '#') + QByteArray(BarWidth - filled, '.');
    line += "] " + QByteArray::number(done) + '/' + QByteArray::number(total) + LeftText(clock_.elapsed(), done, total)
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
