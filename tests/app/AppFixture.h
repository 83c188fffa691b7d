#pragma once

#include "RecordingPrinting.h"
#include "ScriptedEngine.h"
#include "app/ApplicationEnd.h"
#include "app/TfrmBandeli.h"
#include "connection/TDM.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include "app/TFrmEscolhaRede.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the window's creation; `act` runs once the chooser is up and
// waiting (inside its modal loop), with the chooser as argument.
inline void createWithChooser(TfrmBandeli &window, const std::function<void(TFrmEscolhaRede &)> &act)
{
    QTimer::singleShot(0, [act] {
        if (FrmEscolhaRede)
            act(*FrmEscolhaRede);
    });
    window.FormCreate();
}

// One known state per test: a scripted database, scripted boxes, the end
// of the application observed instead of performed, a fresh data module.
struct AppFixture {
    QTemporaryDir dir;
    ScriptedDatabase db;
    ScriptedDialogs dialogs;
    RecordingPrinting printing;
    QList<int> endStatuses;
    std::unique_ptr<TDM> dm;

    AppFixture()
    {
        setLogEnabled(false);
        db.install();
        UserDialogs::install(&dialogs);
        ApplicationEnd::reset();
        ApplicationEnd::setObserver([this](int status) { endStatuses << status; });
        TDM::setExecutableFolderForTesting(dir.path());
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate();
        DM = dm.get();
    }
    ~AppFixture()
    {
        DM = nullptr;
        ApplicationEnd::setObserver(nullptr);
        ApplicationEnd::reset();
        UserDialogs::install(nullptr);
        ScriptedDatabase::uninstall();
        TDM::setExecutableFolderForTesting(QString());
    }

    // A network list of the given records: {description, server, user, password}.
    QString writeNetworkList(const QList<QStringList> &records)
    {
        QByteArray text;
        for (const QStringList &r : records)
            text += "<CONEXAO>\n<Tipo>SQL</Tipo>\n<Servidor>" + r[1].toUtf8() + "</Servidor>\n<Usuario>" + r[2].toUtf8()
                + "</Usuario>\n<Senha>" + r[3].toUtf8() + "</Senha>\n<Descricao>" + r[0].toUtf8()
                + "</Descricao>\n</CONEXAO>\n";
        return writeFile(text);
    }
    QString writeFile(const QByteArray &contents)
    {
        const QString path = dir.filePath(QStringLiteral("ArqID7.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(contents);
        return path;
    }

    std::unique_ptr<TfrmBandeli> makeWindow(const QString &networkListPath = QString(),
                                            TfrmBandeli::Services services = {})
    {
        services.networkListPath = networkListPath;
        auto window = std::make_unique<TfrmBandeli>(*dm, printing, std::move(services));
        frmBandeli = window.get();
        return window;
    }
};
