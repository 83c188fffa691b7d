#include "TSchemaBuilder.h"

#include "connection/Conexao.h"
#include "connection/DbError.h"
#include "connection/SqlValues.h"

#include <QStringList>

namespace {
const QString CreateTableLookup = QStringLiteral("SELECT * FROM SYSOBJECTS  WHERE XTYPE = 'U' AND NAME = ");
const QString CreateTableStatement = QStringLiteral("Create Table %1(Ordem int identity(1,1) not null)");
// Seven lines, joined by line breaks; %1 the quoted table name, %2 the
// column name as the alias text, %3 the quoted column name.
const QStringList CreateFieldLookup = {
    QStringLiteral("select tb.name as %1,"),
    QStringLiteral(" co.name as '%2' "),
    QStringLiteral("from syscolumns as co "),
    QStringLiteral("inner join "),
    QStringLiteral("sysobjects as tb on (tb.id=co.id) "),
    QStringLiteral("where tb.name = %1"),
    QStringLiteral(" and co.name = %3"),
};
const QString CreateFieldStatement = QStringLiteral("Alter Table %1 add %2 %3");
const QString VerifyCreatedTableLookup = QStringLiteral("SELECT * FROM %1..SYSOBJECTS  WHERE XTYPE = 'U' AND NAME = %2");
const QString StampLookup = QStringLiteral(
    " SET DATEFORMAT dmy; Select Data_Hora From VX_Principal..VX_Atualizacoes_Tabelas  Where Tabela = ");
const QString StampFirstLine = QStringLiteral(" SET DATEFORMAT dmy; ");
const QString StampUpdate = QStringLiteral(
    "Update VX_Principal..VX_Atualizacoes_Tabelas  Set Data_Hora = Getdate() Where Tabela = %1");
const QString StampInsert = QStringLiteral(
    "Insert Into VX_Principal..VX_Atualizacoes_Tabelas  (Data_Hora,Tabela) Values (Getdate(),%1)");
// Through the catalogue view; sysindexes is kept only for old servers'
// sake and is on its way out.
const QString IndexLookup =
    QStringLiteral("SELECT i.name FROM sys.indexes i WHERE i.object_id = OBJECT_ID(%1) AND i.name = %2");

// A null Data_Hora reads as the zero date-time of the platform, earlier
// than any stamp. Time zones play no part: both sides are wall-clock times.
QDateTime wallClock(const QVariant &value)
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    if (!value.isValid() || value.isNull())
        return zero;
    QDateTime at = value.toDateTime();
    if (!at.isValid() && value.typeId() == QMetaType::QString)
        at = QDateTime::fromString(value.toString(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!at.isValid())
        return zero;
    return QDateTime(at.date(), at.time());
}
}

TSchemaBuilder::TSchemaBuilder(Conexao *PConnection) : FConnection(PConnection) {}

void TSchemaBuilder::CreateTable(const QString &PTableName)
{
    bool missing = true;
    try {
        missing = FConnection->query(CreateTableLookup + SqlValues::quoted(PTableName)).isEmpty();
    } catch (const AppError &) {
        // An unreadable catalogue counts as a missing table; the CREATE
        // below then reports what is really wrong.
    }
    if (missing)
        FConnection->execute(CreateTableStatement.arg(PTableName));
}

bool TSchemaBuilder::fieldExists(const QString &PTableName, const QString &PField)
{
    QStringList lines = CreateFieldLookup;
    const QString table = SqlValues::quoted(PTableName);
    lines[0] = lines[0].arg(table);
    // The alias stands between quotes of the fixed text; doubling keeps a
    // quote in the name from ending it.
    lines[1] = lines[1].arg(SqlValues::doubledQuotes(PField));
    lines[5] = lines[5].arg(table);
    lines[6] = lines[6].arg(SqlValues::quoted(PField));
    return !FConnection->query(lines.join(QLatin1Char('\n'))).isEmpty();
}

void TSchemaBuilder::CreateField(const QString &PTableName, const QString &PField, const QString &PFieldType)
{
    if (!fieldExists(PTableName, PField))
        FConnection->execute(CreateFieldStatement.arg(PTableName, PField, PFieldType));
}

bool TSchemaBuilder::VerifyCreatedTable(const QString &PTableName, const QDateTime &PDateTime)
{
    Q_UNUSED(PDateTime);
    try {
        return !FConnection
                    ->query(VerifyCreatedTableLookup.arg(FConnection->database(), SqlValues::quoted(PTableName)))
                    .isEmpty();
    } catch (const AppError &) {
        return false;
    }
}

bool TSchemaBuilder::tableExists(const QString &PTableName) { return VerifyCreatedTable(PTableName, QDateTime()); }

bool TSchemaBuilder::indexExists(const QString &PTableName, const QString &PIndexName)
{
    return !FConnection->query(IndexLookup.arg(SqlValues::quoted(PTableName), SqlValues::quoted(PIndexName)))
                .isEmpty();
}

int TSchemaBuilder::TableSatusCode(const QString &PTableName, const QDateTime &PDateTime)
{
    const QString stampLookup = StampLookup + SqlValues::quoted(PTableName);
    if (!VerifyCreatedTable(PTableName, PDateTime))
        return Missing;
    const ResultSet stamps = FConnection->query(stampLookup);
    if (stamps.isEmpty())
        return Missing;
    const QDateTime stamp = wallClock(stamps.value(0, QStringLiteral("Data_Hora")));
    return stamp < QDateTime(PDateTime.date(), PDateTime.time()) ? Outdated : UpToDate;
}

void TSchemaBuilder::UpdateTable(int PCodeFlag, const QString &PTableName)
{
    QString statement = StampFirstLine;
    if (PCodeFlag == Outdated)
        statement += QLatin1Char('\n') + StampUpdate.arg(SqlValues::quoted(PTableName));
    else if (PCodeFlag == Missing)
        statement += QLatin1Char('\n') + StampInsert.arg(SqlValues::quoted(PTableName));
    FConnection->execute(statement);
}
