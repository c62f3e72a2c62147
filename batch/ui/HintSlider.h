// A horizontal slider that hands its mouse events to its owner, so that the
// format options dialog can show the value above the thumb while it moves.
#pragma once

#include <QSlider>
#include <functional>

class QMouseEvent;

class TMyTrackBar : public QSlider {
public:
    using TMouseEvent = std::function<void(TMyTrackBar* sender, QMouseEvent* event)>;

    explicit TMyTrackBar(QWidget* parent = nullptr);

    // The thumb's rectangle in the slider's own coordinates, as the style draws it.
    QRect GetThumbRect() const;

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
