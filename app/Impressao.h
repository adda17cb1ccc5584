#pragma once

// The print-out area and the receipt printer: what is printed shows in the area and, with the
// printer active, goes to it; the TEF library's copies; in "config" the preview of the bytes the
// printer was sent.

#include "Interacao.h"
#include "TelaPrincipal.h"

#include "posprinter/OvraPosPrinter.h"
#include "tef/OvraTEFAPI.h"

#include <string>

class TQuendoApp;

// While it lives the printer takes no image from a file: for printing text that came from outside
// the program, whose tags must never make it open a file of this machine.
class SemImagensDeArquivo {
public:
    explicit SemImagensDeArquivo(TOvraPosPrinter& impressora);
    ~SemImagensDeArquivo();
    SemImagensDeArquivo(const SemImagensDeArquivo&) = delete;
    SemImagensDeArquivo& operator=(const SemImagensDeArquivo&) = delete;

private:
    TOvraPosPrinter& fImpressora;
    bool fAntes;
};

class TImpressao {
public:
    // Sets the printer's bar-code and QR defaults; in "config" the bytes the printer hands its device
    // join the preview's paper.
    TImpressao(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela);
    TImpressao(const TImpressao&) = delete;
    TImpressao& operator=(const TImpressao&) = delete;

    // The printer with the configuration's model, code page, port and spacing, then activated.
    void AtivarPosPrinter();
    // Shows the text in the print-out area and, with the printer active, prints it.
    void EnviarParaImpressao(const std::string& texto);
    // Clears the print-out area and the preview of what the printer was sent.
    void LimparImpressao();
    // A copy of the TEF library's text (never an image from a file), cut after.
    void ImprimirVia(const std::string& texto);
    // The response's copies: the establishment's, then the customer's as configured.
    void ImprimirComprovantes(TOvraTEFResp& resposta);
    void ImprimirTodosComprovantes();

private:
    void ConfigurarPosPrinter();
    bool ImprimirViaCliente();
    void AcrescentarAoPreview(const std::string& bytes);

    TQuendoApp& fApp;
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    // What the printer was sent since the print-out area was cleared, as the device got it.
    std::string fBytesPreview;
};
