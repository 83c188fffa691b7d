#include "DemoSetup.h"

#include "connection/Conexao.h"
#include "connection/NetworkList.h"
#include "demo/DemoStore.h"
#include "connection/SqlValues.h"
#include "report/ShippedTemplates.h"
#include "schema/TGerenciadorTabela.h"
#include "util/AppError.h"
#include "util/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString printerOfQueueSql = QStringLiteral(" Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras  Where Guia = ");
const QString setPrinterSql = QStringLiteral(" Update VX_PRINCIPAL..VX_Bandeli_Impressoras  Set Impressora = %1  Where Guia = %2 ");
const QString demoDescription = QStringLiteral("Demonstração");

QString printerStatement(int guia) { return printerOfQueueSql + SqlValues::key(guia) + QLatin1Char(' '); }

// The repository tables as the program's start makes them, then the
// templates that ship with the program (an item already stored is kept).
QHash<QString, qint64> installTemplates(Conexao &conexao)
{
    TGerenciadorTabela(&conexao).CriarTabelaReportBuild();
    return ShippedTemplates::install(conexao);
}

// A queue without a printer, or with an empty name, prints into the folder;
// a printer the store's database already names stays.
void setDemoPrinters(Conexao &conexao, const QString &printer)
{
    for (int guia : {1, 2}) {
        const ResultSet rows = conexao.query(printerStatement(guia));
        if (rows.isEmpty())
            DemoStore::addPrinter(conexao, guia, printer);
        else if (rows.text(0, QStringLiteral("Impressora")).trimmed().isEmpty())
            conexao.execute(setPrinterSql.arg(SqlValues::quoted(printer), SqlValues::key(guia)));
    }
}

void writeNetworkList(const QString &path, const QString &server)
{
    const QString text = QStringLiteral("<CONEXAO>\n") + NetworkList::OpenTipo + QStringLiteral("DEMO")
        + NetworkList::CloseTipo + QLatin1Char('\n') + NetworkList::OpenServidor + server + NetworkList::CloseServidor
        + QLatin1Char('\n') + NetworkList::OpenDescricao + demoDescription + NetworkList::CloseDescricao
        + QLatin1Char('\n') + NetworkList::EndOfRecord + QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw AppError(QStringLiteral("cannot write the network list %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
}

QString DemoSetup::pdfPrinterFor(const QString &folder)
{
    return QStringLiteral("PDF:") + QDir(folder).filePath(QStringLiteral("Impressos"));
}

QString DemoSetup::prepare(const QString &folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (path.isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir() || !QFileInfo(path).isWritable())
        throw AppError(QStringLiteral("cannot create the demo folder %1").arg(QDir::toNativeSeparators(path)));

    const QString printer = pdfPrinterFor(path);
    if (!DemoStore::exists(path)) {
        logLine(QStringLiteral("creating the demo store in %1").arg(QDir::toNativeSeparators(path)));
        DemoStore::create(path, printer, installTemplates);
    }

    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(path));
    conexao.setDatabase(DemoStore::ownDatabase);
    conexao.open();
    installTemplates(conexao);
    setDemoPrinters(conexao, printer);
    conexao.close();

    const QString listPath = QDir(path).filePath(networkListFileName());
    writeNetworkList(listPath, DemoStore::serverFor(path));
    logLine(QStringLiteral("demo store ready in %1").arg(QDir::toNativeSeparators(path)));
    return listPath;
}
