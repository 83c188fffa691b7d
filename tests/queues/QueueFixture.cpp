/*
 * Provides the queue tests' fault-injecting engine and their fixture. FaultyEngine wraps the
 * engine a connection would normally get and holds the fixture's Faults by reference, so a fault a
 * test sets between calls applies to the very next statement. The fixture installs the test seams,
 * routes every new engine through FaultyEngine, builds an empty store with the job table, people
 * and three templates, and opens the connection. The helpers use that same connection, so injected
 * faults reach them too.
 */
#include "QueueFixture.h"

#include "schema/TGerenciadorTabela.h"
#include "util/ErrorNotices.h"
#include "util/Log.h"

#include <QtTest>

void FaultyEngine::open(const ConnectionSettings &settings)
{
    // With the server away no session opens, and the inner engine is never asked.
    if (m_faults.serverAway)
        throw DbError(QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist"),
                      DbError::Kind::Connect);
    m_inner->open(settings);
}

ResultSet FaultyEngine::run(const QString &batch)
{
    if (m_faults.serverAway) {
        // The inner engine is closed first so that isOpen reports false, as after a dropped link.
        m_inner->close();
        throw DbError(QStringLiteral("Communication link failure"), DbError::Kind::ConnectionLost);
    }
    // A statement matches only when a kind is set, times is above zero and the marker is not
    // empty, compared case-insensitively; with times = 1 only the first matching statement fails
    // and later ones run normally.
    const bool matches = m_faults.kind != Faults::None && m_faults.times > 0 && !m_faults.marker.isEmpty()
        && batch.contains(m_faults.marker, Qt::CaseInsensitive);
    if (!matches)
        return m_inner->run(batch);
    --m_faults.times;
    if (m_faults.kind == Faults::FailStatement)
        throw DbError(QStringLiteral("Injected failure"));
    if (m_faults.kind == Faults::StoreBusy)
        throw DbError(QStringLiteral("database is locked"), DbError::Kind::Busy, 5);
    // The statement really runs, so its write lands, and only then is the link lost; the caller
    // cannot tell that it succeeded.
    m_inner->run(batch);
    m_inner->close();
    throw DbError(QStringLiteral("Communication link failure"), DbError::Kind::ConnectionLost);
}

void FaultyEngine::commit()
{
    if (m_faults.failCommits > 0) {
        // The inner commit is never called, so the transaction stays open.
        --m_faults.failCommits;
        throw DbError(QStringLiteral("database is locked"));
    }
    m_inner->commit();
}

QueueFixture::QueueFixture()
{
    setLogEnabled(false);
    ErrorNotices::reset();
    UserDialogs::install(&dialogs);
    Pause::install(&pause);
    Clock::install(&clock);
    // The factory captures this, so the destructor must clear it before the fixture goes away.
    Conexao::setEngineFactory([this](const ConnectionSettings &settings) {
        return std::make_unique<FaultyEngine>(Conexao::createDefaultEngine(settings), faults);
    });
    DemoStore::createEmpty(m_folder.path());
    conexao.setServer(DemoStore::serverFor(m_folder.path()));
    conexao.open();
    // The print-job table, as the schema upkeep keeps it at every start.
    TGerenciadorTabela(&conexao).CriarTabelaTrabalhos();
    DemoStore::addPeople(conexao);
    DemoStore::addTemplate(conexao, QStringLiteral("1_1"), 11);
    DemoStore::addTemplate(conexao, QStringLiteral("1_2"), 12);
    DemoStore::addTemplate(conexao, QStringLiteral("2_1"), 21);
    state.Impressora_Guia1 = QStringLiteral("Balcao");
    state.Impressora_Guia2 = QStringLiteral("Expedicao");
}

QueueFixture::~QueueFixture()
{
    conexao.close();
    Conexao::setEngineFactory(nullptr);
    Clock::install(nullptr);
    Pause::install(nullptr);
    ErrorNotices::reset();
    UserDialogs::install(nullptr);
}

ResultSet QueueFixture::rows(const QString &sql) { return conexao.query(sql); }

QVariant QueueFixture::scalar(const QString &sql)
{
    const ResultSet result = conexao.query(sql);
    // An empty result gives an invalid QVariant, which count turns into 0.
    return result.isEmpty() ? QVariant() : result.rows().first().value(0);
}

int QueueFixture::count(const QString &table, const QString &where)
{
    // An empty where adds no clause; count("T", "A = 1") runs "Select Count(*) From T Where A =
    // 1".
    return scalar(QStringLiteral("Select Count(*) From %1 %2").arg(table, where.isEmpty() ? QString() : QStringLiteral("Where ") + where)).toInt();
}

void QueueFixture::exec(const QString &sql) { conexao.execute(sql); }

qint64 QueueFixture::addEntry(const QString &templateTipo, qint64 ordemRegistro, const QVariant &gerada,
                              const QVariant &impresso, int prioridade)
{
    // Guia is 2 only for code "1_2"; every other code goes to queue 1.
    DemoStore::insertRow(conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                         {{QStringLiteral("Guia"), templateTipo == QLatin1String("1_2") ? 2 : 1},
                          {QStringLiteral("Ordem_Filial"), 1},
                          {QStringLiteral("Template_Tipo"), templateTipo},
                          {QStringLiteral("Ordem_Usuario"), 1},
                          {QStringLiteral("Ordem_Registro"), ordemRegistro},
                          {QStringLiteral("Quantidade"), 1},
                          {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")},
                          {QStringLiteral("Gerada"), gerada},
                          {QStringLiteral("Impresso"), impresso},
                          {QStringLiteral("Prioridade"), prioridade}});
    // The key is read back as the largest Ordem, which is this row's only while nothing else
    // inserts in between.
    return scalar(QStringLiteral("Select Max(Ordem) From VX_Principal..VX_Bandeli_Registros")).toLongLong();
}
