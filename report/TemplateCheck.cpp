/*
 * Checks the field and parameter names a template uses against the columns of its views and the
 * report's parameters, and words each miss with up to three nearby names to offer. problems walks
 * every band recursively, including child bands and group headers and footers. It hands each
 * element to elementProblems, which checks the element's field through unknownField and its parsed
 * expressions through unknownNames. Suggestions come from nearest, which scores names by edit
 * distance over case- and accent-folded text and keeps only those close enough to be a slip.
 */
#include "TemplateCheck.h"

#include <QtAlgorithms>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
// Case and accents folded: "Código" and "codigo" are the same here.
QString folded(const QString &s)
{
    // Form D splits an accented letter into its base letter and a combining mark, so dropping
    // non-spacing marks turns "Código" into "Codigo"; case folding then makes the comparison blind
    // to case.
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toCaseFolded();
    return out;
}

// Levenshtein edit distance, where each insertion, deletion or substitution costs 1, computed in a
// single row of b.size()+1 cells; "clientex" against "cliente" gives 1.
int distance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Before a cell is overwritten, diagonal holds the previous row's value at j-1, which is
        // the cost of matching a up to i-2 with b up to j-2.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            // The cheapest of a deletion (above + 1), an insertion (left + 1), or a substitution
            // or match (diagonal + 0 when the two characters agree, + 1 otherwise).
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// Builds the tail of a message from the names, with commas between them and " ou " before the
// last: {"A", "B", "C"} gives "; você quis dizer A, B ou C?". Returns empty when there is nothing
// to offer.
QString offer(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    QString list = names.first();
    for (qsizetype i = 1; i < names.size(); ++i)
        list += (i + 1 == names.size() ? QStringLiteral(" ou ") : QStringLiteral(", ")) + names.at(i);
    return QStringLiteral("; você quis dizer %1?").arg(list);
}

QStringList viewNames(const TemplateCheck::Names &names)
{
    QStringList out;
    for (const TemplateCheck::View &v : names.views)
        out << v.name;
    return out;
}
}

// The returned pointer points into views and is null when no view has the name.
const TemplateCheck::View *TemplateCheck::Names::view(const QString &name) const
{
    for (const View &v : views)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QStringList TemplateCheck::nearest(const QString &name, const QStringList &known, int count)
{
    const QString wanted = folded(name);
    // A slip is a few letters: a third of the name, at least two.
    const int reach = std::max(2, int(wanted.size()) / 3);
    QList<std::pair<int, QString>> scored;
    for (const QString &k : known) {
        const int d = distance(wanted, folded(k));
        // A known name listed twice is kept once; the same string always has the same distance, so
        // comparing the pair is enough.
        if (d <= reach && !scored.contains(std::pair{d, k}))
            scored.append({d, k});
    }
    // The stable sort keeps names of equal distance in their order in `known`, so a tie goes to
    // the one listed first.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[d, k] : std::as_const(scored))
        if (out.size() < count)
            out << k;
    return out;
}

QString TemplateCheck::unknownField(const Names &names, const QString &view, const QString &column)
{
    const View *v = names.view(view);
    if (!v) {
        const QStringList close = nearest(view, viewNames(names));
        return QStringLiteral("a consulta \"%1\" não existe%2").arg(view, offer(close));
    }
    // No message in either case: the column exists, or the view did not run, which its own error
    // reports.
    if (!v->known || v->columns.contains(column, Qt::CaseInsensitive))
        return QString();
    // The same column of another view counts as near as a slip in this one.
    QList<std::pair<int, QString>> scored;
    for (const View &other : names.views) {
        if (!other.known)
            continue;
        const bool same = &other == v;
        for (const QString &c : nearest(column, other.columns)) {
            // Doubling the distance and adding 1 for another view ranks the named view first at
            // equal distance. For "Clientex": "Venda.Cliente" at distance 1 scores 2,
            // "Itens.Cliente" scores 3, and a distance of 2 in the named view scores 4.
            const int d = distance(folded(column), folded(c)) * 2 + (same ? 0 : 1);
            scored.append({d, other.name + u'.' + c});
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList close;
    for (const auto &[d, name] : std::as_const(scored))
        if (close.size() < 3)
            close << name;
    return QStringLiteral("a consulta \"%1\" não tem a coluna \"%2\"%3").arg(v->name, column, offer(close));
}

QString TemplateCheck::unknownParameter(const Names &names, const QString &parameter)
{
    if (names.parameters.contains(parameter, Qt::CaseInsensitive))
        return QString();
    QStringList close;
    for (const QString &p : nearest(parameter, names.parameters))
        close << u'@' + p;
    return QStringLiteral("\"@%1\" não é parâmetro do relatório%2").arg(parameter, offer(close));
}

QStringList TemplateCheck::unknownNames(const Expression &expression, const Names &names)
{
    QStringList out;
    for (const QString &p : expression.parameters())
        if (const QString why = unknownParameter(names, p); !why.isEmpty())
            out << why;
    for (const QString &field : expression.fields()) {
        // The view is the text before the first dot and the column is the rest.
        const qsizetype dot = field.indexOf(u'.');
        // A message already listed is not repeated, so a missing view used by several fields is
        // named once.
        if (const QString why = unknownField(names, field.left(dot), field.mid(dot + 1)); !why.isEmpty() && !out.contains(why))
            out << why;
    }
    return out;
}

QList<TemplateCheck::Problem> TemplateCheck::elementProblems(const ReportElement &e, const Names &names)
{
    QList<Problem> out;
    const bool barcode = e.kind == ReportElement::Kind::Barcode;
    // Elements that take their value from dataView.column: fields, images with no embedded data,
    // and barcodes with a column. A barcode without a column is checked through its expression
    // below.
    const bool fromField = e.kind == ReportElement::Kind::Field
        || (e.kind == ReportElement::Kind::Image && e.imageData.isEmpty()) || (barcode && !e.column.isEmpty());
    if (fromField && !e.dataView.isEmpty() && !e.column.isEmpty())
        if (const QString why = unknownField(names, e.dataView, e.column); !why.isEmpty())
            out.append({QStringLiteral("campo"), why});
    Expression parsed;
    QString error;
    // A text that fails to parse adds nothing here. parsed and error are reused for visibleWhen.
    if ((e.kind == ReportElement::Kind::Expression || (barcode && e.column.isEmpty()))
        && Expression::parse(e.expression, &parsed, &error))
        for (const QString &why : unknownNames(parsed, names))
            out.append({QStringLiteral("expressão \"%1\"").arg(e.expression), why});
    if (!e.visibleWhen.trimmed().isEmpty() && Expression::parse(e.visibleWhen, &parsed, &error))
        for (const QString &why : unknownNames(parsed, names))
            out.append({QStringLiteral("visível se \"%1\"").arg(e.visibleWhen), why});
    return out;
}

QList<TemplateCheck::Problem> TemplateCheck::problems(const ReportTemplate &report, const Names &names)
{
    QList<Problem> out;
    // Adds the quoted name when the item has one: ("elemento 3", "Cliente") gives `elemento 3
    // "Cliente"`.
    const auto named = [](const QString &what, const QString &name) {
        return name.isEmpty() ? what : QStringLiteral("%1 \"%2\"").arg(what, name);
    };
    // A std::function lets the lambda call itself for child bands and group headers and footers;
    // it fills `out` by reference.
    std::function<void(const ReportBand &, const QString &)> band = [&](const ReportBand &b, const QString &where) {
        // An empty column sends unknownField into its "view does not exist" branch, with near view
        // names offered.
        if (b.kind == ReportBand::Kind::Detail && !b.dataView.isEmpty() && !names.view(b.dataView))
            out.append({where, unknownField(names, b.dataView, QString())});
        for (qsizetype i = 0; i < b.elements.size(); ++i) {
            const ReportElement &e = b.elements.at(i);
            const QString at = QStringLiteral("%1, %2").arg(where, named(QStringLiteral("elemento %1").arg(i + 1), e.name));
            for (const Problem &p : elementProblems(e, names))
                out.append({at + QStringLiteral(", ") + p.where, p.what});
        }
        for (qsizetype i = 0; i < b.children.size(); ++i)
            band(b.children.at(i), QStringLiteral("%1, %2").arg(where, named(QStringLiteral("faixa filha %1").arg(i + 1),
                                                                              b.children.at(i).name)));
        for (qsizetype i = 0; i < b.groups.size(); ++i) {
            const ReportGroup &g = b.groups.at(i);
            const QString at = QStringLiteral("%1, grupo %2").arg(where).arg(i + 1);
            // The group's column is reported only when the band's view exists; a missing view
            // gives no group message.
            if (!g.column.isEmpty() && !b.dataView.isEmpty())
                if (const QString why = unknownField(names, b.dataView, g.column); !why.isEmpty() && names.view(b.dataView))
                    out.append({at, why});
            band(g.header, at + QStringLiteral(", cabeçalho"));
            band(g.footer, at + QStringLiteral(", rodapé"));
        }
    };
    for (qsizetype i = 0; i < report.bands.size(); ++i) {
        const ReportBand &b = report.bands.at(i);
        // Top-level bands are labelled with a 1-based index and their kind, e.g. "faixa 2
        // (detail)", plus the band's name when it has one.
        band(b, named(QStringLiteral("faixa %1 (%2)").arg(i + 1).arg(ReportBand::kindName(b.kind)), b.name));
    }
    return out;
}
