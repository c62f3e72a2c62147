// A horizontal slider that shows its value above its thumb at all times, the
// number moving with the thumb and kept inside the slider's own bounds, so no
// separate label or floating box is needed beside it.
#pragma once

#include <QSlider>

class QStyleOptionSlider;

class TMyTrackBar : public QSlider {
public:
    explicit TMyTrackBar(QWidget* parent = nullptr);

    // The thumb's rectangle in the slider's own coordinates, as the style draws it.
    QRect GetThumbRect() const;
    // Where the value is written: above the thumb, as wide as the largest
    // value needs, moved inwards at the ends.
    QRect ValueRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The track and thumb lie below the value's strip; the mouse follows them.
    void initStyleOption(QStyleOptionSlider* option) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ValueStrip() const;
};
