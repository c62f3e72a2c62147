/*
 * Looks for a terminal once, then puts a question on it again and again until a typed line matches
 * an answer or the input ends. The descriptors found at the first use serve the later questions.
 */
#include "cli/TerminalPrompt.h"

#include "base/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

std::optional<std::size_t> AnswerOf(const QString& reply, const std::vector<TPromptAnswer>& answers)
{
    // Every word begins with the empty string, so a bare Enter would otherwise choose the first
    // answer.
    if (reply.isEmpty())
        return std::nullopt;
    // Keys go first over the whole list: with no/n at 1 and none/N at 3, "N" gives 3, while the
    // words alone would stop at 1.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (reply == answers[i].Key)
            return i;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i].Word.startsWith(reply, Qt::CaseInsensitive))
            return i;
    return std::nullopt;
}

}  // namespace

TTerminalPrompt::~TTerminalPrompt()
{
    if (tty_ >= 0)
        ::close(tty_);
}

bool TTerminalPrompt::Open()
{
    if (tried_)
        return in_ >= 0;
    tried_ = true;
    const bool stdinIsTerminal = ::isatty(STDIN_FILENO);
    if (!stdinIsTerminal || !::isatty(STDERR_FILENO))
        tty_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (stdinIsTerminal) {
        in_ = STDIN_FILENO;
        // With standard error redirected the question goes to /dev/tty, where it is seen; standard
        // error serves if that did not open.
        out_ = ::isatty(STDERR_FILENO) || tty_ < 0 ? STDERR_FILENO : tty_;
    } else if (tty_ >= 0) {
        in_ = out_ = tty_;
    }
    return in_ >= 0;
}

void TTerminalPrompt::Write(const QString& text) const
{
    WriteAll(out_, text.toLocal8Bit());
}

std::optional<QString> TTerminalPrompt::ReadLine() const
{
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(in_, &c, 1);
        // The end of input, an error and a read cut short by a signal all come here; a line
        // already begun still counts as a reply.
        if (n <= 0)
            return line.isEmpty() ? std::nullopt : std::optional(QString::fromLocal8Bit(line));
        if (c == '\n')
            return QString::fromLocal8Bit(line);
        line += c;
    }
}

std::optional<std::size_t> TTerminalPrompt::Ask(const QString& question, const std::vector<TPromptAnswer>& answers)
{
    if (!Open())
        return std::nullopt;
    for (;;) {
        Write(question);
        const std::optional<QString> line = ReadLine();
        if (!line) {
            Write(QStringLiteral("\n"));
            return std::nullopt;
        }
        if (const auto answer = AnswerOf(line->trimmed(), answers))
            return answer;
    }
}
