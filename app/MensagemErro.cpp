/*
 * Turns an exception into the text shown to the operator. Only platform errors are rewritten: the
 * message is split at its last ": " into a lead and the system's reason. The lead's English prefix
 * is then looked up in a table and replaced by its Portuguese counterpart, while the rest of the
 * lead and the reason stay as they were. The table is scanned in order and the first prefix that
 * matches wins. That is why a longer prefix must come before any shorter one that starts it.
 */
#include "MensagemErro.h"

#include "platform/PlatformError.h"

#include <string_view>

namespace {

// The platform layer's leads, "cannot " + what it was doing, and the same in Portuguese; a longer
// lead comes before a shorter one that starts it.
struct Acao {
    // The English prefix as the platform layer writes it, and its replacement; a prefix that text
    // follows keeps its trailing space in both languages.
    std::string_view ingles, portugues;
};
constexpr Acao kAcoes[] = {
    {"cannot connect to ", "Não foi possível conectar a "},
    {"cannot send to ", "Não foi possível enviar dados para "},
    {"cannot read from ", "Não foi possível ler de "},
    {"cannot write to ", "Não foi possível gravar em "},
    {"cannot append to ", "Não foi possível acrescentar a "},
    {"cannot count the input of ", "Não foi possível contar os dados recebidos de "},
    {"cannot set the rate of ", "Não foi possível definir a velocidade de "},
    {"cannot set RTS on ", "Não foi possível ligar o RTS de "},
    {"cannot set DTR on ", "Não foi possível ligar o DTR de "},
    {"cannot read CTS of ", "Não foi possível ler o CTS de "},
    {"cannot configure ", "Não foi possível configurar "},
    {"cannot open folder of ", "Não foi possível abrir a pasta de "},
    {"cannot flush folder of ", "Não foi possível gravar a pasta de "},
    {"cannot create folder ", "Não foi possível criar a pasta "},
    {"cannot read the current folder", "Não foi possível ler a pasta atual"},
    {"cannot list the printers", "Não foi possível listar as impressoras"},
    {"cannot list the Bluetooth devices", "Não foi possível listar os dispositivos Bluetooth"},
    {"cannot list USB devices", "Não foi possível listar os dispositivos USB"},
    {"cannot list ", "Não foi possível listar "},
    {"cannot reach the system bus", "Não foi possível acessar o barramento do sistema"},
    {"cannot reach USB", "Não foi possível acessar o USB"},
    {"cannot start a document on ", "Não foi possível iniciar um documento em "},
    {"cannot start a document", "Não foi possível iniciar um documento"},
    {"cannot finish the document on ", "Não foi possível concluir o documento em "},
    {"cannot open ", "Não foi possível abrir "},
    {"cannot close ", "Não foi possível fechar "},
    {"cannot read ", "Não foi possível ler "},
    {"cannot write ", "Não foi possível gravar "},
    {"cannot delete ", "Não foi possível apagar "},
    {"cannot rename ", "Não foi possível renomear "},
    {"cannot convert from code page ", "Não foi possível converter da página de código "},
};

} // namespace

std::string MensagemParaOperador(const std::exception& e) {
    // Any exception that is not a platform error returns its message unchanged.
    const auto* sistema = dynamic_cast<const platform::PlatformError*>(&e);
    const std::string mensagem = e.what();
    if (sistema == nullptr)
        return mensagem;
    // The system's reason is what follows the last ": " (the place itself may hold colons, as an
    // address and its port do).
    const std::size_t separador = mensagem.rfind(": ");
    // With no ": " at all, the whole message is the lead and the reason is empty.
    const std::string_view lead = separador == std::string::npos
                                      ? std::string_view(mensagem)
                                      : std::string_view(mensagem).substr(0, separador);
    // The reason keeps its ": ", so the rebuilt text reads as before. Example: "cannot open a.ini:
    // No such file" gives the lead "cannot open a.ini" and the reason ": No such file", rebuilt as
    // "Não foi possível abrir a.ini: No such file".
    const std::string_view motivo =
        separador == std::string::npos ? std::string_view() : std::string_view(mensagem).substr(separador);
    // First match wins: "cannot list the printers" is tried before "cannot list ", and "cannot
    // open folder of " before "cannot open ".
    for (const Acao& a : kAcoes)
        if (lead.starts_with(a.ingles))
            return std::string(a.portugues) + std::string(lead.substr(a.ingles.size())) + std::string(motivo);
    // A lead this table does not know yet still reads as the system's failure.
    return lead.starts_with("cannot ") ? "Falha do sistema: " + mensagem : mensagem;
}
