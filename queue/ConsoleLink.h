#pragma once

#include <QString>

class Conexao;

// What the main window says about the console's link to the store and
// the branch it serves, read from the database. No widget: the window
// shows the words.
class ConsoleLink {
public:
    // How the link is protected, in words for the window's tip and the log
    // ("criptografada", "sem criptografia", ...). What the network list
    // requires is said without asking; otherwise the server is asked, and
    // a server that does not let the login read its connections leaves it
    // "não informado pelo servidor".
    static QString encryption(Conexao &conexao);

    struct Branch {
        QString line;    // "Filial 2 — Centro", or "Filial 2" without the name
        QString problem; // why the queues must not start; empty when they may
    };
    // The branch the console serves, by its number in the network list.
    // A branch other than 1 that the ERP does not know, or cannot confirm,
    // is a problem; branch 1 runs as it always did without the ERP's
    // branches. Throws AppError only when the link is lost.
    static Branch branch(Conexao &conexao, int filial);
};
