/*
 * Measures the advance width with fresh metrics, following changes of application font.
 */
#include "widgets/TextWidth.h"

#include <QFontMetrics>
#include <QGuiApplication>

int GetTextWidth(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
}
