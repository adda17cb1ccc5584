#pragma once

// What the preview's tests share: bytes written as numbers, the picture as the readers take it, and
// zbarimg, a reader this project did not write, reading the codes off a PNG file.

#include "posprinter/OvraPreview.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testepreview {

inline std::string B(std::initializer_list<int> bytes) {
    std::string r;
    for (int b : bytes)
        r += static_cast<char>(b);
    return r;
}

// The picture as 8-bit gray (0 black), as readers and PNG files take it.
inline std::vector<std::uint8_t> Cinza(const preview::TOvraPreviewImagem& img) {
    std::vector<std::uint8_t> r(static_cast<std::size_t>(img.Largura) * static_cast<std::size_t>(img.Altura));
    for (int y = 0; y < img.Altura; ++y)
        for (int x = 0; x < img.Largura; ++x)
            r[static_cast<std::size_t>(y * img.Largura + x)] = img.Preto(x, y) ? 0 : 255;
    return r;
}

// What zbarimg prints for the PNG file `png` with the symbologies `opcoes` enabled ("-Sqrcode.enable
// ..."): its whole output, and its lines ("QR-Code:...", "CODE-128:...").
struct TLidoPeloZbar {
    std::string saida;
    std::set<std::string> linhas;
};
inline TLidoPeloZbar LerComZbar(const std::string& png, const std::string& opcoes) {
    const std::string comando = "zbarimg -q -Sdisable " + opcoes + " '" + png + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> leitor(::popen(comando.c_str(), "r"), ::pclose);
    TLidoPeloZbar r;
    char buf[256];
    if (leitor)
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, leitor.get()))
            r.saida.append(buf, n);
    for (std::size_t i = 0, fim; i < r.saida.size(); i = fim + 1) {
        fim = r.saida.find('\n', i);
        if (fim == std::string::npos)
            fim = r.saida.size();
        if (fim > i)
            r.linhas.insert(r.saida.substr(i, fim - i));
    }
    return r;
}

} // namespace testepreview
