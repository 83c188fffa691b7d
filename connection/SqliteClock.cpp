#include "SqliteClock.h"

#include "util/Clock.h"

#include <sqlite3.h>

namespace {
constexpr char name[] = "bandeli-clock";

// Milliseconds from the start of the Julian day count to 1970-01-01 00:00 UTC,
// the epoch SQLite's clock works in.
constexpr sqlite3_int64 unixEpochJulianMs = 210866760000000LL;

int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *julianMs)
{
    *julianMs = unixEpochJulianMs + Clock::current().now().toMSecsSinceEpoch();
    return SQLITE_OK;
}

int currentTime(sqlite3_vfs *vfs, double *julianDays)
{
    sqlite3_int64 ms = 0;
    currentTimeInt64(vfs, &ms);
    *julianDays = double(ms) / 86400000.0;
    return SQLITE_OK;
}

sqlite3_vfs *registered()
{
    static sqlite3_vfs *vfs = [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return static_cast<sqlite3_vfs *>(nullptr);
        static sqlite3_vfs clocked = *base;
        clocked.zName = name;
        clocked.pNext = nullptr;
        clocked.xCurrentTime = currentTime;
        if (clocked.iVersion >= 2)
            clocked.xCurrentTimeInt64 = currentTimeInt64;
        if (sqlite3_vfs_register(&clocked, 0) != SQLITE_OK)
            return static_cast<sqlite3_vfs *>(nullptr);
        return &clocked;
    }();
    return vfs;
}
}

const char *SqliteClock::vfsName()
{
    // Without the layer (which no normal build lacks) the default one runs
    // on the system clock.
    return registered() ? name : nullptr;
}
