// The printer's side of the makers' library hooks: which hook a "DLL" port gets at activation, and
// the device callbacks that carry the port's traffic through it.

#include "OvraEscPosHook.h"
#include "OvraPosPrinter.h"
#include "platform/Text.h"

#include <algorithm>

void TOvraPosPrinter::RemoverHook() {
    // The device callbacks hold a reference to the hook object, so they are cleared before the
    // hook is destroyed. Otherwise the device would be left pointing at a freed object.
    fpDevice->SetHookAtivar(nullptr);
    fpDevice->SetHookDesativar(nullptr);
    fpDevice->SetHookEnviaString(nullptr);
    fpDevice->SetHookLeString(nullptr);
    fpHook.reset();
}

void TOvraPosPrinter::ConfigurarHook() {
    if (fpDevice->DeviceType() != dtHook) {
        RemoverHook();
        return;
    }
    const std::string& porta = fpDevice->Porta();
    const auto doisPontos = porta.find(':');
    // The brand is the text after the first ':' in the port, trimmed and uppercased, so "DLL:
    // epson" gives "EPSON". With no ':' the brand is empty and is found by probing below.
    std::string marca = doisPontos == std::string::npos
                            ? std::string()
                            : platform::UpperAscii(platform::Trim(porta.substr(doisPontos + 1)));
    const auto& classes = HooksRegistrados();
    if (marca.empty()) {
        // The first registered hook whose library can start is chosen, so registration order
        // decides between several.
        const auto achou = std::find_if(classes.begin(), classes.end(),
                                        [](const TOvraPosPrinterHookClass& c) { return c.CanInitilize(); });
        if (achou == classes.end())
            throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
        marca = achou->Brand;
    }
    if (fpHook) {
        // The same brand already attached is kept as is, with no reinitialisation.
        if (fpHook->PrinterName() == marca)
            return;
        RemoverHook();
    }
    const auto classe = std::find_if(classes.begin(), classes.end(),
                                     [&](const TOvraPosPrinterHookClass& c) { return c.Brand == marca; });
    if (classe == classes.end())
        throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");
    fpHook = classe->Criar();
    // The printer model follows the hook's model before Init runs.
    SetModelo(fpHook->PosPrinterModel());
    try {
        fpHook->Init();
    } catch (...) {
        // A hook that cannot start is not left attached: the next activation tries afresh.
        fpHook.reset();
        throw;
    }
    // The callbacks are installed only after Init succeeds, so a failed start leaves none pointing
    // at the discarded hook. They capture a reference that stays valid only while fpHook owns this
    // hook, which is why RemoverHook clears them before any reset.
    TOvraPosPrinterHook& hook = *fpHook;
    fpDevice->SetHookAtivar([&hook](const std::string& APorta, const std::string&) { hook.Open(APorta); });
    fpDevice->SetHookDesativar([&hook](const std::string&) { hook.Close(); });
    fpDevice->SetHookEnviaString([&hook](const std::string& AString) { hook.WriteData(AString); });
    fpDevice->SetHookLeString([&hook](int NumBytes, int ATimeOut, std::string& Retorno) {
        Retorno = hook.ReadData(NumBytes, ATimeOut);
    });
}
