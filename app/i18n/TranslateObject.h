// An element of a language file applied to one object: its attributes and
// child elements set the object's properties.
#pragma once

class QObject;
struct TXmlElement;

// A component: attributes are properties, child elements property elements.
// A table of translatable texts (TVariables) takes entries with "Name" and
// "Value" instead.
void TranslateObject(QObject* target, const TXmlElement& element);

// A property element: "Items" of a combo box (a block with one item per line,
// or entries with "Index" and "Value"), "Panels" of a status bar (entries with
// "Index" setting "Text" and "Width"), "Font" (its properties "Name", "Size",
// "Height", "Style", "Color"), or any simple property given as the element's text.
void TranslatePropertyElement(QObject* target, const TXmlElement& element);
