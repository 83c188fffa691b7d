/*
 * Chooses the registry that Registry::system returns: one set through install if any, else a
 * platform one, created on first use as a function-local static. InMemoryRegistry stores key paths
 * and value names in lower case, so every lookup ignores case. It also exposes the last access
 * mask and whether a key is open, for tests to inspect.
 */
#include "Registry.h"

#include "util/AppError.h"

#ifdef Q_OS_WIN
#include "WinRegistry.h"
#endif

namespace {
// Not owned: an installed registry must outlive its use through system.
Registry *installedRegistry = nullptr;

Registry &platformRegistry()
{
#ifdef Q_OS_WIN
    static WinRegistry registry;
#else
    static InMemoryRegistry registry; // no registry here: every key is absent
#endif
    return registry;
}
}

Registry &Registry::system() { return installedRegistry ? *installedRegistry : platformRegistry(); }
void Registry::install(Registry *registry) { installedRegistry = registry; }

void InMemoryRegistry::setString(const QString &key, const QString &name, const QString &value)
{
    m_keys[key.toLower()][name.toLower()] = Value{value, true};
}

void InMemoryRegistry::setNonString(const QString &key, const QString &name)
{
    m_keys[key.toLower()][name.toLower()] = Value{QString(), false};
}

bool InMemoryRegistry::openKeyReadOnly(const QString &path, quint32 access)
{
    // The mask is recorded even when the open fails.
    lastAccess = access;
    // A failed open leaves the previously open key, if any, unchanged.
    if (!m_keys.contains(path.toLower()))
        return false;
    m_open = path.toLower();
    keyOpen = true;
    return true;
}

void InMemoryRegistry::closeKey()
{
    m_open.clear();
    keyOpen = false;
}

std::optional<QString> InMemoryRegistry::readString(const QString &name)
{
    // Reads the values of the key last opened; closeKey clears it.
    const auto values = m_keys.value(m_open);
    const auto it = values.constFind(name.toLower());
    if (it == values.cend())
        return std::nullopt;
    // A value set through setNonString throws instead of reading as text.
    if (!it->isString)
        throw AppError(QStringLiteral("Tipo de dado inválido para \"%1\".").arg(name));
    return it->text;
}
