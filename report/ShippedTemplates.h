#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class Conexao;

// The report templates that come with the program, one per kind of
// document: "1_1" the sale receipt (80 mm roll), "1_2" the order slip (80
// mm roll; lines added since the last print marked "NOVO"), "2_1" the
// service-order slip (A4). Each defines "Ordem_Registro" and "Reimpressao"
// and shows "REIMPRESSÃO" on a reprint.
class ShippedTemplates {
public:
    static QStringList codes();
    // The stored form of a code's template (empty for an unknown code).
    static QByteArray bytes(const QString &code);
    // The rb_item name it is installed under: the code, then the document.
    static QString itemName(const QString &code);
    // The document a code prints, as the store calls it ("Cupom de venda");
    // the code itself for an unknown one.
    static QString documentName(const QString &code);
    // The queue (the tab "Guia 1" or "Guia 2") that prints a code's
    // documents; 0 for an unknown code.
    static int queueOf(const QString &code);
    // The code whose template is installed under `name`; empty for any
    // other name.
    static QString codeOfItemName(const QString &name);

    // Stores every shipped template as an rb_item row in the folder
    // "Bandeli" of rb_folder (created when missing), on the embedded engine
    // or on a server; the repository tables must exist. An item of the
    // same name that is already there is kept as it is (a store may have
    // edited it). Returns the item_id of each code. Throws AppError.
    static QHash<QString, qint64> install(Conexao &connection);
};
