/*
 * Holds the SQL statements that create the report repository's five tables and their indexes as
 * fixed strings. tables() lists, in a fixed order, each table's name and CREATE TABLE statement
 * with its named indexes. script() joins all of them into one newline-separated text, each table
 * followed by its indexes.
 */
#include "CriarTabelasRB.h"

#include <QStringList>

namespace {
// Columns stand in the repository's documented order, then "/* Keys */"
// and the primary key. Constraints are left to the server to name.
const QString rbFieldTable = QStringLiteral(
    "CREATE TABLE rb_field (\n"
    "  table_name varchar(60),\n"
    "  field_name varchar(60),\n"
    "  field_alias varchar(60),\n"
    "  datatype varchar(60),\n"
    "  selectable char,\n"
    "  searchable char,\n"
    "  sortable char,\n"
    "  autosearch char,\n"
    "  mandatory char,\n"
    "  /* Keys */\n"
    "  PRIMARY KEY (table_name, field_name)\n"
    ");");
// This unique index covers the same two columns as rb_field's primary key.
const QString rbFieldNameIndex = QStringLiteral(
    "CREATE UNIQUE INDEX rb_table_field_name_idx ON rb_field (table_name, field_name);");
// Named without a schema, as every table and index here: the tables go
// into the login's default schema (Bandeli's own login has one of its
// own), and an index aimed at dbo.rb_field would miss the table just made
// there and stop every start.
const QString rbFieldAliasIndex = QStringLiteral(
    "CREATE UNIQUE INDEX rb_table_field_alias_idx ON rb_field (table_name, field_alias);");

// folder_id is an identity column but not the key. The primary key is the name plus the parent, so
// two folders with the same name under one parent are rejected. folder_idx indexes the id
// separately.
const QString rbFolderTable = QStringLiteral(
    "CREATE TABLE rb_folder (\n"
    "  folder_id int not null identity(1,1),\n"
    "  folder_name varchar(60),\n"
    "  parent_id int,\n"
    "  /* Keys */\n"
    "  PRIMARY KEY (folder_name, parent_id)\n"
    ");");
const QString rbFolderIndex = QStringLiteral("CREATE INDEX folder_idx ON rb_folder (folder_id);");
const QString rbFolderParentIndex = QStringLiteral("CREATE INDEX parent_idx ON rb_folder (parent_id);");

// item_id is an identity column but not the key. The key includes modified, so one folder can hold
// the same name and type with different modification times. The brackets around deleted quote it
// as an identifier in SQL Server.
const QString rbItemTable = QStringLiteral(
    "CREATE TABLE rb_item (\n"
    "  item_id int not null identity(1,1),\n"
    "  folder_id int,\n"
    "  id_online int,\n"
    "  item_name varchar(60),\n"
    "  item_size int,\n"
    "  item_type int,\n"
    "  modified datetime,\n"
    "  [deleted] datetime,\n"
    "  template image,\n"
    "  Seguranca varchar(50),\n"
    "  /* Keys */\n"
    "  PRIMARY KEY (folder_id, item_name, item_type, modified)\n"
    ");");
const QString rbItemIdIndex = QStringLiteral("CREATE INDEX item_id_idx ON rb_item (item_id);");
const QString rbItemFolderIndex = QStringLiteral(
    "CREATE INDEX folder_item_name_idx ON rb_item (folder_id, item_type, item_name);");

const QString rbJoinTable = QStringLiteral(
    "CREATE TABLE rb_join (\n"
    "  table_name1 varchar(60),\n"
    "  table_name2 varchar(60),\n"
    "  join_type varchar(60),\n"
    "  field_names1 varchar(255),\n"
    "  operators varchar(60),\n"
    "  field_names2 varchar(255),\n"
    "  /* Keys */\n"
    "  PRIMARY KEY (table_name1, table_name2)\n"
    ");");
const QString rbJoinIndex = QStringLiteral(
    "CREATE UNIQUE INDEX rb_table1_table2_idx ON rb_join (table_name1, table_name2);");

const QString rbTableTable = QStringLiteral(
    "CREATE TABLE rb_table (\n"
    "  table_name varchar(60),\n"
    "  table_alias varchar(60) not null,\n"
    "  /* Keys */\n"
    "  PRIMARY KEY (table_name)\n"
    ");");
const QString rbTableIndex = QStringLiteral("CREATE UNIQUE INDEX table_name_idx ON rb_table (table_name);");
}

// Built once on the first call as a function-local static and returned by reference. The order of
// the entries here is the order in which script() emits them.
const QList<CriarTabelasRB::Table> &CriarTabelasRB::tables()
{
    static const QList<Table> all = {
        {QStringLiteral("rb_field"), rbFieldTable,
         {{QStringLiteral("rb_table_field_name_idx"), rbFieldNameIndex},
          {QStringLiteral("rb_table_field_alias_idx"), rbFieldAliasIndex}}},
        {QStringLiteral("rb_folder"), rbFolderTable,
         {{QStringLiteral("folder_idx"), rbFolderIndex}, {QStringLiteral("parent_idx"), rbFolderParentIndex}}},
        {QStringLiteral("rb_item"), rbItemTable,
         {{QStringLiteral("item_id_idx"), rbItemIdIndex},
          {QStringLiteral("folder_item_name_idx"), rbItemFolderIndex}}},
        {QStringLiteral("rb_join"), rbJoinTable, {{QStringLiteral("rb_table1_table2_idx"), rbJoinIndex}}},
        {QStringLiteral("rb_table"), rbTableTable, {{QStringLiteral("table_name_idx"), rbTableIndex}}},
    };
    return all;
}

// Each table's statement comes before its index statements, since an index needs its table. For
// rb_folder this gives CREATE TABLE rb_folder, then folder_idx, then parent_idx.
QString CriarTabelasRB::script()
{
    QStringList statements;
    for (const Table &table : tables()) {
        statements << table.statement;
        for (const Index &index : table.indexes)
            statements << index.statement;
    }
    // Statements are separated only by newlines; each one already ends in a semicolon.
    return statements.join(QLatin1Char('\n'));
}
