#include "QRCodeTela.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

TMatrizQRCode GerarMatrizQRCode(const std::string& texto) {
    // The writer sees the text as bytes (ISO-8859-1 keeps every byte as it is), so the symbol
    // carries exactly the mark and the UTF-8 text.
    const std::string bytes = "\xEF\xBB\xBF" + texto;
    std::wstring largos;
    largos.reserve(bytes.size());
    for (unsigned char b : bytes)
        largos += static_cast<wchar_t>(b);
    ZXing::MultiFormatWriter escritor(ZXing::BarcodeFormat::QRCode);
    escritor.setEncoding(ZXing::CharacterSet::ISO8859_1).setEccLevel(1).setMargin(2);
    // Size 0: one element per module, plus the quiet zone.
    const ZXing::BitMatrix m = escritor.encode(largos, 0, 0);
    TMatrizQRCode r;
    r.Largura = m.width();
    r.Modulos.resize(static_cast<std::size_t>(m.width()) * static_cast<std::size_t>(m.height()));
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            r.Modulos[static_cast<std::size_t>(y * m.width() + x)] = m.get(x, y) ? 1 : 0;
    return r;
}
