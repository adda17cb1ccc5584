// The engine's start and stop: the library loaded and its entries resolved, the properties with
// their rules, the environment the library reads, and what the engine's other parts share: the log,
// the errors and the callbacks.

#include "OvraTEFPayGoWebComum.h"

#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tef/OvraValidador.h"

#include <algorithm>
#include <cstring>
#include <exception>

// A value outside the three known ones is still named, as "tm" followed by its number.
std::string TerminalMensagemParaString(TOvraTEFPGWebAPITerminalMensagem terminal) {
    switch (terminal) {
    case tmTodas:
        return "tmTodas";
    case tmOperador:
        return "tmOperador";
    case tmCliente:
        return "tmCliente";
    }
    return "tm" + std::to_string(static_cast<int>(terminal));
}

// The names must follow the enum's order, since the enum value is the index.
std::string OperacaoPinPadParaString(TOvraTEFPGWebAPIOperacaoPinPad operacao) {
    static constexpr const char* Nomes[] = {
        "ppGetCard",     "ppGetPIN",     "ppGetData",          "ppGoOnChip", "ppFinishChip",
        "ppConfirmData", "ppGenericCMD", "ppDataConfirmation", "ppDisplay",  "ppGetUserData",
        "ppWaitEvent",   "ppRemoveCard", "ppGetPINBlock",      "ppTestKey",  "ppLerQRCode"};
    const int i = static_cast<int>(operacao);
    if (i >= 0 && i < static_cast<int>(std::size(Nomes)))
        return Nomes[i];
    return "pp" + std::to_string(i);
}

// Compares dotted versions field by field, returning -1, 0 or 1. A missing or empty field counts
// as 0, so "1.2" equals "1.2.0". Fields of up to nine digits compare as numbers, so "1.10" is
// above "1.9". Other fields compare as text, so "2a" is above "2".
int OvraCompararVersoes(const std::string& a, const std::string& b) {
    auto campos = [](const std::string& v) {
        std::vector<std::string> r;
        std::size_t inicio = 0;
        for (;;) {
            const std::size_t ponto = v.find('.', inicio);
            r.push_back(v.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio));
            if (ponto == std::string::npos)
                return r;
            inicio = ponto + 1;
        }
    };
    const auto ca = campos(a), cb = campos(b);
    const std::size_t n = std::max(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string x = i < ca.size() ? ca[i] : std::string();
        const std::string y = i < cb.size() ? cb[i] : std::string();
        auto numero = [](const std::string& s) -> std::optional<std::int64_t> {
            if (s.empty())
                return 0;
            if (s.size() > 9 || !platform::AllDigits(s))
                return std::nullopt;
            return std::stoll(s);
        };
        const auto nx = numero(x), ny = numero(y);
        int c;
        if (nx && ny)
            c = *nx < *ny ? -1 : (*nx > *ny ? 1 : 0);
        else
            c = x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0);
        if (c != 0)
            return c;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TOvraTEFPGWebAPI

TOvraTEFPGWebAPI::TOvraTEFPGWebAPI()
    : fpFuncoes(std::make_unique<Funcoes>()), fpRegistros(std::make_unique<PW_GetData[]>(NumRegistros)),
      fpTimerIdle(std::make_unique<platform::IdleTimer>([this] {
          // An exception here would have nowhere to go, so it is caught.
          try {
              ExecutarIdle();
          } catch (...) {
              // The idle call has no one to report to; the next scheduling tries again.
          }
      })) {}

TOvraTEFPGWebAPI::~TOvraTEFPGWebAPI() {
    // The log callback is dropped first, so nothing during teardown calls back into the
    // application.
    OnGravarLog = nullptr;
    try {
        DesInicializar();
    } catch (...) {
        // Nothing to tell anyone at this point; the library is unloaded below regardless.
    }
    // A hand-off to the main thread still waiting is cancelled.
    fpTimerIdle.reset();
    Descarregar();
}

// Stops at the first NUL, or at tamanho bytes if there is none.
std::string TOvraTEFPGWebAPI::DoBuffer(const char* buffer, std::size_t tamanho) {
    return std::string(buffer, strnlen(buffer, tamanho));
}

void TOvraTEFPGWebAPI::GravarLog(const std::string& AString, bool Traduz) {
    if (!OnGravarLog)
        return;
    bool tratado = false;
    OnGravarLog(Traduz ? platform::ToLogText(AString) : AString, tratado);
}

// A blank message raises nothing, and the caller carries on.
void TOvraTEFPGWebAPI::DoException(const std::string& mensagem) {
    if (!platform::Trim(mensagem).empty())
        Falhar(mensagem);
}

// Returns the message of the first entry for ret, or nullptr when none matches.
const char* TOvraTEFPGWebAPI::MensagemDoRetorno(std::span<const TOvraTEFPGWebAPIErro> erros,
                                                std::int16_t ret) {
    for (const TOvraTEFPGWebAPIErro& erro : erros)
        if (erro.Retorno == ret)
            return erro.Mensagem;
    return nullptr;
}

// Always raises. The precedence is our message for the code, then the library's result message,
// then the code's name.
void TOvraTEFPGWebAPI::ErroDaBiblioteca(std::int16_t ret, std::span<const TOvraTEFPGWebAPIErro> erros) {
    if (const char* nossa = MensagemDoRetorno(erros, ret))
        Falhar(nossa);
    std::string mensagem = platform::Trim(ObterInfo(PWINFO_RESULTMSG));
    if (mensagem.empty())
        mensagem = PWRETParaString(ret);
    Falhar(mensagem);
}

void TOvraTEFPGWebAPI::VerificarRetorno(std::int16_t ret, std::span<const TOvraTEFPGWebAPIErro> erros) {
    if (ret != PWRET_OK)
        ErroDaBiblioteca(ret, erros);
}

void TOvraTEFPGWebAPI::ExibirMensagem(std::string mensagem, TOvraTEFPGWebAPITerminalMensagem terminal,
                                      int milissegundos) {
    // Only one leading carriage return is dropped.
    if (!mensagem.empty() && mensagem.front() == '\r')
        mensagem.erase(0, 1);
    GravarLog("  OnExibeMensagem( " + mensagem + ", " + TerminalMensagemParaString(terminal) + ", " +
              std::to_string(milissegundos) + " )");
    if (OnExibeMensagem)
        OnExibeMensagem(mensagem, terminal, milissegundos);
}

void TOvraTEFPGWebAPI::AguardarPinPad(TOvraTEFPGWebAPIOperacaoPinPad operacao, bool& cancelar) {
    // Without an OnAguardaPinPad callback, the wait is never cancelled.
    cancelar = false;
    GravarLog("  OnAguardaPinPad( " + OperacaoPinPadParaString(operacao) + " )");
    if (OnAguardaPinPad)
        OnAguardaPinPad(operacao, cancelar);
    GravarLog("    Cancelado: " + platform::BoolText(cancelar));
}

void TOvraTEFPGWebAPI::ExibirQRCode(const std::string& dados) {
    GravarLog("  OnExibeQRCode( " + dados + " )");
    if (OnExibeQRCode)
        OnExibeQRCode(dados);
}

// Takes the strictest of three levels: the caller's, the one fixed for the code, and any in
// fpCodigosOcultos. Comparing with std::max relies on the levels rising in enum order.
std::string TOvraTEFPGWebAPI::ValorParaLog(std::uint16_t iINFO, const std::string& valor,
                                           TOvraTEFPGWebAPISigilo sigilo) const {
    // The codes whose values are card data or passwords whatever record they come from: the same
    // ones a stored response leaves out or masks.
    sigilo = std::max(sigilo, OvraPWGuardaDoCodigo(iINFO));
    if (const auto oculto = fpCodigosOcultos.find(iINFO); oculto != fpCodigosOcultos.end())
        sigilo = std::max(sigilo, oculto->second);
    return OvraMascararParaLog(valor, sigilo);
}

// ---------------------------------------------------------------------------------------------
// Properties

void TOvraTEFPGWebAPI::SetPathLib(const std::string& valor) {
    GravarLog("TOvraTEFPGWebAPI.SetPathLib( " + valor + " )");
    // Setting the same value is allowed even while initialised. Any change after that fails.
    if (valor == fpPathLib)
        return;
    if (fpInicializada)
        Falhar(COvraPGWebMsgJaInicializada);
    if (valor.empty()) {
        fpPathLib.clear();
        return;
    }
    // A folder given without its trailing separator is still the folder, not its parent.
    const std::string pasta = platform::DirectoryExists(valor) ? valor : platform::ExtractFileDir(valor);
    fpPathLib = pasta.empty() ? std::string() : platform::IncludeTrailingPathDelimiter(pasta);
}

void TOvraTEFPGWebAPI::SetDiretorioTrabalho(const std::string& valor) {
    GravarLog("TOvraTEFPGWebAPI.SetDiretorioTrabalho( " + valor + " )");
    if (valor == fpDiretorioTrabalho)
        return;
    if (fpInicializada)
        Falhar(COvraPGWebMsgJaInicializada);
    fpDiretorioTrabalho = valor;
}

void TOvraTEFPGWebAPI::SetSoftwareHouse(const std::string& valor) {
    // Trimmed, then cut by platform::CutUtf8 to 50. The setters below follow the same pattern with
    // their own limits.
    fpSoftwareHouse = platform::CutUtf8(platform::Trim(valor), 50);
}

void TOvraTEFPGWebAPI::SetNomeAplicacao(const std::string& valor) {
    fpNomeAplicacao = platform::CutUtf8(platform::Trim(valor), 128);
}

void TOvraTEFPGWebAPI::SetVersaoAplicacao(const std::string& valor) {
    fpVersaoAplicacao = platform::CutUtf8(platform::Trim(valor), 128);
}

void TOvraTEFPGWebAPI::SetNomeEstabelecimento(const std::string& valor) {
    fpNomeEstabelecimento = platform::CutUtf8(platform::Trim(valor), 100);
}

void TOvraTEFPGWebAPI::SetCNPJEstabelecimento(const std::string& valor) {
    const std::string digitos = OvraSoDigitos(valor);
    // An empty value clears the CNPJ. A non-empty one must pass OvraValidarCNPJ, and only its
    // digits are stored.
    if (!digitos.empty() && !OvraValidarCNPJ(digitos))
        Falhar(COvraPGWebMsgCNPJInvalido);
    fpCNPJEstabelecimento = digitos;
}

void TOvraTEFPGWebAPI::SetPontoCaptura(const std::string& valor) {
    // "12.345.678/9012" keeps its digits and is cut to "12345678901".
    fpPontoCaptura = OvraSoDigitos(valor).substr(0, 11);
}

void TOvraTEFPGWebAPI::SetEnderecoIP(const std::string& valor) {
    fpEnderecoIP = platform::Trim(valor);
}

void TOvraTEFPGWebAPI::SetPortaTCP(const std::string& valor) {
    fpPortaTCP = platform::Trim(valor);
}

void TOvraTEFPGWebAPI::SetInicializada(bool valor) {
    if (valor == fpInicializada)
        return;
    GravarLog("TOvraTEFPGWebAPI.SetInicializada( " + platform::BoolText(valor) + " )");
    if (valor)
        Inicializar();
    else
        DesInicializar();
}

// ---------------------------------------------------------------------------------------------
// Environment

std::string TOvraTEFPGWebAPI::GetPathPGWebLib() const {
    // In debug builds, a copy in a DEBUG folder right after "PGWebLib\" or "PGWebLib/" is used
    // when that file exists. For example, "x/PGWebLib/lib" is tried as "x/PGWebLib/DEBUG/lib".
    std::string caminho = platform::Trim(platform::GetEnv("PathPGWebLib").value_or(""));
    if (IsDebug && !caminho.empty()) {
        for (const char separador : {'\\', '/'}) {
            const std::string trecho = std::string("PGWebLib") + separador;
            const std::size_t p = caminho.find(trecho);
            if (p == std::string::npos)
                continue;
            std::string depuracao = caminho;
            depuracao.insert(p + trecho.size(), std::string("DEBUG") + separador);
            if (platform::FileExists(depuracao))
                return depuracao;
        }
    }
    return caminho;
}

bool TOvraTEFPGWebAPI::GetPGWebLibAtualiza() const {
    // True only for "true", compared case-insensitively after trimming.
    return platform::SameTextAscii(platform::Trim(platform::GetEnv("PGWebLibAtualiza").value_or("")), "true");
}

bool TOvraTEFPGWebAPI::SetPGWebLibPermiteAtualiza(bool PermiteAtualizacao) {
    return platform::SetUserEnv("PGWebLibPermiteAtualiza", platform::BoolText(PermiteAtualizacao));
}

// ---------------------------------------------------------------------------------------------
// Loading

std::string TOvraTEFPGWebAPI::NomeBiblioteca() const {
    // The search order is the loaded module's path, then PathLib, then the PathPGWebLib variable,
    // then the executable's folder. Failing all of those, the bare name is left for the system to
    // find.
    if (fpBiblioteca.Loaded())
        return fpBiblioteca.Path();
    if (!fpPathLib.empty())
        return fpPathLib + COvraPGWebLibNome;
    std::string caminho = GetPathPGWebLib();
    if (!caminho.empty())
        return caminho;
    // The copy installed with the program comes before any other the system would find.
    const std::string local =
        platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory()) + COvraPGWebLibNome;
    return platform::FileExists(local) ? local : std::string(COvraPGWebLibNome);
}

// The entries are resolved into a local table and copied into fpFuncoes only after every required
// entry is found.
void TOvraTEFPGWebAPI::Carregar() {
    if (fpBiblioteca.Loaded())
        return;
    const std::string arquivo = NomeBiblioteca();
    GravarLog("TOvraTEFPGWebAPI.LoadDLLFunctions - " + arquivo);
    std::error_code erro;
    // A failed load with a blank error text raises nothing here. The symbol lookups that follow
    // then fail on the first required entry.
    if (!fpBiblioteca.Load(arquivo, erro))
        DoException(fpBiblioteca.ErrorText());

    Funcoes f;
    struct Entrada {
        const char* nome;
        void** destino;
        bool obrigatoria;
    };
    const Entrada entradas[] = {
        {"PW_iInit", reinterpret_cast<void**>(&f.PW_iInit), true},
        {"PW_iNewTransac", reinterpret_cast<void**>(&f.PW_iNewTransac), true},
        {"PW_iAddParam", reinterpret_cast<void**>(&f.PW_iAddParam), true},
        {"PW_iExecTransac", reinterpret_cast<void**>(&f.PW_iExecTransac), true},
        {"PW_iGetResult", reinterpret_cast<void**>(&f.PW_iGetResult), true},
        {"PW_iConfirmation", reinterpret_cast<void**>(&f.PW_iConfirmation), true},
        {"PW_iIdleProc", reinterpret_cast<void**>(&f.PW_iIdleProc), true},
        {"PW_iPPEventLoop", reinterpret_cast<void**>(&f.PW_iPPEventLoop), true},
        {"PW_iPPAbort", reinterpret_cast<void**>(&f.PW_iPPAbort), true},
        {"PW_iPPRemoveCard", reinterpret_cast<void**>(&f.PW_iPPRemoveCard), true},
        {"PW_iPPGetCard", reinterpret_cast<void**>(&f.PW_iPPGetCard), true},
        {"PW_iPPGetPIN", reinterpret_cast<void**>(&f.PW_iPPGetPIN), true},
        {"PW_iPPGetData", reinterpret_cast<void**>(&f.PW_iPPGetData), true},
        {"PW_iPPGoOnChip", reinterpret_cast<void**>(&f.PW_iPPGoOnChip), true},
        {"PW_iPPFinishChip", reinterpret_cast<void**>(&f.PW_iPPFinishChip), true},
        {"PW_iPPConfirmData", reinterpret_cast<void**>(&f.PW_iPPConfirmData), true},
        {"PW_iPPGenericCMD", reinterpret_cast<void**>(&f.PW_iPPGenericCMD), true},
        {"PW_iPPDisplay", reinterpret_cast<void**>(&f.PW_iPPDisplay), true},
        {"PW_iPPGetUserData", reinterpret_cast<void**>(&f.PW_iPPGetUserData), true},
        {"PW_iGetOperations", &f.PW_iGetOperations, true},
        {"PW_iPPWaitEvent", &f.PW_iPPWaitEvent, true},
        {"PW_iTransactionInquiry", &f.PW_iTransactionInquiry, true},
        {"PW_iPPDataConfirmation", reinterpret_cast<void**>(&f.PW_iPPDataConfirmation), false},
        {"PW_iPPTestKey", reinterpret_cast<void**>(&f.PW_iPPTestKey), false},
        {"PW_iPPCommTest", reinterpret_cast<void**>(&f.PW_iPPCommTest), false},
        {"PW_End", reinterpret_cast<void**>(&f.PW_End), false},
        {"PW_iGetOperationsEx", &f.PW_iGetOperationsEx, false},
        {"PW_iPPGetPINBlock", &f.PW_iPPGetPINBlock, false},
        {"PW_iWaitConfirmation", &f.PW_iWaitConfirmation, false},
    };
    for (const auto& entrada : entradas) {
        GravarLog(std::string("   ") + entrada.nome);
        *entrada.destino = fpBiblioteca.Symbol(entrada.nome);
        if (*entrada.destino != nullptr)
            continue;
        if (entrada.obrigatoria) {
            // A library without all it needs is not kept half loaded.
            fpBiblioteca.Free();
            Falhar(std::string("Erro ao carregar a função: ") + entrada.nome + " de: " + arquivo);
        }
        GravarLog(std::string("     Função não requerida: ") + entrada.nome +
                  " não encontrada em: " + arquivo);
    }
    *fpFuncoes = f;
}

void TOvraTEFPGWebAPI::Descarregar() {
    *fpFuncoes = Funcoes{};
    fpBiblioteca.Free();
}

const TOvraTEFPGWebAPI::Funcoes& TOvraTEFPGWebAPI::Biblioteca() {
    // Every library call goes through this check, so a call before loading fails with the
    // not-initialised message.
    if (!fpBiblioteca.Loaded())
        Falhar(COvraPGWebMsgNaoInicializada);
    return *fpFuncoes;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void TOvraTEFPGWebAPI::Inicializar() {
    if (fpInicializada)
        return;
    GravarLog("TOvraTEFPGWebAPI.Inicializar");

    // The four required callbacks are checked before the environment or the library is touched.
    const std::pair<bool, const char*> eventos[] = {{bool(OnObtemCampo), "OnObtemCampo"},
                                                    {bool(OnExibeMenu), "OnExibeMenu"},
                                                    {bool(OnExibeMensagem), "OnExibeMensagem"},
                                                    {bool(OnAguardaPinPad), "OnAguardaPinPad"}};
    for (const auto& [atribuido, nome] : eventos)
        if (!atribuido)
            Falhar(std::string("Evento ") + nome + " não atribuido");

    // With no QR code callback, a code meant for the checkout screen goes to the PIN-pad instead.
    if (!OnExibeQRCode && ExibicaoQRCode == qreExibirNoCheckOut)
        ExibicaoQRCode = qreExibirNoPinPad;

    if (fpDiretorioTrabalho.empty())
        fpDiretorioTrabalho = platform::IncludeTrailingPathDelimiter(platform::ApplicationDataDirectory()) +
                              "TEF" + platform::PathDelim + "PGWeb";
    if (!platform::DirectoryExists(fpDiretorioTrabalho))
        platform::CreateDirectories(fpDiretorioTrabalho);

    // Updating is forbidden while the library is in use. DesInicializar restores
    // AtualizaPGWebLibAutomaticamente.
    SetPGWebLibPermiteAtualiza(false);
    // These variables are written before Carregar, so the library finds them when it starts.
    if (!fpPontoCaptura.empty())
        platform::SetUserEnv("PontoDeCaptura", fpPontoCaptura);
    if (!fpCNPJEstabelecimento.empty())
        platform::SetUserEnv("CPFCNPJ", fpCNPJEstabelecimento);

    Carregar();
    GravarLog(GetPGWebLibAtualiza() ? "Atualização disponível para PGWebLib" : "PGWebLib sem atualização");

    const std::int16_t ret = Chamar("PW_iInit( " + fpDiretorioTrabalho + " )", [&] {
        return fpFuncoes->PW_iInit(platform::Utf8ToAnsi(fpDiretorioTrabalho).c_str());
    });
    // A library already started answers PWRET_INVCALL: it is started.
    if (ret != PWRET_OK && ret != PWRET_INVCALL) {
        if (ret == PWRET_WRITERR)
            Falhar("Falha de gravação no diretório " + fpDiretorioTrabalho);
        ErroDaBiblioteca(ret);
    }
    // The flag is set before VersaoLib, which would otherwise call Inicializar again.
    fpInicializada = true;

    std::string versao;
    try {
        versao = VersaoLib();
    } catch (const std::exception&) {
        // A library whose version cannot be read is not taken as started either.
        DesInicializar();
        throw;
    }
    if (OvraCompararVersoes(versao, COvraPGWebLibVersaoMinima) < 0) {
        const std::string mensagem = "Biblioteca " + NomeBiblioteca() + " tem versão " + versao +
                                     ", inferior a " + COvraPGWebLibVersaoMinima;
        // Left started, a second attempt would find it "already initialised" and go on with it.
        DesInicializar();
        Falhar(mensagem);
    }
}

void TOvraTEFPGWebAPI::DesInicializar() {
    if (!fpInicializada)
        return;
    GravarLog("TOvraTEFPGWebAPI.DesInicializar");
    // The idle timer is stopped and any pending idle call dropped before PW_End. PW_End is called
    // only when the library exports it.
    fpTimerIdle->Parar();
    fpIdlePendente = false;
    fpEmTransacao = false;
    if (fpFuncoes->PW_End)
        Chamar("PW_End", fpFuncoes->PW_End);
    Descarregar();
    SetPGWebLibPermiteAtualiza(AtualizaPGWebLibAutomaticamente);
    fpInicializada = false;
}

std::string TOvraTEFPGWebAPI::VersaoLib() {
    if (!fpInicializada)
        Inicializar();
    // The version is read through a PWOPER_VERSION transaction, and its result message is the
    // version text.
    IniciarTransacao(PWOPER_VERSION);
    ExecutarTransacao();
    return TextoDosDados(PWINFO_RESULTMSG);
}

std::string TOvraTEFPGWebAPI::TextoDosDados(std::uint16_t iINFO) const {
    // The stored value is unescaped, then converted from ANSI to UTF-8.
    return platform::AnsiToUtf8(platform::UnescapeBinary(fpDadosDaTransacao.ValueInfo(iINFO)));
}
