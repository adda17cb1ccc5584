#pragma once

// Helpers of the printer tests: bytes written as hex, a printer whose output is kept in memory,
// and a scripted printer that answers requests on the far end of a real port.

#include "posprinter/OvraPosPrinter.h"

#include <atomic>
#include <cstdio>
#include <functional>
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

// Answers requests as a printer would: each request in the script gets its answers in turn (the
// last one again when they run out); an empty answer is silence. Runs on its own thread over the
// far end of a real port.
class ImpressoraRoteirizada {
public:
    using Roteiro = std::vector<std::pair<std::string, std::vector<std::string>>>;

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
                if (!respostas[vez].empty())
                    fEscrever(respostas[vez]);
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

} // namespace testeimpressora
