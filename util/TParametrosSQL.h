#pragma once

#include <QString>
#include <QStringList>

// A holder of values for building SQL: one list of strings and three
// typed values. The main window keeps one for the whole run.
class TParametrosSQL {
public:
    TParametrosSQL(); // the list starts empty, Texto1 empty, Bol1 false, Inteiro1 0

    QString Texto1() const { return FTexto1; }
    void setTexto1(const QString &value) { FTexto1 = value; }
    bool Bol1() const { return FBol1; }
    void setBol1(bool value) { FBol1 = value; }
    qint32 Inteiro1() const { return FInteiro1; }
    void setInteiro1(qint32 value) { FInteiro1 = value; }

private:
    QStringList FCategorias; // starts empty; no property reaches it
    QString FTexto1;
    bool FBol1 = false;
    qint32 FInteiro1 = 0;
};
