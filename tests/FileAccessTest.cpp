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

// A link in an output's place (a gallery's page, a thumbnail) is not the
// user's way of naming another file: the file it leads to, however it
// stands, is left as it was and the link gives way to the new file. A
// settings file linked from elsewhere is written where it is kept.
TEST(FileAccess, AWriteReplacesALinkInsteadOfWritingThroughIt)
{
    TempDir dir;
    QDir().mkpath(dir.Path("user"));
    QDir().mkpath(dir.Path("out"));
    const QString target = WriteFile(dir.Path("user/notes.txt"), "the user's");
    const QString readOnly = WriteFile(dir.Path("user/locked.txt"), "read-only");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    const struct {
        const char* name;
        QString leadsTo;
    } cases[] = {{"to a file", target}, {"to a read-only file", readOnly}, {"dangling", dir.Path("user/none.txt")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = dir.Path(QStringLiteral("out/%1.html").arg(c.name));
        ASSERT_TRUE(QFile::link(c.leadsTo, link));
        WriteFileSafely(link, "new page");
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadBytes(link), "new page");
    }
    EXPECT_EQ(ReadBytes(target), "the user's");
    EXPECT_EQ(ReadBytes(readOnly), "read-only");
    EXPECT_FALSE(QFileInfo::exists(dir.Path("user/none.txt")));
    EXPECT_EQ(QDir(dir.Path("out")).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary left

    const QString settings = dir.Path("out/vignar.ini");
    ASSERT_TRUE(QFile::link(target, settings));
    WriteFileSafely(settings, "[Main]", TLinkRule::WriteThrough);
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
    EXPECT_EQ(ReadBytes(target), "[Main]");
}
