/*
 * Loads the template into a fresh Report, sets each value in list order, and lays the report out
 * through RenderWorker::run. With Unknown::Skipped, names the template lacks are dropped;
 * otherwise setParameter decides. Any refusal becomes an AppError carrying the report's own
 * message.
 */
#include "TemplateRender.h"

#include "RenderWorker.h"
#include "Report.h"
#include "util/AppError.h"

RenderedDocument TemplateRender::render(const ReportTemplate &definition, const QList<QPair<QString, QVariant>> &values,
                                        Unknown unknown, Conexao *data, const QDateTime &now)
{
    Report report;
    QString error;
    if (!report.setDefinition(definition, &error))
        throw AppError(error);
    for (const auto &[name, value] : values) {
        // Only Skipped consults hasParameter. Under Refused an unknown name goes to setParameter,
        // and its error text is what the user sees.
        if (unknown == Unknown::Skipped && !report.hasParameter(name))
            continue;
        if (!report.setParameter(name, value, &error))
            throw AppError(error);
    }
    RenderedDocument doc;
    RenderWorker::run([&] { doc = report.render(data, now); });
    return doc;
}
