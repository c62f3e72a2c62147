// The main window's status bar: panels of fixed widths side by side, the last
// one reaching the right edge; one panel may be drawn by the owner.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class TStatusPanels : public QWidget {
public:
    struct TPanel {
        int Width = 50;
        QString Text;
        bool OwnerDraw = false;
    };
    using TDrawPanel = std::function<void(QPainter& painter, int index, const QRect& rect)>;

    explicit TStatusPanels(QWidget* parent = nullptr);

    void AddPanel(int width, bool ownerDraw = false);
    // Drops the panels from Count on (a run's extra panels when it ends).
    void KeepPanels(int count);
    int Count() const { return static_cast<int>(panels_.size()); }
    const TPanel& Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    void SetText(int index, const QString& text);
    void SetWidth(int index, int width);
    // The panel's rectangle in the bar's coordinates.
    QRect PanelRect(int index) const;
    TDrawPanel OnDrawPanel;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TPanel> panels_;
};
