#include "DesignerSamples.h"

#include "report/Expression.h"
#include "report/ReportError.h"
#include "report/ValueFormat.h"

#include "util/AppError.h"
#include "util/Clock.h"

namespace {
// Expressions in sample mode see the first row of every view, the
// parameters' values and page 1 of 1.
class SampleScope : public ExpressionScope {
public:
    SampleScope(const ReportTemplate &report, const QHash<QString, QVariant> &overrides,
                std::function<ResultSet(const QString &)> rows)
        : m_report(report), m_overrides(overrides), m_rows(std::move(rows))
    {
    }
    QVariant parameter(const QString &name) const override
    {
        if (m_overrides.contains(name.toLower()))
            return m_overrides.value(name.toLower());
        const ReportParameter *parameter = m_report.parameter(name);
        return parameter ? parameter->value : QVariant();
    }
    QVariant field(const QString &view, const QString &column) const override
    {
        const ResultSet rows = m_rows(view);
        return rows.isEmpty() || !rows.hasColumn(column) ? QVariant() : rows.value(0, column);
    }
    int pageNumber() const override { return 1; }
    int pageCount() const override { return 1; }
    QDateTime now() const override { return Clock::current().now(); }

private:
    const ReportTemplate &m_report;
    const QHash<QString, QVariant> &m_overrides;
    std::function<ResultSet(const QString &)> m_rows;
};
}

void DesignerSamples::clear()
{
    m_rows.clear();
    m_errors.clear();
}

ResultSet DesignerSamples::firstRows(const ReportTemplate &report, const QString &view)
{
    const QString key = view.toLower();
    if (!m_rows.contains(key) && !m_errors.contains(key)) {
        const DataView *found = report.dataView(view);
        try {
            if (!found)
                throw AppError(QStringLiteral("Não existe a visão de dados \"%1\".").arg(view));
            m_rows.insert(key, m_source(int(found - report.dataViews.constData())));
        } catch (const AppError &e) {
            m_errors.insert(key, e.message());
        }
    }
    return m_rows.value(key);
}

QString DesignerSamples::text(const ReportTemplate &report, const QHash<QString, QVariant> &overrides,
                              const ReportElement &element)
{
    const auto rows = [this, &report](const QString &view) { return firstRows(report, view); };
    // A bar code shows its sample data the way a field or an expression would.
    const bool barcode = element.kind == ReportElement::Kind::Barcode;
    const ReportElement::Kind kind = !barcode ? element.kind
        : element.column.isEmpty()           ? ReportElement::Kind::Expression
                                             : ReportElement::Kind::Field;
    // An element whose condition is false for the document shown prints
    // nothing, so it shows nothing; a condition that cannot be worked out
    // from the samples leaves the element as it is.
    if (!element.visibleWhen.trimmed().isEmpty()) {
        Expression condition;
        QString error;
        try {
            if (Expression::parse(element.visibleWhen, &condition, &error)
                && !condition.evaluateBool(SampleScope(report, overrides, rows)))
                return QString();
        } catch (const ReportError &) {
        }
    }
    try {
        switch (kind) {
        case ReportElement::Kind::Label:
            return element.text;
        case ReportElement::Kind::Field: {
            const ResultSet sample = rows(element.dataView);
            if (sample.isEmpty() || !sample.hasColumn(element.column))
                return QString(); // the field prints empty: no row (or no such column)
            return ValueFormat::apply(sample.value(0, element.column), element.format);
        }
        case ReportElement::Kind::Expression: {
            Expression expression;
            QString error;
            if (!Expression::parse(element.expression, &expression, &error))
                return barcode ? QString() : QStringLiteral("=%1").arg(element.expression);
            return ValueFormat::apply(expression.evaluate(SampleScope(report, overrides, rows)), element.format);
        }
        default:
            return QString();
        }
    } catch (const ReportError &) {
        // What cannot be worked out from the samples shows its formula.
        return barcode ? QString() : QStringLiteral("=%1").arg(element.expression);
    }
}
