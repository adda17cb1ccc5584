// The QR data each model frames, taken out of the bytes by a reader written from the command layouts
// alone, drawn again by a QR encoder this project did not write and read back by its reader: what
// comes back must be the text the receipt asked for, at the error level the command carries.

#define ZX_USE_UTF8 1

#include "ImpressoraDeTeste.h"

#include "posprinter/OvraPosPrinter.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using testeimpressora::Hex;
using testeimpressora::ImpressoraEmMemoria;

// What a QR command carries: the data, and the error level as its letter when the command names one.
struct QrLido {
    std::string dados;
    std::optional<char> nivel;
};

unsigned Byte(const std::string& s, std::size_t i) {
    return static_cast<unsigned char>(s.at(i));
}
std::size_t LE2(const std::string& s, std::size_t i) {
    return Byte(s, i) + 256u * Byte(s, i + 1);
}
// Takes n bytes at i, or fails the test when the output stops short of them.
std::string Pegar(const std::string& s, std::size_t i, std::size_t n) {
    if (i > s.size() || s.size() - i < n) {
        ADD_FAILURE() << n << " bytes at " << i << " run past the end of " << s.size();
        return {};
    }
    return s.substr(i, n);
}

// ESC/POS function 165 as a run of "prefix ( k pL pH cn fn parameters" commands, the GS or ESC
// prefix given: every byte must belong to one, the print comes last and the store before it.
// nivel turns the error-level parameter into its letter.
std::optional<QrLido> LerFuncao165(const std::string& s, unsigned char prefixo, unsigned char m,
                                   char (*nivel)(unsigned)) {
    QrLido r;
    bool guardado = false, impresso = false;
    std::size_t i = 0;
    while (i < s.size()) {
        if (impresso) {
            ADD_FAILURE() << "bytes after the print command at " << i;
            return std::nullopt;
        }
        if (Pegar(s, i, 3) != std::string{static_cast<char>(prefixo), '(', 'k'}) {
            ADD_FAILURE() << "no ( k command at " << i << ": " << Hex(s.substr(i, 8));
            return std::nullopt;
        }
        const std::size_t n = LE2(s, i + 3);
        const std::string corpo = Pegar(s, i + 5, n);
        if (corpo.size() < 2 || corpo[0] != '1') {
            ADD_FAILURE() << "not a QR function at " << i;
            return std::nullopt;
        }
        const std::string p = corpo.substr(2);
        switch (corpo[1]) {
        case 'E':
            r.nivel = nivel(Byte(p, 0));
            break;
        case 'P':
            if (Byte(p, 0) != m)
                ADD_FAILURE() << "store with m " << Byte(p, 0);
            r.dados = p.substr(1);
            guardado = true;
            break;
        case 'Q':
            if (!guardado || p != std::string(1, static_cast<char>(m)))
                ADD_FAILURE() << "print before the store, or with another m";
            impresso = true;
            break;
        default:
            break; // model and module size: what the encoder below does not need
        }
        i += 5 + n;
    }
    if (!impresso)
        return std::nullopt;
    return r;
}

char Letra(unsigned nivel) {
    return nivel < 4 ? "LMQH"[nivel] : '?';
}
char Digito(unsigned nivel) {
    return Letra(nivel - '0');
}
char Propria(unsigned letra) {
    return static_cast<char>(letra);
}

// The QR command of each model, read from its layout.
std::optional<QrLido> LerQr(TOvraPosPrinterModelo modelo, const std::string& s) {
    switch (modelo) {
    case ppEscPosEpson:
    case ppEscPosStar:
    case ppEscGPrinter:
    case ppEscSunmi:
        return LerFuncao165(s, 0x1D, '0', Digito);
    case ppEscDiebold:
        return LerFuncao165(s, 0x1B, '0', Digito);
    case ppCustomPos:
        return LerFuncao165(s, 0x1D, '1', Letra);
    case ppEscBematech: { // GS k Q e s 00 01 L(2) d
        if (Pegar(s, 0, 3) != "\x1D\x6BQ" || Pegar(s, 5, 2) != std::string("\x00\x01", 2))
            break;
        const std::size_t n = LE2(s, 7);
        if (s.size() != 9 + n)
            break;
        return QrLido{s.substr(9), Letra(Byte(s, 3))};
    }
    case ppEscVox: { // GS o 00 s 00 t, then GS k 0B c 'A' ',' d NUL
        if (Pegar(s, 0, 3) != std::string("\x1Do\x00", 3) || Pegar(s, 6, 3) != "\x1D\x6B\x0B" ||
            Pegar(s, 10, 2) != "A," || s.back() != '\0')
            break;
        return QrLido{s.substr(12, s.size() - 13), Propria(Byte(s, 9))};
    }
    case ppEscDaruma: { // ESC 81 L+2(2) s c d; a level byte of 0 leaves the level to the printer
        if (Pegar(s, 0, 2) != "\x1B\x81" || s.size() != 4 + LE2(s, 2))
            break;
        QrLido r{s.substr(6), std::nullopt};
        if (Byte(s, 5) != 0)
            r.nivel = Propria(Byte(s, 5));
        return r;
    }
    case ppEscZJiang: { // ESC Z 00 c s L(2) d
        if (Pegar(s, 0, 3) != std::string("\x1BZ\x00", 3) || s.size() != 7 + LE2(s, 5))
            break;
        return QrLido{s.substr(7), Propria(Byte(s, 3))};
    }
    case ppEscDatecs: { // GS S 00, GS Q 06 s e+1 L(2) d
        if (Pegar(s, 0, 6) != std::string("\x1DS\x00\x1DQ\x06", 6) || s.size() != 10 + LE2(s, 8))
            break;
        return QrLido{s.substr(10), Letra(Byte(s, 7) - 1)};
    }
    default:
        break;
    }
    ADD_FAILURE() << ModeloPosPrinterNome(modelo) << ": no QR command in " << Hex(s.substr(0, 16));
    return std::nullopt;
}

// The data drawn by the other encoder at the level the command asked for (level L when it named
// none), four dots a module, and read back; the bytes and the level letter the reader found.
std::pair<std::string, std::string> DesenharELer(const QrLido& qr) {
    std::wstring largos; // ISO-8859-1: each byte the encoder sees is the byte sent
    for (unsigned char b : qr.dados)
        largos += static_cast<wchar_t>(b);
    const int nivel = qr.nivel ? static_cast<int>(std::string("LMQH").find(*qr.nivel)) : 0;
    ZXing::MultiFormatWriter escritor(ZXing::BarcodeFormat::QRCode);
    // The writer's levels run from 0 to 8, two to a letter: 1 is L, 3 M, 5 Q and 7 H.
    escritor.setEncoding(ZXing::CharacterSet::ISO8859_1).setEccLevel(nivel * 2 + 1).setMargin(4);
    const ZXing::BitMatrix m = escritor.encode(largos, 0, 0);
    constexpr int kPonto = 4;
    const int largura = m.width() * kPonto, altura = m.height() * kPonto;
    std::vector<std::uint8_t> imagem(static_cast<std::size_t>(largura * altura), 0xFF);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x)
            if (m.get(x / kPonto, y / kPonto))
                imagem[static_cast<std::size_t>(y * largura + x)] = 0;
    ZXing::DecodeHints dicas;
    dicas.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result lido =
        ZXing::ReadBarcode(ZXing::ImageView(imagem.data(), largura, altura, ZXing::ImageFormat::Lum), dicas);
    if (!lido.isValid())
        return {};
    return {std::string(lido.bytes().begin(), lido.bytes().end()), lido.ecLevel()};
}

// A PIX payment's copy-and-paste text and an NFC-e consultation address of 300 characters.
const std::string kPix =
    "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865406"
    "27.405802BR5915PADARIA SAO JOA6009SAO PAULO62070503***6304A1B2";
const std::string kNfce =
    "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?chNFe=43261212345678000190650010000012341123456789"
    "&nVersao=100&tpAmb=1&dhEmi=323032362d31322d31335431303a31353a30302d30333a3030&vNF=7.40&digVal="
    "6c4f5a2b7a79614f5262716b6a6e64334c523851473245593954343d&cHashQRCode="
    "3F8C1A2B9D0E4F5A6B7C8D9E0F1A2B3C4D5E6F70";

TEST(OvraEscPosQrCodeLidoTest, EachModelFramesTheTextTheReaderGetsBack) {
    ASSERT_EQ(kNfce.size(), 300u);
    struct Caso {
        std::string texto;
        int nivel;         // ConfigQRCode.ErrorLevel
        const char* letra; // the level the command must carry, "" when it leaves it to the printer
    };
    const Caso casos[] = {
        {kNfce, 0, "L"},
        {kPix, 1, "M"},
        {"ABC", 2, "Q"},
        {kNfce.substr(0, 256), 3, "H"},
    };
    for (auto modelo : {ppEscPosEpson, ppEscPosStar, ppEscGPrinter, ppEscSunmi, ppEscDiebold, ppCustomPos,
                        ppEscBematech, ppEscVox, ppEscDaruma, ppEscZJiang, ppEscDatecs}) {
        for (const Caso& c : casos) {
            std::string letra = c.letra;
            // Daruma names no level for 0, and for data above 256 bytes makes level 0 an M.
            if (modelo == ppEscDaruma && c.nivel == 0)
                letra = c.texto.size() > 256 ? "M" : "";
            SCOPED_TRACE(ModeloPosPrinterNome(modelo) + ", level " + std::to_string(c.nivel) + ", " +
                         std::to_string(c.texto.size()) + " bytes");
            ImpressoraEmMemoria imp(modelo);
            imp.p.ConfigQRCode.SetErrorLevel(c.nivel);
            const auto qr = LerQr(modelo, imp.Imprimir("<qrcode>" + c.texto + "</qrcode>"));
            ASSERT_TRUE(qr.has_value());
            EXPECT_EQ(qr->dados, c.texto);
            EXPECT_EQ(qr->nivel ? std::string(1, *qr->nivel) : "", letra);
            const auto [lido, nivelLido] = DesenharELer(*qr);
            EXPECT_EQ(lido, c.texto);
            if (!letra.empty()) {
                EXPECT_EQ(nivelLido, letra);
            }
        }
    }
}

} // namespace
