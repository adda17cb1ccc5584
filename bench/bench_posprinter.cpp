// Every receipt of a sale goes through the printer pipeline (code page, line breaks, tags, the
// Epson commands) while the customer waits at the counter. A typical 40-line receipt, from tag text
// to the bytes a port would send, on code page 850, without accents, and in UTF-8; with the peak
// heap that printing one receipt takes. The same receipt on code page 850 for every model's command
// set, none of which may take more than twice Epson's time. bench/peer/recibo.mjs makes the same
// receipt with two popular npm packages; bench/comparar_recibo.sh checks that the three print the
// same lines, runs them and prints the ratios.

#include "posprinter/OvraImage.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/ReciboTipico.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Heap accounting for the peak-memory figure: live bytes and their high-water mark.
std::atomic<long long> gVivos{0};
std::atomic<long long> gPico{0};

void* Alocar(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    long long vivos = gVivos += static_cast<long long>(malloc_usable_size(p));
    long long pico = gPico.load();
    while (vivos > pico && !gPico.compare_exchange_weak(pico, vivos)) {
    }
    return p;
}

void Liberar(void* p) noexcept {
    if (!p)
        return;
    gVivos -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return Alocar(n);
}
void* operator new[](std::size_t n) {
    return Alocar(n);
}
void operator delete(void* p) noexcept {
    Liberar(p);
}
void operator delete[](void* p) noexcept {
    Liberar(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Liberar(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Liberar(p);
}

namespace {

using testsupport::ReciboTipico;
constexpr int kColunas = testsupport::kColunas;

// An active printer of the model and page whose bytes go nowhere; `bytes` takes the size of the last
// send.
void Preparar(TOvraPosPrinter& impressora, TOvraPosPrinterModelo modelo, TOvraPosPaginaCodigo pagina,
              std::size_t& bytes) {
    impressora.SetModelo(modelo);
    impressora.SetPaginaDeCodigo(pagina);
    impressora.SetColunasFonteNormal(kColunas);
    impressora.SetPorta("NULL");
    impressora.OnEnviarStringDevice = [&bytes](const std::string& s, bool& tratado) {
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
        tratado = true;
    };
    impressora.Ativar();
}

void BM_ReciboTipico(benchmark::State& state) {
    const auto pagina = static_cast<TOvraPosPaginaCodigo>(state.range(0));
    const std::string recibo = ReciboTipico();
    TOvraPosPrinter impressora;
    std::size_t bytes = 0;
    Preparar(impressora, ppEscPosEpson, pagina, bytes);
    impressora.Imprimir(recibo);

    long long base = gVivos.load();
    gPico = base;
    impressora.Imprimir(recibo);
    state.counters["heap_pico_KB"] = static_cast<double>(gPico.load() - base) / 1024.0;

    for (auto _ : state)
        impressora.Imprimir(recibo);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_por_recibo"] = static_cast<double>(bytes);
    state.SetLabel(PaginaCodigoNome(pagina));
}
BENCHMARK(BM_ReciboTipico)->Arg(pc850)->Arg(pcNone)->Arg(pcUTF8);

void BM_ReciboPorModelo(benchmark::State& state) {
    const auto modelo = static_cast<TOvraPosPrinterModelo>(state.range(0));
    const std::string recibo = ReciboTipico();
    TOvraPosPrinter impressora;
    std::size_t bytes = 0;
    Preparar(impressora, modelo, pc850, bytes);
    for (auto _ : state)
        impressora.Imprimir(recibo);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_por_recibo"] = static_cast<double>(bytes);
    state.SetLabel(ModeloPosPrinterNome(modelo));
}
BENCHMARK(BM_ReciboPorModelo)->DenseRange(ppTexto, ppEscSunmi);

// A 576 x 200 monochrome BMP (rows padded to 4 bytes), a checkerboard of 8-dot squares.
std::string BMP576x200() {
    const std::size_t w = 576, h = 200, stride = 72;
    std::string bmp(62, '\0');
    auto le = [&](std::size_t pos, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[pos + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    le(10, 62);
    le(18, static_cast<std::uint32_t>(w));
    le(22, static_cast<std::uint32_t>(h));
    bmp[26] = 1;
    bmp[28] = 1;
    le(34, static_cast<std::uint32_t>(stride * h));
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < stride; ++x)
            bmp += static_cast<char>(((x + y / 8) % 2) ? 0xFF : 0x00);
    return bmp;
}

void BM_ConverterBMP576x200(benchmark::State& state) {
    const std::string bmp = BMP576x200();
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(BMPMonoToRasterStr(bmp, true, w, h));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConverterBMP576x200);

// The logo printed as a raster image, then a receipt with a QR code and a Code 128 bar code.
void BM_LogoEReciboComCodigos(benchmark::State& state) {
    const auto modelo = static_cast<TOvraPosPrinterModelo>(state.range(0));
    const std::string bmp = BMP576x200();
    const std::string recibo = ReciboTipico() + "<qrcode>" + std::string(300, 'A') +
                               "</qrcode><code128>NFC-E 3519 0312 3456 7800 0190</code128></corte>";
    TOvraPosPrinter impressora;
    impressora.SetModelo(modelo);
    impressora.SetColunasFonteNormal(kColunas);
    impressora.SetPorta("NULL");
    std::size_t bytes = 0;
    impressora.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
        bytes += s.size();
        benchmark::DoNotOptimize(s.data());
        tratado = true;
    };
    impressora.Ativar();
    for (auto _ : state) {
        bytes = 0;
        impressora.ImprimirImagemStream(bmp);
        impressora.Imprimir(recibo);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(ModeloPosPrinterNome(modelo));
}
BENCHMARK(BM_LogoEReciboComCodigos)->Arg(ppEscPosEpson)->Arg(ppEscBematech)->Arg(ppEscPosStar);

} // namespace
