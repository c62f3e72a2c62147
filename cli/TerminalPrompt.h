// Questions put on the terminal: read from standard input when it is a
// terminal, else from /dev/tty; without a terminal there is nobody to ask.
#pragma once

#include <QString>
#include <optional>
#include <vector>

// One answer a question takes: its word, or the beginning of it with letter
// case ignored, or its key, a reply of its own whose case counts ("Y" apart
// from "y").
struct TPromptAnswer {
    QString Word;
    QString Key;
};

class TTerminalPrompt {
public:
    TTerminalPrompt() = default;
    ~TTerminalPrompt();
    TTerminalPrompt(const TTerminalPrompt&) = delete;
    TTerminalPrompt& operator=(const TTerminalPrompt&) = delete;

    // Puts Question until the reply is the key of one of Answers, else the
    // word (or its beginning) of one, the first in the list winning; returns
    // that answer's index. Nothing without a terminal or at the end of its input.
    std::optional<std::size_t> Ask(const QString& question, const std::vector<TPromptAnswer>& answers);

    // Whether there is a terminal to ask on.
    bool Available() { return Open(); }

private:
    bool Open();
    std::optional<QString> ReadLine() const;
    void Write(const QString& text) const;

    bool tried_ = false;
    int in_ = -1;
    int out_ = -1;
    int tty_ = -1;  // opened here, closed with the object
};
