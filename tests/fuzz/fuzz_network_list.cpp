// The network list file as the ERP writes it, enciphered passwords included.
#include "connection/NetworkList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NetworkListResult result =
        NetworkList::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const NetworkEntry &entry : result.entries)
        (void)entry.Senha.size();
    return 0;
}
