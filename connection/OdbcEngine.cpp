#include "OdbcEngine.h"

// Placeholder until the ODBC engine lands.
OdbcEngine::OdbcEngine() = default;
OdbcEngine::~OdbcEngine() = default;
void OdbcEngine::open(const ConnectionSettings &) { throw DbError(QStringLiteral("ODBC engine not built"), DbError::Kind::Connect); }
void OdbcEngine::close() {}
bool OdbcEngine::isOpen() const { return false; }
ResultSet OdbcEngine::run(const QString &) { return {}; }
void OdbcEngine::beginTransaction() {}
void OdbcEngine::commit() {}
void OdbcEngine::rollback() {}
