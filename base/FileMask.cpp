/*
 * Turns a wildcard pattern into a list of tokens once, then tests whole names against that list.
 * The TFileMask constructor walks the pattern and hands each "[" to ParseSet, which throws
 * EMaskError on a malformed set, so a constructed mask needs no further checks. Matches folds the
 * name as the constructor folded the pattern, then runs MatchFrom. TNamePatterns accepts a name as
 * soon as one of its masks does.
 */
#include "base/FileMask.h"

#include <algorithm>

namespace {

std::string MaskErrorText(const QString& pattern, int position)
{
    return QStringLiteral("'%1' is an invalid mask at (%2)").arg(pattern).arg(position).toStdString();
}

} // namespace

EMaskError::EMaskError(const QString& pattern, int position)
    : std::runtime_error(MaskErrorText(pattern, position))
{
}

QString LowerAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

bool TFileMask::Token::Accepts(QChar c) const
{
    switch (kind) {
    case Literal:
        return c == literal;
    case AnyOne:
        return true;
    case Set:
        for (const Range& range : ranges) {
            if (c >= range.first && c <= range.last)
                return !negated;
        }
        // No range holds the character: a plain set refuses it, a negated one accepts it.
        return negated;
    // MatchFrom handles a run before it asks Accepts, as a run may take no character at all.
    case AnyRun:
        break;
    }
    return false;
}

TFileMask::TFileMask(const QString& original, Qt::CaseSensitivity cs) : cs_(cs)
{
    // Folding keeps the length, so positions found in the folded pattern also fit the original
    // that errors quote.
    const QString pattern = cs == Qt::CaseInsensitive ? LowerAscii(original) : original;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*') {
            // Neighbouring stars become one token: "a**b" gives three tokens.
            if (tokens_.empty() || tokens_.back().kind != Token::AnyRun)
                tokens_.push_back({Token::AnyRun, {}, {}});
        } else if (c == u'?') {
            tokens_.push_back({Token::AnyOne, {}, {}});
        } else if (c == u'[') {
            // Lands on the "]", which the loop's own step then passes.
            i = ParseSet(pattern, original, i);
        } else {
            tokens_.push_back({Token::Literal, c, {}});
        }
    }
}

// Faults are reported at the 1-based position of the character that breaks
// the set: the "[" of a set never closed, the "]" of an empty set, the "-"
// of a range without an end, the end of a reversed range.
qsizetype TFileMask::ParseSet(const QString& pattern, const QString& original, qsizetype open)
{
    Token set{Token::Set, {}, {}};
    qsizetype i = open + 1;
    if (i < pattern.size() && pattern[i] == u'!') {
        set.negated = true;
        ++i;
    }
    for (; i < pattern.size() && pattern[i] != u']'; ++i) {
        const QChar first = pattern[i];
        // A "-" in first place is an ordinary character: "[-a]" holds "-" and "a", while "[a-]"
        // throws at position 3.
        if (i + 1 < pattern.size() && pattern[i + 1] == u'-') {
            if (i + 2 >= pattern.size() || pattern[i + 2] == u']')
                throw EMaskError(original, int(i + 2));
            const QChar last = pattern[i + 2];
            if (last < first)
                throw EMaskError(original, int(i + 3));
            set.ranges.push_back({first, last});
            i += 2;
        } else {
            set.ranges.push_back({first, first});
        }
    }
    if (i >= pattern.size())
        throw EMaskError(original, int(open + 1));
    if (set.ranges.empty())
        throw EMaskError(original, int(i + 1));
    tokens_.push_back(std::move(set));
    return i;
}

bool TFileMask::Matches(const QString& name) const
{
    return MatchFrom(cs_ == Qt::CaseInsensitive ? LowerAscii(name) : name);
}

// Greedy match that, on a mismatch, lets the last "*" take one more character:
// linear in practice, never exponential.
bool TFileMask::MatchFrom(const QString& name) const
{
    constexpr std::size_t none = std::size_t(-1);
    std::size_t t = 0;
    std::size_t star = none;
    qsizetype n = 0;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Token::AnyRun) {
            star = t++;
            starName = n;
        } else if (t < tokens_.size() && tokens_[t].Accepts(name[n])) {
            ++t;
            ++n;
        } else if (star != none) {
            // With "*ab" and "aab", "b" fails on the second "a"; the star then takes the first "a"
            // and matching resumes at index 1.
            t = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain: "a*" matches "a", "a?" does not.
    while (t < tokens_.size() && tokens_[t].kind == Token::AnyRun)
        ++t;
    return t == tokens_.size();
}

TNamePatterns::TNamePatterns(const QStringList& patterns)
{
    for (const QString& pattern : patterns)
        masks_.emplace_back(pattern, Qt::CaseInsensitive);
}

bool TNamePatterns::Matches(const QString& name) const
{
    return std::any_of(masks_.begin(), masks_.end(), [&](const TFileMask& mask) { return mask.Matches(name); });
}
