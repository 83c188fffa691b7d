/*
 * Builds the About dialog. AboutFacts::text turns the gathered facts into newline-joined lines,
 * with blank lines setting apart the version, connection and folder groups. AboutBox shows that
 * text in a selectable label above a Close button and a button that opens the log file's folder in
 * the desktop's file manager. The open button is disabled when no log file is set.
 */
#include "AboutBox.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QString AboutFacts::text() const
{
    // An empty path shows as a dash rather than a blank; any other path is shown with the
    // platform's separators, so "a/b" becomes "a\b" on Windows.
    const auto shown = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("—") : QDir::toNativeSeparators(value);
    };
    QStringList lines{
        QStringLiteral("Bandeli %1").arg(version),
        QStringLiteral("Qt %1").arg(qtVersion),
        QString(),
        QStringLiteral("Rede: %1").arg(network.isEmpty() ? QStringLiteral("—") : network),
        QStringLiteral("Servidor: %1").arg(server.isEmpty() ? QStringLiteral("—") : server),
        QStringLiteral("Banco de dados: %1").arg(database.isEmpty() ? QStringLiteral("—") : database),
        QString(),
        QStringLiteral("Pasta de dados: %1").arg(shown(dataFolder)),
        QStringLiteral("Registro: %1").arg(logFile.isEmpty() ? QStringLiteral("somente na saída de erros") : shown(logFile)),
    };
    // One line is added per PDF folder; with none, the text ends at the log line.
    for (const QString &folder : pdfFolders)
        lines << QStringLiteral("Pasta PDF: %1").arg(shown(folder));
    return lines.join(QLatin1Char('\n'));
}

AboutBox::AboutBox(const AboutFacts &facts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("Sobre o Bandeli"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(facts.text(), this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // With the action role the button stays in the box without closing the dialog when clicked.
    QPushButton *openLog = buttons->addButton(openLogFolderText, QDialogButtonBox::ActionRole);
    openLog->setObjectName(QStringLiteral("openLogFolder"));
    openLog->setEnabled(!facts.logFile.isEmpty());
    // The folder is computed now and captured by value, so the click handler does not rely on
    // facts outliving the constructor.
    const QString folder = QFileInfo(facts.logFile).absolutePath();
    connect(openLog, &QPushButton::clicked, this,
            [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    // Close has the reject role, so it ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
