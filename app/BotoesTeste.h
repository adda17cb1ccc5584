#pragma once

// The test buttons: the TEF communication test, the printer's test page and its port list, the PIN
// pad's message and CPF, the TEF log's file, and printing the print-out area again.

#include "Interacao.h"
#include "TelaPrincipal.h"

#include "device/OvraPortasImpressora.h"

#include <string>
#include <vector>

class TQuendoApp;

class TBotoesTeste {
public:
    TBotoesTeste(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela);
    TBotoesTeste(const TBotoesTeste&) = delete;
    TBotoesTeste& operator=(const TBotoesTeste&) = delete;

    // "Testar TEF": the communication test; the TEF API is left as it was found.
    void TestarTEF();
    // "Testar": the printer's test page.
    void TestarPosPrinter();
    // The port list: the ports found (serial, parallel, USB, spooler, Bluetooth), then three examples.
    std::vector<TOvraPortaImpressora> AcharPortasImpressora();
    void MensagemPinPad();
    void SolicitarCPF();
    // The file the "..." button beside the TEF log's name opens: a name with a folder in it as it
    // is, a bare name beside the program.
    std::string CaminhoArquivoLog(const std::string& texto) const;
    // "Imprimir": prints the print-out area's text again.
    void ImprimirSaida(const std::string& texto);

private:
    TQuendoApp& fApp;
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
};
