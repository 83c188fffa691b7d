#pragma once

#include <QString>

// A query of a report. Its SQL is written in the server's dialect and may
// hold placeholders: ":Name" for a report parameter and
// ":<master>.<Column>" for a column of the master view's current row. A
// view with a master is run again for every row of its master.
struct DataView {
    QString name;
    QString sql;
    QString master; // empty: runs once per print

    bool operator==(const DataView &) const = default;
};
