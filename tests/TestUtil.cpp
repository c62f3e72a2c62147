/*
 * Gives the tests temporary folders, small files, generated pictures, a bounded event loop, memory
 * measurement and program runs. Failures are recorded with EXPECT checks, which do not leave the
 * function, so callers still get a value and carry on. MakePicture feeds a Gradient to the
 * project's own writers, and ExtraPeakMemoryMiB compares two forked children.
 */
#include "tests/TestUtil.h"

#include "imaging/core/Bitmap.h"
#include "imaging/formats/PictureFactory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/vignar-test-XXXXXX"))
{
    EXPECT_TRUE(dir_.isValid());
}

QString TempDir::Path(const QString& name) const
{
    // Without a name the result is the folder itself, with no closing separator.
    return name.isEmpty() ? dir_.path() : dir_.filePath(name);
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / std::max(1, width - 1), (y * 255) / std::max(1, height - 1),
                                      ((x + y) * 7) & 255));
    return image;
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString TestData(const QString& name)
{
    return QStringLiteral(VIGNAR_TEST_DATA "/") + name;
}

QByteArray QtPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString MakePicture(const QString& path, int kind, int width, int height)
{
    TBitmap bitmap;
    bitmap.SetImage(Gradient(width, height));
    auto picture = CreatePicture(ImageKind(kind));
    picture->Assign(&bitmap);
    picture->SaveToFile(path);
    return path;
}

bool ProcessUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks again, so a condition met just as the time ran out still counts.
    return done();
}

namespace {

// The child's peak resident memory in KiB, -1 when it did not end normally.
qint64 ChildPeakKiB(const std::function<void()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; a child ended by a signal fails WIFEXITED and
    // yields -1.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

qint64 ExtraPeakMemoryMiB(const std::function<void()>& work)
{
    const qint64 idle = ChildPeakKiB([] {});
    const qint64 busy = ChildPeakKiB(work);
    EXPECT_GE(idle, 0);
    EXPECT_GE(busy, 0) << "the child did not end normally";
    // Integer division drops a started MiB: 5000 KiB become 4.
    return (busy - idle) / 1024;
}

TToolRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input, const QString& folder)
{
    QProcess process;
    process.setChildProcessModifier([] { ::setsid(); });
    process.setWorkingDirectory(folder);
    process.start(program, args);
    process.write(input);
    // Closing the input lets a program that reads to the end of it finish.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

TToolRun RunTool(const QStringList& args, const QByteArray& input, const QString& folder)
{
    return RunProgram(QStringLiteral(VIGNAR_BATCH_TOOL), args, input, folder);
}
