// Writing files so that a failed write never destroys what was there.
#pragma once

#include <QByteArray>
#include <QString>

// Writes Data to a temporary file next to FileName and renames it over
// FileName when complete. Raises EFCreateError ('Cannot create file "%s". %s')
// when the file cannot be created or written; an existing file is then untouched.
void WriteFileSafely(const QString& fileName, const QByteArray& data);

// Reads a whole file; raises EFOpenError ('Cannot open file "%s". %s').
QByteArray ReadWholeFile(const QString& fileName);
// Raises the same error when the file cannot be opened for reading.
void CheckReadable(const QString& fileName);
// The text of that error.
QString FileOpenErrorText(const QString& fileName, const QString& reason);
