// Writes a TEF file and a sale file into the folder given, through the same code the program uses,
// with a clock that stands still: run on Linux and on Windows, the two folders must hold the same
// bytes, as the installations that exchange these files expect.

#include "app/uVendaClass.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "tef/OvraTEFComum.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

class RelogioParado final : public platform::Clock {
public:
    platform::TDateTime Agora() override { return *platform::EncodeDateTime(2026, 2, 28, 23, 59, 58, 125); }
    std::uint64_t Ticks() override { return 0; }
    void Dormir(std::uint32_t) override {}
};

void GravarTEF(const std::string& pasta) {
    TOvraTEFArquivo arquivo;
    arquivo.GravaInformacao(0, 0, "CRT");
    arquivo.GravaInformacao(1, 0, "42");
    TOvraInformacao valor;
    valor.SetAsFloat(1234.56);
    arquivo.GravaInformacao(3, 0, valor);
    TOvraInformacao data;
    data.SetAsDate(platform::Now());
    arquivo.GravaInformacao(22, 0, data);
    TOvraInformacao hora;
    hora.SetAsTime(platform::Now());
    arquivo.GravaInformacao(23, 0, hora);
    // Accents and symbols of the single-byte page, one character it lacks, and a receipt whose
    // line breaks and bytes above 127 travel escaped.
    arquivo.GravaInformacao(30, 0, "Transação aprovada: Ç ã é ü ¿ € “aspas” — fim");
    arquivo.GravaInformacao(30, 1, "Fora da página: ő ✓");
    TOvraInformacao recibo;
    recibo.SetAsBinary("CUPOM\r\nVALOR: R$ 1.234,56\r\n\x1b"
                       "d\x03");
    arquivo.GravaInformacao(29, 1, recibo);
    arquivo.GravaInformacao(999, 999, "0");
    arquivo.GravarArquivo(platform::IncludeTrailingPathDelimiter(pasta) + "intpos.001");
}

void GravarVenda(const std::string& pasta) {
    TVenda venda(platform::IncludeTrailingPathDelimiter(pasta) + "venda.ini");
    venda.NumOperacao = 7;
    venda.DHInicio = platform::Now();
    venda.Status = stsEmPagamento;
    venda.ValorInicial = Currency::FromCents(250075);
    venda.TotalDesconto = Currency::FromCents(75);
    venda.TotalAcrescimo = Currency::FromCents(1000);
    TPagamento& cartao = venda.Pagamentos.New();
    cartao.TipoPagamento = "03";
    cartao.ValorPago = Currency::FromCents(150000);
    cartao.NSU = "000123";
    cartao.Rede = "REDE ÇÃO";
    cartao.RedeCNPJ = "01.234.567/0001-89";
    cartao.Acrescimo = 0.5;
    cartao.Confirmada = true;
    TPagamento& dinheiro = venda.Pagamentos.New();
    dinheiro.ValorPago = Currency::FromCents(101000);
    dinheiro.Desconto = 10.25;
    dinheiro.Cancelada = true;
    venda.Gravar();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gravar_arquivos <folder>\n");
        return 2;
    }
    try {
        RelogioParado relogio;
        platform::SetCurrentClock(&relogio);
        platform::CreateDirectories(argv[1]);
        GravarTEF(argv[1]);
        GravarVenda(argv[1]);
        platform::SetCurrentClock(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gravar_arquivos: %s\n", e.what());
        return 1;
    }
    return 0;
}
