/*
 * Maps stored format names to the captions offered in the property panel and produces a one-line
 * sample of how a format prints. indexOf() turns any stored string into a row of choices(),
 * falling back to the last row for patterns. example() uses that row's caption, then formats a
 * typical value with ValueFormat.
 */
#include "DesignerFormats.h"

#include "report/ValueFormat.h"

const QList<DesignerFormats::Choice> &DesignerFormats::choices()
{
    // Built once on first call and shared; indexOf and customIndex depend on this order.
    static const QList<Choice> list{{QStringLiteral("Como vem"), QString()},
                                    {QStringLiteral("Moeda"), QStringLiteral("money")},
                                    {QStringLiteral("Quantidade"), QStringLiteral("quantity")},
                                    {QStringLiteral("Número com 2 casas"), QStringLiteral("number")},
                                    {QStringLiteral("Inteiro"), QStringLiteral("integer")},
                                    {QStringLiteral("Data"), QStringLiteral("date")},
                                    {QStringLiteral("Data e hora"), QStringLiteral("datetime")},
                                    {QStringLiteral("Hora"), QStringLiteral("time")},
                                    {QStringLiteral("Personalizado"), QString()}};
    return list;
}

int DesignerFormats::indexOf(const QString &format)
{
    const QList<Choice> &list = choices();
    // Stops before the last row, whose empty format would otherwise compete with "Como vem": ""
    // gives 0, and a pattern such as "dd/MM/yyyy" falls through to the custom index.
    for (int i = 0; i < customIndex(); ++i)
        if (list.at(i).format == format)
            return i;
    return customIndex();
}

bool DesignerFormats::example(const QString &format, const QDateTime &now, QString *text)
{
    const int index = indexOf(format);
    const QString caption = index == customIndex() ? QStringLiteral("Exemplo") : choices().at(index).caption;
    // A string ValueFormat does not accept yields an explanatory message instead of a sample, and
    // false.
    if (!ValueFormat::isKnown(format)) {
        *text = QStringLiteral("\"%1\" não é um formato: use nomes como dd/MM/yyyy HH:mm ou #.##0,000").arg(format);
        return false;
    }
    // A value of each kind the format is for: amounts with cents,
    // quantities with three decimals, the present moment.
    QVariant value;
    // e.g. "money" formats "1234.56", "quantity" "1234.567", a date pattern the moment now, and ""
    // a text that prints as it is.
    if (format == QLatin1String("quantity"))
        value = QStringLiteral("1234.567");
    else if (format == QLatin1String("date") || format == QLatin1String("datetime") || format == QLatin1String("time")
             || ValueFormat::isDatePattern(format))
        value = now;
    else if (format.isEmpty())
        value = QStringLiteral("Texto como vem");
    else
        value = QStringLiteral("1234.56");
    *text = QStringLiteral("%1: %2").arg(caption, ValueFormat::apply(value, format));
    return true;
}
