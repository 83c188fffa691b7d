#include "SqliteEngine.h"

// Placeholder until the embedded engine lands.
struct SqliteEngine::Private {};
SqliteEngine::SqliteEngine() : d(new Private) {}
SqliteEngine::~SqliteEngine() { delete d; }
void SqliteEngine::open(const ConnectionSettings &) { throw DbError(QStringLiteral("embedded engine not built"), DbError::Kind::Connect); }
void SqliteEngine::close() {}
bool SqliteEngine::isOpen() const { return false; }
ResultSet SqliteEngine::run(const QString &) { return {}; }
void SqliteEngine::beginTransaction() {}
void SqliteEngine::commit() {}
void SqliteEngine::rollback() {}
