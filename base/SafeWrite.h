// Writing files so that a failed write never destroys what was there.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What a write does with a symbolic link in the file's place.
enum class TLinkRule {
    Replace,       // the link goes, a file takes its place; what it leads to stays as it is
    WriteThrough,  // the file the link leads to is written (a settings file kept elsewhere)
};

// Writes Data to a temporary file next to FileName and renames it over
// FileName when complete. Raises EFCreateError ('Cannot create file "%s". %s')
// when the file cannot be created or written, EDestinationError when that is
// because its folder is gone or there is no space left; an existing file is
// then untouched.
void WriteFileSafely(const QString& fileName, const QByteArray& data, TLinkRule links = TLinkRule::Replace);

// Opens a regular file for reading and returns its descriptor, which the
// caller closes. A FIFO, socket, device or folder raises EFOpenError ('Cannot
// open file "%s". Not a regular file') at once: nothing ever waits on an open.
int OpenRegularFile(const QString& fileName);
// The same, into File (named already), which then owns the descriptor.
void OpenRegularFile(QFile& file);

// Reads a whole regular file; raises EFOpenError ('Cannot open file "%s". %s').
QByteArray ReadWholeFile(const QString& fileName);
// Raises the same error when the file cannot be opened for reading.
void CheckReadable(const QString& fileName);
// The text of that error.
QString FileOpenErrorText(const QString& fileName, const QString& reason);
