#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The formats of fields and expressions as the property panel offers
// them: by Portuguese names, each with an example written the way it
// prints, and a pattern of the user's own ("Personalizado").
class DesignerFormats {
public:
    struct Choice {
        QString caption; // "Moeda"
        QString format;  // "money": what the template stores
    };
    // In the order offered; the first is "Como vem" (no format), the last
    // "Personalizado" (a pattern, empty format here).
    static const QList<Choice> &choices();
    static int customIndex() { return int(choices().size()) - 1; }
    // The entry of a stored format: its named choice, or "Personalizado".
    static int indexOf(const QString &format);

    // "Moeda: R$ 1.234,56": the caption and a value written in the format
    // (dates and times at `now`). A pattern that fits no value says so,
    // and the function answers false.
    static bool example(const QString &format, const QDateTime &now, QString *text);
};
