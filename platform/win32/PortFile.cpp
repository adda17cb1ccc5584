#include "platform/PortFile.h"

#include "Win32.h"
#include "platform/Clock.h"
#include "platform/NomesDePortas.h"

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>

namespace platform {

namespace {

// The handle is kept as a runtime descriptor, the form the class stores on every system.
HANDLE HandleDe(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// How much goes to the device in one request: the time-out runs from the last part it took, and a
// request cannot tell how much of itself is done until it ends.
constexpr DWORD kParte = 4096;

} // namespace

void PortFile::Open(const std::string& caminho, Modo modo, bool exclusivo, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    Close(ignorado);
    fCaminho = caminho;
    // A missing device must stay missing: creating a plain file in its place would swallow receipts.
    const DWORD criacao = modo == Anexar ? OPEN_ALWAYS : modo == Criar ? CREATE_ALWAYS : OPEN_EXISTING;
    // Overlapped, so that a device that stops taking data (a printer out of paper) never holds a
    // write that has been asked to give up.
    win32::Handle h(::CreateFileW(win32::Largo(caminho).c_str(), GENERIC_WRITE,
                                  exclusivo ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, criacao,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    if (!h.Valido()) {
        erro = win32::UltimoErro();
        return;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h.get()), 0);
    if (fd < 0) {
        erro = std::make_error_code(std::errc::too_many_files_open);
        return;
    }
    h.Soltar(); // the descriptor owns it now
    fFd = fd;
}

std::size_t PortFile::Write(std::string_view dados, const std::atomic<bool>* parar) {
    if (fFd < 0)
        Falhar("write to", std::make_error_code(std::errc::bad_file_descriptor));
    const HANDLE h = HandleDe(fFd);
    win32::Handle evento(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (evento.get() == nullptr)
        Falhar("write to", win32::UltimoErro());
    std::size_t escritos = 0;
    while (escritos < dados.size()) {
        if (parar != nullptr && parar->load())
            return escritos;
        OVERLAPPED ov{};
        // Every write goes to the end: a file opened to append, one just created, or a device,
        // which has no position at all.
        ov.Offset = 0xFFFFFFFF;
        ov.OffsetHigh = 0xFFFFFFFF;
        ov.hEvent = evento.get();
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(kParte, dados.size() - escritos));
        DWORD feitos = 0;
        if (::WriteFile(h, dados.data() + escritos, parte, &feitos, &ov) == 0) {
            if (::GetLastError() != ERROR_IO_PENDING)
                Falhar("write to", win32::UltimoErro());
            // The device is busy: wait in short rounds, so that a request to stop is seen soon.
            const std::uint64_t prazo =
                SystemClock().Ticks() + static_cast<std::uint64_t>(fTempo < 0 ? 0 : fTempo);
            bool desistir = false;
            std::error_code motivo;
            while (::WaitForSingleObject(evento.get(), 20) == WAIT_TIMEOUT) {
                if (parar != nullptr && parar->load()) {
                    desistir = true;
                    break;
                }
                if (fTempo >= 0 && SystemClock().Ticks() >= prazo) {
                    desistir = true;
                    motivo = std::make_error_code(std::errc::timed_out);
                    break;
                }
            }
            if (desistir)
                ::CancelIoEx(h, &ov);
            // After a cancel this still waits for the request to end, and says how much of it went.
            if (::GetOverlappedResult(h, &ov, &feitos, TRUE) == 0 &&
                ::GetLastError() != ERROR_OPERATION_ABORTED)
                Falhar("write to", win32::UltimoErro());
            escritos += feitos;
            if (motivo)
                Falhar("write to", motivo);
            if (desistir)
                return escritos;
            continue;
        }
        escritos += feitos;
    }
    return escritos;
}

void PortFile::Close(std::error_code& erro) {
    erro.clear();
    if (fFd < 0)
        return;
    int fd = fFd;
    fFd = -1;
    if (::_close(fd) != 0)
        erro = std::make_error_code(std::errc::io_error);
}

namespace {

// "LPT1", "COM3", "PRN", "NUL"...: names the system keeps for devices, in any folder.
bool NomeDeDispositivo(std::string nome) {
    const std::size_t ponto = nome.find('.');
    if (ponto != std::string::npos)
        nome.resize(ponto);
    for (char& c : nome)
        c = static_cast<char>(std::towupper(static_cast<unsigned char>(c)));
    if (nome == "PRN" || nome == "AUX" || nome == "NUL" || nome == "CON")
        return true;
    return (nome.rfind("LPT", 0) == 0 || nome.rfind("COM", 0) == 0) && nome.size() > 3 &&
           nome.find_first_not_of("0123456789", 3) == std::string::npos;
}

} // namespace

PortPathKind InspectPortPath(const std::string& caminho) {
    const bool espacoDeDispositivos = caminho.rfind("\\\\.\\", 0) == 0 || caminho.rfind("//./", 0) == 0;
    const std::string nome = caminho.substr(
        caminho.find_last_of("\\/:") == std::string::npos ? 0 : caminho.find_last_of("\\/:") + 1);
    if (espacoDeDispositivos || NomeDeDispositivo(nome)) {
        // A device is there when it can be opened; one that is in use or forbidden is there too.
        win32::Handle h(::CreateFileW(win32::Largo(caminho).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        if (h.Valido())
            return PortPathKind::Device;
        const DWORD falha = ::GetLastError();
        return falha == ERROR_FILE_NOT_FOUND || falha == ERROR_PATH_NOT_FOUND ? PortPathKind::MissingDevice
                                                                              : PortPathKind::Device;
    }
    const DWORD a = ::GetFileAttributesW(win32::Largo(caminho).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD falha = ::GetLastError();
        return falha == ERROR_FILE_NOT_FOUND || falha == ERROR_PATH_NOT_FOUND ? PortPathKind::Missing
                                                                              : PortPathKind::Other;
    }
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return PortPathKind::Other;
    return (a & FILE_ATTRIBUTE_DEVICE) != 0 ? PortPathKind::Device : PortPathKind::RegularFile;
}

std::string CaminhoDaPortaLpt(int numero) {
    // The device namespace reaches LPT10 and beyond, which the bare name does not.
    return "\\\\.\\LPT" + std::to_string(numero);
}

std::vector<std::string> ListParallelPorts() {
    return win32::DispositivosDos(L"LPT");
}

} // namespace platform
