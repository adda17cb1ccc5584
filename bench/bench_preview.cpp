// The preview draws a receipt from the bytes the printer receives, and the configuration window
// redraws it whenever the operator prints a test: drawing the realistic 40-line receipt (Epson, code
// page 850, 48 columns, 80 mm paper) should take well under 5 ms. Writing its PNG is timed apart.

#include "posprinter/OvraPosPrinter.h"
#include "posprinter/OvraPreview.h"
#include "tests/support/BytesImpressos.h"
#include "tests/support/ReciboTipico.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string BytesDoReciboTipico() {
    return testsupport::BytesImpressos(testsupport::ReciboTipico());
}

void BM_PreviewReciboTipico(benchmark::State& state) {
    const std::string bytes = BytesDoReciboTipico();
    for (auto _ : state) {
        preview::TOvraPreviewImagem img = preview::RenderizarEscPos(bytes);
        benchmark::DoNotOptimize(img.Pontos.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PreviewReciboTipico)->Unit(benchmark::kMillisecond);

void BM_PreviewReciboTipicoPng(benchmark::State& state) {
    const preview::TOvraPreviewImagem img = preview::RenderizarEscPos(BytesDoReciboTipico());
    for (auto _ : state) {
        std::string png = preview::PreviewParaPng(img);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_PreviewReciboTipicoPng)->Unit(benchmark::kMillisecond);

} // namespace
