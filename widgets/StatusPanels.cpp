/*
 * Keeps the panels in a vector and stores no positions: PanelRect adds up the widths on each call,
 * and both painting and the repaint after SetText rely on it. A new text repaints one panel, while
 * a change of width or count repaints the bar because other panels may move or stretch.
 */
#include "widgets/StatusPanels.h"

#include <QPainter>
#include <QStyle>

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TStatusPanels::AddPanel(int width, bool ownerDraw)
{
    panels_.push_back({width, QString(), ownerDraw});
    update();
}

void TStatusPanels::KeepPanels(int count)
{
    // A count at or above the present one removes nothing; a negative one empties the bar.
    if (count < Count())
        panels_.resize(static_cast<std::size_t>(std::max(0, count)));
    update();
}

void TStatusPanels::SetText(int index, const QString& text)
{
    panels_.at(static_cast<std::size_t>(index)).Text = text;
    update(PanelRect(index));
}

void TStatusPanels::SetWidth(int index, int width)
{
    panels_.at(static_cast<std::size_t>(index)).Width = width;
    update();
}

QRect TStatusPanels::PanelRect(int index) const
{
    int left = 0;
    // Two pixels separate panels: widths 50 and 80 put the third at 52 + 82 = 134.
    for (int i = 0; i < index; ++i)
        left += panels_[static_cast<std::size_t>(i)].Width + 2;
    const bool last = index == Count() - 1;
    // The last panel ignores its own Width; in a bar 400 wide, starting at 134, it gets 266.
    const int width = last ? std::max(0, this->width() - left) : Panel(index).Width;
    return {left, 2, width, height() - 3};
}

QSize TStatusPanels::sizeHint() const
{
    return {400, fontMetrics().height() + 8};
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < Count(); ++i) {
        const QRect rect = PanelRect(i);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline extends one pixel past the rectangle's size, hence the -1.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        const TPanel& panel = Panel(i);
        if (panel.OwnerDraw) {
            painter.setPen(palette().color(QPalette::WindowText));
            if (OnDrawPanel)
                OnDrawPanel(painter, i, rect.adjusted(1, 1, -1, -1));
            continue;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, panel.Text);
    }
}
