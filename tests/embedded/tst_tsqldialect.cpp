/*
 * Tests for TsqlDialect::translate that run fixed T-SQL batches through one shared catalog. Two
 * data-driven cases check different sides of the resulting step list. translatesForms reduces the
 * steps to their simplified SQL joined by " | ". cutsBatchesIntoStatements reduces them to a
 * string of step kinds with their jump counts. The expected rows show names under VX_Principal
 * becoming main, M7_Real being quoted, and a bare dbo prefix being dropped.
 */
#include "connection/TsqlDialect.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Step = TsqlDialect::Step;

// The translation itself, where its shape matters beyond the rows it
// returns (those are checked on the engine in tst_sqliteengine).
namespace {

// The same catalog serves every row of both tests.
const TsqlDialect::Catalog catalog{u"VX_Principal"_s, {u"VX_Principal"_s, u"M7_Real"_s}, u"caixa01"_s};

// Writes one letter per step, and a Test or Skip also writes its jump count, so a test jumping 2,
// a run, a skip of 1 and a run read "T2RS1R".
QString kinds(const QList<Step> &steps)
{
    QString text;
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Run: text += u'R'; break;
        case Step::Kind::Test: text += u"T%1"_s.arg(step.jump); break;
        case Step::Kind::Skip: text += u"S%1"_s.arg(step.jump); break;
        case Step::Kind::Fail: text += u'F'; break;
        }
    }
    return text;
}

// simplified() trims and collapses runs of whitespace, so expected strings need not match the
// translator's spacing or line breaks.
QString joined(const QList<Step> &steps)
{
    QStringList sql;
    for (const Step &step : steps)
        sql.append(step.sql.simplified());
    return sql.join(u" | "_s);
}

}

// Each slot reads its rows from the matching _data slot.
class TestTsqlDialect : public QObject {
    Q_OBJECT

private slots:
    void translatesForms_data();
    void translatesForms();
    void cutsBatchesIntoStatements_data();
    void cutsBatchesIntoStatements();
};

void TestTsqlDialect::translatesForms_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("expected"); // the steps' SQL, simplified, joined by " | "

    // The day test must stay a range on the column, so an index on it serves.
    QTest::newRow("day test is a range on the column")
        << u"Set DateFormat dmy; Select 1 From T Where Convert(Varchar,R.Gerada,103) = '05/06/2022' Order by 1"_s
        << u"Select 1 From T Where (R.Gerada >= '2022-06-05' AND R.Gerada < '2022-06-06') Order by 1"_s;
    // The queues' own day test: the column stays bare and the day-first
    // literals become storage text, so the comparison orders as dates do.
    QTest::newRow("range on the column compares storage forms")
        << u" Set DateFormat dmy; Select 1 From T Where R.Gerada >= '31/01/2022' and R.Gerada < '01/02/2022'"_s
        << u"Select 1 From T Where R.Gerada >= '2022-01-31 00:00:00.000' and R.Gerada < '2022-02-01 00:00:00.000'"_s;
    // The upper bound is the next day, which here falls in the next year.
    QTest::newRow("day test over the year's end")
        << u"Select 1 Where Convert(Varchar,x,103) = '31/12/2021'"_s
        << u"Select 1 Where (x >= '2021-12-31' AND x < '2022-01-01')"_s;
    // The literal before Set DateFormat stays as written, and the Set itself yields no step;
    // afterwards a short time such as 8:09 is padded to 08:09:00.000.
    QTest::newRow("date literals only after the date format")
        << u"Select '05/06/2022' A; Set DateFormat dmy; Select '05/06/2022' B, '5/6/2022 8:09' C"_s
        << u"Select '05/06/2022' A | Select '2022-06-05 00:00:00.000' B, '2022-06-05 08:09:00.000' C"_s;
    // Under mdy, 05/06 is read as month 5, day 6.
    QTest::newRow("month first")
        << u"Set DateFormat mdy; Select '05/06/2022'"_s << u"Select '2022-05-06 00:00:00.000'"_s;
    // Text inside quotes, including doubled quotes, is left alone, while the N prefix is dropped.
    QTest::newRow("literals untouched")
        << u"Select 'Getdate() VX_Principal..x [y] top 1 ''z''' A, N'ç' B"_s
        << u"Select 'Getdate() VX_Principal..x [y] top 1 ''z''' A, 'ç' B"_s;
    QTest::newRow("names of the databases")
        << u"Select * From VX_PRINCIPAL..A a Join m7_real..B On a.x = B.y Join VX_Principal.dbo.C Join dbo.D"_s
        << u"Select * From main.A a Join \"M7_Real\".B On a.x = B.y Join main.C Join D"_s;
    // Each top moves to a LIMIT at the end of its own select, keeping its parentheses.
    QTest::newRow("top in a subquery and outside")
        << u"Select top 1 x From (Select top (2) y From T Order by y) Order by x"_s
        << u"Select x From (Select y From T Order by y LIMIT (2)) Order by x LIMIT 1"_s;
    // The trailing semicolon leaves no empty step.
    QTest::newRow("output becomes returning")
        << u"Insert Into VX_Principal..R (A) output Inserted.Ordem Values (1); "_s
        << u"Insert Into main.R (A) Values (1) RETURNING Ordem"_s;
    // The identity column takes the primary key, so the declared key becomes UNIQUE and its
    // columns gain NOT NULL; the comment is removed and the text column gets COLLATE NOCASE.
    QTest::newRow("identity beside another primary key")
        << u"Create Table M7_Real..F (folder_id int NOT NULL identity(1,1), folder_name varchar(60), parent_id int,"
           " /* Keys */ PRIMARY KEY (folder_name, parent_id))"_s
        << u"CREATE TABLE \"M7_Real\".F (folder_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
           " folder_name varchar(60) NOT NULL COLLATE NOCASE, parent_id int NOT NULL, UNIQUE (folder_name, parent_id))"_s;
    // A seed of 100 becomes a second step that sets sqlite_sequence to 99, one below the seed; the
    // unqualified table is placed in main.
    QTest::newRow("identity with a seed")
        << u"Create Table T(Ordem int identity(100,1) not null, Gerada datetime default getdate(), T varchar(max))"_s
        << u"CREATE TABLE main.T (Ordem INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Gerada datetime DEFAULT"
           " (strftime('%Y-%m-%d %H:%M:%f','now','localtime')), T TEXT COLLATE NOCASE)"
           " | INSERT INTO main.sqlite_sequence (name, seq) VALUES ('T', 99)"_s;
    // The database prefix moves from the table to the index name, and NONCLUSTERED is dropped.
    QTest::newRow("index on a table of another database")
        << u"CREATE UNIQUE NONCLUSTERED INDEX ix ON M7_Real..Movimento (Ordem DESC)"_s
        << u"CREATE UNIQUE INDEX \"M7_Real\".ix ON Movimento (Ordem DESC)"_s;
    // Each added column becomes its own ALTER statement, and the bracketed name becomes a
    // double-quoted one.
    QTest::newRow("several columns in one add")
        << u"Alter Table VX_Principal..T add A int, [B] char(1)"_s
        << u"ALTER TABLE main.T ADD COLUMN A int | ALTER TABLE main.T ADD COLUMN \"B\" char(1) COLLATE NOCASE"_s;
    // Only the database name is mapped.
    QTest::newRow("create table without columns left whole")
        << u"Create Table VX_Principal..T"_s << u"Create Table main.T"_s;
    // Session SET options yield no steps at all.
    QTest::newRow("session options dropped")
        << u"SET NOCOUNT ON; SET ANSI_NULLS ON; Select 1"_s << u"Select 1"_s;
}

void TestTsqlDialect::translatesForms()
{
    QFETCH(QString, batch);
    QFETCH(QString, expected);
    QCOMPARE(joined(TsqlDialect::translate(batch, catalog)), expected);
}

void TestTsqlDialect::cutsBatchesIntoStatements_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("kinds"); // R run, Tn test skipping n, Sn skip n, F fail

    // Every fuzzer's first input.
    QTest::newRow("nothing at all") << QString() << QString();
    // With no separators, the batch is still cut at each statement keyword into six runs.
    QTest::newRow("statements without semicolons")
        << u"CREATE TABLE a (x int) CREATE INDEX i ON a (x) Insert Into a Values (1) Select x From a"
           " Update a Set x = 2 Delete From a"_s
        << u"RRRRRR"_s;
    // The Select and the Union that follow an Insert stay in that one statement.
    QTest::newRow("insert from a select is one statement")
        << u"Insert Into a (x) Select x From b Union Select y From c"_s << u"R"_s;
    // The END of a CASE does not close the BEGIN block.
    QTest::newRow("case inside a block")
        << u"IF (1 = 1) BEGIN Select Case When 1 = 1 Then 'a' Else 'b' End X END ELSE BEGIN Select 2 END"_s
        << u"T2RS1R"_s;
    // With no ELSE, the test skips only the single guarded statement.
    QTest::newRow("if without else, single statement") << u"IF NOT EXISTS (Select 1) Create Table t (x int)"_s
                                                       << u"T1R"_s;
    // The outer T4 jumps over T2, R, R and S1 to the ELSE run; the inner T2 jumps over its two
    // runs to S1.
    QTest::newRow("nested blocks")
        << u"IF 1=1 BEGIN IF 2=2 BEGIN Select 1 Select 2 END END ELSE Select 3"_s << u"T4T2RRS1R"_s;
    // The statement before the stray END still runs, and the END becomes a Fail step.
    QTest::newRow("stray END") << u"Select 1 END"_s << u"RF"_s;
    // Here the whole batch becomes a single Fail step.
    QTest::newRow("two identity columns") << u"Create Table t (a int identity, b int identity)"_s << u"F"_s;
    // Without a name these once read the token before the start of the list.
    QTest::newRow("alter table without a name") << u"ALTER TABLE ;"_s << u"R"_s;
    // Lacking a name, the create is passed on as one run.
    QTest::newRow("create table without a name") << u"CREATE TABLE (x int)"_s << u"R"_s;
    // An index that names no table, or that has no ON, becomes a Fail step.
    QTest::newRow("create index without a table") << u"CREATE INDEX i ON (x)"_s << u"F"_s;
    QTest::newRow("create index without ON") << u"CREATE INDEX i"_s << u"F"_s;
}

// Uses ::kinds because the local QString named kinds hides the helper.
void TestTsqlDialect::cutsBatchesIntoStatements()
{
    QFETCH(QString, batch);
    QFETCH(QString, kinds);
    QCOMPARE(::kinds(TsqlDialect::translate(batch, catalog)), kinds);
}

// Runs under a core application without a GUI; the .moc include below is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestTsqlDialect)
#include "tst_tsqldialect.moc"
