// A window's translatable texts: each text is registered under a key with its
// French default; a language file replaces values by key. The object is named
// "Variables" and is a child of its window, where the translator looks for it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// A key and its French default (UTF-8), for tables of texts.
struct TVariableText {
    const char* Key;
    const char* Default;
};

class TVariables : public QObject {
    // findChild<TVariables*> needs the class's own meta-object: Qt 6.8 refuses
    // it without one, and older Qt matched any object of that name.
    Q_OBJECT

public:
    explicit TVariables(QObject* owner);

    void Register(const QString& key, const QString& defaultText);
    void Register(std::span<const TVariableText> texts);
    // The current text of Key; empty for a key never registered.
    QString Text(const QString& key) const;
    // Replaces the text of a registered key (case ignored); false for an unknown key.
    bool SetText(const QString& key, const QString& text);
    QStringList Keys() const;

private:
    struct TEntry {
        QString Key;
        QString Text;
    };
    TEntry* Find(const QString& key);
    const TEntry* Find(const QString& key) const;

    std::vector<TEntry> entries_;
};
