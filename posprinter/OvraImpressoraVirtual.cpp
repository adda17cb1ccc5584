#include "OvraImpressoraVirtual.h"

#include "OvraEscPosBytes.h"
#include "OvraPreview.h"
#include "device/OvraDevice.h"
#include "device/OvraDeviceTCP.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SerialPort.h"
#include "platform/TcpListener.h"
#include "platform/TcpSocket.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace preview {

using namespace escpos::controle;

namespace {

// How long a wait lasts before the stop request is looked at again.
constexpr int kEsperaMs = 100;

// GS I's text answers: a header byte, the text, a NUL.
std::string TextoDeId(const std::string& texto) {
    return "_" + texto + std::string(1, '\0');
}

} // namespace

std::string TOvraRespostasDeStatus::Resposta(Estado pedido, unsigned char n) const {
    auto byte = [](unsigned char b) { return std::string(1, static_cast<char>(b)); };
    if (pedido == DepoisDeDleEot) {
        // Bits 1 and 4 are always set, 0 and 7 always clear; the rest say nothing is wrong. In the
        // printer status, bit 2 is the drawer connector's pin 3, high with no drawer open.
        switch (n) {
        case 1:
            return byte(0x16);
        case 2: // offline causes: cover closed, feed button released, paper there, no error
        case 3: // error causes: none
        case 4: // roll paper sensor: paper present, not near its end
            return byte(0x12);
        default:
            return {};
        }
    }
    if (pedido == DepoisDeGsR) {
        switch (n) {
        case 1:
        case '1':
            return byte(0x00); // paper present and not near its end
        case 2:
        case '2':
            return byte(0x01); // the drawer connector's pin 3 high
        default:
            return {};
        }
    }
    // GS I. The one-byte IDs keep bits 4 and 7 clear, which tells them from status bytes.
    switch (n) {
    case 1:
    case '1':
        return byte(0x40); // model
    case 2:
    case '2':
        return byte(0x02); // type: an autocutter, no two-byte characters, no customer display
    case 3:
    case '3':
        return byte(0x01); // version
    case 'A':
        return TextoDeId("1.00");
    case 'B':
        return TextoDeId(kFabricanteVirtual);
    case 'C':
        return TextoDeId(kModeloVirtual);
    case 'D':
        return TextoDeId("QV00000001");
    default:
        return {};
    }
}

std::string TOvraRespostasDeStatus::Responder(std::string_view bytes) {
    std::string respostas;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (fEstado) {
        case DepoisDeDle:
            if (b == EOT) {
                fEstado = DepoisDeDleEot;
                continue;
            }
            break;
        case DepoisDeGs:
            if (b == 'I') {
                fEstado = DepoisDeGsI;
                continue;
            }
            if (b == 'r') {
                fEstado = DepoisDeGsR;
                continue;
            }
            break;
        case DepoisDeDleEot:
        case DepoisDeGsI:
        case DepoisDeGsR:
            respostas += Resposta(fEstado, b);
            fEstado = Livre;
            continue;
        case Livre:
            break;
        }
        // A byte that does not go on with a request may start one.
        fEstado = b == DLE ? DepoisDeDle : b == GS ? DepoisDeGs : Livre;
    }
    return respostas;
}

std::string ProximoRecibo(const std::string& pasta) {
    long maior = 0;
    for (const std::string& nome : platform::ListFiles(pasta, "recibo-*.png")) {
        const std::string numero = nome.substr(7, nome.size() - 11);
        if (!numero.empty() && numero.size() <= 9 && platform::AllDigits(numero))
            maior = std::max(maior, std::stol(numero));
    }
    char nome[32];
    std::snprintf(nome, sizeof nome, "recibo-%04ld.png", maior + 1);
    return nome;
}

struct TOvraImpressoraVirtual::Portas {
    platform::TcpListener ouvinte;
    std::string host;
    TOvraDevice serial;
};

TOvraImpressoraVirtual::TOvraImpressoraVirtual(std::string porta, std::string pasta,
                                               TOvraPreviewOpcoes opcoes, std::string parametrosSerial)
    : fPortas(std::make_unique<Portas>()), fPorta(std::move(porta)), fPasta(std::move(pasta)),
      fOpcoes(opcoes), fParametrosSerial(std::move(parametrosSerial)) {}

TOvraImpressoraVirtual::~TOvraImpressoraVirtual() = default;

void TOvraImpressoraVirtual::Abrir() {
    platform::CreateDirectories(fPasta);
    TOvraDevice& serial = fPortas->serial;
    const TOvraDeviceType tipo = serial.DeduzirTipoPorta(fPorta);
    const std::string prefixo = platform::UpperAscii(fPorta.substr(0, 8));
    fTcp = tipo == dtTCP;
    if (fTcp) {
        const TOvraEnderecoTCP endereco = SepararEnderecoTCP(fPorta);
        const bool portaValida = !endereco.Porta.empty() && endereco.Porta.size() <= 5 &&
                                 platform::AllDigits(endereco.Porta) && std::stol(endereco.Porta) <= 65535;
        if (endereco.Host.empty() || !portaValida)
            throw std::runtime_error("not a TCP address to listen on: " + fPorta +
                                     " (TCP:host:port, port 0 for any free one)");
        fPortas->host = endereco.Host;
        fPortas->ouvinte.Listen(endereco.Host, endereco.Porta);
        return;
    }
    // A serial port by any of the names the printer ports take; a path the printer ports would take
    // for a file (a link to a pseudo-terminal) is opened as a serial port all the same.
    if ((tipo != dtSerial && tipo != dtFile) || prefixo.rfind("FILE:", 0) == 0 ||
        prefixo.rfind("PREVIEW:", 0) == 0)
        throw std::runtime_error("cannot listen on " + fPorta +
                                 ": a virtual printer listens on TCP:host:port "
                                 "or on a serial port");
    serial.SetPorta(fPorta);
    serial.SetDeviceType(dtSerial);
    if (!fParametrosSerial.empty())
        serial.SetParamsString(fParametrosSerial);
    serial.Ativar();
}

std::string TOvraImpressoraVirtual::Endereco() const {
    if (!fTcp)
        return fPorta;
    const std::string& host = fPortas->host;
    return "TCP:" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(fPortas->ouvinte.Port());
}

std::string TOvraImpressoraVirtual::Terminar(const std::string& bytes, std::size_t descartados) {
    const std::string recebidos = std::to_string(bytes.size() + descartados) + " bytes";
    const TOvraPreviewImagem imagem = RenderizarEscPos(bytes, fOpcoes);
    const bool emBranco = imagem.Marcas.empty() && std::all_of(imagem.Pontos.begin(), imagem.Pontos.end(),
                                                               [](auto b) { return b == 0; });
    if (emBranco)
        return "(nothing to draw): " + recebidos;
    const std::string caminho = platform::IncludeTrailingPathDelimiter(fPasta) + ProximoRecibo(fPasta);
    GravarPreviewPng(imagem, caminho);
    std::string linha = caminho + ": " + recebidos;
    if (imagem.BytesNaoDesenhados > 0)
        linha += " (the paper ends at " + std::to_string(kAlturaMaxima) + " dot rows: the last " +
                 std::to_string(imagem.BytesNaoDesenhados) + " are not drawn)";
    if (descartados > 0)
        linha += " (the last " + std::to_string(descartados) + " were not kept: a job draws at most " +
                 std::to_string(kMaximoPorTrabalho) + ")";
    return linha;
}

void TOvraImpressoraVirtual::Servir(const std::function<bool()>& parar,
                                    const std::function<void(const std::string&)>& relatar) {
    if (fTcp)
        ServirTcp(parar, relatar);
    else
        ServirSerial(parar, relatar);
}

namespace {

// The bytes of a job as they come: kept up to the limit, counted beyond it.
struct Trabalho {
    std::string bytes;
    std::size_t descartados = 0;
    TOvraRespostasDeStatus respostas;

    // Takes what came and returns the answers it calls for.
    std::string Receber(const std::string& chegou) {
        const std::size_t cabe =
            std::min(chegou.size(), TOvraImpressoraVirtual::kMaximoPorTrabalho -
                                        std::min(bytes.size(), TOvraImpressoraVirtual::kMaximoPorTrabalho));
        bytes.append(chegou, 0, cabe);
        descartados += chegou.size() - cabe;
        return respostas.Responder(chegou);
    }
    bool Vazio() const { return bytes.empty() && descartados == 0; }
};

bool TempoEsgotado(const platform::PlatformError& e) {
    return e.Codigo() == std::errc::timed_out;
}

} // namespace

void TOvraImpressoraVirtual::ServirTcp(const std::function<bool()>& parar,
                                       const std::function<void(const std::string&)>& relatar) {
    while (!parar()) {
        platform::TcpSocket cliente;
        if (!fPortas->ouvinte.Accept(cliente, kEsperaMs))
            continue;
        Trabalho trabalho;
        while (!parar()) {
            std::string chegou;
            try {
                chegou = cliente.RecvPacket(kEsperaMs);
            } catch (const platform::PlatformError& e) {
                if (TempoEsgotado(e))
                    continue;
                break; // the program closed the connection (or dropped it): the job is over
            }
            const std::string respostas = trabalho.Receber(chegou);
            if (!respostas.empty()) {
                try {
                    cliente.Send(respostas);
                } catch (const platform::PlatformError&) {
                    // A program that went away without reading its answer ends its job.
                    break;
                }
            }
        }
        std::error_code ignorado;
        cliente.Close(ignorado);
        if (!trabalho.Vazio())
            relatar(Terminar(trabalho.bytes, trabalho.descartados));
    }
}

void TOvraImpressoraVirtual::ServirSerial(const std::function<bool()>& parar,
                                          const std::function<void(const std::string&)>& relatar) {
    TOvraDevice& dispositivo = fPortas->serial;
    platform::SerialPort& porta = dispositivo.Serial();
    platform::Clock& relogio = platform::CurrentClock();
    Trabalho trabalho;
    std::uint64_t ultimoByte = 0;
    auto terminar = [&] {
        if (!trabalho.Vazio())
            relatar(Terminar(trabalho.bytes, trabalho.descartados));
        trabalho = Trabalho();
    };
    try {
        while (!parar()) {
            int espera = kEsperaMs;
            if (!trabalho.Vazio()) {
                const std::uint64_t agora = relogio.Ticks();
                if (agora - ultimoByte >= static_cast<std::uint64_t>(kPausaSerialMs)) {
                    terminar();
                    continue;
                }
                espera = std::min<int>(espera, static_cast<int>(ultimoByte + kPausaSerialMs - agora));
            }
            std::string chegou;
            try {
                chegou = porta.RecvPacket(espera);
            } catch (const platform::SerialError& e) {
                if (TempoEsgotado(e))
                    continue;
                throw;
            }
            ultimoByte = relogio.Ticks();
            const std::string respostas = trabalho.Receber(chegou);
            if (!respostas.empty())
                dispositivo.EnviaString(respostas);
        }
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
}

} // namespace preview
