#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The SQL of a data view split once at its placeholders, and joined again
// for each run with every value written as a literal of its type.
//
// Conexao takes statement text, so values cannot travel apart from it;
// instead each value becomes one complete literal (a number, a quoted text
// with its quotes doubled, a date the server reads the same under any
// date format, NULL), so no value can change what the statement does.
// Placeholders are ":Name" and ":View.Column"; a colon inside a quoted
// text, a bracketed or double-quoted name or a comment is left alone.
// A text holding a NUL is refused with a ReportError (never shortened).
class SqlBinder {
public:
    enum class Dialect { SqlServer, Sqlite };
    // Finds a value by placeholder name; false when the name is unknown.
    using Lookup = std::function<bool(const QString &name, QVariant *value)>;

    SqlBinder() = default;
    explicit SqlBinder(const QString &sql);

    const QStringList &placeholders() const { return m_names; }
    // Throws ReportError naming a placeholder without a value.
    QString bind(const Lookup &lookup, Dialect dialect) const;

    // Throws ReportError for a text that holds a NUL.
    static QString literal(const QVariant &value, Dialect dialect);

private:
    QStringList m_fragments; // one more than m_names
    QStringList m_names;
};
