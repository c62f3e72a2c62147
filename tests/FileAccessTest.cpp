// Opening and writing files: only regular files are read as pictures, and a
// failed write says why in the system's words.
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/core/Picture.h"
#include "base/SafeWrite.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A bound Unix socket at Path, kept open for the test's length.
int MakeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

}  // namespace

// A FIFO would block an ordinary open until a writer comes; none may wait.
TEST(FileAccess, OnlyRegularFilesAreReadAsPictures)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path("pipe.png")).constData(), 0600), 0);
    QDir().mkdir(dir.Path("folder.jpg"));
    const int socket = MakeSocket(dir.Path("socket.gif"));
    for (const QString& path : {dir.Path("pipe.png"), dir.Path("folder.jpg"), dir.Path("socket.gif"),
                                QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const std::string expected = FileOpenErrorText(path, "Not a regular file").toStdString();
        EXPECT_THROW(
            {
                try {
                    DetectImageKind(path);
                } catch (const EFOpenError& e) {
                    EXPECT_EQ(e.what(), expected);
                    throw;
                }
            },
            EFOpenError);
        EXPECT_THROW(ReadWholeFile(path), EFOpenError);
        TIJpeg jpeg;
        jpeg.ReadOnDecode = true;
        EXPECT_THROW(jpeg.LoadFromFile(path), EImageError);
    }
    ::close(socket);
    // A regular file still opens, through a link too.
    const QString picture = MakePicture(dir.Path("real.png"), ikPng, 4, 3);
    ASSERT_TRUE(QFile::link(picture, dir.Path("link.png")));
    EXPECT_EQ(DetectImageKind(dir.Path("link.png")), ikPng);
}

TEST(FileAccess, AFailedWriteSaysWhyInTheSystemsWords)
{
    TempDir dir;
    const QString path = WriteFile(dir.Path("out.jpg"), "old");
    try {
        const FileSizeLimit limit(64);
        WriteFileSafely(path, QByteArray(200, 'x'));
        ADD_FAILURE() << "a write past the limit succeeded";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    }
    EXPECT_EQ(ReadBytes(path), "old");
}
