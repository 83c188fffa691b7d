/*
 * Builds a demo folder step by step. prepare checks that the folder can be made and written, and
 * creates the demo store only once. Then, on every call, it opens the store's own database,
 * upgrades it, installs the shipped templates, fills in missing printers and rewrites the network
 * list. An AppError from any step ends prepare before the later steps run. Calling it again on a
 * ready folder keeps the store and the printers it already names, and writes the list afresh.
 */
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
const QString ofBranchSql = QStringLiteral("  and Ordem_Filial = ");
const QString setPrinterSql = QStringLiteral(
    " Update VX_PRINCIPAL..VX_Bandeli_Impressoras  Set Impressora = %1  Where Guia = %2  and Ordem_Filial = %3 ");
const QString demoDescription = QStringLiteral("Demonstração");

// The demo's branches: each its own network in the list, its own PDF folder.
constexpr int demoBranches[] = {1, 2};

QString printerStatement(int guia, int filial)
{
    // Keys go through SqlValues::key; the result ends with a space, like the other statement
    // pieces.
    return printerOfQueueSql + SqlValues::key(guia) + ofBranchSql + SqlValues::key(filial) + QLatin1Char(' ');
}

// The repository tables as the program's start makes them, then the
// templates that ship with the program (an item already stored is kept).
QHash<QString, qint64> installTemplates(Conexao &conexao)
{
    // The repository tables are made first because the shipped templates are stored into them.
    TGerenciadorTabela(&conexao).CriarTabelaReportBuild();
    return ShippedTemplates::install(conexao);
}

// A queue without a printer, or with an empty name, prints into the
// branch's folder; a printer the store's database already names stays.
void setDemoPrinters(Conexao &conexao, const QString &folder)
{
    // Each demo branch has its own printer, a PDF folder under the demo folder, and both queues, 1
    // and 2.
    for (int filial : demoBranches) {
        const QString printer = DemoSetup::pdfPrinterFor(folder, filial);
        for (int guia : {1, 2}) {
            const ResultSet rows = conexao.query(printerStatement(guia, filial));
            // With no row for the queue, one is added with the PDF printer. A row with a blank
            // name is updated in place; a row that names a printer is left as it is.
            if (rows.isEmpty())
                DemoStore::addPrinter(conexao, guia, printer, filial);
            else if (rows.text(0, QStringLiteral("Impressora")).trimmed().isEmpty())
                conexao.execute(setPrinterSql.arg(SqlValues::quoted(printer), SqlValues::key(guia), SqlValues::key(filial)));
        }
    }
}

void writeNetworkList(const QString &path, const QString &server)
{
    QString text;
    // One CONEXAO record per demo branch, each with type DEMO, the same server, and the branch's
    // own description and number, so both networks open the one store.
    for (int filial : demoBranches)
        text += QStringLiteral("<CONEXAO>\n") + NetworkList::OpenTipo + QStringLiteral("DEMO") + NetworkList::CloseTipo
            + QLatin1Char('\n') + NetworkList::OpenServidor + server + NetworkList::CloseServidor + QLatin1Char('\n')
            + NetworkList::OpenDescricao + DemoSetup::networkDescription(filial) + NetworkList::CloseDescricao
            + QLatin1Char('\n') + NetworkList::OpenFilial + QString::number(filial) + NetworkList::CloseFilial
            + QLatin1Char('\n') + NetworkList::EndOfRecord + QLatin1Char('\n');
    // QSaveFile writes to a temporary file and replaces the list only at commit, so a failed write
    // leaves any earlier list whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw AppError(QStringLiteral("cannot write the network list %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
}

QString DemoSetup::pdfPrinterFor(const QString &folder, int filial)
{
    return QStringLiteral("PDF:") + QDir(folder).filePath(pdfFolderName(filial));
}

QString DemoSetup::pdfFolderName(int filial)
{
    // Example: branch 1 gives "Impressos", branch 2 gives "Impressos-Filial-2".
    return filial == 1 ? QStringLiteral("Impressos") : QStringLiteral("Impressos-Filial-%1").arg(filial);
}

QString DemoSetup::networkDescription(int filial)
{
    return filial == 1 ? demoDescription : QStringLiteral("%1 Filial %2").arg(demoDescription).arg(filial);
}

QString DemoSetup::prepare(const QString &folder)
{
    // The path is made absolute first, so the store's server and the list's path do not depend on
    // the current folder afterwards.
    const QString path = QFileInfo(folder).absoluteFilePath();
    // mkpath also succeeds for a folder that already exists; isDir and isWritable catch a path
    // that is a file, or a folder that cannot be written.
    if (path.isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir() || !QFileInfo(path).isWritable())
        throw AppError(QStringLiteral("cannot create the demo folder %1").arg(QDir::toNativeSeparators(path)));

    const QString printer = pdfPrinterFor(path);
    // The store is created only when missing, so the data of an existing demo is kept. The printer
    // handed over here is branch 1's.
    if (!DemoStore::exists(path)) {
        logLine(QStringLiteral("creating the demo store in %1").arg(QDir::toNativeSeparators(path)));
        DemoStore::create(path, printer, installTemplates);
    }

    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(path));
    conexao.setDatabase(DemoStore::ownDatabase);
    conexao.open();
    // Upgrade and template install run on every call, bringing a store made by an earlier run up
    // to what this program expects.
    DemoStore::upgrade(conexao);
    installTemplates(conexao);
    setDemoPrinters(conexao, path);
    conexao.close();

    const QString listPath = QDir(path).filePath(networkListFileName());
    writeNetworkList(listPath, DemoStore::serverFor(path));
    logLine(QStringLiteral("demo store ready in %1").arg(QDir::toNativeSeparators(path)));
    return listPath;
}
