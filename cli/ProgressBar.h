// A one-line progress bar on standard error, drawn only when it is a terminal,
// with the time left once the pace is known.
#pragma once

#include <QElapsedTimer>
#include <QString>

class TProgressBar {
public:
    // Wanted: false keeps the bar off even on a terminal.
    explicit TProgressBar(bool wanted = true);

    bool Shown() const { return shown_; }
    void Draw(int done, int total);
    // Takes the bar off its line, so that a message can take the line.
    void Clear();
    // Draws the bar again after Clear.
    void Redraw() { Draw(done_, total_); }
    // Leaves the bar as it is and ends its line; Redraw then draws nothing.
    void Finish();

private:
    void Put(const QByteArray& bytes);

    bool shown_;
    QElapsedTimer clock_;  // from the first bar
    bool onScreen_ = false;
    int done_ = 0;
    int total_ = 0;
};
