// The read grammar of data views: any text is judged without a crash, a
// sanitizer report or a stack that grows with the input, and a refusal
// always says where it stopped.
#include "connection/ReadOnlyStatement.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
    if (!verdict.read && (verdict.where.isEmpty() || verdict.offset < 0 || verdict.offset > sql.size()))
        std::abort();
    return 0;
}
