#pragma once

// Helpers of the printer tests: bytes written as hex, a printer whose output is kept in memory,
// and a scripted printer that answers requests on the far end of a real port.

#include "posprinter/OvraPosPrinter.h"
#include "tests/posprinter/GanchoDeTeste.h"
#include "tests/support/Loopback.h"
#ifndef _WIN32
#include "tests/support/PseudoTerminal.h"
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testeimpressora {

// "1B 21 08" -> the three bytes.
inline std::string H(const std::string& hex) {
    std::string r;
    std::size_t i = 0;
    while (i < hex.size()) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        r += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return r;
}

// Bytes as hex, with printable text kept readable: "1B 21 08 'ab'".
inline std::string Hex(const std::string& bytes) {
    std::string r;
    bool texto = false;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        bool imprimivel = b >= 32 && b < 127;
        if (imprimivel && texto) {
            r.insert(r.size() - 1, 1, c);
            continue;
        }
        if (!r.empty())
            r += ' ';
        if (imprimivel) {
            r += '\'';
            r += c;
            r += '\'';
            texto = true;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02X", b);
            r += buf;
            texto = false;
        }
    }
    return r;
}

// A printer on the "NULL" port whose every transmission is kept, in order.
struct ImpressoraEmMemoria {
    TOvraPosPrinter p;
    std::vector<std::string> enviados;

    explicit ImpressoraEmMemoria(TOvraPosPrinterModelo modelo = ppEscPosEpson) {
        p.SetModelo(modelo);
        p.SetPorta("NULL");
        p.OnEnviarStringDevice = [this](const std::string& s, bool& tratado) {
            enviados.push_back(s);
            tratado = true;
        };
    }
    std::string Tudo() const {
        std::string r;
        for (const auto& s : enviados)
            r += s;
        return r;
    }
    // What the tag text turns into, past the initialisation that the first output carries.
    std::string Imprimir(const std::string& texto) {
        if (!p.Ativo())
            p.Ativar();
        if (!p.Inicializada())
            p.Inicializar();
        enviados.clear();
        p.Imprimir(texto);
        return Tudo();
    }
};

// One answer of a scripted printer: its bytes (empty is silence), sent after a delay when late.
struct Resposta {
    std::string bytes;
    int atrasoMs = 0;

    Resposta(std::string b) : bytes(std::move(b)) {}
    Resposta(const char* b) : bytes(b) {}
    Resposta(std::string b, int atraso) : bytes(std::move(b)), atrasoMs(atraso) {}
};
inline Resposta Atrasada(int ms, std::string bytes) {
    return Resposta(std::move(bytes), ms);
}

// Answers requests as a printer would: each request in the script gets its answers in turn (the
// last one again when they run out); an empty answer is silence. Runs on its own thread over the
// far end of a real port.
class ImpressoraRoteirizada {
public:
    using Roteiro = std::vector<std::pair<std::string, std::vector<Resposta>>>;

    ImpressoraRoteirizada(std::function<std::string()> lerByte,
                          std::function<void(const std::string&)> escrever, Roteiro roteiro,
                          std::function<void()> antes = {}, bool fimQuandoVazio = false)
        : fLer(std::move(lerByte)), fEscrever(std::move(escrever)), fRoteiro(std::move(roteiro)),
          fFimQuandoVazio(fimQuandoVazio) {
        fVezes.assign(fRoteiro.size(), 0);
        fThread = std::thread([this, antes = std::move(antes)] {
            try {
                if (antes)
                    antes();
                Rodar();
            } catch (...) {
                // The port went away: the test is over.
            }
        });
    }
    ~ImpressoraRoteirizada() { Parar(); }
    ImpressoraRoteirizada(const ImpressoraRoteirizada&) = delete;
    ImpressoraRoteirizada& operator=(const ImpressoraRoteirizada&) = delete;

    void Parar() {
        fParar = true;
        if (fThread.joinable())
            fThread.join();
    }
    std::vector<std::string> Pedidos() {
        std::lock_guard<std::mutex> trava(fTrava);
        return fPedidos;
    }

private:
    void Rodar() {
        std::string recebido;
        while (true) {
            std::string b = fLer();
            if (b.empty()) {
                if (fParar || fFimQuandoVazio)
                    return;
                continue;
            }
            recebido += b;
            for (std::size_t i = 0; i < fRoteiro.size(); ++i) {
                const std::string& pedido = fRoteiro[i].first;
                if (recebido.size() < pedido.size() ||
                    recebido.compare(recebido.size() - pedido.size(), pedido.size(), pedido) != 0)
                    continue;
                const auto& respostas = fRoteiro[i].second;
                std::size_t vez = std::min(fVezes[i]++, respostas.size() - 1);
                {
                    std::lock_guard<std::mutex> trava(fTrava);
                    fPedidos.push_back(pedido);
                }
                const Resposta& r = respostas[vez];
                if (r.atrasoMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(r.atrasoMs));
                if (!r.bytes.empty())
                    fEscrever(r.bytes);
                recebido.clear();
                break;
            }
        }
    }

    std::function<std::string()> fLer;
    std::function<void(const std::string&)> fEscrever;
    Roteiro fRoteiro;
    // A reader that returns nothing only when the peer is gone (a socket).
    bool fFimQuandoVazio;
    std::vector<std::size_t> fVezes;
    std::vector<std::string> fPedidos;
    std::mutex fTrava;
    std::atomic<bool> fParar{false};
    std::thread fThread;
};

#ifndef _WIN32 // no pseudo-terminals on Windows
// The printer on the main end of a pseudo-terminal; the component opens the other end as a serial
// port. Silence costs the time-out.
struct NoTerminal {
    testsupport::PseudoTerminal pty;
    TOvraPosPrinter p;
    std::unique_ptr<ImpressoraRoteirizada> impressora;

    explicit NoTerminal(ImpressoraRoteirizada::Roteiro roteiro, TOvraPosPrinterModelo modelo = ppEscPosEpson,
                        int tempoMs = 400) {
        impressora = std::make_unique<ImpressoraRoteirizada>(
            [this] { return pty.Ler(1, 20); }, [this](const std::string& s) { pty.Escrever(s); },
            std::move(roteiro));
        p.SetModelo(modelo);
        p.SetPorta(pty.Nome());
        p.Device().SetTimeOutMilissegundos(tempoMs); // room for a loaded machine
    }
    ~NoTerminal() {
        p.Desativar();
        impressora->Parar();
    }
};

#endif

// The printer behind a TCP listener on the loopback; the component connects to it when activated.
struct NaRede {
    testsupport::Loopback ouvinte;
    std::unique_ptr<ImpressoraRoteirizada> impressora;
    TOvraPosPrinter p;

    explicit NaRede(ImpressoraRoteirizada::Roteiro roteiro, TOvraPosPrinterModelo modelo = ppEscPosEpson) {
        impressora = std::make_unique<ImpressoraRoteirizada>(
            [this] { return ouvinte.Ler(1); }, [this](const std::string& s) { ouvinte.Escrever(s); },
            std::move(roteiro), [this] { ouvinte.Aceitar(); }, true);
        p.SetModelo(modelo);
        p.SetPorta("TCP:127.0.0.1:" + ouvinte.PortaTexto());
    }
    ~NaRede() {
        p.Desativar();
        impressora->Parar();
    }
};

// The printer behind the hook port, as a maker's library hands it over (through the tests' own
// hook): an answer may stop short, and a read takes what there is. Answers in the calling thread;
// use with a test clock, or every silence sleeps through the time-out.
struct NoGancho {
    TOvraPosPrinter p;
    ImpressoraRoteirizada::Roteiro roteiro;
    std::vector<std::size_t> vezes;
    std::string pendente;
    std::vector<std::string> pedidos;

    explicit NoGancho(ImpressoraRoteirizada::Roteiro r, TOvraPosPrinterModelo modelo = ppEscPosEpson)
        : roteiro(std::move(r)), vezes(roteiro.size(), 0) {
        TGanchoDeTeste::Ligar(
            {modelo,
             [this](const std::string& enviado) {
                 for (std::size_t i = 0; i < roteiro.size(); ++i) {
                     const std::string& pedido = roteiro[i].first;
                     if (enviado.size() < pedido.size() ||
                         enviado.compare(enviado.size() - pedido.size(), pedido.size(), pedido) != 0)
                         continue;
                     const auto& respostas = roteiro[i].second;
                     pedidos.push_back(pedido);
                     pendente = respostas[std::min(vezes[i]++, respostas.size() - 1)].bytes;
                     return;
                 }
             },
             [this](int n) {
                 std::string lido = pendente.substr(0, static_cast<std::size_t>(n));
                 pendente.erase(0, lido.size());
                 return lido;
             }});
        p.SetModelo(modelo);
        p.SetPorta("DLL:GANCHO");
    }
};

} // namespace testeimpressora
