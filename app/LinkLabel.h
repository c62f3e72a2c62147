// A label that acts as a link: hand cursor, its colour while the mouse is
// away, another colour and an underline while it is over it, Clicked on a
// left click. Unlinked, it is plain text in the first colour.
#pragma once

#include <QColor>
#include <QLabel>

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    TLinkLabel(const QColor& normal, const QColor& hover, QWidget* parent = nullptr);

    void SetLinked(bool linked);
    bool Linked() const { return linked_; }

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
    bool linked_ = true;
};
