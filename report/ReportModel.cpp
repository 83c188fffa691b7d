// Names and look-ups of the template model's small value types.
#include "ReportBand.h"
#include "ReportElement.h"
#include "ReportParameter.h"
#include "ReportTemplate.h"

#include <array>
#include <utility>

namespace {
// Linear, case-sensitive search of a name table. On no match, *out is left unchanged and false is
// returned.
template <typename Enum, size_t N>
bool fromName(const std::array<std::pair<Enum, const char *>, N> &names, const QString &name, Enum *out)
{
    for (const auto &[value, text] : names)
        if (name == QLatin1String(text)) {
            *out = value;
            return true;
        }
    return false;
}

// Reverse look-up through the same table. An enum value not in the table gives an empty string.
template <typename Enum, size_t N>
QString toName(const std::array<std::pair<Enum, const char *>, N> &names, Enum value)
{
    for (const auto &[v, text] : names)
        if (v == value)
            return QLatin1String(text);
    return {};
}

using PT = ReportParameter::Type;
// Each table is used in both directions, so a name written by typeName, kindName or the band kind
// names reads back through the matching FromName function.
constexpr std::array<std::pair<PT, const char *>, 4> parameterTypes{{
    {PT::Text, "text"}, {PT::Boolean, "boolean"}, {PT::Integer, "integer"}, {PT::Date, "date"}}};

using EK = ReportElement::Kind;
constexpr std::array<std::pair<EK, const char *>, 7> elementKinds{{
    {EK::Label, "label"}, {EK::Field, "field"}, {EK::Expression, "expression"},
    {EK::Line, "line"}, {EK::Rectangle, "rectangle"}, {EK::Image, "image"}, {EK::Barcode, "barcode"}}};

using BK = ReportBand::Kind;
constexpr std::array<std::pair<BK, const char *>, 7> bandKinds{{
    {BK::Title, "title"}, {BK::PageHeader, "pageHeader"}, {BK::Detail, "detail"},
    {BK::Summary, "summary"}, {BK::PageFooter, "pageFooter"},
    {BK::GroupHeader, "groupHeader"}, {BK::GroupFooter, "groupFooter"}}};
}

QString ReportParameter::typeName(Type type) { return toName(parameterTypes, type); }
bool ReportParameter::typeFromName(const QString &name, Type *type) { return fromName(parameterTypes, name, type); }
QString ReportElement::kindName(Kind kind) { return toName(elementKinds, kind); }
bool ReportElement::kindFromName(const QString &name, Kind *kind) { return fromName(elementKinds, name, kind); }
QString ReportBand::kindName(Kind kind) { return toName(bandKinds, kind); }
bool ReportBand::kindFromName(const QString &name, Kind *kind) { return fromName(bandKinds, name, kind); }

bool ReportBand::operator==(const ReportBand &other) const
{
    // The children are first compared by count, then one by one in the loop below, so children in
    // a different order make the bands unequal.
    if (kind != other.kind || heightMm != other.heightMm || name != other.name || dataView != other.dataView || elements != other.elements
        || children.size() != other.children.size() || groups != other.groups)
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children.at(i) == other.children.at(i)))
            return false;
    return true;
}

const ReportParameter *ReportTemplate::parameter(const QString &parameterName) const
{
    // The first match wins when two parameters differ only in case.
    for (const ReportParameter &p : parameters)
        if (p.name.compare(parameterName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

ReportParameter *ReportTemplate::parameter(const QString &parameterName)
{
    // The non-const overload reuses the const search. The const_cast only restores constness that
    // *this really lacks.
    return const_cast<ReportParameter *>(std::as_const(*this).parameter(parameterName));
}

const DataView *ReportTemplate::dataView(const QString &viewName) const
{
    // The comparison ignores case, and the first match wins, as for parameters.
    for (const DataView &view : dataViews)
        if (view.name.compare(viewName, Qt::CaseInsensitive) == 0)
            return &view;
    return nullptr;
}
