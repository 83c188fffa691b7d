#pragma once

#include "report/PrintRoutine.h"
#include "PrinterDevices.h"
#include "report/Report.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Conexao;

// The report data module: the one report object that every print reuses,
// the devices it prints on, the print routine, and the connection of the
// repository tables that the explorer and designer browse.
class TDMrb : public QObject {
    Q_OBJECT
public:
    static inline const QString CaptionExplorer = QStringLiteral("Vendrix - Editor de Relatórios");
    static inline const QString CaptionDesigner = QStringLiteral("Vendrix - Gerador de Relatórios");
    // The database the designer's data settings work on.
    static inline const QString DesignerDatabase = QStringLiteral("VX_Principal");
    // The explorer's four tables, in the order they are set, closed and opened.
    static inline const QStringList RepositoryTables{QStringLiteral("rb_folder"), QStringLiteral("RB_ITEM"),
                                                     QStringLiteral("rb_table"), QStringLiteral("rb_field")};

    // Prints go through this connection (not owned; it outlives the module).
    explicit TDMrb(Conexao &connection, QObject *parent = nullptr);

    Report &ppReport1() { return m_report; }
    PrinterDevices &devices() { return m_devices; }
    PrintRoutine &printRoutine() { return m_printRoutine; }

    // Points the repository tables at a connection and opens each of them
    // once, so that a table that cannot be read shows up here with the
    // server's message (thrown as DbError) rather than inside the explorer.
    void Base_Relatorio(Conexao &connection);
    Conexao *repositoryConnection() const { return m_repository; }

    // The designer's show step: its data settings work on VX_Principal.
    void ppDesigner1Show() { m_designerDatabase = DesignerDatabase; }
    QString designerDatabase() const { return m_designerDatabase; }

private:
    Report m_report;
    PrinterDevices m_devices;
    PrintRoutine m_printRoutine;
    Conexao *m_repository = nullptr;
    QString m_designerDatabase = QStringLiteral("uniConnection1");
};
