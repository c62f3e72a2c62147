#include "app/i18n/TranslateProperty.h"

#include "app/i18n/ComboItems.h"
#include "app/i18n/LanguageText.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>
#include <optional>

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Tool tips render markup; a language file's text is shown as written, so an
// image or link tag in it never makes the program open anything.
QString PlainTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// Outside a layout, a control takes the width of its new text; a box higher
// than the text is kept, so that text centred on a field stays centred.
void FitToText(QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (parent && parent->layout())
        return;
    const QSize wanted = control->sizeHint();
    control->resize(wanted.width(), std::max(control->height(), wanted.height()));
}

// A label keeps markup only when it was built for it.
void SetLabelText(QLabel* label, const QString& text)
{
    if (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))
        label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!label->wordWrap())
        FitToText(label);
}

// A check box or radio button whose translated text outgrows its laid-out width grows to show it whole.
void SetButtonText(QAbstractButton* button, const QString& text)
{
    button->setText(text);
    if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) &&
        button->sizeHint().width() > button->width())
        FitToText(button);
}

void SetCaption(QObject* target, const QString& text)
{
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        SetButtonText(button, text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        SetLabelText(label, text);
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(target); widget && (widget->isWindow() || qobject_cast<QToolBar*>(widget)))
        widget->setWindowTitle(text);
}

void SetHint(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(PlainTip(text));
        action->setStatusTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(PlainTip(text));
    }
}

void SetText(QObject* target, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        SetLabelText(label, text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        SetButtonText(button, text);
    else if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isEditable())
        combo->setEditText(text);
}

void SetShortcut(QObject* target, const QString& text)
{
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (auto* action = qobject_cast<QAction*>(target))
        action->setShortcut(keys);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setShortcut(keys);
}

void SetItems(QObject* target, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(target))
        SetComboItems(*combo, SplitItemLines(text));
}

// Left, Top, Width and Height of a control; a window of fixed size keeps
// being fixed at its new size.
void SetGeometryPart(QObject* target, const QString& name, const QString& text)
{
    auto* widget = qobject_cast<QWidget*>(target);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!widget || !ok)
        return;
    QRect bounds = widget->geometry();
    if (SameName(name, "Left"))
        bounds.moveLeft(value);
    else if (SameName(name, "Top"))
        bounds.moveTop(value);
    else if (SameName(name, "Width") && value >= 0)
        bounds.setWidth(value);
    else if (SameName(name, "Height") && value >= 0)
        bounds.setHeight(value);
    const bool fixed = widget->minimumSize() == widget->maximumSize();
    if (fixed)
        widget->setFixedSize(bounds.size());
    widget->setGeometry(bounds);
}

// Qt properties a language file may not set: the object name it finds
// components by, anything naming a file, folder or address (or opening them),
// markup and style sheets (which can name files too), and the user's choices
// and the window states, which are not texts or looks.
bool Guarded(const QString& name)
{
    static const char* const guarded[] = {
        "objectName", "styleSheet", "source", "searchPaths", "ServerRoot", "windowFilePath", "html", "markdown",
        "whatsThis", "textFormat", "openExternalLinks", "openLinks", "visible", "enabled", "checked", "value",
        "sliderPosition", "minimum", "maximum", "currentIndex", "currentText", "modal", "windowModality", "readOnly",
        "Active", "toolTip",
    };
    for (const char* entry : guarded)
        if (SameName(name, QString::fromLatin1(entry)))
            return true;
    return false;
}

// A plain file name: no folder part and no way out of the folder it is looked up in.
bool PlainFileName(const QString& text)
{
    return !text.contains('/') && !text.contains('\\') && !text.contains("..");
}

std::optional<QVariant> ConvertValue(const QMetaProperty& property, const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (property.isEnumType()) {
        const QMetaEnum enumeration = property.enumerator();
        int value = trimmed.toInt(&ok);
        if (!ok) {
            const QByteArray key = trimmed.toLatin1();
            value = enumeration.isFlag() ? enumeration.keysToValue(key.constData(), &ok)
                                         : enumeration.keyToValue(key.constData(), &ok);
        }
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    switch (property.metaType().id()) {
    case QMetaType::QString:
        if (SameName(QString::fromLatin1(property.name()), "FileName") && !PlainFileName(text))
            return std::nullopt;
        return QVariant(LanguageText(text));
    case QMetaType::Bool:
        if (SameName(trimmed, "true") || SameName(trimmed, "false"))
            return QVariant(SameName(trimmed, "true"));
        if (const int number = trimmed.toInt(&ok); ok)
            return QVariant(number != 0);
        return std::nullopt;
    case QMetaType::Int: {
        const int number = trimmed.toInt(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case QMetaType::Double: {
        const double number = trimmed.toDouble(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void SetQtProperty(QObject* target, const QString& name, const QString& text)
{
    const QMetaObject* meta = target->metaObject();
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (!SameName(QString::fromLatin1(property.name()), name))
            continue;
        if (!property.isWritable() || Guarded(name))
            return;
        if (const std::optional<QVariant> value = ConvertValue(property, text))
            property.write(target, *value);
        return;
    }
}

} // namespace

void TranslateProperty(QObject* target, const QString& name, const QString& value)
{
    using TSetter = void (*)(QObject*, const QString&);
    static const struct {
        const char* Name;
        TSetter Set;
    } known[] = {
        {"Caption", SetCaption}, {"Hint", SetHint}, {"Text", SetText}, {"Shortcut", SetShortcut}, {"Items", SetItems},
    };
    if (SameName(name, "Name"))
        return;
    for (const auto& entry : known)
        if (SameName(name, QString::fromLatin1(entry.Name))) {
            entry.Set(target, LanguageText(value));
            return;
        }
    for (const char* part : {"Left", "Top", "Width", "Height"})
        if (SameName(name, QString::fromLatin1(part))) {
            SetGeometryPart(target, name, value);
            return;
        }
    SetQtProperty(target, name, value);
}
