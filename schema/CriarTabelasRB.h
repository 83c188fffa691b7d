#pragma once

#include <QList>
#include <QString>

// The report repository: five tables and eight indexes, as one creation
// script (one text, one batch, no test for existing objects) and as the
// pieces it is made of, so that a partly present repository can be
// completed object by object.
class CriarTabelasRB {
public:
    struct Index {
        QString name;
        QString statement; // CREATE [UNIQUE] INDEX ..., one statement
    };
    struct Table {
        QString name;
        QString statement;     // CREATE TABLE ..., one statement
        QList<Index> indexes;  // in the script's order
    };

    // The tables in the script's order: rb_field, rb_folder, rb_item,
    // rb_join, rb_table, each followed by its indexes.
    static const QList<Table> &tables();

    // Every table and index statement in that order, joined by line breaks.
    static QString script();
};
