// The factory of drivers: the one module of tef/ that knows the drivers, since it creates them.
// Everything else in tef/ sees a driver through TOvraTEFAPIComumClass only, so that the drivers
// can build on tef_base while the component (library tef) links them.

#include "OvraTEFAPI.h"

#include "paygoweb/OvraTEFAPIPayGoWeb.h"
#include "sitef/OvraTEFAPICliSiTef.h"

std::unique_ptr<TOvraTEFAPIComumClass> TOvraTEFAPI::CriarTEF(TOvraTEFAPITipo AModelo) {
    switch (AModelo) {
    case tefApiNenhum:
        return std::make_unique<TOvraTEFAPIClass>(this);
    case tefApiPayGoWeb:
        return std::make_unique<TOvraTEFAPIClassPayGoWeb>(this);
    case tefApiCliSiTEF:
        return std::make_unique<TOvraTEFAPIClassCliSiTef>(this);
    }
    DoException(std::string("TEF ") + OvraNome(AModelo) + " não disponível nesta versão");
    return nullptr;
}
