// Questions put on the terminal: read from standard input when it is a
// terminal, else from /dev/tty; without a terminal there is nobody to ask.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TTerminalPrompt {
public:
    TTerminalPrompt() = default;
    ~TTerminalPrompt();
    TTerminalPrompt(const TTerminalPrompt&) = delete;
    TTerminalPrompt& operator=(const TTerminalPrompt&) = delete;

    // Puts Question until the answer is one of Answers (or its first letter,
    // case ignored) and returns that answer; nothing without a terminal or at
    // the end of its input.
    std::optional<QString> Ask(const QString& question, const QStringList& answers);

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
