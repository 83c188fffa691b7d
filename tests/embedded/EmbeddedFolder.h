#pragma once

#include "connection/SqliteEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A fresh folder of embedded databases for one test: empty VX_Principal.db
// and M7_Real.db (an empty file is an empty SQLite database) and an engine
// open on it. Tables are created through the engine, in the server's
// dialect, by the test that needs them.
class EmbeddedFolder {
public:
    EmbeddedFolder()
    {
        for (const char *name : {"VX_Principal.db", "M7_Real.db"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", name);
        }
        m_engine.open(settings());
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.server = ConnectionSettings::embeddedPrefix + m_dir.path();
        return s;
    }
    QString path() const { return m_dir.path(); }
    SqliteEngine &engine() { return m_engine; }

    ResultSet run(const QString &batch) { return m_engine.run(batch); }

private:
    QTemporaryDir m_dir;
    SqliteEngine m_engine;
};
