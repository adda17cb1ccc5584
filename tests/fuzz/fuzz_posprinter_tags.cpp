// Any bytes as receipt text, through the whole printing pipeline (code page, line breaks, tags,
// initialisation) into a port kept in memory, for every code page and every model's command set.
// Nothing may read out of bounds, and only the printer's and the image module's own errors may be
// raised (graphic tags refuse what their commands cannot frame); plain text without accents prints only
// printable bytes; and a receipt that ends in "</fn>" leaves no attribute on.

#include "posprinter/OvraImage.h"
#include "posprinter/OvraPosPrinter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define Exigir(condicao) ((condicao) ? (void)0 : Falhar(#condicao, __LINE__))

namespace {

[[noreturn]] void Falhar(const char* condicao, int linha) {
    std::fprintf(stderr, "fuzz_posprinter_tags.cpp:%d: falhou: %s\n", linha, condicao);
    std::abort();
}

bool SoImprimiveis(const std::string& s) {
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (!(b == 8 || b == 10 || b == 13 || (b >= 32 && b <= 126)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 2)
        return 0;
    const std::uint8_t modo = dados[0];
    const std::uint8_t largura = dados[1];
    const std::string texto(reinterpret_cast<const char*>(dados + 2), tamanho - 2);
    // Bit 0 and bits 5 to 7 choose the model (0 plain text, 1 Epson, as the first seeds were written).
    const auto modelo = static_cast<TOvraPosPrinterModelo>((((modo >> 5) << 1) | (modo & 0x01)) % ppExterno);
    const bool ignorar = modo & 0x04;
    const bool traduzir = !(modo & 0x08);
    // Ordinary widths, and widths no paper has: negative, zero and absurdly large.
    const int colunas = (modo & 0x02) ? static_cast<std::int8_t>(largura) : largura * 1000003;

    for (int pagina = 0; pagina < kPaginasCodigo; ++pagina) {
        TOvraPosPrinter p;
        p.SetModelo(modelo);
        p.SetPorta("NULL");
        std::string saida;
        p.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
            saida += s;
            tratado = true;
        };
        p.SetPaginaDeCodigo(static_cast<TOvraPosPaginaCodigo>(pagina));
        p.SetColunasFonteNormal(colunas);
        p.SetLinhasEntreCupons(largura % 8);
        p.SetIgnorarTags(ignorar);
        p.SetTraduzirTags(traduzir);
        p.Ativar();
        try {
            p.Imprimir(texto + "</fn>", (modo & 0x10) != 0, true, true, 1);
        } catch (const EPosPrinterException&) {
            continue;
        } catch (const EOvraImage&) {
            continue;
        }
        if (modelo == ppTexto && pagina == pcNone && traduzir)
            Exigir(SoImprimiveis(saida));
        if (traduzir && !ignorar)
            Exigir(p.FonteStatus() == TOvraPosFonte{ftNormal});
    }
    return 0;
}
