#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

// What the About box tells, gathered by the main window.
struct AboutFacts {
    QString version;
    QString qtVersion;
    QString dataFolder;
    QString logFile;       // empty: the log goes to standard error only
    QStringList pdfFolders; // of the queues that print to a PDF folder
    QString network;        // the chosen network's description
    QString server;
    QString database;

    // The box's text, one fact a line.
    QString text() const;
};

// "Sobre o Bandeli": the facts, and a button that opens the log's folder
// in the desktop's file manager. Opened from the version label.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const AboutFacts &facts, QWidget *parent = nullptr);

    static inline const QString openLogFolderText = QStringLiteral("Abrir a pasta do registro");
};
