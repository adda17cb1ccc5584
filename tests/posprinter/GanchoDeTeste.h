#pragma once

// A hook of the tests' own, registered as the maker "GANCHO": the printer attaches it to a
// "DLL:GANCHO" port through the same registry as the makers' hooks, and it hands the port's traffic
// to the test. It switches the printer to the model the test asks for, so any command set can be
// driven through a hook port.

#include "posprinter/OvraEscPosHook.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace testeimpressora {

class TGanchoDeTeste : public TOvraPosPrinterHook {
public:
    struct Ligacao {
        TOvraPosPrinterModelo modelo = ppEscPosEpson;
        std::function<void(const std::string& AData)> escrever;
        std::function<std::string(int NumBytes)> ler;
    };

    // The next hooks created talk to this: one printer on a hook port at a time.
    static void Ligar(Ligacao ligacao) {
        Atual() = std::move(ligacao);
        RegistrarHook({"TGanchoDeTeste", "GANCHO", "", [] { return std::make_unique<TGanchoDeTeste>(); }});
    }

    TGanchoDeTeste() : fLigacao(Atual()) {
        fPrinterName = "GANCHO";
        fPosPrinterModel = fLigacao.modelo;
    }
    ~TGanchoDeTeste() override { ShutdownSemErros(); }

    std::string ClassName() const override { return "TGanchoDeTeste"; }
    void WriteData(const std::string& AData) override {
        TOvraPosPrinterHook::WriteData(AData);
        if (fLigacao.escrever)
            fLigacao.escrever(AData);
    }
    std::string ReadData(int NumBytes, int ATimeOut) override {
        TOvraPosPrinterHook::ReadData(NumBytes, ATimeOut);
        return fLigacao.ler ? fLigacao.ler(NumBytes) : std::string();
    }

private:
    static Ligacao& Atual() {
        static Ligacao ligacao;
        return ligacao;
    }
    Ligacao fLigacao;
};

} // namespace testeimpressora
