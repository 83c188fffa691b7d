#pragma once

#include "ConnectionSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One network of the ERP's list: a server and the login to use on it.
struct NetworkEntry {
    QString Tipo;
    QString Servidor;
    QString Usuario;
    QString Senha; // decoded; never logged or shown
    QString Descricao;
    LinkEncryption Criptografia = LinkEncryption::Optional;
    // The store branch (M7_Real..Filiais.Ordem) whose documents this
    // workstation prints; 1 when the list does not say.
    int Filial = 1;

    // The description as the chooser shows it: its first 30 characters.
    QString displayDescription() const { return Descricao.left(DescricaoDisplayLength); }
    static constexpr int DescricaoDisplayLength = 30;
};

// What reading the list gave: the entries in file order and, when the
// reading stopped early (a password that does not decode), the reason.
// The entries read before the error are kept.
struct NetworkListResult {
    QList<NetworkEntry> entries;
    QString error;
    // The error is about a setting written into the list (the link's
    // encryption), not about reading it: the list was refused whole.
    bool settingProblem = false;
};

// The network list file the ERP writes (format: doc/network-list-format.md).
// Reads and reports; shows nothing.
//
// The link's encryption is a setting a store writes by hand to protect its
// data: a <Criptografia> that cannot be read as written (a value it does
// not know, a tag that looks like a misspelling of it, one left open, one
// after the last record) refuses the list whole, so that no network
// connects without the encryption that was meant.
//
// A <Filial> whose value is not a whole number above zero refuses the list
// the same way: the workstation would print another branch's documents.
//
// The list is a few short records; a file over MaxFileBytes, or with a line
// over MaxLineLength characters, is no list the ERP wrote. It is refused
// whole and at once (no entries, the error naming the limit), before any
// of it is taken apart.
class NetworkList {
public:
    static constexpr qint64 MaxFileBytes = 1024 * 1024;
    static constexpr qsizetype MaxLineLength = 4096;

    static inline const QString OpenTipo = QStringLiteral("<Tipo>");
    static inline const QString CloseTipo = QStringLiteral("</Tipo>");
    static inline const QString OpenServidor = QStringLiteral("<Servidor>");
    static inline const QString CloseServidor = QStringLiteral("</Servidor>");
    static inline const QString OpenUsuario = QStringLiteral("<Usuario>");
    static inline const QString CloseUsuario = QStringLiteral("</Usuario>");
    static inline const QString OpenSenha = QStringLiteral("<Senha>");
    static inline const QString CloseSenha = QStringLiteral("</Senha>");
    static inline const QString OpenDescricao = QStringLiteral("<Descricao>");
    static inline const QString CloseDescricao = QStringLiteral("</Descricao>");
    static inline const QString OpenCriptografia = QStringLiteral("<Criptografia>");
    static inline const QString CloseCriptografia = QStringLiteral("</Criptografia>");
    static inline const QString OpenFilial = QStringLiteral("<Filial>");
    static inline const QString CloseFilial = QStringLiteral("</Filial>");
    static inline const QString EndOfRecord = QStringLiteral("</CONEXAO>");

    // The values of <Criptografia>, compared without regard to letter case.
    static inline const QString CriptografiaOpcional = QStringLiteral("opcional");
    static inline const QString CriptografiaExigir = QStringLiteral("exigir");
    static inline const QString CriptografiaExigirSemValidar = QStringLiteral("exigir-sem-validar");
    // nullopt for any other text.
    static std::optional<LinkEncryption> encryptionFromText(const QString &value);
    static QString encryptionText(LinkEncryption encryption);
    // The branch a <Filial> value names; nullopt unless it is a whole
    // number above zero (digits only, surrounding blanks allowed).
    static std::optional<int> branchFromText(const QString &value);

    // The entry a person names: by its description (without regard to
    // letter case or outer blanks), else by its number in the list
    // counting from 1; -1 when none.
    static qsizetype find(const QList<NetworkEntry> &entries, const QString &name);

    // A missing file gives an empty list and no error.
    [[nodiscard]] static NetworkListResult readFile(const QString &path);
    [[nodiscard]] static NetworkListResult parse(const QByteArray &contents);

    // The value between two tags on one line (empty when either is absent),
    // without NUL, TAB, LF and CR, trimmed of characters up to code 32.
    static QString GetValidTextFromTo(const QString &str, const QString &strIni, const QString &strFin);

    // "C:\Merkan7\ArqID7.txt" on Windows; elsewhere
    // "<user config folder>/Merkan7/ArqID7.txt". A path set by the command
    // line takes its place.
    static QString defaultPath();
    static QString path();
    static void setPathOverride(const QString &path);
};
