#pragma once

#include <QDate>

class Conexao;

// Queue 1's pending entries of the days before today: the pending list
// shows one day only, so whatever was left over from earlier days (a
// program that ran past midnight, or was closed with entries waiting) is
// counted apart, with the oldest such day.
struct EarlierPending {
    int count = 0;
    QDate oldestDay; // invalid when count is 0

    // The unprinted entries of the branch queued before `today` whose code
    // has a template (those the pending list would show on their day).
    static EarlierPending read(Conexao &conexao, const QDate &today, int filial = 1);
};
