#pragma once

#include <QString>

#include <optional>

// The branch test in the queues' statements. Their texts are written for
// branch 1, as they were before a workstation could print for another
// branch, and go out byte for byte as written there; for another branch
// the builder rewrites the one test to name it. A test that is not in the
// text is a builder's fault, not the input's: it throws AppError rather
// than send a statement that would read every branch.
namespace QueueBranch {

// "Ordem_Filial = 1 ", as every statement of the queues holds it (after
// its table's alias).
inline const QString branchOneTest = QStringLiteral("Ordem_Filial = 1 ");

// The statement for `filial`: unchanged for branch 1, every branch test
// naming `filial` otherwise. Throws AppError for a branch below 1 or a
// statement without the test.
QString forBranch(const QString &statement, int filial);

} // namespace QueueBranch

class Conexao;

namespace QueueBranch {

// The branch's name (M7_Real..Filiais.Nome); nullopt when the ERP has no
// such branch. Errors of the statement reach the caller.
std::optional<QString> name(Conexao &conexao, int filial);

} // namespace QueueBranch
