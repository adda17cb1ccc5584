#include "Transcricao.h"

#include <cstdio>

namespace roteiro {

int Transcrever(const std::string& arquivo, const std::string& chamada, int resultado,
                const std::string& nota) {
    if (!arquivo.empty()) {
        // Opened and closed per line, so that a killed process leaves every line it wrote; lines end
        // in LF on every system, so that a Linux and a Windows run's transcripts compare.
        if (FILE* f = std::fopen(arquivo.c_str(), "ab")) {
            std::fprintf(f, "%s = %d%s%s\n", chamada.c_str(), resultado, nota.empty() ? "" : " ",
                         nota.c_str());
            std::fclose(f);
        }
    }
    return resultado;
}

std::string ParaTranscricao(const char* s) {
    return s == nullptr ? std::string("(null)") : ParaTranscricao(s, std::string(s).size());
}

std::string ParaTranscricao(const char* s, std::size_t n) {
    if (s == nullptr)
        return "(null)";
    std::string r;
    for (const unsigned char c : std::string(s, n)) {
        if (c < 32 || c > 126 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            r += buf;
        } else
            r += static_cast<char>(c);
    }
    return r;
}

} // namespace roteiro
