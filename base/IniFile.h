// The settings file: an INI text file whose sections and keys keep their order
// and their case (looked up with case ignored); unknown sections survive a rewrite.
// Integers are written in decimal and read also as hexadecimal ("0x" or "$");
// booleans are written "1"/"0" and read true for any non-zero number; a missing
// key or a value that is not a number reads as the caller's default.
//
// The file is UTF-8 (a leading byte-order mark is skipped and kept); lines are
// "key=value", trimmed on reading, values stored as given. Comments (";", "#"),
// blank lines and lines not understood survive a rewrite unchanged. Line breaks
// in a written value become spaces, so that a value can never break the file;
// values lose surrounding blanks, as the reader trims them. Section and key
// names that the file could not give back (empty, with a line break; keys with
// "=" or starting with "[", ";", "#") raise std::invalid_argument. When a name
// appears twice, the first one counts.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// What both forms of the file offer: strings, and integers and booleans
// written and read through them by the value rules below.
class TIniFileBase {
public:
    explicit TIniFileBase(const QString& fileName) : fileName_(fileName) {}
    virtual ~TIniFileBase() = default;

    const QString& FileName() const { return fileName_; }

    virtual QString ReadString(const QString& section, const QString& key, const QString& def) const = 0;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    virtual bool SectionExists(const QString& section) const = 0;
    virtual bool ValueExists(const QString& section, const QString& key) const = 0;

protected:
    TIniFileBase(const TIniFileBase&) = default;
    TIniFileBase& operator=(const TIniFileBase&) = default;

private:
    QString fileName_;
};

// The whole file in memory; UpdateFile writes it back.
class TMemIniFile : public TIniFileBase {
public:
    // A missing file is an empty one; a file that exists but cannot be read
    // raises EFOpenError (rather than being replaced by an empty one later).
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    QString ReadString(const QString& section, const QString& key, const QString& def) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& key) const override;

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file back (through a temporary file; see WriteFileSafely).
    void UpdateFile();

private:
    struct Document;
    std::unique_ptr<Document> doc_;
};

// Direct access: every read reads the file, every write is in the file when it
// returns (read, change one key, write back through WriteFileSafely).
class TIniFile : public TIniFileBase {
public:
    explicit TIniFile(const QString& fileName) : TIniFileBase(fileName) {}

    QString ReadString(const QString& section, const QString& key, const QString& def) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& key) const override;
};

// The value rules, on their own: decimal within 32 bits, or "0x"/"0X"/"$"
// hexadecimal of up to 32 bits taken as a bit pattern ("$FFFFFFFF" is -1), with
// an optional sign before either. False for anything else (empty, trailing text).
bool ParseIniInteger(const QString& text, int& value);
