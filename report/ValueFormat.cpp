#include "ValueFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {
const QLocale &brazil()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

bool decimalsOf(const QString &format, int *decimals)
{
    if (format == QLatin1String("number")) {
        *decimals = 2;
        return true;
    }
    if (!format.startsWith(QLatin1String("number:")))
        return false;
    bool ok = false;
    const int n = format.mid(7).toInt(&ok);
    if (!ok || n < 0 || n > 6)
        return false;
    *decimals = n;
    return true;
}

bool asNumber(const QVariant &value, double *number)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong:
        *number = value.toDouble();
        return true;
    case QMetaType::QString: {
        // Texts from the database may carry either decimal mark.
        bool ok = false;
        QString text = value.toString().trimmed();
        *number = text.toDouble(&ok);
        if (!ok)
            *number = brazil().toDouble(text, &ok);
        return ok;
    }
    default:
        return false;
    }
}

// Rounds half away from zero as the decimal the value stands for would:
// 2.675 is held as 2.67499999... in binary, yet a price of 2,675 prints
// as 2,68 on every other document of the store.
double roundDecimal(double number, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = number * scale;
    return std::round(scaled + std::copysign(1e-9 * std::max(1.0, std::abs(scaled)), scaled)) / scale;
}

QString plainNumber(double number)
{
    if (number == qint64(number) && qAbs(number) < 1e15)
        return QString::number(qint64(number));
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}
}

bool ValueFormat::isKnown(const QString &format)
{
    static const QStringList names{QString(), QStringLiteral("integer"), QStringLiteral("quantity"),
                                   QStringLiteral("money"), QStringLiteral("date"), QStringLiteral("datetime"),
                                   QStringLiteral("time")};
    int decimals;
    return names.contains(format) || decimalsOf(format, &decimals);
}

QString ValueFormat::apply(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QLocale &l = brazil();
    int decimals = 0;
    double number = 0;
    if (format == QLatin1String("money")) {
        if (!asNumber(value, &number))
            return value.toString();
        const QString digits = l.toString(qAbs(roundDecimal(number, 2)), 'f', 2);
        return (number < 0 && digits != l.toString(0.0, 'f', 2) ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + digits;
    }
    if (decimalsOf(format, &decimals)) {
        if (!asNumber(value, &number))
            return value.toString();
        return l.toString(roundDecimal(number, decimals), 'f', decimals);
    }
    if (format == QLatin1String("integer")) {
        if (!asNumber(value, &number))
            return value.toString();
        return l.toString(qint64(std::llround(number)));
    }
    if (format == QLatin1String("quantity")) {
        if (!asNumber(value, &number))
            return value.toString();
        QString text = l.toString(roundDecimal(number, 3), 'f', 3);
        const QChar comma = l.decimalPoint().at(0);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(comma))
            text.chop(1);
        return text;
    }
    if (format == QLatin1String("date") || format == QLatin1String("datetime") || format == QLatin1String("time")) {
        QDateTime at;
        if (value.typeId() == QMetaType::QDate)
            at = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            at = value.toDateTime();
        else if (value.typeId() == QMetaType::QString)
            at = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!at.isValid())
            return value.toString();
        if (format == QLatin1String("date"))
            return at.toString(QStringLiteral("dd/MM/yyyy"));
        if (format == QLatin1String("time"))
            return at.toString(QStringLiteral("hh:mm"));
        return at.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::Double: case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return value.toString();
    }
}
