// The exceptions of the program's file and picture operations: callers decide
// what a failure means.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

// Picture operations raise these; callers decide what a failure means.
class EImageError : public std::runtime_error {
public:
    explicit EImageError(const std::string& message) : std::runtime_error(message) {}
    explicit EImageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit EImageError(const char* message) : std::runtime_error(message) {}
    QString Message() const { return QString::fromStdString(what()); }
};
class EInvalidOperation : public EImageError { using EImageError::EImageError; };
class EReadError : public EImageError { using EImageError::EImageError; };
class EWriteError : public EImageError { using EImageError::EImageError; };
class EFOpenError : public EImageError { using EImageError::EImageError; };
class EFCreateError : public EImageError { using EImageError::EImageError; };
// A file that cannot be created because of the place it goes to (its folder
// gone, no space left): every later file there would fail alike.
class EDestinationError : public EFCreateError { using EFCreateError::EFCreateError; };
class EAssignError : public EImageError { using EImageError::EImageError; };
// A picture of a known kind whose data proves damaged (ends early, corrupt):
// a fault of that one file, never of the program or the disk.
class EDamagedPicture : public EReadError { using EReadError::EReadError; };
