/*
 * Keeps the texts in registration order and finds them by a linear scan that ignores case. SetText
 * changes only existing entries, so keys must be registered before their translations are applied.
 */
#include "widgets/Variables.h"

TVariables::TVariables(QObject* owner) : QObject(owner) { setObjectName("Variables"); }

void TVariables::Register(std::span<const TVariableText> texts)
{
    for (const TVariableText& text : texts)
        Register(QString::fromLatin1(text.Key), QString::fromUtf8(text.Default));
}

void TVariables::Register(const QString& key, const QString& defaultText)
{
    // Registering a known key again replaces its current text, even a translated one, and keeps
    // the first spelling of the key.
    if (TEntry* entry = Find(key))
        entry->Text = defaultText;
    else
        entries_.push_back({key, defaultText});
}

QString TVariables::Text(const QString& key) const
{
    const TEntry* entry = Find(key);
    return entry ? entry->Text : QString();
}

bool TVariables::SetText(const QString& key, const QString& text)
{
    TEntry* entry = Find(key);
    if (entry)
        entry->Text = text;
    return entry != nullptr;
}

QStringList TVariables::Keys() const
{
    QStringList keys;
    for (const TEntry& entry : entries_)
        keys << entry.Key;
    return keys;
}

TVariables::TEntry* TVariables::Find(const QString& key)
{
    // The cast is valid because this object is not const here.
    return const_cast<TEntry*>(std::as_const(*this).Find(key));
}

const TVariables::TEntry* TVariables::Find(const QString& key) const
{
    for (const TEntry& entry : entries_)
        if (entry.Key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}
