/*
 * Turns the option and command tables into two strings, a roff manual page and a bash completion
 * script. For the page, help texts pass through Roff before they go between hand-written macros.
 * For the script, ValueKinds sorts the options by the form of their value, and the groups become
 * branches of one shell case statement.
 */
#include "cli/CliDocs.h"

#include "cli/CliOptions.h"

#include <QStringList>

namespace {

// Roff text: backslashes and hyphens escaped, no line starting with a dot or quote.
QString Roff(QString text)
{
    // Backslashes go first: the hyphen step adds backslashes of its own, which would otherwise be
    // escaped again. "-o" becomes "\-o".
    text.replace(QLatin1Char('\\'), QLatin1String("\\e")).replace(QLatin1Char('-'), QLatin1String("\\-"));
    // With newlines gone the text is one line, so testing its first character is enough. The "\&"
    // prints nothing but keeps roff from reading a request.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QLatin1String("\\&"));
    return text;
}

QString OptionsSection()
{
    QString text = QStringLiteral(".SH OPTIONS\n");
    for (const TOptionDoc& doc : OptionDocs()) {
        // .TP takes the next line as the tag, so names and value share that line and the help
        // starts a new one.
        text += QStringLiteral(".TP\n\\fB%1\\fR").arg(Roff(doc.Names));
        if (!doc.Value.isEmpty())
            text += QStringLiteral(" \\fI%1\\fR").arg(Roff(doc.Value));
        text += QLatin1Char('\n') + Roff(doc.Help) + QLatin1Char('\n');
    }
    return text;
}

// The option names that take a value, grouped by how their value completes.
struct TValueKinds {
    QStringList Folders, Files, Free;
    QStringList Choices;  // "name) words" case lines
};

TValueKinds ValueKinds()
{
    TValueKinds kinds;
    for (const TOptionDoc& doc : OptionDocs()) {
        // "-x, --long" becomes "-x|--long", a case pattern that matches either spelling.
        const QString names = QString(doc.Names).replace(QStringLiteral(", "), QStringLiteral("|"));
        if (doc.Value.isEmpty())
            continue;
        // Choices written "a|b" become the word list "a b" for compgen. Only exactly DIR or FILE
        // gets path completion; other values go to Free, whose branch suggests nothing.
        if (doc.Value.contains(QLatin1Char('|')))
            kinds.Choices << QStringLiteral("        %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return ;;")
                                 .arg(names, QString(doc.Value).replace(QLatin1Char('|'), QLatin1Char(' ')));
        else if (doc.Value == QLatin1String("DIR"))
            kinds.Folders << names;
        else if (doc.Value == QLatin1String("FILE"))
            kinds.Files << names;
        else
            kinds.Free << names;
    }
    return kinds;
}

}  // namespace

QString ManPage()
{
    QString text = QStringLiteral(".TH VIGNAR\\-BATCH 1 \"\" \"%1\" \"User Commands\"\n").arg(Roff(ToolVersionText().trimmed()));
    text += QStringLiteral(".SH NAME\nvignar\\-batch \\- thumbnails, conversions and resized copies of pictures\n");
    text += QStringLiteral(".SH SYNOPSIS\n.B vignar\\-batch\n%1\n").arg(Roff(SynopsisText()));
    text += QStringLiteral(".SH DESCRIPTION\n");
    for (const auto& [command, meaning] : CommandDocs())
        text += QStringLiteral(".TP\n\\fB%1\\fR\n%2\n").arg(command, Roff(meaning));
    text += OptionsSection();
    text += QStringLiteral(".SH NOTES\n");
    for (const QString& note : NotesText())
        text += QStringLiteral(".PP\n%1\n").arg(Roff(note));
    return text;
}

QString BashCompletion()
{
    QStringList words;
    for (const TOptionDoc& doc : OptionDocs())
        words << doc.Names.split(QStringLiteral(", "));
    QStringList commands;
    for (const auto& command : CommandDocs())
        commands << command.first;
    const TValueKinds kinds = ValueKinds();
    // One arg() call with all six texts fills them in a single pass, so a "%2" inside an inserted
    // text is not replaced in turn. The script looks at the previous word first: after an option
    // that takes a value, the current word completes as that value even if it starts with a
    // hyphen.
    return QStringLiteral(
               "# bash completion for vignar-batch\n"
               "_vignar_batch()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    COMPREPLY=()\n"
               "    case $prev in\n"
               "%1\n"
               "        %2) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
               "        %3) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
               "        %4) return ;;\n"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"%5\" -- \"$cur\"))\n"
               "    elif [[ $COMP_CWORD -eq 1 ]]; then\n"
               "        COMPREPLY=($(compgen -W \"%6\" -- \"$cur\"))\n"
               "    else\n"
               "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
               "    fi\n"
               "}\n"
               "complete -o filenames -F _vignar_batch vignar-batch\n")
        .arg(kinds.Choices.join(QLatin1Char('\n')), kinds.Folders.join(QLatin1Char('|')),
             kinds.Files.join(QLatin1Char('|')), kinds.Free.join(QLatin1Char('|')), words.join(QLatin1Char(' ')),
             commands.join(QLatin1Char(' ')));
}
