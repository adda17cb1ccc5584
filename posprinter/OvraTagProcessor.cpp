/*
 * Finds registered tags in a byte string and replaces each with what its callbacks return,
 * recording which output byte ranges are printer commands. Decodificar scans the text: an
 * unregistered tag stays as text, a single tag goes to OnTraduzirTag, and a block's content, up to
 * its first closing tag, goes through TraduzirBloco, which decodes it recursively before calling
 * OnTraduzirTagBloco. Callbacks report ranges through MarcarComandos, setting fpMarcado and
 * fpMarcados, which the caller reads right after the callback returns. fpComandosConteudo is set
 * only while a block callback runs.
 */
#include "OvraTagProcessor.h"

#include "platform/Text.h"

#include <algorithm>

std::string LowerAsciiTag(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

void TOvraTag::SetNome(const std::string& AValue) {
    // "N" becomes "<n>". An empty name becomes "<>", because the check for ">" then sees the "<"
    // just added.
    std::string nome = LowerAsciiTag(platform::Trim(AValue));
    if (nome.empty() || nome.front() != '<')
        nome.insert(nome.begin(), '<');
    if (nome.back() != '>')
        nome.push_back('>');
    fpNome = std::move(nome);
}

TOvraTag& TOvraTags::New() {
    return Add(std::make_unique<TOvraTag>());
}

TOvraTag& TOvraTags::Add(std::unique_ptr<TOvraTag> ATag) {
    TOvraTag& tag = fpItens.Add(std::move(ATag));
    // Sequencia is the list's count once the tag is in it.
    tag.SetSequencia(fpItens.Count());
    return tag;
}

const TOvraTag* TOvraTags::AcharTag(const std::string& NomeTag) const {
    // Lower-cases only when needed, which spares a copy for names that are already lower-case. The
    // scan is linear and the first match wins.
    bool jaMinusculo =
        std::none_of(NomeTag.begin(), NomeTag.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const std::string procurado = jaMinusculo ? std::string() : LowerAsciiTag(NomeTag);
    const std::string& nome = jaMinusculo ? NomeTag : procurado;
    for (const auto& tag : fpItens)
        if (tag->Nome() == nome)
            return tag.get();
    return nullptr;
}

void TOvraTagProcessor::AddTags(const std::vector<std::string>& ArrayTags,
                                const std::vector<std::string>& ArrayHelpTags, bool TagEhBloco) {
    // A name added twice makes two entries, and AcharTag only ever finds the first. Help texts
    // beyond the tag list are ignored, and tags beyond the help list keep an empty help.
    for (std::size_t i = 0; i < ArrayTags.size(); ++i) {
        TOvraTag& tag = fpTags.New();
        tag.SetNome(ArrayTags[i]);
        if (i < ArrayHelpTags.size())
            tag.SetAjuda(ArrayHelpTags[i]);
        tag.SetEhBloco(TagEhBloco);
    }
}

void TOvraTagProcessor::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    AStringList.clear();
    AStringList.reserve(static_cast<std::size_t>(fpTags.Count()));
    for (int i = 0; i < fpTags.Count(); ++i) {
        const TOvraTag& tag = fpTags[i];
        std::string linha = tag.Nome();
        if (IncluiAjuda) {
            if (tag.EhBloco())
                linha += " - Bloco";
            linha += " - " + tag.Ajuda();
        }
        AStringList.push_back(std::move(linha));
    }
}

void TOvraTagProcessor::MarcarComandos(TOvraTrechos comandos) {
    fpMarcado = true;
    fpMarcados = std::move(comandos);
}

const TOvraTrechos& TOvraTagProcessor::ComandosDoConteudo() const {
    static const TOvraTrechos nenhum;
    // Outside a block callback the pointer is null, so an empty list is returned.
    return fpComandosConteudo ? *fpComandosConteudo : nenhum;
}

std::string TOvraTagProcessor::TraduzirTag(const std::string& ATag) {
    std::string traduzida;
    // An empty result makes the tag vanish from Decodificar's output, since an empty piece appends
    // nothing.
    if (ATag.empty() || fpIgnorarTags || !OnTraduzirTag)
        return traduzida;
    OnTraduzirTag(ATag, traduzida);
    return traduzida;
}

std::string TOvraTagProcessor::TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco) {
    TOvraTrechos comandos;
    return TraduzirBloco(ATag, ConteudoBloco, comandos);
}

std::string TOvraTagProcessor::TraduzirBloco(const std::string& ATag, const std::string& ConteudoBloco,
                                             TOvraTrechos& comandos) {
    comandos.clear();
    std::string resultado = ConteudoBloco;
    // These cases return the raw content, undecoded, so tags inside an <ignorar_tags> block reach
    // the output as written and get no command ranges.
    if (ATag.empty() || fpIgnorarTags || ATag == "<ignorar_tags>")
        return resultado;
    TOvraTrechos doConteudo;
    // Decoding runs before the callback check. Nested tags are therefore translated, and their
    // callbacks fire, even when there is no block callback and the raw content is returned.
    std::string decodificado = Decodificar(ConteudoBloco, &doConteudo);
    if (!OnTraduzirTagBloco)
        return resultado;
    // Clears any stale mark so that only a mark set by this block's callback counts.
    fpMarcado = false;
    fpComandosConteudo = &doConteudo;
    // Clears the pointer when the scope ends, a throw included, so ComandosDoConteudo never
    // reaches doConteudo after it is gone.
    struct Fim {
        const TOvraTrechos*& p;
        ~Fim() { p = nullptr; }
    } fim{fpComandosConteudo};
    OnTraduzirTagBloco(ATag, decodificado, resultado);
    // A mark set by the callback wins. A result equal to the decoded content keeps that content's
    // ranges. Any other result that is neither empty nor the raw content counts whole as one
    // command range: a block turned into "----" without MarcarTraducaoComoTexto gets {0, 4}, and
    // the dashes take no column.
    if (fpMarcado)
        comandos = std::move(fpMarcados);
    else if (resultado == decodificado)
        comandos = std::move(doConteudo);
    else if (resultado != ConteudoBloco && !resultado.empty())
        comandos.emplace_back(0, resultado.size());
    fpMarcado = false;
    return resultado;
}

namespace {

// The next tag at or after `p`: from the first "<" to the first ">" after it, starting at the last
// "<" in between. `s` is already in lower case.
bool ProximaTag(const std::string& s, std::size_t p, std::size_t& inicio, std::size_t& fim) {
    // In "a<b<c>d", the first "<" is at 1 and ">" is at 5, so the tag is "<c>" starting at 3, and
    // "a<b" before it is text. If no ">" follows a "<", no tag is found.
    std::size_t menor = s.find('<', p);
    if (menor == std::string::npos)
        return false;
    std::size_t maior = s.find('>', menor + 1);
    if (maior == std::string::npos)
        return false;
    inicio = s.rfind('<', maior);
    fim = maior;
    return true;
}

} // namespace

std::string TOvraTagProcessor::DecodificarTagsFormatacao(const std::string& ABinaryString) {
    return Decodificar(ABinaryString, nullptr);
}

std::string TOvraTagProcessor::Decodificar(const std::string& ABinaryString, TOvraTrechos* comandos) {
    // With translation off, the text is returned as it came and no ranges are added.
    if (!fpTraduzirTags)
        return ABinaryString;
    // Counts the nesting and restores it on every exit, so OnAdicionarBlocoResposta sees only the
    // pieces of the outermost call.
    struct Nivel {
        int& p;
        explicit Nivel(int& profundidade) : p(profundidade) { ++p; }
        ~Nivel() { --p; }
    } nivel(fpProfundidade);

    std::string saida;
    saida.reserve(ABinaryString.size() + ABinaryString.size() / 4);
    auto anexar = [&](std::string_view peca, const TOvraTrechos* trechos, bool tudoComando) {
        if (peca.empty())
            return;
        if (comandos) {
            // Ranges given relative to the piece are shifted by the output's length before the
            // append.
            if (tudoComando)
                comandos->emplace_back(saida.size(), peca.size());
            else if (trechos)
                for (const auto& [inicio, tamanho] : *trechos)
                    comandos->emplace_back(saida.size() + inicio, tamanho);
        }
        saida.append(peca);
        if (fpProfundidade == 1 && OnAdicionarBlocoResposta)
            OnAdicionarBlocoResposta(std::string(peca));
    };
    auto texto = [&](std::string_view peca) { anexar(peca, nullptr, false); };

    // Tags match without regard to case; the search runs on a lower-case copy, the plain text
    // comes from the original.
    const std::string baixa = LowerAsciiTag(ABinaryString);
    const std::string_view original(ABinaryString);
    // Closing tags known to be absent from a position on: many opening tags without their closing
    // tag must not make the text quadratic to scan.
    std::vector<std::pair<std::string, std::size_t>> semFechamento;

    std::size_t consumido = 0, inicio = 0, fim = 0;
    while (ProximaTag(baixa, consumido, inicio, fim)) {
        texto(original.substr(consumido, inicio - consumido));
        std::string tag = baixa.substr(inicio, fim - inicio + 1);
        std::size_t depois = fim + 1;
        const TOvraTag* registrada = fpTags.AcharTag(tag);
        if (!registrada) {
            // An unregistered tag goes out as text, in its lower-case form.
            texto(tag);
        } else if (!registrada->EhBloco()) {
            fpMarcado = false;
            std::string traduzida = TraduzirTag(tag);
            if (fpMarcado) {
                TOvraTrechos marcados = std::move(fpMarcados);
                fpMarcado = false;
                anexar(traduzida, &marcados, false);
            } else {
                anexar(traduzida, nullptr, true);
            }
        } else {
            std::string fechamento = "</" + tag.substr(1);
            std::size_t achou = std::string::npos;
            auto ausente = std::find_if(semFechamento.begin(), semFechamento.end(),
                                        [&](const auto& par) { return par.first == fechamento; });
            // Each closing name is searched for at most once while it is missing. The position the
            // search failed from is kept, and later openings, which come after it, skip the
            // search. So a thousand "<ad>" with no "</ad>" cost one scan, not a thousand.
            if (ausente == semFechamento.end() || depois < ausente->second) {
                achou = baixa.find(fechamento, depois);
                if (achou == std::string::npos) {
                    if (ausente == semFechamento.end())
                        semFechamento.emplace_back(fechamento, depois);
                    else
                        ausente->second = depois;
                }
            }
            if (achou != std::string::npos) {
                // The first closing tag ends the block: blocks of one name do not nest.
                TOvraTrechos doBloco;
                std::string traduzido =
                    TraduzirBloco(tag, ABinaryString.substr(depois, achou - depois), doBloco);
                anexar(traduzido, &doBloco, false);
                depois = achou + fechamento.size();
            }
            // Without its closing tag the opening tag is dropped and what follows is read as text.
        }
        consumido = depois;
    }
    // Whatever follows the last tag, or the whole text if there is no tag, is plain text.
    texto(original.substr(consumido));
    return saida;
}
