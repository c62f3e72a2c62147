// The settings file: an INI text file whose sections and keys keep their order
// and their case (looked up with case ignored); unknown sections survive a rewrite.
// Integers are written in decimal and read also as hexadecimal ("0x" or "$");
// booleans are written "1"/"0" and read true for any non-zero number; a missing
// key or a value that is not a number reads as the caller's default.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The whole file in memory; UpdateFile writes it back.
class TMemIniFile {
public:
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile();
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file back (through a temporary file; see WriteFileSafely).
    void UpdateFile();

private:
    struct Document;
    QString fileName_;
    std::unique_ptr<Document> doc_;
};

// Direct access: every read reads the file, every write is in the file when it returns.
class TIniFile {
public:
    explicit TIniFile(const QString& fileName) : fileName_(fileName) {}
    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

private:
    QString fileName_;
};

// The value rules, on their own: decimal, "0x"/"$" hexadecimal, optional sign.
bool ParseIniInteger(const QString& text, int& value);
