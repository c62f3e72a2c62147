/*
 * Applies a language file's font settings to a widget or an action. TranslateFont starts from the
 * target's present font, passes the attributes and then the child elements through ApplyFontValue,
 * and sets the font once at the end. Settings that are not given therefore keep their present
 * values. The colour travels beside the font, because a QFont holds none, and ends up in a
 * widget's palette.
 */
#include "app/i18n/TranslateFont.h"

#include "app/i18n/XmlTree.h"

#include <QAction>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>
#include <cstdlib>
#include <optional>

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Gives nothing for empty text, for a number out of int's range or for one with a unit, such as
// "12pt".
std::optional<int> IntegerValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A font style as a set of names ("[fsBold,fsItalic]", "bold italic") or as
// its number (1 bold, 2 italic, 4 underline, 8 strike-out).
void SetFontStyle(QFont& font, const QString& text)
{
    // All four styles are written at the end, so a text without a known name clears them all.
    int bits = 0;
    if (const std::optional<int> number = IntegerValue(text)) {
        bits = *number;
    } else {
        static const char* const names[] = {"bold", "italic", "underline", "strikeout"};
        // "[fsBold,fsItalic]" splits into "fsbold" and "fsitalic"; without the prefix they match
        // bits 0 and 1, giving 3.
        for (QString word : text.toLower().split(QRegularExpression("[^a-z]+"), Qt::SkipEmptyParts)) {
            if (word.startsWith("fs"))
                word.remove(0, 2);
            for (int bit = 0; bit < 4; ++bit)
                if (word == QLatin1String(names[bit]))
                    bits |= 1 << bit;
        }
    }
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

// "#RRGGBB", a colour name ("red", or "clRed"), or a number 0x00BBGGRR
// (decimal, or hexadecimal after "$" or "0x").
std::optional<QColor> ParseColor(const QString& text)
{
    QString value = text.trimmed();
    bool ok = false;
    unsigned number = 0;
    if (value.startsWith('$'))
        number = value.mid(1).toUInt(&ok, 16);
    else
        number = value.toUInt(&ok, 0);
    // Red is the low byte, so "$0000FF" is red. "#0000FF" does not parse as a number and falls
    // through to the colour names, where it is blue.
    if (ok)
        return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
    if (value.startsWith("cl", Qt::CaseInsensitive))
        value.remove(0, 2);
    const QColor colour = QColor::fromString(value);
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

void ApplyFontValue(QFont& font, std::optional<QColor>& colour, const QString& name, const QString& value)
{
    // Size and Height override each other in a QFont, so whichever comes last wins. Height ignores
    // its sign: "-13" and "13" both give 13 pixels. A later Color that cannot be parsed discards
    // an earlier one.
    const std::optional<int> number = IntegerValue(value);
    if (SameName(name, "Name") && !value.trimmed().isEmpty())
        font.setFamily(value.trimmed());
    else if (SameName(name, "Size") && number && *number > 0)
        font.setPointSize(*number);
    else if (SameName(name, "Height") && number && *number != 0)
        font.setPixelSize(std::abs(*number));
    else if (SameName(name, "Style"))
        SetFontStyle(font, value);
    else if (SameName(name, "Color"))
        colour = ParseColor(value);
}

} // namespace

void TranslateFont(QObject* target, const TXmlElement& element)
{
    auto* widget = qobject_cast<QWidget*>(target);
    auto* action = qobject_cast<QAction*>(target);
    if (!widget && !action)
        return;
    QFont font = widget ? widget->font() : action->font();
    std::optional<QColor> colour;
    for (const auto& [name, value] : element.Attributes)
        ApplyFontValue(font, colour, name, value);
    // Runs after the attributes, so a child element wins over an attribute of the same name.
    for (const TXmlElement& child : element.Children)
        ApplyFontValue(font, colour, child.Name, child.Text);
    // An action has no palette, so a colour given for it has no effect.
    if (action) {
        action->setFont(font);
        return;
    }
    widget->setFont(font);
    if (colour) {
        // Labels, buttons and entry fields draw their text with different palette roles, hence all
        // three are set.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, *colour);
        palette.setColor(QPalette::ButtonText, *colour);
        palette.setColor(QPalette::Text, *colour);
        widget->setPalette(palette);
    }
}
