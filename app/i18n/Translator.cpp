#include "app/i18n/Translator.h"

#include "app/i18n/QtTranslations.h"
#include "app/i18n/TranslateObject.h"
#include "app/i18n/TranslateProperty.h"
#include "app/i18n/XmlTree.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QWidget>
#include <exception>

namespace {

// Larger than any real language file; a bigger one is not read at all.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

using TComponents = QHash<QString, QObject*>;

// Every named object below Object, by lower-case name, the first met winning.
// Another window living below this one (a dialog owned by the main window)
// has components of its own; menus belong to their window.
void CollectComponents(const QObject* object, TComponents& components)
{
    for (QObject* child : object->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
            continue;
        const QString name = child->objectName().toLower();
        if (!name.isEmpty() && !components.contains(name))
            components.insert(name, child);
        CollectComponents(child, components);
    }
}

void TranslateWindow(QWidget* window, const TXmlElement& element)
{
    TComponents components;
    CollectComponents(window, components);
    for (const auto& [name, value] : element.Attributes)
        TranslateProperty(window, name, value);
    for (const TXmlElement& child : element.Children) {
        if (QObject* component = components.value(child.Name.toLower()))
            TranslateObject(component, child);
        else
            TranslatePropertyElement(window, child);
    }
}

} // namespace

void ApplyLanguage(const TXmlElement& root)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const TXmlElement& element : root.Children)
        for (QWidget* window : windows)
            if (window->objectName().compare(element.Name, Qt::CaseInsensitive) == 0)
                TranslateWindow(window, element);
}

void ApplyLanguageFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return;
    const std::optional<TXmlElement> root = ParseXml(file.readAll());
    if (!root)
        return;
    UseLocale(LanguageLocale(*root));
    try {
        ApplyLanguage(*root);
    } catch (const std::exception&) {
        // A control that refuses a value ends the translation; what was
        // applied before it stays, and a language file reports nothing.
    }
}
