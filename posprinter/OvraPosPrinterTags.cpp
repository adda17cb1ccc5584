// The printer's tag vocabulary and the rules that turn each tag into the command set's bytes.
#include "OvraEscPosBytes.h"

#include "OvraPosPrinter.h"
#include "platform/Text.h"

#include <algorithm>
#include <optional>
#include <string_view>

using namespace escpos::controle;

namespace {

// The effect a tag has, which both translators switch on instead of on the tag text. Several tags
// share one effect: every bar code tag is CodBarras, and both "<qrcode>" rows are QrCode.
enum class Tg {
    Fonte, // the attribute and on/off come from the table row
    FonteNormal,
    AlinhaEsquerda,
    AlinhaCentro,
    AlinhaDireita,
    LinhaSimples,
    LinhaDupla,
    PularLinhas,
    Logo,
    Corte,
    CorteParcial,
    CorteTotal,
    AbreGaveta,
    Beep,
    Zera,
    Lf,
    Cr,
    Reset,
    BlocoDireita,
    BlocoEsquerda,
    BlocoCentro,
    CodBarras,
    QrCode,
    AbreGavetaN,
    BarraMostrar,
    BarraLargura,
    BarraAltura,
    QrTipo,
    QrLargura,
    QrErro,
    Bmp,
    LigaMP,
    DesligaMP,
    ImprimirMP,
    MPDirecao,
    MPEsquerda,
    MPTopo,
    MPLargura,
    MPAltura,
    MPEspaco,
    ConfigurarMP,
    MPPos,
    LogoImprimir,
    LogoKC1,
    LogoKC2,
    LogoFatorX,
    LogoFatorY,
    IgnorarTags,
};

// One row of the vocabulary. `ajuda` is the help text registered with the tag. `bloco` marks a tag
// whose content is handed to the block translator. `fonte` and `liga` are read only for Tg::Fonte
// rows, and the other rows keep the ftNormal/false defaults.
struct Vocabulo {
    const char* nome;
    const char* ajuda;
    bool bloco;
    Tg efeito;
    TOvraPosTipoFonte fonte = ftNormal;
    bool liga = false;
};

// In the order of the printed tag list. The help texts are the operators' reference: word for word.
const Vocabulo kVocabulario[] = {
    {"<e>", "Liga Expandido", false, Tg::Fonte, ftExpandido, true},
    {"</e>", "Desliga Expandido", false, Tg::Fonte, ftExpandido, false},
    {"<a>", "Liga Altura Dupla", false, Tg::Fonte, ftAlturaDupla, true},
    {"</a>", "Desliga Altura Dupla", false, Tg::Fonte, ftAlturaDupla, false},
    {"<n>", "Liga Negrito", false, Tg::Fonte, ftNegrito, true},
    {"</n>", "Desliga Negrito", false, Tg::Fonte, ftNegrito, false},
    {"<s>", "Liga Sublinhado", false, Tg::Fonte, ftSublinhado, true},
    {"</s>", "Desliga Sublinhado", false, Tg::Fonte, ftSublinhado, false},
    {"<c>", "Liga Condensado", false, Tg::Fonte, ftCondensado, true},
    {"</c>", "Desliga Condensado", false, Tg::Fonte, ftCondensado, false},
    {"<i>", "Liga Italico", false, Tg::Fonte, ftItalico, true},
    {"</i>", "Desliga Italico", false, Tg::Fonte, ftItalico, false},
    {"</fn>", "Fonte Normal", false, Tg::FonteNormal},
    {"</fa>", "Liga Fonte Tipo A (normal)", false, Tg::Fonte, ftFonteB, false},
    {"</fb>", "Liga Fonte Tipo B (condensada)", false, Tg::Fonte, ftFonteB, true},
    {"<in>", "Liga Fonte Invertida (Fundo Preto)", false, Tg::Fonte, ftInvertido, true},
    {"</in>", "Desliga Fonte Invertida", false, Tg::Fonte, ftInvertido, false},
    {"</ae>", "Liga Alinhamento a Esquerda", false, Tg::AlinhaEsquerda},
    {"</ce>", "Liga Alinhamento ao Centro", false, Tg::AlinhaCentro},
    {"</ad>", "Liga Alinhamento a Direita", false, Tg::AlinhaDireita},
    {"</linha_simples>", "Imprime Linha Simples", false, Tg::LinhaSimples},
    {"</linha_dupla>", "Imprime Linha Dupla", false, Tg::LinhaDupla},
    {"</pular_linhas>", "Pula N Linhas de acordo com propriedade do componente", false, Tg::PularLinhas},
    {"</logo>", "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)", false, Tg::Logo},
    {"</corte>", "Efetua Corte, conforme configuração de \"TipoCorte\"", false, Tg::Corte},
    {"</corte_parcial>", "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)", false,
     Tg::CorteParcial},
    {"</corte_total>", "Efetua Corte Total no papel", false, Tg::CorteTotal},
    {"</abre_gaveta>", "Aciona a abertura da Gaveta de Dinheiro", false, Tg::AbreGaveta},
    {"</beep>", "Emite um Beep na Impressora (não disponivel em alguns modelos)", false, Tg::Beep},
    {"</zera>",
     "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço entre Linhas", false,
     Tg::Zera},
    {"</lf>", "Pula para a própxima linha", false, Tg::Lf},
    {"</cr>", "Retorna para o Inicio da Linha", false, Tg::Cr},
    {"</reset>", "Reseta as configurações de Fonte Alinhamento", false, Tg::Reset},
    {"<ad>", "Texto Alinhado a Direita", true, Tg::BlocoDireita},
    {"<ae>", "Texto Alinhado a Esquerda", true, Tg::BlocoEsquerda},
    {"<ce>", "Texto Centralizado", true, Tg::BlocoCentro},
    {"<ean8>", "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", true, Tg::CodBarras},
    {"<ean13>", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador", true, Tg::CodBarras},
    {"<std>", "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre", true, Tg::CodBarras},
    {"<inter>", "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR", true, Tg::CodBarras},
    {"<code11>", "Cod.Barras Code11 - apenas números, tamanho livre", true, Tg::CodBarras},
    {"<code39>", "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre", true, Tg::CodBarras},
    {"<code93>", "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre", true, Tg::CodBarras},
    {"<code128>", "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre", true, Tg::CodBarras},
    {"<upca>", "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", true, Tg::CodBarras},
    {"<upce>", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador", true, Tg::CodBarras},
    {"<codabar>", "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre", true,
     Tg::CodBarras},
    {"<msi>", "Cod.Barra MSI - Apenas números, 1 dígito verificador", true, Tg::CodBarras},
    {"<code128a>", "Cod.Barras Code128 - Subtipo A", true, Tg::CodBarras},
    {"<code128b>", "Cod.Barras Code128 - Subtipo B (padrão) = <code128>", true, Tg::CodBarras},
    {"<code128c>", "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", true, Tg::CodBarras},
    {"<qrcode>", "Cod.Barras QrCode", true, Tg::QrCode},
    {"<abre_gaveta>", "Abertura de Gaveta Específica (1 ou 2)", true, Tg::AbreGavetaN},
    {"<barra_mostrar>", "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM", true,
     Tg::BarraMostrar},
    {"<barra_largura>", "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)", true,
     Tg::BarraLargura},
    {"<barra_altura>", "Configura a Altura do Cod.Barras: 0 a 255. (0=default)", true, Tg::BarraAltura},
    {"<qrcode>", "Imprime QRCode de acordo com \"ConfigQRCode\"", true, Tg::QrCode},
    {"<qrcode_tipo>", "Configura o Tipo de QRCode: 1,2", true, Tg::QrTipo},
    {"<qrcode_largura>", "Configura a Largura do QRCode: 1 a 16", true, Tg::QrLargura},
    {"<qrcode_error>", "Configura o Error Level do QRCode: 0 a 3", true, Tg::QrErro},
    {"<bmp>",
     "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 "
     "e 1)",
     true, Tg::Bmp},
    {"<mp>", "Liga Modo de Impressão em Página (em memória)", false, Tg::LigaMP},
    {"</mp>", "Desliga Modo de Impressão Página (em memória)", false, Tg::DesligaMP},
    {"</mp_imprimir>", "Comanda a Impressão da Página na memória", false, Tg::ImprimirMP},
    {"<mp_direcao>",
     "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo", true,
     Tg::MPDirecao},
    {"<mp_esquerda>", "Posição Inicial Horizontal Modo Página (Esquerda)", true, Tg::MPEsquerda},
    {"<mp_topo>", "Posição Inicial Vertical Modo Página (Topo)", true, Tg::MPTopo},
    {"<mp_largura>", "Largura da Região no Modo Página", true, Tg::MPLargura},
    {"<mp_altura>", "Altura da Região no Modo Página", true, Tg::MPAltura},
    {"<mp_espaco>", "Espaço entre Linhas na Região no Modo Página", true, Tg::MPEspaco},
    {"</mp_configurar>", "Envia a configuração de Coordenadas da Região e direção do Modo Página", false,
     Tg::ConfigurarMP},
    {"<mp_pos>", "Define Posição X,Y no Modo Página", true, Tg::MPPos},
    {"<logo_imprimir>", "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)", true,
     Tg::LogoImprimir},
    {"<logo_kc1>", "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48", true, Tg::LogoKC1},
    {"<logo_kc2>", "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49", true, Tg::LogoKC2},
    {"<logo_fatorx>", "Configura o aumento Horizonal do Logo, de 1 a 4", true, Tg::LogoFatorX},
    {"<logo_fatory>", "Configura o aumento Vertical do Logo, de 1 a 4", true, Tg::LogoFatorY},
    {"<ignorar_tags>", "Ignora todas as Tags contidas no Bloco", true, Tg::IgnorarTags},
};
// Adding or removing a row fails to compile until this count is changed; the count of 78 includes
// the repeated "<qrcode>" row.
static_assert(std::size(kVocabulario) == 78);

// The first row of a tag (the second "<qrcode>" row is only listed, never reached).
const Vocabulo* AcharVocabulo(const std::string& ATag) {
    // Exact, case-sensitive comparison in table order. The result points into the static table, so
    // it stays valid. A tag that is not in the table gives null, and both translators then leave
    // their output as the printer's hook (or the block's content) left it.
    for (const Vocabulo& v : kVocabulario)
        if (ATag == v.nome)
            return &v;
    return nullptr;
}

// Trims, then parses a 32-bit integer. Text the parser rejects gives nothing, so callers using
// value_or keep their current setting: " 3 " gives 3.
std::optional<int> Numero(const std::string& texto) {
    auto n = platform::ParseInt32(platform::Trim(texto));
    return n ? std::optional<int>(*n) : std::nullopt;
}

// Any integer is a boolean, nonzero being true ("2" gives true, "0" gives false). Otherwise it
// accepts "true" or "false" in any ASCII case, and anything else gives nothing.
std::optional<bool> Booleano(const std::string& texto) {
    std::string t = platform::Trim(texto);
    if (auto n = platform::ParseInt32(t))
        return *n != 0;
    if (platform::SameTextAscii(t, "true"))
        return true;
    if (platform::SameTextAscii(t, "false"))
        return false;
    return std::nullopt;
}

// A byte-sized setting keeps the nearest value a byte can hold.
std::uint8_t Byte(int valor) {
    // Clamping before the cast keeps the nearest byte instead of wrapping: 300 gives 255, not 44,
    // and -5 gives 0.
    return static_cast<std::uint8_t>(std::clamp(valor, 0, 255));
}

} // namespace

// Registers every table row in table order, the repeated "<qrcode>" included, as a tag of the
// processor with its name, help and block flag. It then routes the processor's three callbacks to
// this object; the lambdas capture `this`.
void TOvraPosPrinter::RegistrarTags() {
    for (const Vocabulo& v : kVocabulario) {
        TOvraTag& tag = fpTagProcessor.Tags().New();
        tag.SetNome(v.nome);
        tag.SetAjuda(v.ajuda);
        tag.SetEhBloco(v.bloco);
    }
    // Simple tags go to TraduzirTagImpressora, block tags to TraduzirTagBlocoImpressora, and the
    // printer's answer blocks straight to the model's AdicionarBlocoResposta.
    fpTagProcessor.OnTraduzirTag = [this](const std::string& ATag, std::string& TagTraduzida) {
        TraduzirTagImpressora(ATag, TagTraduzida);
    };
    fpTagProcessor.OnTraduzirTagBloco = [this](const std::string& ATag, const std::string& ConteudoBloco,
                                               std::string& BlocoTraduzido) {
        TraduzirTagBlocoImpressora(ATag, ConteudoBloco, BlocoTraduzido);
    };
    fpTagProcessor.OnAdicionarBlocoResposta = [this](const std::string& ConteudoBloco) {
        fpPosPrinter->AdicionarBlocoResposta(ConteudoBloco);
    };
}

// The status becomes ftNormal alone. The font B choice survives only when asked for and already
// on: </zera> and </reset> keep it, </fn> drops it. For example, {Negrito, FonteB} with
// ManterFonteB true becomes {Normal, FonteB}.
void TOvraPosPrinter::RemoverAtributos(bool ManterFonteB) {
    bool fonteB = fpFonteStatus.Contem(ftFonteB);
    fpFonteStatus = TOvraPosFonte{ftNormal};
    if (ManterFonteB && fonteB)
        fpFonteStatus.Incluir(ftFonteB);
}

// Works in two passes. The first builds the bytes, either from the model's hook or from the
// table's effect. The second updates the tracked font, alignment, page mode and initialized state.
// A tag the model does not support returns at once with empty output, no state change and no log
// line.
void TOvraPosPrinter::TraduzirTagImpressora(const std::string& ATag, std::string& TagTraduzida) {
    // Cleared first, so an unsupported tag, or an unknown tag the hook does not handle, translates
    // to nothing.
    TagTraduzida.clear();
    if (fpPosPrinter->TagNaoSuportada(ATag))
        return;
    const Vocabulo* v = AcharVocabulo(ATag);
    // The hook is asked before the table is, and for every tag, including ones the table lacks.
    // When it returns true its bytes are kept and the table's switch is skipped.
    bool doHook = fpPosPrinter->TraduzirTag(ATag, TagTraduzida);
    TOvraPosComandos& cmd = fpPosPrinter->Cmd;
    if (!doHook && v) {
        switch (v->efeito) {
        case Tg::Fonte:
            TagTraduzida = fpPosPrinter->ComandoFonte(v->fonte, v->liga);
            break;
        case Tg::FonteNormal:
            TagTraduzida = fpPosPrinter->ComandoFonteNormal();
            break;
        case Tg::AlinhaEsquerda:
            TagTraduzida = cmd.AlinhadoEsquerda;
            break;
        case Tg::AlinhaCentro:
            TagTraduzida = cmd.AlinhadoCentro;
            break;
        case Tg::AlinhaDireita:
            TagTraduzida = cmd.AlinhadoDireita;
            break;
        case Tg::LinhaSimples:
        case Tg::LinhaDupla:
            // The line is as wide as the printer's columns: 48 columns give 48 '-' characters, or
            // 48 '=' for the double line.
            TagTraduzida.assign(static_cast<std::size_t>(Colunas()),
                                v->efeito == Tg::LinhaSimples ? '-' : '=');
            // The line is printable characters rather than command bytes, and it is flagged as
            // text for the processor.
            fpTagProcessor.MarcarTraducaoComoTexto();
            break;
        case Tg::PularLinhas:
            TagTraduzida = fpPosPrinter->ComandoPuloLinhas(fpLinhasEntreCupons);
            break;
        case Tg::Logo:
            // When <logo_imprimir> has turned the logo off, the output stays empty.
            if (!ConfigLogo.IgnorarLogo)
                TagTraduzida = fpPosPrinter->ComandoLogo();
            break;
        case Tg::Corte:
        case Tg::CorteParcial:
        case Tg::CorteTotal: {
            // </corte_parcial> is always partial and </corte_total> never is; </corte> follows the
            // TipoCorte setting. The paper is first fed the lines between receipts. When cutting
            // is off, only that feed is sent.
            bool parcial =
                v->efeito == Tg::CorteParcial || (v->efeito == Tg::Corte && fpTipoCorte == ctParcial);
            TagTraduzida = fpPosPrinter->ComandoPuloLinhas(fpLinhasEntreCupons);
            if (fpCortaPapel)
                TagTraduzida += parcial ? cmd.CorteParcial : cmd.CorteTotal;
            break;
        }
        case Tg::AbreGaveta:
            TagTraduzida = fpPosPrinter->ComandoGaveta(1);
            break;
        case Tg::Beep:
            TagTraduzida = cmd.Beep;
            break;
        case Tg::Zera:
            // The reset bytes, followed by the model's initialization command. </reset> sends only
            // the reset bytes.
            TagTraduzida = cmd.Zera + fpPosPrinter->ComandoInicializa();
            break;
        case Tg::Lf:
            TagTraduzida = fpPosPrinter->ComandoPuloLinhas(1);
            break;
        case Tg::Cr:
            TagTraduzida = Bytes({CR});
            break;
        case Tg::Reset:
            TagTraduzida = cmd.Zera;
            break;
        case Tg::LigaMP:
            TagTraduzida = cmd.LigaModoPagina;
            break;
        case Tg::DesligaMP:
            // Leaving page mode first prints the page held in memory, then turns the mode off.
            // </mp_imprimir> prints without leaving the mode.
            TagTraduzida = cmd.ImprimePagina + cmd.DesligaModoPagina;
            break;
        case Tg::ImprimirMP:
            TagTraduzida = cmd.ImprimePagina;
            break;
        case Tg::ConfigurarMP:
            TagTraduzida = fpPosPrinter->ComandoConfiguraModoPagina();
            break;
        default:
            break;
        }
    }

    // The status follows the tags in the order they are translated.
    if (v) {
        // Runs whether or not the hook supplied the bytes, so the tracked state follows the tags
        // even when a model sends its own commands.
        switch (v->efeito) {
        case Tg::Fonte:
            if (v->liga)
                fpFonteStatus.Incluir(v->fonte);
            else
                fpFonteStatus.Excluir(v->fonte);
            break;
        case Tg::AlinhaEsquerda:
            fpAlinhamento = alEsquerda;
            break;
        case Tg::AlinhaCentro:
            fpAlinhamento = alCentro;
            break;
        case Tg::AlinhaDireita:
            fpAlinhamento = alDireita;
            break;
        case Tg::LigaMP:
            fpModoPagina = true;
            break;
        case Tg::DesligaMP:
            fpModoPagina = false;
            break;
        case Tg::FonteNormal:
            RemoverAtributos(false);
            break;
        case Tg::Zera:
            // Only </zera> also sends the initialization command, so it marks the printer
            // initialized; </reset> clears the mark.
            fpInicializada = true;
            RemoverAtributos(true);
            break;
        case Tg::Reset:
            fpInicializada = false;
            RemoverAtributos(true);
            break;
        default:
            break;
        }
    }
    // Logs the tag and the bytes it became, only while logging is on.
    if (Registrando())
        GravarLog("TraduzirTag(" + ATag + ") -> " + TagTraduzida, true);
}

// The output starts as the block's own content. An unsupported tag, a tag missing from the table
// and an effect with no case below all print the content unchanged. When the model's hook handles
// the tag, its result is returned without any logging. Setting tags change a configuration and
// clear the output so they print nothing.
void TOvraPosPrinter::TraduzirTagBlocoImpressora(const std::string& ATag, const std::string& ConteudoBloco,
                                                 std::string& BlocoTraduzido) {
    BlocoTraduzido = ConteudoBloco;
    if (fpPosPrinter->TagNaoSuportada(ATag))
        return;
    if (fpPosPrinter->TraduzirTagBloco(ATag, ConteudoBloco, BlocoTraduzido))
        return;
    const Vocabulo* v = AcharVocabulo(ATag);
    if (v) {
        switch (v->efeito) {
        case Tg::BlocoEsquerda:
            BlocoTraduzido = AlinharBloco(ConteudoBloco, alEsquerda);
            break;
        case Tg::BlocoCentro:
            BlocoTraduzido = AlinharBloco(ConteudoBloco, alCentro);
            break;
        case Tg::BlocoDireita:
            BlocoTraduzido = AlinharBloco(ConteudoBloco, alDireita);
            break;
        case Tg::CodBarras:
            BlocoTraduzido = fpPosPrinter->ComandoCodBarras(ATag, ConteudoBloco);
            break;
        case Tg::QrCode:
            BlocoTraduzido = fpPosPrinter->ComandoQrCode(ConteudoBloco);
            break;
        case Tg::AbreGavetaN:
            // A missing or non-numeric drawer number opens drawer 1.
            BlocoTraduzido = fpPosPrinter->ComandoGaveta(Numero(ConteudoBloco).value_or(1));
            break;
        case Tg::BarraMostrar:
            // A value that is neither a number nor true/false keeps the current setting, and so
            // does every numeric setting below given text that does not parse.
            ConfigBarras.MostrarCodigo = Booleano(ConteudoBloco).value_or(ConfigBarras.MostrarCodigo);
            BlocoTraduzido.clear();
            break;
        case Tg::BarraLargura:
            ConfigBarras.LarguraLinha = Numero(ConteudoBloco).value_or(ConfigBarras.LarguraLinha);
            BlocoTraduzido.clear();
            break;
        case Tg::BarraAltura:
            ConfigBarras.Altura = Numero(ConteudoBloco).value_or(ConfigBarras.Altura);
            BlocoTraduzido.clear();
            break;
        case Tg::QrTipo:
            // The QR settings go through their setters, which apply whatever limits they keep;
            // only an unparseable value is filtered here.
            ConfigQRCode.SetTipo(Numero(ConteudoBloco).value_or(ConfigQRCode.Tipo()));
            BlocoTraduzido.clear();
            break;
        case Tg::QrLargura:
            ConfigQRCode.SetLarguraModulo(Numero(ConteudoBloco).value_or(ConfigQRCode.LarguraModulo()));
            BlocoTraduzido.clear();
            break;
        case Tg::QrErro:
            ConfigQRCode.SetErrorLevel(Numero(ConteudoBloco).value_or(ConfigQRCode.ErrorLevel()));
            BlocoTraduzido.clear();
            break;
        case Tg::Bmp:
            BlocoTraduzido = TraduzirBmp(ConteudoBloco);
            break;
        case Tg::MPDirecao: {
            // Unlike the other settings, a bad direction resets instead of keeping the old one.
            // "2" selects direction 2, while "5", "-1" and text that does not parse all give
            // dirEsquerdaParaDireita.
            int d = Numero(ConteudoBloco).value_or(0);
            ConfigModoPagina.Direcao =
                (d >= 0 && d <= 3) ? static_cast<TOvraPosDirecao>(d) : dirEsquerdaParaDireita;
            BlocoTraduzido.clear();
            break;
        }
        case Tg::MPEsquerda:
            ConfigModoPagina.Esquerda = Numero(ConteudoBloco).value_or(ConfigModoPagina.Esquerda);
            BlocoTraduzido.clear();
            break;
        case Tg::MPTopo:
            ConfigModoPagina.Topo = Numero(ConteudoBloco).value_or(ConfigModoPagina.Topo);
            BlocoTraduzido.clear();
            break;
        case Tg::MPLargura:
            ConfigModoPagina.Largura = Numero(ConteudoBloco).value_or(ConfigModoPagina.Largura);
            BlocoTraduzido.clear();
            break;
        case Tg::MPAltura:
            ConfigModoPagina.Altura = Numero(ConteudoBloco).value_or(ConfigModoPagina.Altura);
            BlocoTraduzido.clear();
            break;
        case Tg::MPEspaco:
            // Only a number changes the spacing, and it is clamped to a byte: 300 gives 255.
            if (auto n = Numero(ConteudoBloco))
                ConfigModoPagina.EspacoEntreLinhas = Byte(*n);
            BlocoTraduzido.clear();
            break;
        case Tg::MPPos: {
            // "10,20" positions at x 10 and y 20. With no comma, the whole content is x and y is
            // empty, so y becomes 0. Unlike the settings, this tag returns a positioning command.
            std::string_view c(ConteudoBloco);
            std::size_t virgula = c.find(',');
            std::string x(c.substr(0, virgula));
            std::string y(virgula == std::string_view::npos ? std::string_view() : c.substr(virgula + 1));
            BlocoTraduzido =
                fpPosPrinter->ComandoPosicionaModoPagina(Numero(x).value_or(0), Numero(y).value_or(0));
            break;
        }
        case Tg::LogoImprimir:
            // "0" or "false" sets IgnorarLogo, which makes </logo> print nothing; text that is not
            // a boolean leaves it as it was.
            if (auto b = Booleano(ConteudoBloco))
                ConfigLogo.IgnorarLogo = !*b;
            BlocoTraduzido.clear();
            break;
        case Tg::LogoKC1:
        case Tg::LogoKC2:
        case Tg::LogoFatorX:
        case Tg::LogoFatorY: {
            // Picks one of the four byte fields by reference, so a single parse and clamp serves
            // all four tags; for example, <logo_fatorx>300 stores 255.
            std::uint8_t& campo = v->efeito == Tg::LogoKC1      ? ConfigLogo.KeyCode1
                                  : v->efeito == Tg::LogoKC2    ? ConfigLogo.KeyCode2
                                  : v->efeito == Tg::LogoFatorX ? ConfigLogo.FatorX
                                                                : ConfigLogo.FatorY;
            if (auto n = Numero(ConteudoBloco))
                campo = Byte(*n);
            BlocoTraduzido.clear();
            break;
        }
        default:
            break;
        }
    }
    if (Registrando())
        GravarLog("TraduzirTagBloco(" + ATag + ", " + ConteudoBloco + ") -> " + BlocoTraduzido, true);
}

// Fits a block's content to the printer's columns, padding it for the alignment or cutting it to
// the width. Command byte ranges that the processor reports inside the content are not counted as
// columns. Their positions in the result are handed back to the processor through MarcarComandos.
std::string TOvraPosPrinter::AlinharBloco(const std::string& AConteudo, TOvraPosTipoAlinhamento AModo) {
    // Widths count what takes a column on paper. Command bytes inside the block (a bold on and
    // off) take none: they are neither counted nor ever cut, so a long line still turns bold off.
    TOvraTrechos comandos = fpTagProcessor.ComandosDoConteudo();
    // Ranges must come in order, must not overlap and must lie inside the content. `inicio > size
    // - tamanho` tests the end without computing inicio + tamanho, which could overflow. If any
    // range fails these checks, all of them are dropped and every byte counts as a column.
    std::size_t fimAnterior = 0;
    for (const auto& [inicio, tamanho] : comandos) {
        if (inicio < fimAnterior || tamanho > AConteudo.size() || inicio > AConteudo.size() - tamanho) {
            comandos.clear(); // ranges that do not describe this text: measure it all as text
            break;
        }
        fimAnterior = inicio + tamanho;
    }
    int colunas = Colunas();
    // With a zero or negative width, the content is returned whole, and the ranges that passed the
    // checks are marked at their unchanged positions.
    if (colunas <= 0) {
        // No usable width: the text stays whole rather than cut to nothing.
        fpTagProcessor.MarcarComandos(comandos);
        return AConteudo;
    }
    auto largura = static_cast<std::size_t>(colunas);
    std::size_t bytesComando = 0;
    for (const auto& t : comandos)
        bytesComando += t.second;
    // The columns the text takes. Content of 10 bytes holding one 3-byte command has 7 columns of
    // text.
    std::size_t texto = AConteudo.size() - std::min(bytesComando, AConteudo.size());

    std::string corpo;
    TOvraTrechos saida;
    // Text exactly as wide as the line also takes this path, which then copies all of it and adds
    // no padding. With 48 columns and 60 columns of text, the first 48 columns are kept, and every
    // command that comes after the cut is still copied.
    if (texto >= largura) {
        // Cut: the first columns of text, and every command, in their order.
        corpo.reserve(largura + bytesComando);
        std::size_t pos = 0, mantido = 0;
        // Copies the text from `pos` up to `ate`, but never more than the columns still free. Once
        // `mantido` reaches the width, further text is dropped, while commands keep being
        // appended.
        auto copiarTexto = [&](std::size_t ate) {
            std::size_t n = std::min(ate - pos, largura - mantido);
            corpo.append(AConteudo, pos, n);
            mantido += n;
        };
        for (const auto& [inicio, tamanho] : comandos) {
            copiarTexto(inicio);
            // Records where the command lands in the cut output, before its bytes are appended.
            saida.emplace_back(corpo.size(), tamanho);
            corpo.append(AConteudo, inicio, tamanho);
            pos = inicio + tamanho;
        }
        copiarTexto(AConteudo.size());
        fpTagProcessor.MarcarComandos(std::move(saida));
        return corpo;
    }
    // The free columns are split by the alignment. With 48 columns and 7 columns of text, 41 are
    // free: a centered block gets 20 spaces before and 21 after, a right-aligned one 41 before,
    // and a left-aligned one 41 after.
    std::size_t falta = largura - texto;
    std::size_t antes = AModo == alDireita ? falta : AModo == alCentro ? falta / 2 : 0;
    corpo.reserve(largura + bytesComando);
    corpo.append(antes, ' ');
    // The content is copied whole after the leading spaces, so each command only moves right by
    // that count.
    for (const auto& [inicio, tamanho] : comandos)
        saida.emplace_back(inicio + antes, tamanho);
    corpo += AConteudo;
    corpo.append(falta - antes, ' ');
    fpTagProcessor.MarcarComandos(std::move(saida));
    return corpo;
}
