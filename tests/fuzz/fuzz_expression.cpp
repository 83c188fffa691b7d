// Report expressions: parsed, then evaluated against fixed values.
#include "report/Expression.h"
#include "report/ReportError.h"

#include <QDate>

namespace {
// Answers lookups by the first letter of the name, so inputs can reach booleans, strings, the
// extreme integers, doubles, dates, empty values and a thrown error.
class Scope : public ExpressionScope {
public:
    QVariant parameter(const QString &name) const override
    {
        if (name.startsWith(QLatin1Char('R')))
            return true;
        if (name.startsWith(QLatin1Char('O')))
            return QStringLiteral("4711");
        // The largest qlonglong, for overflow paths.
        if (name.startsWith(QLatin1Char('N')))
            return qlonglong(9223372036854775807LL);
        return {};
    }
    QVariant field(const QString &view, const QString &column) const override
    {
        if (column.startsWith(QLatin1Char('T')))
            return 1234.5;
        // The smallest qlonglong.
        if (column.startsWith(QLatin1Char('I')))
            return qlonglong(-9223372036854775807LL - 1);
        if (column.startsWith(QLatin1Char('D')))
            return QDateTime(QDate(2026, 12, 12), QTime(10, 15));
        // Only a column whose name matches none of the letters above reaches this throw.
        if (view.startsWith(QLatin1Char('X')))
            throw ReportError(QStringLiteral("no column"));
        return {};
    }
    int pageNumber() const override { return 2; }
    int pageCount() const override { return 5; }
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 15, 2)); }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Expression expression;
    QString error;
    // Inputs that fail to parse end here.
    if (!Expression::parse(text, &expression, &error))
        return 0;
    // A ReportError is an expected outcome of evaluation; any other exception escapes and is
    // reported by the fuzzer.
    try {
        (void)expression.evaluate(Scope());
    } catch (const ReportError &) {
    }
    return 0;
}
