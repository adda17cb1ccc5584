// The TEF API component: the choice of driver, the checks around its start, and the PIN-pad
// operations handed to it. The driver base and the members the drivers call are in
// OvraTEFAPIClass.cpp, the factory in OvraTEFAPICriarTEF.cpp.

#include "OvraTEFAPI.h"

TOvraTEFAPI::TOvraTEFAPI() = default;

void TOvraTEFAPI::SetModelo(TOvraTEFAPITipo AValue) {
    if (AValue == fpModelo)
        return;
    GravarLog(std::string("SetModelo( ") + OvraNome(AValue) + " )");
    VerificarNaoInicializado("Modelo");
    auto tef = CriarTEF(AValue);
    if (!tef)
        return;
    TrocarTEF(std::move(tef));
    fpModelo = AValue;
}

void TOvraTEFAPI::AntesDeIniciarTEF() {
    // Settled before the driver starts, so that the library is told the final place of QR codes.
    if (!QuandoExibirQRCode)
        ExibicaoQRCode = qrapiExibirPinPad;
}

void TOvraTEFAPI::DepoisDeIniciarTEF() {
    if (!QuandoExibirMensagem)
        ErroEventoNaoImplementado("QuandoExibirMensagem");
    if (!QuandoPerguntarMenu)
        ErroEventoNaoImplementado("QuandoPerguntarMenu");
    if (!QuandoPerguntarCampo)
        ErroEventoNaoImplementado("QuandoPerguntarCampo");
}

TOvraTEFAPIClass* TOvraTEFAPI::TEFComPinPad() {
    return dynamic_cast<TOvraTEFAPIClass*>(&TEF());
}

void TOvraTEFAPI::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    GravarLog("ExibirMensagemPinPad( " + MsgPinPad + " )");
    TOvraTEFAPIClass* tef = TEFComPinPad();
    if (!tef)
        TEF().ErroMetodoNaoImplementado("ExibirMensagemPinPad");
    tef->ExibirMensagemPinPad(MsgPinPad);
}

std::string TOvraTEFAPI::ObterDadoPinPad(TOvraTEFAPIDadoPinPad TipoDado, std::int16_t TimeOut) {
    GravarLog(std::string("ObterDadoPinPad( ") + OvraNome(TipoDado) + ", " + std::to_string(TimeOut) + " )");
    TOvraTEFAPIClass* tef = TEFComPinPad();
    if (!tef)
        TEF().ErroMetodoNaoImplementado("ObterDadoPinPad");
    std::string dado = tef->ObterDadoPinPad(TipoDado, TimeOut);
    // A CPF or a card's security code keyed in by the customer: the log gets its length only.
    GravarLog("   " + std::string(dado.size(), '*'));
    return dado;
}

std::uint8_t TOvraTEFAPI::VerificarPresencaPinPad() {
    GravarLog("VerificarPresencaPinPad");
    TOvraTEFAPIClass* tef = TEFComPinPad();
    if (!tef)
        TEF().ErroMetodoNaoImplementado("VerificarPresencaPinPad");
    const std::uint8_t presente = tef->VerificarPresencaPinPad();
    GravarLog("   " + std::to_string(presente));
    return presente;
}
