#pragma once

// A fresh embedded store for one test: both databases with their tables,
// the report repository with the shipped templates, customer, salesperson
// and branch 1, and helpers to add exactly the documents a case needs.

#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/ShippedTemplates.h"
#include "report/SqlBinder.h"
#include "schema/TGerenciadorTabela.h"

#include <QTemporaryDir>
#include <QTest>

struct SaleLine {
    QString description;
    double quantity;
    double unitPrice;
    bool deleted = false;
};

class StoreFixture {
public:
    StoreFixture()
    {
        DemoStore::createEmpty(m_dir.filePath(QStringLiteral("store")));
        conexao.setServer(DemoStore::serverFor(m_dir.filePath(QStringLiteral("store"))));
        conexao.open();
        TGerenciadorTabela(&conexao).CriarTabelaReportBuild();
        items = ShippedTemplates::install(conexao);
        DemoStore::addPeople(conexao, {1});
        DemoStore::insertRow(conexao, QStringLiteral("M7_Real..Filiais"),
                             {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Nome"), QStringLiteral("Loja Centro")}});
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A settled sale with its lines (line keys follow from the sale's key).
    void addSale(qint64 ordem, qint64 sequencia, const QList<SaleLine> &lines)
    {
        DemoStore::Document sale = DemoStore::Document::settledSale(ordem, QDateTime(QDate(2026, 12, 12), QTime(10, 15)));
        sale.Sequencia = sequencia;
        DemoStore::addDocument(conexao, sale);
        addLines(ordem, lines);
    }

    void addLines(qint64 ordem, const QList<SaleLine> &lines, int firstNumber = 1)
    {
        int number = firstNumber;
        for (const SaleLine &l : lines) {
            DemoStore::Line line;
            line.Ordem = ordem * 1000 + number;
            line.Ordem_Movimento = ordem;
            line.Numero_Linha = number++;
            line.Linha_Excluida = l.deleted ? 1 : 0;
            line.Descricao = l.description;
            line.Quantidade = l.quantity;
            line.Preco_Unitario = l.unitPrice;
            DemoStore::addLine(conexao, line);
        }
    }

    // Stores any bytes as an rb_item and returns its item_id.
    qint64 storeItem(const QString &name, const QByteArray &bytes)
    {
        conexao.execute(QStringLiteral("Insert Into VX_Principal..rb_item (folder_id, item_name, item_size, item_type, "
                                       "modified, template) Values (1, %1, %2, 1, Getdate(), %3)")
                            .arg(SqlBinder::literal(name, SqlBinder::Dialect::Sqlite))
                            .arg(bytes.size())
                            .arg(SqlBinder::literal(bytes, SqlBinder::Dialect::Sqlite)));
        return conexao.query(QStringLiteral("Select item_id From VX_Principal..rb_item Where item_name = %1")
                                 .arg(SqlBinder::literal(name, SqlBinder::Dialect::Sqlite)))
            .value(0, QStringLiteral("item_id"))
            .toLongLong();
    }

    QTemporaryDir m_dir;
    Conexao conexao;
    QHash<QString, qint64> items;
};
