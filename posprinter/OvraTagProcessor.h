#pragma once

#include "platform/OvraListaObjetos.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One tag of the language, as written in the text: "<n>", "</corte>".
class TOvraTag {
public:
    const std::string& Nome() const { return fpNome; }
    // Trimmed, ASCII letters lower-cased, "<" and ">" added where missing.
    void SetNome(const std::string& AValue);
    const std::string& Ajuda() const { return fpAjuda; }
    void SetAjuda(const std::string& AValue) { fpAjuda = AValue; }
    bool EhBloco() const { return fpEhBloco; }
    void SetEhBloco(bool AValue) { fpEhBloco = AValue; }
    int Sequencia() const { return fpSequencia; }
    void SetSequencia(int AValue) { fpSequencia = AValue; }
    int Tamanho() const { return static_cast<int>(fpNome.size()); }

private:
    std::string fpNome;
    std::string fpAjuda;
    bool fpEhBloco = false;
    int fpSequencia = 0;
};

// The registered tags, in the order they were added; the list owns them.
class TOvraTags {
public:
    TOvraTag& New();
    TOvraTag& Add(std::unique_ptr<TOvraTag> ATag);
    // The first tag whose name is NomeTag (compared in lower case), or nullptr.
    const TOvraTag* AcharTag(const std::string& NomeTag) const;

    int Count() const { return fpItens.Count(); }
    const TOvraTag& operator[](int indice) const { return fpItens[indice]; }
    TOvraTag& operator[](int indice) { return fpItens[indice]; }
    void Clear() { fpItens.Clear(); }

private:
    TOvraListaObjetos<TOvraTag> fpItens;
};

// Byte ranges {start, length} of a translated text that are printer commands: they take no
// column on paper. An alignment block measures and cuts its content around them.
using TOvraTrechos = std::vector<std::pair<std::size_t, std::size_t>>;

using TOvraTagTraduzirEvent = std::function<void(const std::string& ATag, std::string& TagTraduzida)>;
using TOvraTagTraduzirBlocoEvent = std::function<void(
    const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido)>;
using TOvraTagAdicionarBlocoEvent = std::function<void(const std::string& ConteudoBloco)>;

// Finds tags in a byte string and asks its callbacks what replaces each one. Knows nothing of
// printers.
class TOvraTagProcessor {
public:
    TOvraTags& Tags() { return fpTags; }
    const TOvraTags& Tags() const { return fpTags; }

    bool IgnorarTags() const { return fpIgnorarTags; }
    void SetIgnorarTags(bool AValue) { fpIgnorarTags = AValue; }
    bool TraduzirTags() const { return fpTraduzirTags; }
    void SetTraduzirTags(bool AValue) { fpTraduzirTags = AValue; }

    TOvraTagTraduzirEvent OnTraduzirTag;
    TOvraTagTraduzirBlocoEvent OnTraduzirTagBloco;
    TOvraTagAdicionarBlocoEvent OnAdicionarBlocoResposta;

    // One tag per name; the help text where the help list has an entry for it.
    void AddTags(const std::vector<std::string>& ArrayTags, const std::vector<std::string>& ArrayHelpTags,
                 bool TagEhBloco);
    // One line per tag: "<e> - Liga Expandido", "<ad> - Bloco - Texto Alinhado a Direita".
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const;

    std::string DecodificarTagsFormatacao(const std::string& ABinaryString);
    std::string TraduzirTag(const std::string& ATag);
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco);

    // For the callbacks, while they run. By default a tag's whole translation counts as printer
    // commands, and a block translated to exactly its decoded content keeps that content's ranges.
    // A translation that prints text (a rule of dashes) says so; one that mixes text and commands
    // gives its command ranges.
    void MarcarTraducaoComoTexto() { MarcarComandos({}); }
    void MarcarComandos(TOvraTrechos comandos);
    // The command ranges of the content handed to OnTraduzirTagBloco.
    const TOvraTrechos& ComandosDoConteudo() const;

private:
    std::string Decodificar(const std::string& ABinaryString, TOvraTrechos* comandos);
    std::string TraduzirBloco(const std::string& ATag, const std::string& ConteudoBloco,
                              TOvraTrechos& comandos);

    TOvraTags fpTags;
    bool fpIgnorarTags = false;
    bool fpTraduzirTags = true;
    int fpProfundidade = 0;
    bool fpMarcado = false;
    TOvraTrechos fpMarcados;
    const TOvraTrechos* fpComandosConteudo = nullptr;
};

// ASCII letters only; bytes above 127 stay as they are.
std::string LowerAsciiTag(std::string_view s);
