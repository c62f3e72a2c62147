// A label that acts as a link: hand cursor, its colour while the mouse is
// away, another colour and an underline while it is over it, Clicked on a
// left click.
#pragma once

#include <QColor>
#include <QLabel>

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    TLinkLabel(const QColor& normal, const QColor& hover, QWidget* parent = nullptr);

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowHovered(bool hovered);

    QColor normal_;
    QColor hover_;
};
