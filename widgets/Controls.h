// Making the windows' controls: each carries its component name, which
// language files and tests find it by.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A control showing Text (a label, a check box...) at Left, Top of Parent,
// sized to its text.
template <class T>
T* NewTextControl(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* control = Named(new T(text, parent), name);
    control->move(left, top);
    control->adjustSize();
    return control;
}
