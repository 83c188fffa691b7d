/*
 * Geometry and checks on template data, all in millimetres, with no widget. freeRect scans
 * candidate places on a grid, top to bottom and left to right, lowering the height in steps, for a
 * rectangle that covers no content element; problems walks each band in the order shown and
 * records, per element, width overrun, overlap, parse errors and unknown names. summary and
 * describe turn those records into the user's text. Overlap counts only when the common part
 * exceeds the tolerance, so touching edges do not count.
 */
#include "DesignerPlacement.h"

#include "report/Expression.h"

#include <algorithm>
#include <cmath>

namespace {
// Edges closer than this touch but do not overlap: elements placed side
// by side on the grid meet exactly.
constexpr double toleranceMm = 0.05;

// Elements whose ink would run into each other's. Rectangles are frames
// drawn around others on purpose; lines are rules between rows.
bool holdsContent(const ReportElement &e)
{
    // Rectangles and lines are left out, so they never count as covered or covering in the overlap
    // checks.
    return e.isText() || e.kind == ReportElement::Kind::Image || e.kind == ReportElement::Kind::Barcode;
}

// For example, boxes spanning x 0–20 and 20–40 share a zero-width strip and do not overlap; a
// common part 0.03 mm wide does not count either.
bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    return common.width() > toleranceMm && common.height() > toleranceMm;
}

// A caption on the left and a value on the right of one line share their
// boxes on purpose ("TOTAL ....... R$ 43,29"): their texts meet only when
// they are long, which the canvas shows in sample mode.
bool sharedLine(const ReportElement &a, const ReportElement &b)
{
    using A = ReportElement::Align;
    // Only a pair of texts with one aligned left and the other right counts; Left with Center does
    // not.
    return a.isText() && b.isText() && a.align != b.align && (a.align == A::Right || b.align == A::Right)
        && (a.align == A::Left || b.align == A::Left);
}

// Why the element's expression (or its condition) does not parse; empty
// when both do. Names are checked when the report is prepared, not here.
QString expressionError(const ReportElement &e)
{
    // The expression is parsed only for expression elements and for bar codes without a column;
    // the visibility condition is parsed for every element, and its error is prefixed.
    const bool computed = e.kind == ReportElement::Kind::Expression
        || (e.kind == ReportElement::Kind::Barcode && e.column.isEmpty());
    Expression parsed;
    QString error;
    if (computed && !Expression::parse(e.expression, &parsed, &error))
        return error;
    if (!Expression::parse(e.visibleWhen, &parsed, &error))
        return QStringLiteral("Visível se: %1").arg(error);
    return {};
}

// The 1e-9 keeps exact multiples in place: 10 mm on a 2.5 mm grid stays 10, while 10.1 goes to
// 12.5.
double ceilToGrid(double mm, double gridMm) { return std::ceil(mm / gridMm - 1e-9) * gridMm; }
}

QRectF DesignerPlacement::freeRect(const ReportBand &band, const QSizeF &size, double widthMm, double gridMm)
{
    if (gridMm <= 0)
        gridMm = 1;
    // Candidates at least a millimetre apart keep the search short on a fine grid.
    const double step = gridMm * std::ceil(1.0 / gridMm - 1e-9);
    QList<QRectF> taken;
    double lowest = 0;
    for (const ReportElement &e : band.elements) {
        // lowest follows every element, rectangles included, so the fallback place lies under all
        // of them.
        lowest = qMax(lowest, e.rectMm.bottom());
        if (holdsContent(e))
            taken.append(e.rectMm);
        else if (e.kind == ReportElement::Kind::Line)
            taken.append(e.rectMm.normalized().adjusted(-0.2, -0.2, 0.2, 0.2));
    }
    // A 10 mm element with steps of 1 tries heights 10, 9, ... 5; under 8 mm only its own height
    // is tried.
    const double shortest = size.height() >= 8 ? size.height() / 2 : size.height();
    for (double height = size.height(); height >= shortest - 1e-9; height -= step)
        for (double y = 0; y + height <= band.heightMm + 1e-9; y += step)
            for (double x = 0; x + size.width() <= widthMm + 1e-9; x += step) {
                const QRectF candidate(x, y, size.width(), height);
                if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &r) { return overlap(candidate, r); }))
                    return candidate;
            }
    // No free place: the left edge, under the lowest bottom rounded up to the grid; the band
    // itself is not changed here.
    return QRectF(QPointF(0, ceilToGrid(lowest, gridMm)), size);
}

QList<DesignerPlacement::Problem> DesignerPlacement::problems(const ReportTemplate &report, const TemplateCheck::Names *names)
{
    // The usable width of the page, used to flag elements whose right edge passes it by more than
    // the tolerance.
    const double width = report.page.contentSizeMm().width();
    QList<Problem> found;
    for (const DesignerBandRef &bandRef : DesignerBandRef::displayOrder(report)) {
        const ReportBand &band = *bandRef.in(report);
        for (int i = 0; i < band.elements.size(); ++i) {
            const ReportElement &e = band.elements.at(i);
            Problem p{{bandRef, i}, false, false, {}, {}};
            p.pastWidth = e.rectMm.normalized().right() > width + toleranceMm;
            // The loop stops at the first overlap found; texts sharing a line are not counted.
            if (holdsContent(e))
                for (int j = 0; j < band.elements.size() && !p.overlaps; ++j)
                    p.overlaps = j != i && holdsContent(band.elements.at(j)) && !sharedLine(e, band.elements.at(j))
                        && overlap(e.rectMm, band.elements.at(j).rectMm);
            p.expressionError = expressionError(e);
            if (names)
                for (const TemplateCheck::Problem &unknown : TemplateCheck::elementProblems(e, *names))
                    p.unknownNames << unknown.what;
            // Only elements with at least one problem are kept.
            if (p.pastWidth || p.overlaps || !p.expressionError.isEmpty() || !p.unknownNames.isEmpty())
                found.append(p);
        }
    }
    return found;
}

QString DesignerPlacement::summary(const QList<Problem> &problems, bool roll)
{
    // Counts the problems whose given bool field is set, through a pointer to member.
    const auto count = [&](bool Problem::*flag) {
        return std::count_if(problems.cbegin(), problems.cend(), [flag](const Problem &p) { return p.*flag; });
    };
    const qsizetype past = count(&Problem::pastWidth), overlapping = count(&Problem::overlaps);
    const qsizetype broken = std::count_if(problems.cbegin(), problems.cend(),
                                           [](const Problem &p) { return !p.expressionError.isEmpty(); });
    const QString where = roll ? QStringLiteral("da bobina") : QStringLiteral("da página");
    QStringList parts;
    if (past == 1)
        parts << QStringLiteral("1 elemento passa da largura útil %1").arg(where);
    else if (past > 1)
        parts << QStringLiteral("%1 elementos passam da largura útil %2").arg(past).arg(where);
    if (overlapping == 1)
        parts << QStringLiteral("1 elemento se sobrepõe a outro");
    else if (overlapping > 1)
        parts << QStringLiteral("%1 elementos se sobrepõem").arg(overlapping);
    if (broken == 1)
        parts << QStringLiteral("1 expressão com erro");
    else if (broken > 1)
        parts << QStringLiteral("%1 expressões com erro").arg(broken);
    qsizetype unknown = 0;
    // Names are counted, not elements: one element with two unknown names gives "2 nomes
    // desconhecidos".
    for (const Problem &p : problems)
        unknown += p.unknownNames.size();
    if (unknown == 1)
        parts << QStringLiteral("1 nome desconhecido");
    else if (unknown > 1)
        parts << QStringLiteral("%1 nomes desconhecidos").arg(unknown);
    // Empty when no problem is counted.
    return parts.join(QStringLiteral("; "));
}

QString DesignerPlacement::describe(const Problem &problem, bool roll)
{
    QStringList parts;
    if (problem.pastWidth)
        parts << (roll ? QStringLiteral("Passa da largura útil da bobina: será cortado na impressão.")
                       : QStringLiteral("Passa da largura útil da página: será cortado na impressão."));
    if (problem.overlaps)
        parts << QStringLiteral("Está sobre outro elemento.");
    if (!problem.expressionError.isEmpty())
        parts << QStringLiteral("Expressão com erro: %1.").arg(problem.expressionError);
    for (const QString &unknown : problem.unknownNames)
        parts << QStringLiteral("Nome desconhecido: %1").arg(unknown);
    // One sentence per problem, plus one per unknown name, joined by spaces.
    return parts.join(u' ');
}
