/*
 * Keeps a strip free at the top of the slider and writes the value there. Each use of the style
 * option goes through initStyleOption, which moves track and thumb below the strip, so painting
 * and GetThumbRect agree. ValueRect then follows the thumb, and both size hints grow by the same
 * strip.
 */
#include "batch/ui/HintSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

TMyTrackBar::TMyTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

int TMyTrackBar::ValueStrip() const { return fontMetrics().height() + 1; }

void TMyTrackBar::initStyleOption(QStyleOptionSlider* option) const
{
    QSlider::initStyleOption(option);
    // Only the top moves: with a strip of 15 pixels, a slider 33 high leaves the style rows 15 to
    // 32.
    option->rect.setTop(option->rect.top() + ValueStrip());
}

QRect TMyTrackBar::GetThumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRect TMyTrackBar::ValueRect() const
{
    // Sized for the widest value, so the box does not change width as the number does.
    const QFontMetrics metrics = fontMetrics();
    const int widest = std::max(metrics.horizontalAdvance(QString::number(minimum())),
                                metrics.horizontalAdvance(QString::number(maximum())));
    const int boxWidth = std::min(widest + 4, width());
    // In a slider 150 wide, a box of 22 over a thumb centred at 5 would start at -6 and is moved
    // to 0. Limiting boxWidth to width() keeps the upper bound from falling below 0, which
    // std::clamp requires.
    const int left = std::clamp(GetThumbRect().center().x() - boxWidth / 2, 0, width() - boxWidth);
    return {left, 0, boxWidth, ValueStrip()};
}

QSize TMyTrackBar::sizeHint() const { return QSlider::sizeHint() + QSize(0, ValueStrip()); }

QSize TMyTrackBar::minimumSizeHint() const { return QSlider::minimumSizeHint() + QSize(0, ValueStrip()); }

void TMyTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(ValueRect(), Qt::AlignCenter, QString::number(value()));
}
