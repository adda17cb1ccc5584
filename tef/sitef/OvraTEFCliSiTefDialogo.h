#pragma once

// The dialogue of one SiTef function: the library hands over one command at a time, the driver
// turns it into the TEF API's events and hands the answer back at the next step. The commands have
// names here, and the ones that only show a message or only capture a datum are rows of tables, so
// that what a command does, and what may be kept of what it captures, is written in one place.

#include "OvraTEFCliSiTefComum.h"
#include "tef/OvraTEFAPI.h"

#include <cstdint>
#include <string>
#include <vector>

// The commands of the library's dialogue.
enum TOvraCliSiTefComando : std::int16_t {
    cscArmazenarCampo = 0,         // a result field: store the text under the field type
    cscMensagemOperador = 1,       // show the text on the operator's screen
    cscMensagemCliente = 2,        // on the customer's
    cscMensagemTodas = 3,          // on both (and wait for a QR code's reading, when one is on show)
    cscTituloMenu = 4,             // the title of the next menu
    cscLimparOperador = 11,        // clear the operator's message
    cscLimparCliente = 12,         // the customer's
    cscLimparTodas = 13,           // both
    cscLimparTitulo = 14,          // forget the menu's title
    cscSimNao = 20,                // a yes/no question
    cscMenu = 21,                  // a menu, the options split at ";"
    cscAguardarTecla = 22,         // a message the operator acknowledges
    cscAguardarPinPad = 23,        // wait while the PIN pad works
    cscCapturarDado = 30,          // capture any datum (the preset answer offered)
    cscCapturarNumero = 31,        // a number
    cscCapturarValor = 34,         // an amount
    cscCapturarCodigoBarras = 35,  // a bar code
    cscCapturarOculto = 41,        // a datum typed hidden (a password)
    cscExibirQRCode = 50,          // show a QR code
    cscRemoverQRCode = 51,         // take it off
    cscAguardarLeituraQRCode = 52, // wait while the customer reads one
};

// One run of the dialogue, from the first call after the function's start to the library's end.
class TOvraCliSiTefDialogo {
public:
    // The driver's state the dialogue reads and sets: the library's last result (which an abort
    // from a handler sets too), and what the function turned out to be.
    struct Estado {
        std::int32_t& ultimoRetorno;
        bool& reimpressao;
        bool& cancelamento;
    };

    TOvraCliSiTefDialogo(TOvraTEFAPI& api, TOvraTEFCliSiTefAPI& biblioteca,
                         const TOvraTEFParametros& respostasPorTipo, Estado estado);

    // Runs the steps while the library goes on. A handler that raises ends the function in the
    // library first.
    void Executar();
    // Tells the library to cancel the function still open and lets it end it.
    void Encerrar();
    // The library ended a function given up here with its success: the host may hold it.
    bool AprovadaAoEncerrar() const { return fpAprovadaAoEncerrar; }

private:
    // One step: what the library asked and what goes back.
    struct Passo {
        std::int16_t comando = 0;
        std::int32_t tipoCampo = 0;
        std::int16_t minimo = 0, maximo = 0;
        std::string bytes; // the command text as the library wrote it, leading blanks removed
        std::string texto; // the same as our text
        std::string resposta;
        TOvraTEFSigilo sigiloResposta = sgNenhum;
        bool voltar = false, valido = true;
    };

    void Atender(Passo& passo);
    bool ExibirOuLimpar(const Passo& passo);
    bool Capturar(Passo& passo);
    void Menu(Passo& passo);
    std::string ParaLog(const Passo& passo) const;

    TOvraTEFAPI& fpApi;
    TOvraTEFCliSiTefAPI& fpBiblioteca;
    const TOvraTEFParametros& fpRespostasPorTipo;
    Estado fpEstado;
    TOvraTEFRespCliSiTef& fpResp;
    std::vector<char> fpBuffer;
    bool fpCancelar = false;
    bool fpEsperaQRCode = false;
    bool fpAprovadaAoEncerrar = false;
    std::string fpTitulo;
};
