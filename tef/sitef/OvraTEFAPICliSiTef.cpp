#include "OvraTEFAPICliSiTef.h"

#include "platform/CodePage.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "tef/OvraValidador.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// The lines of a parameter list as one text, trimmed as a whole, each line break as `separador`.
std::string Juntar(const TOvraTEFParametros& parametros, const std::string& separador) {
    std::string texto;
    for (const std::string& linha : parametros.Linhas())
        texto += (texto.empty() ? "" : "\r\n") + linha;
    texto = platform::Trim(texto);
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto.compare(i, 2, "\r\n") == 0) {
            r += separador;
            ++i;
        } else
            r += texto[i];
    }
    return r;
}

std::string Texto(const TOvraTEFParametros& parametros) {
    return Juntar(parametros, "\r\n");
}

// The library's line breaks ("@" and "/n") as ours.
std::string Converter(const std::string& texto) {
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '@')
            r += "\r\n";
        else if (texto.compare(i, 2, "/n") == 0) {
            r += "\r\n";
            ++i;
        } else
            r += texto[i];
    }
    return r;
}

std::vector<std::string> Opcoes(const std::string& texto) {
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

std::string Centavos(double valor) {
    return std::to_string(std::llround(valor * 100.0));
}

struct CodigoAdministrativo {
    TOvraTEFOperacao operacao;
    std::int32_t codigo;
};
constexpr CodigoAdministrativo CodigosAdministrativos[] = {
    {tefopPagamento, 0},        {tefopAdministrativo, 110}, {tefopTesteComunicacao, 111},
    {tefopVersao, 111},         {tefopFechamento, 999},     {tefopCancelamento, 200},
    {tefopPagamentoConta, 310}, {tefopReimpressao, 112},    {tefopPrePago, 314},
    {tefopPreAutorizacao, 115}, {tefopConsultaSaldo, 600},  {tefopConsultaCheque, 1},
};

struct EntradaPinPad {
    TOvraTEFAPIDadoPinPad dado;
    const char* descricao;
    std::size_t caracteres; // of the output area read, from its 5th on
};
constexpr const char* DescricaoCPF =
    "011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  ";
constexpr const char* DescricaoCNPJ =
    "020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     "
    "0606CNPJ Entre os 6 digitos finais  Confirma os 6 ? |xxxx-xx         ";
constexpr const char* DescricaoFone =
    "011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  ";
constexpr EntradaPinPad EntradasPinPad[] = {
    {dpCPF, DescricaoCPF, 14},       {dpRedCPF, DescricaoCPF, 14},       {dpCNPJ, DescricaoCNPJ, 19},
    {dpRedCNPJ, DescricaoCNPJ, 19},  {dpFone, DescricaoFone, 14},        {dpRedFone, DescricaoFone, 14},
    {dpDDDeFone, DescricaoFone, 14}, {dpRedDDDeFone, DescricaoFone, 14},
};

// The largest answer the library's buffer takes, its terminating zero aside.
constexpr std::size_t MaiorResposta = static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer) - 1;
// Calls to end a function the program gives up on; a library that never ends it is left alone.
constexpr int LimiteEncerramento = 100;

} // namespace

TOvraTEFAPIClassCliSiTef::TOvraTEFAPIClassCliSiTef(TOvraTEFAPI* AOwner)
    : TOvraTEFAPIClass(AOwner), fpTEFCliSiTefAPI(std::make_unique<TOvraTEFCliSiTefAPI>()) {
    TEFRespClass = &OvraCriarTEFResp<TOvraTEFRespCliSiTef>;
}

TOvraTEFAPIClassCliSiTef::~TOvraTEFAPIClassCliSiTef() = default;

void TOvraTEFAPIClassCliSiTef::Inicializar() {
    if (Inicializado)
        return;
    TOvraTEFAPI& api = OvraTEFAPI();
    try {
        fpTEFCliSiTefAPI->SetInicializada(true);
    } catch (const EOvraTEFAPIErro&) {
        throw;
    } catch (const EOvraTEFErro& e) {
        api.DoException(e.what());
    }

    const std::int32_t porta =
        platform::ParseInt32(OvraSoDigitos(api.DadosTerminal().PortaPinPad)).value_or(0);
    ParamAdicConfig.SetValues("PortaPinPad", porta < 1 ? std::string() : std::to_string(porta));
    ParamAdicConfig.SetValues("MultiplosCupons", api.DadosAutomacao().SuportaViasDiferenciadas ? "1" : "");
    std::string cielo;
    if (api.DadosAutomacao().SuportaDesconto) {
        cielo = platform::CutUtf8(api.DadosAutomacao().NomeSoftwareHouse(), 8);
        cielo += std::string(8 - std::min<std::size_t>(8, cielo.size()), ' ') + "10";
    }
    ParamAdicConfig.SetValues("VersaoAutomacaoCielo", cielo);

    std::string parametros = Juntar(ParamAdicConfig, ";");
    if (!parametros.empty())
        parametros = "[" + parametros + "]";
    const std::string cnpj = platform::Trim(api.DadosEstabelecimento().CNPJ);
    const std::string cnpjSH = platform::Trim(api.DadosAutomacao().CNPJSoftwareHouse);
    if (!cnpj.empty() && !cnpjSH.empty())
        parametros += (parametros.empty() ? "" : ";") + std::string("[ParmsClient=1=") +
                      api.DadosEstabelecimento().CNPJ + ";2=" + api.DadosAutomacao().CNPJSoftwareHouse + "]";

    const TOvraTEFAPIDadosTerminal& terminal = api.DadosTerminal();
    auto primeiro = [](std::initializer_list<std::string> valores, const char* padrao) {
        for (const std::string& v : valores)
            if (!platform::Trim(v).empty())
                return v;
        return std::string(padrao);
    };
    const std::string endereco = primeiro({terminal.EnderecoServidor}, "localhost");
    const std::string loja = primeiro({terminal.CodFilial, terminal.CodEmpresa}, "00000000");
    const std::string numero = primeiro({terminal.CodTerminal}, "SE000001");

    api.GravarLog("*** ConfiguraIntSiTefInterativoEx.  EnderecoIP: " + endereco + " CodigoLoja: " + loja +
                  " NumeroTerminal: " + numero + " Resultado: 0 ParametrosAdicionais: " + parametros);
    const std::int32_t r = fpTEFCliSiTefAPI->ConfiguraIntSiTefInterativoEx(
        platform::Utf8ToAnsi(endereco), platform::Utf8ToAnsi(loja), platform::Utf8ToAnsi(numero), 0,
        platform::Utf8ToAnsi(parametros));
    if (r != 0) {
        // Whatever the code, the library is not configured: nothing may run over it.
        fpTEFCliSiTefAPI->SetInicializada(false);
        api.DoException(OvraCliSiTefTraduzirErroConfiguracao(r));
    }
    api.GravarLog("   Inicializado CliSiTEF");
    TOvraTEFAPIClass::Inicializar();
}

void TOvraTEFAPIClassCliSiTef::DesInicializar() {
    fpTEFCliSiTefAPI->SetInicializada(false);
    fpIniciouRequisicao = false;
    TOvraTEFAPIClass::DesInicializar();
}

void TOvraTEFAPIClassCliSiTef::IniciarMetodoOperacao(TOvraTEFAPIMetodo Metodo) {
    fpExecutou = false;
    TOvraTEFAPIClass::IniciarMetodoOperacao(Metodo);
}

// ---------------------------------------------------------------------------------------------
// One function run

bool TOvraTEFAPIClassCliSiTef::ExecutarFuncaoSiTef(std::int32_t Funcao, double Valor) {
    IniciarFuncaoSiTef(Funcao, Valor);
    if (fpUltimoRetornoAPI == COvraCliSiTefContinua)
        ContinuarFuncaoSiTef();
    const bool ok = fpUltimoRetornoAPI == 0;
    TOvraTEFResp& resp = fpOvraTEFAPI->UltimaRespostaTEF();
    if (ok)
        resp.Conteudo().GravaInformacao(899, 103, Centavos(Valor));
    resp.Conteudo().GravaInformacao(899, 102, fpOvraTEFAPI->RespostasTEF().IdentificadorTransacao());
    return ok;
}

void TOvraTEFAPIClassCliSiTef::IniciarFuncaoSiTef(std::int32_t Funcao, double Valor) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    if (!fpTEFCliSiTefAPI->Inicializada())
        api.DoException("CliSiTEF não inicializado");
    if (fpIniciouRequisicao)
        api.DoException("Requisição anterior não concluida");

    const platform::TDateTime agora = Relogio().Agora();
    const std::string data = platform::FormatDateTime("yyyymmdd", agora);
    const std::string hora = platform::FormatDateTime("hhnnss", agora);
    const std::string valor = OvraCliSiTefFormatarValor(Valor);
    const std::string documento = api.RespostasTEF().IdentificadorTransacao();
    const std::string operador = api.DadosTerminal().Operador;
    const std::string parametros = Juntar(ParamAdicFuncao, ";");

    fpDocumentosFinalizados.clear();
    api.UltimaRespostaTEF().Clear();
    api.GravarLog("*** IniciaFuncaoSiTefInterativo. Modalidade: " + std::to_string(Funcao) +
                  " Valor: " + valor + " Documento: " + documento + " Data: " + data + " Hora: " + hora +
                  " Operador: " + operador + " ParamAdic: " + parametros);
    fpExecutou = true;
    fpUltimoRetornoAPI = fpTEFCliSiTefAPI->IniciaFuncaoSiTefInterativo(
        Funcao, valor, platform::Utf8ToAnsi(documento), data, hora, platform::Utf8ToAnsi(operador),
        platform::Utf8ToAnsi(parametros));
    // A start the library refused opened nothing: the next function must not wait for it.
    fpIniciouRequisicao = fpUltimoRetornoAPI == COvraCliSiTefContinua;
    fpCancelamento = false;
    fpReimpressao = false;
    ParamAdicFuncao.Clear();
}

void TOvraTEFAPIClassCliSiTef::ContinuarFuncaoSiTef() {
    TOvraTEFAPI& api = OvraTEFAPI();
    auto& resp = static_cast<TOvraTEFRespCliSiTef&>(api.UltimaRespostaTEF());
    fpIniciouRequisicao = true;
    fpCancelamento = false;
    fpReimpressao = false;
    bool cancelar = false, esperaQRCode = false;
    std::int32_t continua = 0;
    std::string resposta, titulo;
    bool respostaOculta = false;
    std::vector<char> buffer(static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer), '\0');

    try {
        while (fpUltimoRetornoAPI == COvraCliSiTefContinua) {
            // A password typed by the operator never reaches the log: its length only.
            api.GravarLog("ContinuaFuncaoSiTefInterativo, Chamando: Continua = " + std::to_string(continua) +
                          " Buffer = " + (respostaOculta ? std::string(resposta.size(), '*') : resposta));
            std::int16_t comando = 0, minimo = 0, maximo = 0;
            std::int32_t tipoCampo = 0;
            fpUltimoRetornoAPI = fpTEFCliSiTefAPI->ContinuaFuncaoSiTefInterativo(
                comando, tipoCampo, minimo, maximo, buffer.data(), COvraCliSiTefTamanhoBuffer, continua);
            continua = 0;
            // The library may fill the buffer to the brim: the text ends at its first zero or at the end.
            const std::size_t n = strnlen(buffer.data(), buffer.size());
            std::string texto = platform::AnsiToUtf8(std::string_view(buffer.data(), n));
            texto.erase(0, texto.find_first_not_of(' ') == std::string::npos ? texto.size()
                                                                             : texto.find_first_not_of(' '));
            api.GravarLog(
                "ContinuaFuncaoSiTefInterativo,  Retornos: STS = " + std::to_string(fpUltimoRetornoAPI) +
                " ProximoComando = " + std::to_string(comando) + " TipoCampo = " + std::to_string(tipoCampo) +
                " Buffer = " + texto + " Tam.Min = " + std::to_string(minimo) +
                " Tam.Max = " + std::to_string(maximo));

            resposta.clear();
            respostaOculta = false;
            bool voltar = false, valido = true;
            if (fpUltimoRetornoAPI == COvraCliSiTefContinua) {
                if (tipoCampo > 0 && tipoCampo <= 0xFFFF)
                    resposta = RespostasPorTipo.ValueInfo(static_cast<std::uint16_t>(tipoCampo));
                const std::int32_t tempo = tipoCampo == 5005 ? 5000 : -1;
                const std::string mensagem = Converter(texto);

                auto capturar = [&](TOvraTEFAPIDefinicaoCampo definicao, bool manterPreset) {
                    definicao.TituloPergunta = mensagem;
                    definicao.TamanhoMinimo = minimo;
                    definicao.TamanhoMaximo = maximo;
                    definicao.TipoCampo = tipoCampo;
                    if (!manterPreset)
                        resposta.clear();
                    bool validado = true;
                    api.PerguntarCampo(definicao, resposta, validado, cancelar);
                    if (resposta == "-1")
                        cancelar = true;
                    else if (resposta == "-2")
                        voltar = true;
                    else {
                        if (comando == 34) {
                            std::string numero;
                            for (char c : resposta)
                                if (c != '.')
                                    numero += c;
                            resposta = OvraCliSiTefFormatarValor(
                                platform::ParseDecimal(platform::Trim(numero), ',').value_or(0.0));
                        }
                        // A hidden datum (a password) is the library's alone: never a field of the
                        // response, so never in a TEF file.
                        if (definicao.OcultarDadosDigitados)
                            respostaOculta = true;
                        else if (tipoCampo > 0)
                            resp.GravaInformacao(tipoCampo, resposta);
                    }
                };

                switch (comando) {
                case 0:
                    // Field codes are positive: anything else is no field to keep.
                    if (tipoCampo > 0)
                        resp.GravaInformacao(tipoCampo, texto);
                    if (tipoCampo == 15 || tipoCampo == 25 || tipoCampo == 29)
                        resp.GravaInformacao(tipoCampo, "True");
                    if (tipoCampo >= 56 && tipoCampo <= 58)
                        fpReimpressao = true;
                    else if (tipoCampo == 107)
                        esperaQRCode = true;
                    else if (tipoCampo == 110)
                        fpCancelamento = true;
                    break;
                case 1:
                    api.ExibirMensagem(mensagem, telaOperador, tempo);
                    break;
                case 2:
                    api.ExibirMensagem(mensagem, telaCliente, tempo);
                    break;
                case 3:
                    api.ExibirMensagem(mensagem, telaTodas, tempo);
                    if (esperaQRCode) {
                        cancelar = false;
                        api.EsperarOperacao(opapiLeituraQRCode, cancelar);
                    }
                    break;
                case 4:
                    titulo = mensagem;
                    break;
                case 11:
                    api.ExibirMensagem("", telaOperador, -1);
                    break;
                case 12:
                    api.ExibirMensagem("", telaCliente, -1);
                    break;
                case 13:
                    api.ExibirMensagem("", telaTodas, -1);
                    break;
                case 14:
                    titulo.clear();
                    break;
                case 20: {
                    std::int32_t item = -1;
                    api.PerguntarMenu(texto.empty() ? "CONFIRMA ?" : texto, {"SIM", "NÃO"}, item);
                    resposta = item == 0 ? "0" : "1";
                    if (tipoCampo == 5013 && resposta == "1")
                        cancelar = false;
                    break;
                }
                case 21: {
                    const std::vector<std::string> opcoes = Opcoes(texto);
                    std::int32_t item = -1;
                    api.PerguntarMenu(titulo, opcoes, item);
                    if (item == -1)
                        cancelar = true;
                    else if (item == -2)
                        voltar = true;
                    else if (item < 0 || static_cast<std::size_t>(item) >= opcoes.size())
                        valido = false;
                    else {
                        const std::string& opcao = opcoes[static_cast<std::size_t>(item)];
                        const auto doisPontos = opcao.find(':');
                        resposta =
                            doisPontos == std::string::npos ? std::string() : opcao.substr(0, doisPontos);
                    }
                    break;
                }
                case 22:
                    api.ExibirMensagem(mensagem.empty() ? "PRESSIONE <ENTER>" : mensagem, telaOperador, 0);
                    break;
                case 23:
                    cancelar = false;
                    api.EsperarOperacao(opapiPinPad, cancelar);
                    break;
                case 30: {
                    TOvraTEFAPIDefinicaoCampo d;
                    d.TipoDeEntrada = tedTodos;
                    capturar(d, true);
                    break;
                }
                case 31: {
                    TOvraTEFAPIDefinicaoCampo d;
                    d.TipoDeEntrada = tedNumerico;
                    d.TipoEntradaCodigoBarras = tbQualquer;
                    capturar(d, false);
                    break;
                }
                case 34: {
                    TOvraTEFAPIDefinicaoCampo d;
                    d.TipoDeEntrada = tedNumerico;
                    d.MascaraDeCaptura = "@@@@@@@@@,@@";
                    d.TipoEntradaCodigoBarras = tbQualquer;
                    capturar(d, false);
                    break;
                }
                case 35: {
                    TOvraTEFAPIDefinicaoCampo d;
                    d.TipoDeEntrada = tedNumerico;
                    d.TipoEntradaCodigoBarras = tbLeitor;
                    capturar(d, false);
                    break;
                }
                case 41: {
                    TOvraTEFAPIDefinicaoCampo d;
                    d.TipoDeEntrada = tedTodos;
                    d.OcultarDadosDigitados = true;
                    capturar(d, false);
                    break;
                }
                case 50:
                    api.ExibirQRCode(mensagem);
                    break;
                case 51:
                    // Nothing to remove where nothing could be shown.
                    if (api.QuandoExibirQRCode)
                        api.ExibirQRCode("");
                    break;
                case 52:
                    cancelar = false;
                    api.ExibirMensagem(texto, telaCliente, -1);
                    api.EsperarOperacao(opapiLeituraQRCode, cancelar);
                    break;
                default:
                    break;
                }
            }
            if (fpUltimoRetornoAPI == COvraCliSiTefAbortada) {
                api.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " +
                              std::to_string(fpUltimoRetornoAPI));
                api.ExibirMensagem("", telaTodas, -1);
                EncerrarFuncaoNaBiblioteca();
                break;
            }
            if (fpUltimoRetornoAPI != COvraCliSiTefContinua) {
                api.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " +
                              std::to_string(fpUltimoRetornoAPI));
                cancelar = true;
            }
            continua = voltar ? 1 : (!valido || cancelar) ? -1 : 0;
            if (cancelar || !valido || (voltar && fpUltimoRetornoAPI == COvraCliSiTefContinua))
                api.ExibirMensagem("", telaTodas, -1);

            // Never past the library's buffer: a longer answer is cut to what it holds.
            const std::string bytes = platform::Utf8ToAnsi(resposta);
            const std::size_t tamanho = std::min(bytes.size(), MaiorResposta);
            std::memcpy(buffer.data(), bytes.data(), tamanho);
            buffer[tamanho] = '\0';
        }
    } catch (...) {
        // A handler that raised leaves no function open in the library.
        try {
            if (fpUltimoRetornoAPI == COvraCliSiTefContinua || fpUltimoRetornoAPI == COvraCliSiTefAbortada)
                EncerrarFuncaoNaBiblioteca();
        } catch (...) {
        }
        fpIniciouRequisicao = false;
        throw;
    }
    fpIniciouRequisicao = false;
}

void TOvraTEFAPIClassCliSiTef::EncerrarFuncaoNaBiblioteca() {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    std::vector<char> buffer(static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer), '\0');
    for (int i = 0; i < LimiteEncerramento; ++i) {
        api.GravarLog("ContinuaFuncaoSiTefInterativo, Chamando: Continua = -1 Buffer = ");
        std::int16_t comando = 0, minimo = 0, maximo = 0;
        std::int32_t tipoCampo = 0;
        buffer[0] = '\0';
        const std::int32_t r = fpTEFCliSiTefAPI->ContinuaFuncaoSiTefInterativo(
            comando, tipoCampo, minimo, maximo, buffer.data(), COvraCliSiTefTamanhoBuffer, -1);
        if (r != COvraCliSiTefContinua) {
            api.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " + std::to_string(r));
            // The library's word on how it ended, unless it claims success for what was given up.
            if (r != 0)
                fpUltimoRetornoAPI = r;
            else
                fpUltimoRetornoAPI = COvraCliSiTefAbortada;
            return;
        }
    }
    fpUltimoRetornoAPI = COvraCliSiTefAbortada;
}

// ---------------------------------------------------------------------------------------------
// Operations

void TOvraTEFAPIClassCliSiTef::InterpretarDadosDaTransacao() {
    TOvraTEFAPI& api = OvraTEFAPI();
    TOvraTEFResp& resp = api.UltimaRespostaTEF();
    std::string linhas;
    for (const std::string& linha : resp.Conteudo().Conteudo())
        linhas += linha + "\r\n";
    api.GravarLog(linhas);
    resp.ViaClienteReduzida = api.DadosAutomacao().ImprimeViaClienteReduzida;
    resp.ConteudoToProperty();
    // Receipt lines or an NSU delivered before an error, a cancel or an abort do not make a run
    // successful: only the library's 0 does, so a cancelled payment is never stored nor confirmed.
    if (!fpExecutou || fpUltimoRetornoAPI != 0)
        resp.Sucesso = false;
    if (fpExecutou && fpUltimoRetornoAPI != 0)
        resp.TextoEspecialOperador = OvraCliSiTefTraduzirErroTransacao(fpUltimoRetornoAPI);
}

bool TOvraTEFAPIClassCliSiTef::EfetuarPagamento(platform::Currency ValorPagto,
                                                TOvraTEFModalidadePagamento Modalidade,
                                                TOvraTEFTiposCartao CartoesAceitos,
                                                TOvraTEFModalidadeFinanciamento Financiamento,
                                                std::uint8_t Parcelas, platform::TDateTime DataPreDatado) {
    VerificarIdentificadorVendaInformado();
    TOvraTEFAPI& api = OvraTEFAPI();
    if (ValorPagto.ToDouble() <= 0.0)
        api.DoException("Valor do Pagamento inválido");

    std::int32_t funcao = 0;
    if (Modalidade == tefmpDinheiro)
        funcao = 0;
    else if (Modalidade == tefmpCheque)
        funcao = 1;
    else if (Modalidade == tefmpCarteiraVirtual)
        funcao = 122;
    else if (CartoesAceitos.Contem(teftcCredito) && CartoesAceitos.Contem(teftcDebito))
        funcao = 0;
    else if (CartoesAceitos.Contem(teftcDebito))
        funcao = 2;
    else if (CartoesAceitos.Contem(teftcCredito))
        funcao = 3;
    else if (CartoesAceitos.Contem(teftcVoucher))
        funcao = 5;
    else if (CartoesAceitos.Contem(teftcFrota))
        funcao = 7;
    else if (CartoesAceitos.Contem(teftcPrivateLabel))
        funcao = 15;

    if (api.ExibicaoQRCode == qrapiExibirAplicacao &&
        Texto(ParamAdicConfig).find("DevolveStringQRCode") == std::string::npos)
        ParamAdicConfig.Add("{DevolveStringQRCode=1}");

    if (Texto(ParamAdicFuncao).find('[') == std::string::npos) {
        std::set<std::string> codigos;
        auto incluir = [&](const std::string& lista) {
            for (const std::string& c : Opcoes(lista))
                codigos.insert(c);
        };
        if (funcao != 1)
            incluir("10");
        if (funcao == 2)
            incluir("24;26;27;28;29;30;34;35;44;73");
        else if (funcao == 3)
            incluir("16;17;18;19;42;43");
        if (Financiamento == tefmfAVista)
            incluir("18;35;44;28;27");
        else if (Financiamento == tefmfParceladoEmissor)
            incluir("16;24;26;34;27");
        else if (Financiamento == tefmfParceladoEstabelecimento)
            incluir("16;24;26;34;28");
        if (!codigos.empty()) {
            std::string entrada;
            for (const std::string& c : codigos)
                entrada += (entrada.empty() ? "" : ";") + c;
            entrada = "[" + entrada + "]";
            if (ParamAdicConfig.Count() > 0)
                entrada += ";" + Texto(ParamAdicConfig);
            ParamAdicFuncao.Add(entrada);
        }
    }
    if (Parcelas > 0)
        RespostasPorTipo.SetValueInfo(505, std::to_string(Parcelas));
    if (!DataPreDatado.Vazio())
        RespostasPorTipo.SetValueInfo(506, platform::FormatDateTime("ddmmyyyy", DataPreDatado));
    return ExecutarFuncaoSiTef(funcao, ValorPagto.ToDouble());
}

bool TOvraTEFAPIClassCliSiTef::EfetuarAdministrativa(TOvraTEFOperacao OperacaoAdm) {
    for (const auto& [operacao, codigo] : CodigosAdministrativos)
        if (operacao == OperacaoAdm)
            return EfetuarAdministrativa(std::to_string(codigo));
    fpOvraTEFAPI->DoException(std::string("Função Administrativa: ") + OvraNome(OperacaoAdm) +
                              " não suportada por: " + ClassName());
    return false;
}

bool TOvraTEFAPIClassCliSiTef::EfetuarAdministrativa(const std::string& CodOperacaoAdm) {
    return ExecutarFuncaoSiTef(platform::ParseInt32(platform::Trim(CodOperacaoAdm)).value_or(110), 0.0);
}

bool TOvraTEFAPIClassCliSiTef::CancelarTransacao(const std::string& NSU, const std::string&,
                                                 platform::TDateTime DataHoraTransacao, double Valor,
                                                 const std::string&, const std::string&) {
    // Two decimals and the system's decimal separator, no thousands ("1234,50" or "1234.50").
    const long long centavos = std::llround(std::fabs(Valor) * 100.0);
    const std::string doisDigitos = std::to_string(100 + centavos % 100).substr(1);
    const std::string comDuasCasas = std::string(Valor < 0 ? "-" : "") + std::to_string(centavos / 100) +
                                     platform::UserLocaleFormats().separadorDecimal + doisDigitos;
    RespostasPorTipo.SetValueInfo(146, comDuasCasas);
    RespostasPorTipo.SetValueInfo(147, comDuasCasas);
    RespostasPorTipo.SetValueInfo(515, platform::FormatDateTime("ddmmyyyy", DataHoraTransacao));
    RespostasPorTipo.SetValueInfo(516, NSU);
    return ExecutarFuncaoSiTef(OperacaoCancelamento, Valor);
}

void TOvraTEFAPIClassCliSiTef::FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                                                  const std::string& CodigoFinalizacao,
                                                  TOvraTEFStatusTransacao AStatus) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    TOvraTEFResp& ultima = api.UltimaRespostaTEF();
    const bool daUltima = ultima.Rede == Rede && ultima.NSU == NSU &&
                          (CodigoFinalizacao.empty() || ultima.Finalizacao == CodigoFinalizacao);
    // The transaction's own kind, date and NSU, as it was stored: not the flags of whatever function
    // ran last, which may have been another transaction altogether.
    Finalizada t;
    const int indice = api.RespostasTEF().AcharTransacao(Rede, NSU, CodigoFinalizacao);
    const TOvraTEFResp* propria = indice >= 0 ? &api.RespostasTEF().Items(indice)
                                  : daUltima  ? &ultima
                                              : nullptr;
    if (propria) {
        t.documento = indice >= 0 ? propria->DocumentoVinculado : std::string();
        t.cancelamento =
            propria->Header() == "CNC" || (propria == &ultima && OperacaoEmAndamento == tefmtdCancelamento);
        t.dataHora = propria->DataHoraTransacaoComprovante;
        t.nsu = propria->NSU;
    }
    // Only the reprint's own response, while its function is the one that ran, is left unfinalised.
    t.reimpressao = fpReimpressao && daUltima && OperacaoEmAndamento != tefmtdNenhuma;
    FinalizarFuncaoSiTef(OvraStatusConfirma(AStatus), t);
}

void TOvraTEFAPIClassCliSiTef::FinalizarFuncaoSiTef(bool Confirma, const Finalizada& transacao) {
    TOvraTEFAPI& api = OvraTEFAPI();
    RespostasPorTipo.Clear();
    fpIniciouRequisicao = false;
    if (transacao.reimpressao)
        return;
    const std::string documento =
        transacao.documento.empty() ? api.RespostasTEF().IdentificadorTransacao() : transacao.documento;
    if (fpDocumentosFinalizados.find(documento + "|") != std::string::npos)
        return;
    fpDocumentosFinalizados += documento + "|";

    const platform::TDateTime agora = Relogio().Agora();
    const platform::TDateTime quando =
        transacao.dataHora.dias > std::floor(agora.dias) - 3 ? transacao.dataHora : agora;
    const std::string data = platform::FormatDateTime("yyyymmdd", quando);
    const std::string hora = platform::FormatDateTime("hhnnss", quando);
    const std::string parametros = Juntar(ParamAdicFinalizacao, "");
    // A cancellation is always confirmed: undoing it would leave the customer charged.
    const bool confirmar = Confirma || transacao.cancelamento;
    api.GravarLog(std::string("*** FinalizaTransacaoSiTefInterativo. Confirma: ") +
                  (confirmar ? "SIM" : "NAO") + " Documento: " + documento + " Data: " + data +
                  " Hora: " + hora + " ParametrosAdicionais: " + parametros);
    fpTEFCliSiTefAPI->FinalizaFuncaoSiTefInterativo(confirmar ? 1 : 0, platform::Utf8ToAnsi(documento), data,
                                                    hora, platform::Utf8ToAnsi(parametros));
    if (!Confirma) {
        if (transacao.cancelamento)
            api.ExibirMensagem("Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n" +
                                   transacao.nsu + "\r\n(Para Cielo utilizar os 6 últimos dígitos.)",
                               telaOperador, 0);
        else
            api.ExibirMensagem("Transação não efetuada.", telaOperador, 0);
    }
}

void TOvraTEFAPIClassCliSiTef::ResolverTransacaoPendente(TOvraTEFStatusTransacao AStatus) {
    TOvraTEFResp& ultima = fpOvraTEFAPI->UltimaRespostaTEF();
    FinalizarTransacao(ultima.Rede, ultima.NSU, ultima.Finalizacao, AStatus);
}

void TOvraTEFAPIClassCliSiTef::AbortarTransacaoEmAndamento() {
    fpUltimoRetornoAPI = COvraCliSiTefAbortada;
}

void TOvraTEFAPIClassCliSiTef::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    const std::int32_t r = fpTEFCliSiTefAPI->EscreveMensagemPermanentePinPad(platform::Utf8ToAnsi(MsgPinPad));
    if (r != 0)
        fpOvraTEFAPI->DoException(OvraCliSiTefTraduzirErroTransacao(r));
}

std::string TOvraTEFAPIClassCliSiTef::ObterDadoPinPad(TOvraTEFAPIDadoPinPad TipoDado, std::int16_t) {
    const EntradaPinPad* entrada = nullptr;
    for (const auto& e : EntradasPinPad)
        if (e.dado == TipoDado)
            entrada = &e;
    if (!entrada) {
        fpOvraTEFAPI->DoException(std::string("Captura Tipo: ") + OvraNome(TipoDado) +
                                  " não suportada por: " + ClassName());
        return {};
    }
    char saida[23] = {};
    const std::int32_t r = fpTEFCliSiTefAPI->ObtemDadoPinPadDiretoEx(
        platform::Utf8ToAnsi(PinPadChaveAcesso), platform::Utf8ToAnsi(PinPadIdentificador),
        entrada->descricao, saida);
    if (r != 0)
        return {};
    // Up to its zero, never past the area, whatever the library left there.
    std::string dado(saida, strnlen(saida, sizeof saida));
    dado = platform::TrimLeft(dado);
    dado = dado.size() > 4 ? dado.substr(4, entrada->caracteres) : std::string();
    if (entrada->caracteres == 19 && dado.size() >= 10)
        dado.erase(8, 2);
    return platform::AnsiToUtf8(dado);
}
