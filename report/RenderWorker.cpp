#include "RenderWorker.h"

#include "PdfOutput.h"
#include "Report.h"
#include "ReportDevices.h"
#include "ReportError.h"

#include "util/HandlerGuard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

RenderedDocument RenderWorker::render(const Report &report, Conexao *connection, const QDateTime &now,
                                      const QString &printerName)
{
    const bool toPdf = ReportDevices::isPdfPrinter(printerName);
    const auto make = [&] {
        RenderedDocument doc = report.render(connection, now);
        if (toPdf) {
            try {
                doc.pdf = PdfOutput::toBytes(doc);
            } catch (const ReportError &) {
                // The device writes it again and reports the failure as its own.
            }
        }
        return doc;
    };
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return make();

    HandlerHold hold;
    QEventLoop loop;
    RenderedDocument doc;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            doc = make();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
    return doc;
}
