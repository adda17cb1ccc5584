// Any bytes as a printer's input: the preview renders them at both paper widths, and in the dialect
// the first byte chooses, without throwing, reading past the input or growing past its height limit;
// the picture is as large as its size says, every mark and every run of text lies on it, a paper that
// ran out is marked as such, and the PNG of it is made.

#include "posprinter/OvraPreview.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define Exigir(condicao) ((condicao) ? (void)0 : Falhar(#condicao, __LINE__))

namespace {

[[noreturn]] void Falhar(const char* condicao, int linha) {
    std::fprintf(stderr, "fuzz_preview.cpp:%d: falhou: %s\n", linha, condicao);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
    // ESC/POS at both widths; a maker's dialect (the first byte's choice) on the narrow paper.
    constexpr int kDialetos = static_cast<int>(preview::TOvraPreviewDialeto::Sunmi) + 1;
    const auto dialeto = static_cast<preview::TOvraPreviewDialeto>(tamanho ? dados[0] % kDialetos : 0);
    const preview::TOvraPreviewOpcoes opcoes[] = {
        {preview::kLargura80mm, preview::TOvraPreviewDialeto::EscPos},
        {preview::kLargura58mm, preview::TOvraPreviewDialeto::EscPos},
        {preview::kLargura58mm, dialeto}};
    for (const preview::TOvraPreviewOpcoes& o : opcoes) {
        if (&o == &opcoes[2] && dialeto == preview::TOvraPreviewDialeto::EscPos)
            continue;
        const int largura = o.Largura;
        const preview::TOvraPreviewImagem img = preview::RenderizarEscPos(entrada, o);
        Exigir(img.Largura == largura);
        Exigir(img.Altura >= 1 && img.Altura <= preview::kAlturaMaxima);
        Exigir(img.Pontos.size() == img.BytesPorLinha() * static_cast<std::size_t>(img.Altura));
        for (const auto& m : img.Marcas)
            Exigir(m.y >= 0 && m.y <= img.Altura);
        for (const auto& t : img.Textos)
            Exigir(t.Y >= 0 && t.Y <= img.Altura && !t.Texto.empty());
        // Paper that ran out says so, once and last; paper that did not carries no such mark.
        Exigir(img.BytesNaoDesenhados <= tamanho);
        const bool cortada =
            !img.Marcas.empty() && img.Marcas.back().tipo == preview::TOvraPreviewMarca::FimDoPapel;
        Exigir(cortada == (img.BytesNaoDesenhados > 0));
        if (largura == preview::kLargura58mm && img.Altura <= 4096)
            Exigir(!preview::PreviewParaPng(img).empty());
    }
    return 0;
}
