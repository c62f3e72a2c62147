/*
 * Gives a label the looks and the click of a link. SetLinked decides whether hovering and clicking
 * have an effect, and the mouse events switch between the two looks through ShowHovered.
 */
#include "app/LinkLabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QColor& normal, const QColor& hover, QWidget* parent)
    : QLabel(parent), normal_(normal), hover_(hover)
{
    setCursor(Qt::PointingHandCursor);
    ShowHovered(false);
}

void TLinkLabel::SetLinked(bool linked)
{
    linked_ = linked;
    setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Returns to the resting look, so a label unlinked under the mouse does not keep its
    // underline.
    ShowHovered(false);
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    ShowHovered(linked_);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    ShowHovered(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release inside the label, so dragging away before letting go cancels it.
    if (linked_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::ShowHovered(bool hovered)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, hovered ? hover_ : normal_);
    setPalette(colours);
    // Starts from the current font, so a face or size set from outside survives.
    QFont underlined = font();
    underlined.setUnderline(hovered);
    setFont(underlined);
}
