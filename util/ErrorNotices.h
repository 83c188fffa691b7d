#pragma once

#include <QString>

// How errors reach the user without holding anything up. A box never waits
// in the way of the queues: it is shown and the handler that raised the
// error ends at once. While a box is open, the same text again opens no
// second box; it goes to the log and to the notice strip with a count.
//
// A lost link to the server is not shown in boxes: one lasting notice says
// so, and it clears itself when a statement works again.
namespace ErrorNotices {

// An error that left a handler (or that a helper shows before raising it
// again).
void error(const QString &message);

inline const QString connectionLostText = QStringLiteral(
    "Sem conexão com o servidor. As filas continuam sozinhas quando a conexão voltar.");

inline const QString databaseUnavailableText = QStringLiteral(
    "O banco de dados está ocupado ou não respondeu a tempo. As filas continuam sozinhas quando ele voltar a "
    "responder. Mensagem do servidor: %1");

// The database is there but cannot serve now (locked by another program,
// a statement cut off by its time limit): one lasting notice per outage,
// with the server's words; it goes when a statement works again.
void databaseUnavailable(const QString &serverWords);

// The link is gone (reason: the server's or driver's words, for the log).
void connectionLost(const QString &reason);
// A statement worked: the lasting notice, if shown, goes.
void connectionBack();
bool connectionLostShown();

// For tests: forgets the open boxes and the notice.
void reset();

}
