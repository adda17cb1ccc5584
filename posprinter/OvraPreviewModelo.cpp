#include "OvraPreview.h"

#include "OvraPosPrinter.h"

// In every build, as the port's picture path: which dialect a model's printer reads is the printer
// component's to say, whether or not the renderer is built.

namespace preview {

TOvraPreviewDialeto DialetoDoModelo(int modelo) {
    switch (modelo) {
    case ppEscBematech:
        return TOvraPreviewDialeto::Bematech;
    case ppEscVox:
        return TOvraPreviewDialeto::Elgin;
    case ppEscDaruma:
        return TOvraPreviewDialeto::Daruma;
    case ppEscDiebold:
        return TOvraPreviewDialeto::Diebold;
    case ppEscEpsonP2:
        return TOvraPreviewDialeto::EscP2;
    case ppCustomPos:
        return TOvraPreviewDialeto::Custom;
    case ppEscPosStar:
        return TOvraPreviewDialeto::Star;
    case ppEscZJiang:
        return TOvraPreviewDialeto::ZJiang;
    case ppEscDatecs:
        return TOvraPreviewDialeto::Datecs;
    case ppEscSunmi:
        return TOvraPreviewDialeto::Sunmi;
    default:
        return TOvraPreviewDialeto::EscPos;
    }
}

std::optional<TOvraPreviewDialeto> DialetoDoModelo(std::string_view nome) {
    const auto minusculas = [](std::string_view s) {
        std::string r(s);
        for (char& c : r)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return r;
    };
    for (int i = 0; i < kModelosPosPrinter; ++i)
        if (minusculas(ModeloPosPrinterNome(static_cast<TOvraPosPrinterModelo>(i))) == minusculas(nome))
            return DialetoDoModelo(i);
    return std::nullopt;
}

} // namespace preview
