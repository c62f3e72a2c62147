#include "batch/ui/HintSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

TMyTrackBar::TMyTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

QRect TMyTrackBar::GetThumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// The base class moves the thumb first, so the owner sees the new value.
void TMyTrackBar::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(this, event);
}

void TMyTrackBar::mouseMoveEvent(QMouseEvent* event)
{
    QSlider::mouseMoveEvent(event);
    if (OnMouseMove)
        OnMouseMove(this, event);
}

void TMyTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(this, event);
}
