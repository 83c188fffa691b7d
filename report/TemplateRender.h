#pragma once

#include "RenderedDocument.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class Conexao;

// A template laid out with parameter values for the screen: the one way
// the designer's live preview and the explorer's preview draw a report.
// The layout runs off the calling thread (RenderWorker), so a long
// document keeps the window painting while it is drawn.
class TemplateRender {
public:
    // What a value whose name the template has no parameter for does.
    enum class Unknown { Refused, Skipped };

    // Throws AppError with the text for the user when the template or a
    // value is refused, or the layout fails. `data` may be null (data
    // views then read nothing).
    static RenderedDocument render(const ReportTemplate &definition, const QList<QPair<QString, QVariant>> &values,
                                   Unknown unknown, Conexao *data, const QDateTime &now);
};
