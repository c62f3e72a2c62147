/*
 * Walks an element of a language file and hands its values to the code that can apply them to the
 * target object. TranslateObject gives a TVariables target its entries directly. For other targets
 * it applies attributes as plain properties, then passes each child to TranslatePropertyElement,
 * which chooses a handler by the child's name. Item lists and status panels are handled here, and
 * are skipped when the target is of another type.
 */
#include "app/i18n/TranslateObject.h"

#include "app/i18n/ComboItems.h"
#include "app/i18n/LanguageText.h"
#include "widgets/StatusPanels.h"
#include "app/i18n/TranslateFont.h"
#include "app/i18n/TranslateProperty.h"
#include "widgets/Variables.h"
#include "app/i18n/XmlTree.h"

#include <QComboBox>
#include <optional>

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The properties an element gives, from its attributes and then from its
// child elements' texts.
template <class Set>
void ForEachValue(const TXmlElement& element, Set set)
{
    // Attributes come first, so a child element of the same name has the last word.
    for (const auto& [name, value] : element.Attributes)
        set(name, value);
    for (const TXmlElement& child : element.Children)
        set(child.Name, child.Text);
}

std::optional<int> IntegerValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The entry's "Index" when it names an existing position below Count.
std::optional<int> EntryIndex(const TXmlElement& entry, int count)
{
    // With a count of 3, "0" to "2" are accepted; "3", "-1" and "x" give nothing, so callers can
    // use the result as a position unchecked.
    const std::optional<QString> text = entry.Attribute(QStringLiteral("Index"));
    const std::optional<int> index = text ? IntegerValue(*text) : std::nullopt;
    return index && *index >= 0 && *index < count ? index : std::nullopt;
}

void TranslateItems(QObject* target, const TXmlElement& element)
{
    auto* combo = qobject_cast<QComboBox*>(target);
    if (!combo)
        return;
    // Without child elements the text is the whole list, and items may be added or removed. With
    // them, just the positions named change and the list keeps its length.
    if (element.Children.empty()) {
        SetComboItems(*combo, SplitItemLines(element.Text));
        return;
    }
    for (const TXmlElement& entry : element.Children) {
        const std::optional<int> index = EntryIndex(entry, combo->count());
        const std::optional<QString> value = entry.Attribute(QStringLiteral("Value"));
        // An entry without a valid position or without a value is passed over, leaving that item's
        // present text.
        if (index && value)
            combo->setItemText(*index, LanguageText(*value));
    }
}

void TranslatePanels(QObject* target, const TXmlElement& element)
{
    auto* panels = dynamic_cast<TStatusPanels*>(target);
    if (!panels)
        return;
    for (const TXmlElement& entry : element.Children) {
        const std::optional<int> index = EntryIndex(entry, panels->Count());
        if (!index)
            continue;
        ForEachValue(entry, [&](const QString& name, const QString& value) {
            // The name is tested before the number, so a text such as "100" is still shown as
            // text. A width must be a whole number of zero or more, otherwise the panel keeps its
            // own.
            if (SameName(name, "Text"))
                panels->SetText(*index, LanguageText(value));
            else if (const std::optional<int> width = IntegerValue(value); SameName(name, "Width") && width && *width >= 0)
                panels->SetWidth(*index, *width);
        });
    }
}

// Entries replace the texts of registered keys; other keys are ignored.
void TranslateVariables(TVariables& variables, const TXmlElement& element)
{
    for (const TXmlElement& entry : element.Children) {
        const std::optional<QString> name = entry.Attribute(QStringLiteral("Name"));
        const std::optional<QString> value = entry.Attribute(QStringLiteral("Value"));
        // Both attributes are needed; an entry lacking one changes nothing.
        if (name && value)
            variables.SetText(*name, LanguageText(*value));
    }
}

} // namespace

void TranslateObject(QObject* target, const TXmlElement& element)
{
    // Tested first because the children of such an element are Name and Value pairs, which the
    // property code below would take for properties.
    if (auto* variables = dynamic_cast<TVariables*>(target)) {
        TranslateVariables(*variables, element);
        return;
    }
    for (const auto& [name, value] : element.Attributes)
        TranslateProperty(target, name, value);
    // Follows the attributes, so the child's value is the one that stays when both set the same
    // property.
    for (const TXmlElement& child : element.Children)
        TranslatePropertyElement(target, child);
}

void TranslatePropertyElement(QObject* target, const TXmlElement& element)
{
    // Names match in any case, so "items" works like "Items". These three are recognised before
    // the general case, since an Items element without children holds a list in its text. Any
    // other element that has children is ignored, as its values belong to no single property.
    if (SameName(element.Name, "Items"))
        TranslateItems(target, element);
    else if (SameName(element.Name, "Panels"))
        TranslatePanels(target, element);
    else if (SameName(element.Name, "Font"))
        TranslateFont(target, element);
    else if (element.Children.empty())
        TranslateProperty(target, element.Name, element.Text);
}
