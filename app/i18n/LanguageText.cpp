/*
 * Turns raw language-file text into display text, either whole or as a list of items.
 */
#include "app/i18n/LanguageText.h"

QString LanguageText(const QString& raw)
{
    QString text = raw;
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QStringList SplitItemLines(const QString& block)
{
    QStringList lines = QString(block).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Done after splitting and trimming: earlier, an item containing "\n" would fall apart into
    // two, or lose a break at its end.
    for (QString& line : lines)
        line = LanguageText(line);
    return lines;
}
