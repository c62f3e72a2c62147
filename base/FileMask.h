// Wildcard patterns for file names: "*" any run of characters (also none),
// "?" exactly one character, "[set]" one character of the set (ranges such as
// a-z allowed, a leading "!" negates it); every other character stands for
// itself.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A malformed pattern: "'<pattern>' is an invalid mask at (<position>)", the
// position being 1-based.
class EMaskError : public std::runtime_error {
public:
    EMaskError(const QString& pattern, int position);
    QString Message() const { return QString::fromStdString(what()); }
};

class TFileMask {
public:
    // Throws EMaskError when the pattern is malformed. CaseInsensitive folds
    // the letters A to Z only, in the pattern and in every name.
    explicit TFileMask(const QString& pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Whether the whole name matches the pattern.
    bool Matches(const QString& name) const;

private:
    struct Range {
        QChar first;
        QChar last;
    };
    struct Token {
        enum Kind { Literal, AnyRun, AnyOne, Set } kind;
        QChar literal;
        std::vector<Range> ranges;
        bool negated = false;
        bool Accepts(QChar c) const;
    };

    // Reads the set opening at `open`; returns the index of its "]".
    qsizetype ParseSet(const QString& pattern, const QString& original, qsizetype open);
    bool MatchFrom(const QString& name) const;

    std::vector<Token> tokens_;
    Qt::CaseSensitivity cs_;
};

// A name matches the set when it matches one of its patterns, letters A to Z
// compared without case. An empty set matches nothing.
class TNamePatterns {
public:
    // Throws EMaskError for the first malformed pattern.
    explicit TNamePatterns(const QStringList& patterns);

    bool Matches(const QString& name) const;

private:
    std::vector<TFileMask> masks_;
};

// Folds the letters A to Z only, as the patterns and names are compared.
QString LowerAscii(const QString& text);
