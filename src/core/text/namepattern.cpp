#include "core/text/namepattern.h"

namespace {

// Case-folded, as the pattern is: ASCII, which most names are, without a look-up.
QChar folded(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 0x20) : c;
    return c.toCaseFolded();
}

// Whether the whole name fits the case-folded pattern. Greedy: a star takes nothing at first;
// where the rest does not fit, the last star takes one character more. A star further back
// never needs to take more, since the last one takes any characters that it would: each
// character of the name is passed over by each part of the pattern at most once.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;      // the last star met, in pattern
    qsizetype starTaken = 0;  // where in name that star's characters end
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            starTaken = n;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || pattern[p] == folded(name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++starTaken;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

NamePattern::NamePattern(const QString &typed)
    : m_empty(typed.isEmpty())
{
    const bool wildcards = typed.contains(u'*') || typed.contains(u'?');
    // Plain text is found anywhere: between stars, as a name it fits as a whole.
    m_folded = wildcards ? typed.toCaseFolded() : u'*' + typed.toCaseFolded() + u'*';
    // A star first takes the leading backslash itself.
    m_backslashOptional = !typed.startsWith(u'\\') && !m_folded.startsWith(u'*');
}

bool NamePattern::matches(QStringView name) const
{
    return m_empty || wildcardMatch(m_folded, name)
            || (m_backslashOptional && name.startsWith(u'\\')
                && wildcardMatch(m_folded, name.sliced(1)));
}
