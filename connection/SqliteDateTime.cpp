/*
 * Converts date-times between the stored text form and QDateTime, and reads the slashed forms of
 * date literals in statement text. Each parser reads fixed positions with digits and shortNumber
 * and hands the clock part to timeFrom. Parsers refuse rather than guess: a leftover character, a
 * wrong separator, or a date or time that QDate or QTime calls invalid gives an invalid or empty
 * result.
 */
#include "SqliteDateTime.h"

namespace {
// Reads `count` digits at `pos`; -1 when they are not all digits.
int digits(QStringView s, qsizetype pos, int count)
{
    // Running past the end counts as not digits, so callers may probe short text without checking
    // its length first.
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = s.at(pos + k);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Reads one or two digits at `pos`, advancing it; -1 when there is none.
int shortNumber(QStringView s, qsizetype &pos)
{
    int value = digits(s, pos, 1);
    if (value < 0)
        return -1;
    ++pos;
    // Greedy: a second digit is taken whenever present, so "12" reads as twelve, never as 1 then
    // 2.
    const int second = digits(s, pos, 1);
    if (second >= 0) {
        value = value * 10 + second;
        ++pos;
    }
    return value;
}

// Reads "h:mm[:ss[.f...]]" from `pos` to the end of `s`.
std::optional<QTime> timeFrom(QStringView s, qsizetype pos)
{
    const int hour = shortNumber(s, pos);
    if (hour < 0 || pos >= s.size() || s.at(pos) != u':')
        return std::nullopt;
    const int minute = digits(s, pos + 1, 2);
    if (minute < 0)
        return std::nullopt;
    pos += 3;
    int second = 0;
    int msec = 0;
    if (pos < s.size() && s.at(pos) == u':') {
        second = digits(s, pos + 1, 2);
        if (second < 0)
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && s.at(pos) == u'.') {
            ++pos;
            // Only the first three fraction digits count: scale falls 100, 10, 1, then 0. So ".5"
            // gives 500 ms, and ".123456" gives 123, truncated rather than rounded.
            int scale = 100;
            const qsizetype start = pos;
            while (pos < s.size() && s.at(pos) >= u'0' && s.at(pos) <= u'9') {
                msec += (s.at(pos).unicode() - u'0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
        }
    }
    // The time must end the text, so "9:05 " with a trailing blank is refused.
    if (pos != s.size())
        return std::nullopt;
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}
}

namespace SqliteDateTime {

QString toStorage(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString toStorage(const QDate &day) { return toStorage(QDateTime(day, QTime(0, 0))); }

QDateTime fromStorage(QStringView text)
{
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    // The digit reads fail on text shorter than ten characters, so the at(4) and at(7) checks
    // after them never read past the end.
    if (year < 0 || month < 0 || day < 0 || text.at(4) != u'-' || text.at(7) != u'-')
        return QDateTime();
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    // Example: "2022-06-05T14:30" passes this test, and timeFrom reads 14:30 from position 11.
    if (text.at(10) != u' ' && text.at(10) != u'T')
        return QDateTime();
    const auto time = timeFrom(text, 11);
    return time ? QDateTime(date, *time) : QDateTime();
}

std::optional<QDateTime> fromSlashed(QStringView text, bool dayFirst)
{
    qsizetype pos = 0;
    const int first = shortNumber(text, pos);
    if (first < 0 || pos >= text.size() || text.at(pos) != u'/')
        return std::nullopt;
    ++pos;
    const int second = shortNumber(text, pos);
    if (second < 0 || pos >= text.size() || text.at(pos) != u'/')
        return std::nullopt;
    const int year = digits(text, pos + 1, 4);
    if (year < 0)
        return std::nullopt;
    // pos now points just past the four year digits. The text must end there or go on with a
    // blank, so "5/6/20221" is refused.
    pos += 5;
    const QDate date = dayFirst ? QDate(year, second, first) : QDate(year, first, second);
    if (!date.isValid())
        return std::nullopt;
    if (pos == text.size())
        return QDateTime(date, QTime(0, 0));
    if (text.at(pos) != u' ')
        return std::nullopt;
    // Any number of blanks may separate the date from the time.
    while (pos < text.size() && text.at(pos) == u' ')
        ++pos;
    const auto time = timeFrom(text, pos);
    if (!time)
        return std::nullopt;
    return QDateTime(date, *time);
}

std::optional<QDate> fromStyle103(QStringView text)
{
    if (text.size() != 10 || text.at(2) != u'/' || text.at(5) != u'/')
        return std::nullopt;
    const QDate date(digits(text, 6, 4), digits(text, 3, 2), digits(text, 0, 2));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}
