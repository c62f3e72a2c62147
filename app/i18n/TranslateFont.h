// The "Font" element of a language file: a control's or action's font.
#pragma once

class QObject;
struct TXmlElement;

// Sets the font's "Name" (family), "Size" (points), "Height" (pixels),
// "Style" (names such as "[fsBold,fsItalic]" or the number 1 bold, 2 italic,
// 4 underline, 8 strike-out) and "Color" (a colour name, "#RRGGBB", "clRed",
// or the number 0x00BBGGRR), each from an attribute or a child element.
void TranslateFont(QObject* target, const TXmlElement& element);
