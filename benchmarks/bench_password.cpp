// How long the network list's password decoder takes on enciphered text
// that is nothing but numeric references, from 64 KB to 1 MB: the time per
// byte must stay flat as the text grows (it once grew with the square of the
// length: 74 s for 1 MB).
//
//   bandeli_bench_password --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "connection/TSecuritySenhaMerkan.h"

#include <benchmark/benchmark.h>

namespace {
// References of every shape the ERP writes, repeated up to `bytes`.
QString references(qsizetype bytes)
{
    const QString pattern = QStringLiteral("&#104;&#x6C;&#38;#65;&#0111;&#x4A;");
    QString text(TSecuritySenhaMerkan::Marker);
    while (text.size() < bytes)
        text += pattern;
    return text;
}

void decodeReferences(benchmark::State &state)
{
    const QString text = references(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TSecuritySenhaMerkan::Decriptar(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodeReferences)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// The hardest shape for the decoder: a reference of half the text's length
// (leading zeros are allowed) and, after a run of digits, many references
// that each decode to one more digit of that run.
void decodeLongRun(benchmark::State &state)
{
    const qsizetype half = state.range(0) / 2;
    QString text = QStringLiteral("&#x") + QString(half, QLatin1Char('0')) + QStringLiteral("41;&#x");
    text += QString(half / 4, QLatin1Char('0'));
    while (text.size() < state.range(0))
        text += QStringLiteral("&#48;");
    for (auto _ : state)
        benchmark::DoNotOptimize(TSecuritySenhaMerkan::HTMLDecode(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodeLongRun)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
