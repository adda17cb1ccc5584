#pragma once

// A virtual receipt printer: it listens where a printer would (a TCP port, as network printers do,
// or a serial port), answers the status requests of the Epson ESC/POS family as a ready printer
// does, and draws each print job as a numbered PNG in a folder, so that any point-of-sale program
// can print to it.

#include "posprinter/OvraPreview.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace preview {

// What a ready printer answers, read off its input as the bytes come (a request may arrive split
// across reads). Answered: DLE EOT 1 to 4 (online, drawer pin 3 high, paper present,
// no error); GS r 1 and 2 (paper present; drawer pin 3 high); GS I 1, 2, 3 (and 49, 50, 51: model,
// type with the cutter, version) and GS I "A" to "D" ("_" + firmware, maker, model, serial number +
// NUL). Other requests of these forms get no answer, as on a printer that lacks what they ask. The
// bytes are looked at in sequence, without following the commands around them: a printer does that
// for DLE EOT, which it finds even inside another command's data, but reads GS I and GS r only where
// a command starts, so image data that happens to spell one is answered here and not there.
class TOvraRespostasDeStatus {
public:
    // The answers due to `bytes`, which continue what came before.
    std::string Responder(std::string_view bytes);

private:
    enum Estado { Livre, DepoisDeDle, DepoisDeDleEot, DepoisDeGs, DepoisDeGsI, DepoisDeGsR };
    std::string Resposta(Estado pedido, unsigned char n) const;
    Estado fEstado = Livre;
};

// The texts GS I "B" and "C" answer.
inline constexpr const char* kFabricanteVirtual = "Quendo";
inline constexpr const char* kModeloVirtual = "Quendo Virtual";

// The next picture's name in `pasta`: "recibo-0001.png", or the number after the highest of the
// "recibo-N.png" there (four digits at least).
std::string ProximoRecibo(const std::string& pasta);

// The virtual printer on one port.
class TOvraImpressoraVirtual {
public:
    // A serial job ends after this much silence (see Servir).
    static constexpr int kPausaSerialMs = 500;
    // What one job keeps: the bytes after it are answered but not drawn.
    static constexpr std::size_t kMaximoPorTrabalho = 64u << 20;

    // `porta`: "TCP:" + host + ":" + port, as the printer ports name a network printer (port 0: one
    // the system chooses), or a serial port as the printer ports name it ("COM1", "/dev/ttyS0", a
    // pseudo-terminal's path), at 9600 8N1 unless `parametrosSerial` says otherwise, in the printer
    // port's own form ("BAUD=115200 DATA=8 PARITY=N STOP=1"...). `pasta` is created when missing.
    // `opcoes`: the paper's width and the maker whose commands the jobs are read in.
    TOvraImpressoraVirtual(std::string porta, std::string pasta, TOvraPreviewOpcoes opcoes,
                           std::string parametrosSerial = {});
    ~TOvraImpressoraVirtual();
    TOvraImpressoraVirtual(const TOvraImpressoraVirtual&) = delete;
    TOvraImpressoraVirtual& operator=(const TOvraImpressoraVirtual&) = delete;

    // Starts listening, or opens the serial port. Throws with the reason.
    void Abrir();
    // Where it listens: the port's name, with the port the system chose when 0 was asked for.
    std::string Endereco() const;

    // Serves print jobs until `parar` returns true (asked at least every tenth of a second). A TCP
    // job is one connection, from its start to its end; connections are served one at a time, as a
    // network printer serves them, the others waiting their turn. A serial job ends after
    // kPausaSerialMs without a byte. Each job is drawn to the next numbered picture and told to
    // `relatar` as "<picture>: N bytes"; a job that leaves the paper blank (only status requests, an
    // initialisation) writes no picture and is told as "(nothing to draw): N bytes". A job under way
    // when `parar` turns true is drawn with what came. Throws when the port fails, after drawing
    // what came.
    void Servir(const std::function<bool()>& parar, const std::function<void(const std::string&)>& relatar);

private:
    // Draws a finished job and returns its line.
    std::string Terminar(const std::string& bytes, std::size_t descartados);
    void ServirTcp(const std::function<bool()>& parar,
                   const std::function<void(const std::string&)>& relatar);
    void ServirSerial(const std::function<bool()>& parar,
                      const std::function<void(const std::string&)>& relatar);

    struct Portas;
    std::unique_ptr<Portas> fPortas;
    std::string fPorta;
    std::string fPasta;
    TOvraPreviewOpcoes fOpcoes;
    std::string fParametrosSerial;
    bool fTcp = false;
};

} // namespace preview
