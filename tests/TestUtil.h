// Small helpers shared by the tests: a temporary folder, synthetic pictures,
// pixel access.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    QString Path(const QString& name = {}) const;

private:
    QTemporaryDir dir_;
};

// A 32-bit picture whose pixel (x, y) has a colour that varies with x and y.
QImage Gradient(int width, int height);
// Writes bytes to a file; returns its path.
QString WriteFile(const QString& path, const QByteArray& bytes);
// A whole file's bytes (empty when it cannot be read).
QByteArray ReadBytes(const QString& path);
// Image as a PNG file's bytes, written by Qt (an encoder independent of ours).
QByteArray QtPng(const QImage& image);
// A picture file of a Gradient in the format Kind (an ImageKind), written by
// the project's own classes; returns its path.
QString MakePicture(const QString& path, int kind, int width, int height);
// The folder of the small fixture files kept in the repository.
QString TestData(const QString& name);
// Runs the event loop until Done holds; a 30 s cap only keeps a broken case
// from hanging the suite.
bool ProcessUntil(const std::function<bool()>& done);

// How far Work raises the peak resident memory, in MiB: it runs in a forked
// child, whose peak is compared with that of a child doing nothing. Any
// exception Work raises is swallowed there; the caller checks outcomes itself.
qint64 ExtraPeakMemoryMiB(const std::function<void()>& work);
struct TToolRun {
    int Exit = -1;
    QString Out;
    QString Err;
};
// Runs Program in a session of its own, so that it has no terminal to ask on,
// with Input on its standard input and Folder as its working folder.
TToolRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                    const QString& folder = {});
// The same for vignar-batch.
TToolRun RunTool(const QStringList& args, const QByteArray& input = {}, const QString& folder = {});

// Files written beyond `limit` bytes fail (EFBIG), even for root, whom file
// permissions would not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};
