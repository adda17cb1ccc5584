/*
 * Binds to the SiTef client library loaded at run time, or to a function table put in its place,
 * and reads the library's stored responses into TEF response properties. Every wrapper calls
 * Carregar first, so the library loads lazily on its first use; SetInicializada(false) frees it
 * unless a table was substituted through UsarFuncoes. Error codes become text through two lookup
 * tables with generic fallbacks. On the response side, GravaInformacao writes each delivered field
 * escaped and with its secrecy applied, numbering repeated fields. ConteudoToProperty later walks
 * those lines: first the field table, then MapearCampo, then ProcessarTipoInterno, and finally the
 * derived flags and instalments.
 */
#include "OvraTEFCliSiTefComum.h"

#include "platform/CodePage.h"
#include "platform/Currency.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tef/OvraTEFAPIComum.h"
#include "tef/OvraTEFMapeamento.h"

#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------------------------
// The binding

void TOvraTEFCliSiTefAPI::SetPathDLL(const std::string& pasta) {
    // An empty or blank folder clears the path, so NomeBiblioteca falls back to the executable's
    // folder or the system search. Any other folder gets a trailing delimiter, so the library name
    // can be appended directly.
    const std::string aparada = platform::Trim(pasta);
    fpPathDLL = aparada.empty() ? std::string() : platform::IncludeTrailingPathDelimiter(aparada);
}

// The order of resolution is: the path of the library already loaded, then the configured folder
// (whether or not the file exists there), then the executable's folder when the file is present,
// and otherwise the bare name.
std::string TOvraTEFCliSiTefAPI::NomeBiblioteca() const {
    if (fpBiblioteca.Loaded())
        return fpBiblioteca.Path();
    if (!fpPathDLL.empty())
        return fpPathDLL + COvraCliSiTefLibNome;
    // The copy installed with the program comes before any other the system would find.
    const std::string local =
        platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory()) + COvraCliSiTefLibNome;
    return platform::FileExists(local) ? local : std::string(COvraCliSiTefLibNome);
}

void TOvraTEFCliSiTefAPI::SetInicializada(bool valor) {
    // Setting the same value again does nothing. Carregar may raise, and then fpInicializada keeps
    // its old value because it is assigned last.
    if (valor == fpInicializada)
        return;
    if (valor)
        Carregar();
    else if (!fpSubstituida) {
        fpFuncoes = {};
        fpBiblioteca.Free();
    }
    fpInicializada = valor;
}

void TOvraTEFCliSiTefAPI::UsarFuncoes(const Funcoes& funcoes) {
    // Any loaded library is freed first, so no call can reach it once the table is replaced. The
    // flag then keeps Carregar and SetInicializada(false) from touching the table.
    fpBiblioteca.Free();
    fpFuncoes = funcoes;
    fpSubstituida = true;
}

void TOvraTEFCliSiTefAPI::Carregar() {
    // This runs at the start of every wrapper, so it must stay cheap when the library is already
    // loaded or a table has been substituted.
    if (fpSubstituida || fpBiblioteca.Loaded())
        return;
    const std::string arquivo = NomeBiblioteca();
    std::error_code erro;
    if (!fpBiblioteca.Load(arquivo, erro))
        throw EOvraTEFErro(fpBiblioteca.ErrorText());

    Funcoes f;
    // These functions are only checked for presence; each lookup overwrites this same pointer.
    void* naoUsada = nullptr;
    struct Entrada {
        const char* nome;
        void** destino;
    };
    // Every one is required: a library without all of them is not the one the program was built for.
    const Entrada entradas[] = {
        {"ConfiguraIntSiTefInterativoEx", reinterpret_cast<void**>(&f.ConfiguraIntSiTefInterativoEx)},
        {"IniciaFuncaoSiTefInterativo", reinterpret_cast<void**>(&f.IniciaFuncaoSiTefInterativo)},
        {"ContinuaFuncaoSiTefInterativo", reinterpret_cast<void**>(&f.ContinuaFuncaoSiTefInterativo)},
        {"FinalizaFuncaoSiTefInterativo", reinterpret_cast<void**>(&f.FinalizaFuncaoSiTefInterativo)},
        {"EscreveMensagemPermanentePinPad", reinterpret_cast<void**>(&f.EscreveMensagemPermanentePinPad)},
        {"ObtemQuantidadeTransacoesPendentes", &naoUsada},
        {"ValidaCampoCodigoEmBarras", &naoUsada},
        {"EnviaRecebeSiTefDireto", &naoUsada},
        {"VerificaPresencaPinPad", &naoUsada},
        {"ObtemDadoPinPadDiretoEx", reinterpret_cast<void**>(&f.ObtemDadoPinPadDiretoEx)},
        {"LeDigitoPinPad", &naoUsada},
    };
    // Symbols are looked up in table order. The first one missing frees the library and raises
    // with its name, so the library is never kept half loaded.
    for (const auto& entrada : entradas) {
        *entrada.destino = fpBiblioteca.Symbol(entrada.nome);
        if (*entrada.destino == nullptr) {
            // Not kept half loaded.
            fpBiblioteca.Free();
            throw EOvraTEFErro(std::string("Erro ao carregar a função:") + entrada.nome +
                               " de: " + COvraCliSiTefLibNome);
        }
    }
    // The table is assigned only after every symbol has resolved, so a failed load leaves
    // fpFuncoes as it was.
    fpFuncoes = f;
}

namespace {

// The pointer is valid only while the string lives. Each wrapper passes it within the same call
// expression, so the caller's string outlives the library call.
const char* Texto(const std::string& s) {
    return s.c_str();
}

} // namespace

// All the wrappers share this shape. They load lazily, which may raise, and return -1 when the
// pointer is null, as with a substituted table lacking that entry. -1 reads as "Módulo não
// inicializado" in the transaction table.
std::int32_t TOvraTEFCliSiTefAPI::ConfiguraIntSiTefInterativoEx(const std::string& EnderecoIP,
                                                                const std::string& CodigoLoja,
                                                                const std::string& NumeroTerminal,
                                                                std::int16_t ConfiguraResultado,
                                                                const std::string& ParametrosAdicionais) {
    Carregar();
    if (!fpFuncoes.ConfiguraIntSiTefInterativoEx)
        return -1;
    return fpFuncoes.ConfiguraIntSiTefInterativoEx(Texto(EnderecoIP), Texto(CodigoLoja),
                                                   Texto(NumeroTerminal), ConfiguraResultado,
                                                   Texto(ParametrosAdicionais));
}

std::int32_t
TOvraTEFCliSiTefAPI::IniciaFuncaoSiTefInterativo(std::int32_t Modalidade, const std::string& Valor,
                                                 const std::string& NumeroCuponFiscal,
                                                 const std::string& DataFiscal, const std::string& Horario,
                                                 const std::string& Operador, const std::string& ParamAdic) {
    Carregar();
    if (!fpFuncoes.IniciaFuncaoSiTefInterativo)
        return -1;
    return fpFuncoes.IniciaFuncaoSiTefInterativo(Modalidade, Texto(Valor), Texto(NumeroCuponFiscal),
                                                 Texto(DataFiscal), Texto(Horario), Texto(Operador),
                                                 Texto(ParamAdic));
}

std::int32_t TOvraTEFCliSiTefAPI::ContinuaFuncaoSiTefInterativo(
    std::int16_t& ProximoComando, std::int32_t& TipoCampo, std::int16_t& TamanhoMinimo,
    std::int16_t& TamanhoMaximo, char* Buffer, std::int32_t TamMaxBuffer, std::int32_t ContinuaNavegacao) {
    Carregar();
    if (!fpFuncoes.ContinuaFuncaoSiTefInterativo)
        return -1;
    // The four references are passed by address for the library to fill. TamMaxBuffer goes
    // alongside Buffer.
    return fpFuncoes.ContinuaFuncaoSiTefInterativo(&ProximoComando, &TipoCampo, &TamanhoMinimo,
                                                   &TamanhoMaximo, Buffer, TamMaxBuffer, ContinuaNavegacao);
}

void TOvraTEFCliSiTefAPI::FinalizaFuncaoSiTefInterativo(std::int16_t Confirma,
                                                        const std::string& NumeroCuponFiscal,
                                                        const std::string& DataFiscal,
                                                        const std::string& Horario,
                                                        const std::string& ParamAdic) {
    Carregar();
    // There is no return code; a missing function makes the call a silent no-op.
    if (fpFuncoes.FinalizaFuncaoSiTefInterativo)
        fpFuncoes.FinalizaFuncaoSiTefInterativo(Confirma, Texto(NumeroCuponFiscal), Texto(DataFiscal),
                                                Texto(Horario), Texto(ParamAdic));
}

std::int32_t TOvraTEFCliSiTefAPI::EscreveMensagemPermanentePinPad(const std::string& Mensagem) {
    Carregar();
    if (!fpFuncoes.EscreveMensagemPermanentePinPad)
        return -1;
    return fpFuncoes.EscreveMensagemPermanentePinPad(Texto(Mensagem));
}

std::int32_t TOvraTEFCliSiTefAPI::ObtemDadoPinPadDiretoEx(const std::string& ChaveAcesso,
                                                          const std::string& Identificador,
                                                          const std::string& Entrada, char* Saida) {
    Carregar();
    if (!fpFuncoes.ObtemDadoPinPadDiretoEx)
        return -1;
    // No size travels with Saida, so the caller's buffer alone bounds what is written.
    return fpFuncoes.ObtemDadoPinPadDiretoEx(Texto(ChaveAcesso), Texto(Identificador), Texto(Entrada), Saida);
}

// ---------------------------------------------------------------------------------------------
// Messages

namespace {

struct Mensagem {
    std::int32_t codigo;
    const char* texto;
};

// Lookup is by exact code. Codes absent from the table fall to the generic texts in
// OvraCliSiTefTraduzirErroTransacao.
constexpr Mensagem ErrosTransacao[] = {
    {-1, "Módulo não inicializado"},
    {-2, "Operação cancelada pelo operador"},
    {-3, "Fornecido um código de função inválido"},
    {-4, "Falta de memória para rodar a função"},
    {-5, "Sem comunicação com o SiTef"},
    {-6, "Operação cancelada pelo usuário no PinPad"},
    {-8, "A CliSiTef não possui a implementação da função necessária, provavelmente está desatualizada"},
    {-9, "A automação chamou a rotina ContinuaFuncaoSiTefInterativo sem antes iniciar uma função iterativa"},
    {-10, "Algum parâmetro obrigatório não foi passado pela automação comercial"},
    {-12,
     "Erro na execução da rotina iterativa. Provavelmente o processo iterativo anterior não foi executado "
     "até o final"},
    {-13, "Documento fiscal não encontrado nos registros da CliSiTef."},
    {-15, "Operação cancelada pela automação comercial"},
    {-20, "Parâmetro inválido passado para a função"},
    {-21, "Utilizada uma palavra proibida, por exemplo SENHA, para coletar dados em aberto no pinpad."},
    {-25, "Erro no Correspondente Bancário: Deve realizar sangria."},
    {-30, "Erro de acesso a arquivo"},
    {-40, "Transação negada pelo SiTef"},
    {-41, "Dados inválidos"},
    {-43, "Problema na execução de alguma das rotinas no pinpad"},
    {-50, "Transação não segura"},
    {-100, "Result interno do módulo"},
};

// Positive codes returned by the configuration call; 0 is success and never looked up.
constexpr Mensagem ErrosConfiguracao[] = {
    {1, "Endereço IP inválido ou não resolvido"},
    {2, "Código da loja inválido"},
    {3, "Código de terminal inválido"},
    {6, "Erro na inicialização do TCP/IP"},
    {7, "Falta de memória"},
    {8, "Não encontrou a CliSiTef ou ela está com problemas"},
    {10, "Erro de acesso na pasta CliSiTef (possível falta de permissão para escrita) \r\n"
         "ou o PinPad não está devidamente configurado no arquivo CliSiTef.ini \r\n"
         "ou parâmetros IdLoja e IdTerminal inválidos"},
    {11, "Dados inválidos passados pela automação."},
    {12, "Modo seguro não ativo (possível falta de configuração no servidor SiTef do arquivo .cha)."},
    {13, "Caminho da DLL inválido (o caminho completo das bibliotecas está muito grande)."},
};

// Linear search; the first matching code wins, and nullptr means the code is unknown.
template <std::size_t N> const char* Procurar(const Mensagem (&tabela)[N], std::int32_t codigo) {
    for (const auto& m : tabela)
        if (m.codigo == codigo)
            return m.texto;
    return nullptr;
}

} // namespace

// For example, 0 gives "", -5 gives the table text, -7 gives "Erros detectados internamente pela
// rotina (-7)", and 51 gives "Negada pelo autorizador (51)".
std::string OvraCliSiTefTraduzirErroTransacao(std::int32_t codigo) {
    if (codigo == 0)
        return {};
    if (const char* texto = Procurar(ErrosTransacao, codigo))
        return texto;
    if (codigo < 0)
        return "Erros detectados internamente pela rotina (" + std::to_string(codigo) + ")";
    return "Negada pelo autorizador (" + std::to_string(codigo) + ")";
}

// For example, 4 is not in the table and gives "Erro ao configurar a CliSiTef (4)".
std::string OvraCliSiTefTraduzirErroConfiguracao(std::int32_t codigo) {
    if (codigo == 0)
        return {};
    if (const char* texto = Procurar(ErrosConfiguracao, codigo))
        return texto;
    return "Erro ao configurar a CliSiTef (" + std::to_string(codigo) + ")";
}

namespace {

// The field types of card data typed at the counter.
struct CampoSigiloso {
    std::int32_t tipoCampo;
    TOvraTEFSigilo sigilo;
};
// GravaInformacao consults this table to decide how a field's value is written through
// OvraValorParaArquivo.
constexpr CampoSigiloso CamposSigilosos[] = {
    {512, sgNumeroCartao}, // the card number
    {513, sgSegredo},      // its expiry
    {514, sgSegredo},      // its security code
};

} // namespace

// Any field type not listed gets sgNenhum and is stored as given.
TOvraTEFSigilo OvraCliSiTefSigiloDoCampo(std::int32_t tipoCampo) {
    for (const auto& campo : CamposSigilosos)
        if (campo.tipoCampo == tipoCampo)
            return campo.sigilo;
    return sgNenhum;
}

// Empty items between separators are kept, but a trailing separator adds none. For example,
// "A;B;;C" gives A, B, "", C; "A;" gives A; ";" gives one empty item; and "" gives an empty list.
std::vector<std::string> OvraCliSiTefSepararOpcoes(const std::string& texto) {
    std::vector<std::string> opcoes;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        const auto fim = texto.find(';', inicio);
        if (fim == std::string::npos) {
            if (inicio < texto.size())
                opcoes.push_back(texto.substr(inicio));
            break;
        }
        opcoes.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return opcoes;
}

std::string OvraCliSiTefFormatarValor(double valor) {
    return OvraFormatarValorLog(valor);
}

// ---------------------------------------------------------------------------------------------
// The response

namespace {

// Text fields hold the library's single-byte bytes escaped. Files written before held the text's
// UTF-8 bytes there instead; such a value (valid UTF-8 with a character beyond ASCII, which the
// single-byte text of a receipt practically never is) reads as it did.
std::string Decodificado(const TOvraInformacao& info) {
    // ValidUtf8 returning the bytes unchanged is taken to mean they are valid UTF-8. Pure ASCII
    // converts to itself. A lone high byte such as 0xE7 is not valid UTF-8, so it is converted
    // from the single-byte code page.
    std::string bytes = info.AsBinary();
    const bool alem = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (alem && platform::ValidUtf8(bytes) == bytes)
        return bytes;
    return platform::AnsiToUtf8(bytes);
}

// Fields 141, 142, 600–607 and 611–624 may occur several times; each delivery is stored under its
// own occurrence number. Every other field uses occurrence 0, and a later delivery overwrites it.
bool Repetido(std::int32_t campo) {
    return campo == 141 || campo == 142 || (campo >= 600 && campo <= 607) || (campo >= 611 && campo <= 624);
}

using Resp = TOvraTEFResp;
// Each entry names a field, how its text is read and the property it sets. Both 505 and 511 write
// QtdParcelas, so whichever line comes later in the content holds.
const TOvraTEFCampoResp CamposCliSiTef[] = {
    {101, &Decodificado, &Resp::ModalidadePagtoExtenso},
    {102, &Decodificado, &Resp::ModalidadePagtoDescrita},
    {106, &Decodificado, &Resp::IdCarteiraDigital},
    {107, &Decodificado, &Resp::NomeCarteiraDigital},
    {120, &Decodificado, &Resp::Autenticacao},
    {123, &TOvraInformacao::AsInteger, &Resp::TipoTransacao},
    {131, &Decodificado, &Resp::Instituicao},
    {132, &Decodificado, &Resp::CodigoBandeiraPadrao},
    {133, &Decodificado, &Resp::NSU_TEF},
    {134, &Decodificado, &Resp::NSU},
    {135, &Decodificado, &Resp::CodigoAutorizacaoTransacao},
    {136, &Decodificado, &Resp::BIN},
    {139, &TOvraInformacao::AsFloat, &Resp::ValorEntradaCDC},
    {140, &TOvraInformacao::AsDate, &Resp::DataEntradaCDC},
    {156, &Decodificado, &Resp::Rede},
    {157, &Decodificado, &Resp::Estabelecimento},
    {158, &Decodificado, &Resp::CodigoRedeAutorizada},
    // A value that is not a whole number reads as 0: a damaged line must not stop the start-up.
    {161, &TOvraInformacao::AsInteger, &Resp::IdPagamento},
    {502, &Decodificado, &Resp::DocumentoPessoa},
    {504, &TOvraInformacao::AsFloat, &Resp::TaxaServico},
    {505, &TOvraInformacao::AsInteger, &Resp::QtdParcelas},
    {511, &TOvraInformacao::AsInteger, &Resp::QtdParcelas},
    {506, &TOvraInformacao::AsDate, &Resp::DataPreDatado},
    {515, &TOvraInformacao::AsDate, &Resp::DataHoraTransacaoCancelada},
    {516, &Decodificado, &Resp::NSUTransacaoCancelada},
    {527, &TOvraInformacao::AsDate, &Resp::DataVencimento},
    {584, &Decodificado, &Resp::QRCode},
    {589, &Decodificado, &Resp::CodigoOperadoraCelular},
    {590, &Decodificado, &Resp::NomeOperadoraCelular},
    {591, &TOvraInformacao::AsFloat, &Resp::ValorRecargaCelular},
    {592, &Decodificado, &Resp::NumeroRecargaCelular},
    {609, &TOvraInformacao::AsFloat, [](Resp& r, const double& v) { r.CorrespBancarios().TotalTitulos = v; }},
    {610, &TOvraInformacao::AsFloat,
     [](Resp& r, const double& v) { r.CorrespBancarios().TotalTitulosNaoPago = v; }},
    {626, &Decodificado, &Resp::Banco},
    {627, &Decodificado, &Resp::Agencia},
    {628, &Decodificado, &Resp::AgenciaDC},
    {629, &Decodificado, &Resp::Conta},
    {630, &Decodificado, &Resp::ContaDC},
    {950, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().CNPJCredenciadora = v; }},
    {951, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().Bandeira = v; }},
    {952, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().Autorizacao = v; }},
    {953, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().CodCredenciadora = v; }},
    {1002, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().DataExpiracao = v; }},
    {1003, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().DonoCartao = v; }},
    {1190, &Decodificado, [](Resp& r, const std::string& v) { r.NFCeSAT().UltimosQuatroDigitos = v; }},
    {4153, &Decodificado, &Resp::CodigoPSP},
};

// A number of the characters [inicio, inicio + n) of a text; 0 when they are not one.
std::int32_t NumeroEm(const std::string& texto, std::size_t inicio, std::size_t n) {
    // Without this guard, substr would raise for a start past the end. A short tail is clamped by
    // substr: NumeroEm("0302", 2, 2) is 2, and non-digits give 0.
    if (inicio >= texto.size())
        return 0;
    return platform::ParseInt32(texto.substr(inicio, n)).value_or(0);
}

} // namespace

void TOvraTEFRespCliSiTef::GravaInformacao(std::int32_t Identificacao, const std::string& Informacao) {
    // If field 600 already holds occurrences 1 and 2, a new delivery lands at 3. At 999 the search
    // stops, and that occurrence is overwritten.
    std::int32_t sequencia = 0;
    if (Repetido(Identificacao)) {
        // Each delivery adds an occurrence; a bounded count, so that a runaway library cannot grow
        // the key past its three digits.
        sequencia = 1;
        while (sequencia < 999 &&
               !platform::Trim(fpConteudo.LeInformacao(Identificacao, sequencia).AsString()).empty())
            ++sequencia;
    }
    TOvraInformacao info;
    // The card number, expiry and security code are stored with their secrecy applied, never as
    // plain text.
    info.SetAsBinary(OvraValorParaArquivo(Informacao, OvraCliSiTefSigiloDoCampo(Identificacao)));
    fpConteudo.GravaInformacao(Identificacao, sequencia, info);
}

// This is a prefix test on the raw lines: any key of fields 56 to 58 at occurrence 0 marks the
// response as a reprint.
bool TOvraTEFRespCliSiTef::Reimpressao() const {
    for (const std::string& linha : fpConteudo.Conteudo())
        for (std::int32_t campo = 56; campo <= 58; ++campo)
            if (linha.rfind(OvraTEFFormatarChave(campo, 0) + " = ", 0) == 0)
                return true;
    return false;
}

void TOvraTEFRespCliSiTef::ConteudoToProperty() {
    // Totals and flags are reset because cases 130 and 4029 add to ValorTotal; a second pass over
    // the same content must not double them.
    ValorTotal = 0.0;
    fpImagemComprovante1aVia.clear();
    fpImagemComprovante2aVia.clear();
    Debito = false;
    Credito = false;
    Voucher = false;
    Digitado = false;
    for (int i = 0; i < fpConteudo.Count(); ++i) {
        const TOvraTEFLinha& linha = fpConteudo.Linha(i);
        // Dispatch order: the field table first, then MapearCampo, then ProcessarTipoInterno for
        // anything neither knows.
        if (OvraTEFAplicarCampos(CamposCliSiTef, *this, linha))
            continue;
        // The line is fetched again by index instead of through `linha`, in keeping with the note
        // at field 607 that reading other fields moves the file's cursor.
        if (!MapearCampo(fpConteudo.Linha(i)))
            ProcessarTipoInterno(fpConteudo.Linha(i));
    }
    // The receipt length is the longer of the two copies. A receipt means confirmation; success
    // needs an NSU_TEF or a receipt.
    QtdLinhasComprovante =
        static_cast<std::int32_t>(std::max(fpImagemComprovante1aVia.size(), fpImagemComprovante2aVia.size()));
    Confirmar = QtdLinhasComprovante > 0;
    Sucesso = !NSU_TEF.empty() || Confirmar;
    // Sucesso is already set, so a reprint that carries a receipt still succeeds but is not
    // confirmed.
    if (Reimpressao())
        Confirmar = false;
    // This runs last because it needs QtdParcelas, ValorTotal, NSU and the host date, all read in
    // the loop above.
    MontarParcelas();
}

bool TOvraTEFRespCliSiTef::MapearCampo(const TOvraTEFLinha& linha) {
    const TOvraInformacao& info = linha.Informacao();
    switch (linha.Identificacao()) {
    case 29:
        // Only the exact text "True" marks typed entry; any other value, including "true", reads
        // as false.
        Digitado = info.AsString() == "True";
        return true;
    case 100: {
        ModalidadePagto = Decodificado(info);
        // The first two characters give the card kind and the next two the financing. For example,
        // "0203" is credit financed by the administrator (opParcelado). Financing "01" is
        // pre-dated, "00" is paid at once, and any other value gives opOutras.
        switch (NumeroEm(ModalidadePagto, 0, 2)) {
        case 1:
            Debito = true;
            break;
        case 2:
            Credito = true;
            break;
        case 3:
            Voucher = true;
            break;
        default:
            break;
        }
        const std::int32_t c = NumeroEm(ModalidadePagto, 2, 2);
        if (c == 2)
            ParceladoPor = parcLoja;
        else if (c == 3)
            ParceladoPor = parcADM;
        TipoOperacao = c == 0 ? opAvista : c == 1 ? opPreDatado : (c == 2 || c == 3) ? opParcelado : opOutras;
        return true;
    }
    case 105:
        // The single timestamp fills all three dates.
        DataHoraTransacaoComprovante = info.AsTimeStampSQL();
        DataHoraTransacaoHost = DataHoraTransacaoComprovante;
        DataHoraTransacaoLocal = DataHoraTransacaoComprovante;
        return true;
    case 121:
        // Each copy replaces the previous one and is split into lines, so a repeated field keeps
        // only the last.
        fpImagemComprovante1aVia = platform::SplitLines(Decodificado(info));
        return true;
    case 122:
        fpImagemComprovante2aVia = platform::SplitLines(Decodificado(info));
        return true;
    case 130:
        Saque = info.AsFloat();
        // A withdrawal raises the total and a discount (4029) lowers it; neither depends on the
        // order of the lines.
        ValorTotal += Saque;
        return true;
    case 501:
        // A value that is non-blank and reads as integer 0 gives 'J'. "0" gives 'J', while "1" or
        // a blank gives 'F'.
        TipoPessoa = info.AsInteger() == 0 && !platform::Trim(info.AsString()).empty() ? 'J' : 'F';
        return true;
    case 607: {
        // The field's value n selects the occurrence of the bill fields 600–605, 611, 612, 623 and
        // 624. Occurrence 1 clears the list, so three bills numbered 1 to 3 leave exactly three
        // entries.
        const std::int32_t n = info.AsInteger();
        if (n == 1)
            fpCorrespBancarios.Clear();
        // Reading the other fields moves the file's cursor: nothing of `linha` is used after this.
        TOvraTEFRespCB cb;
        cb.DataVencimento = fpConteudo.LeInformacao(600, n).AsDate();
        cb.ValorPago = fpConteudo.LeInformacao(601, n).AsFloat();
        cb.ValorOriginal = fpConteudo.LeInformacao(602, n).AsFloat();
        cb.Acrescimo = fpConteudo.LeInformacao(603, n).AsFloat();
        cb.Desconto = fpConteudo.LeInformacao(604, n).AsFloat();
        cb.DataPagamento = fpConteudo.LeInformacao(605, n).AsDate();
        cb.NSUTransacaoCB = Decodificado(fpConteudo.LeInformacao(611, n));
        cb.TipoDocumento = fpConteudo.LeInformacao(612, n).AsInteger();
        cb.NSUCancelamento = Decodificado(fpConteudo.LeInformacao(623, n));
        cb.Documento = Decodificado(fpConteudo.LeInformacao(624, n));
        fpCorrespBancarios.Add() = cb;
        return true;
    }
    case 613:
        CMC7 = Decodificado(info);
        // CMC7 holds more than 20 characters, substr clamps the six taken from offset 20, so a
        // 23-character line gives three.
        Cheque = CMC7.size() > 20 ? CMC7.substr(20, 6) : std::string();
        return true;
    case 4029:
        Desconto = info.AsFloat();
        ValorTotal -= Desconto;
        return true;
    default:
        return false;
    }
}

// With ValorTotal 100.00 over 3 instalments and no stored amounts, the first two get 33.33 each
// and the last gets the remainder, 33.34.
void TOvraTEFRespCliSiTef::MontarParcelas() {
    fpParcelas.Clear();
    // A damaged file must not make a billion instalments, nor amounts past what fixed point holds.
    constexpr std::int32_t MaximoParcelas = 999;
    // Non-positive counts produce no instalments, and the list stays empty after the clear above.
    if (QtdParcelas <= 0 || QtdParcelas > MaximoParcelas || !std::isfinite(ValorTotal) ||
        std::fabs(ValorTotal) >= 1e12)
        return;
    const platform::Currency parte =
        platform::Currency::FromDouble(platform::RoundTo(ValorTotal / QtdParcelas, 2)); // ABNT NBR 5891
    platform::Currency soma;
    for (std::int32_t p = 1; p <= QtdParcelas; ++p) {
        // Instalment 1 takes its date from field 140 occurrence 1. Later instalments add the day
        // count of field 508 to their own 140 occurrence when one is present.
        platform::TDateTime vencimento = fpConteudo.LeInformacao(140, p).AsDate();
        double valor = 0.0;
        if (p == 1)
            valor = fpConteudo.LeInformacao(524, 1).AsFloat();
        else {
            if (!vencimento.Vazio())
                vencimento =
                    platform::TDateTime(vencimento.dias + fpConteudo.LeInformacao(508, p).AsInteger());
            valor = fpConteudo.LeInformacao(525, p).AsFloat();
        }
        // An instalment without a positive day count falls back to the host date plus 30 days per
        // instalment; instalment 2 lands 60 days later.
        if (vencimento.dias <= 0)
            vencimento = platform::TDateTime(DataHoraTransacaoHost.dias + 30.0 * p);
        platform::Currency v = platform::Currency::FromDouble(valor);
        // A missing or absurd amount is replaced by the rounded share. The last instalment instead
        // takes whatever keeps the sum at ValorTotal.
        if (valor <= 0.0 || !std::isfinite(valor) || std::fabs(valor) >= 1e12)
            v = p == QtdParcelas ? platform::Currency::FromDouble(ValorTotal) - soma : parte;
        soma += v;
        auto& parcela = fpParcelas.Add();
        parcela.Vencimento = vencimento;
        parcela.Valor = v.ToDouble();
        // Every instalment carries the transaction's NSU.
        parcela.NSUParcela = NSU;
    }
}
