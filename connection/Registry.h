#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Read-only access to the machine-wide registry, behind a seam: Windows
// reads the real one, tests fill an in-memory one, and elsewhere the keys
// are simply absent.
class Registry {
public:
    enum class ValueType { String, Other };

    virtual ~Registry() = default;

    // Opens a key under HKEY_LOCAL_MACHINE with an access mask; false when
    // it cannot be opened.
    virtual bool openKeyReadOnly(const QString &path, quint32 access) = 0;
    virtual void closeKey() = 0;
    // The value of the open key ("" is the default value); nothing when it
    // does not exist. A value of another type than string throws AppError.
    virtual std::optional<QString> readString(const QString &name) = 0;

    // The registry of this machine (an empty one off Windows).
    static Registry &system();
    static void install(Registry *registry); // tests; nullptr restores the system one
};

// Keys and string values held in memory; a value may be marked as of a
// non-string type.
class InMemoryRegistry : public Registry {
public:
    void setString(const QString &key, const QString &name, const QString &value);
    void setNonString(const QString &key, const QString &name);

    bool openKeyReadOnly(const QString &path, quint32 access) override;
    void closeKey() override;
    std::optional<QString> readString(const QString &name) override;

    quint32 lastAccess = 0;
    bool keyOpen = false;

private:
    struct Value {
        QString text;
        bool isString = true;
    };
    QHash<QString, QHash<QString, Value>> m_keys; // key path (lower case) -> value name (lower case)
    QString m_open;
};
