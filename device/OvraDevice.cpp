/*
 * Fronts a printer connection with one transport object per kind of port, all built up front with
 * this device as their owner, while fsDeviceAtivo points at the one the device type selects. The
 * type is either deduced from the port text (SetPorta) or set directly and checked against the
 * port (SetDeviceType). Both refuse to change while the device is active, so the port and type
 * must be settled before Ativar and changed only after Desativar. Public operations run inside
 * Protegido, which logs a failure once, at the outermost nested call, and rethrows it. Serial
 * settings travel as a string of KEY=VALUE words that is parsed and checked whole before any
 * setter runs.
 */
#include "OvraDevice.h"

#include "OvraDeviceBlueTooth.h"
#include "OvraDeviceLPT.h"
#include "OvraDeviceRaw.h"
#include "OvraDeviceTCP.h"
#include "OvraDeviceWinUSB.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/PortFile.h"
#include "platform/SerialPort.h"
#include "platform/Spooler.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

std::string DeviceTypeName(TOvraDeviceType AValue) {
    // Indexed by the enum value, so the order must follow the enum from dtNenhum to dtBlueTooth;
    // Ativar cuts the first two characters ("dt") off these names for its log line.
    static const std::array<const char*, 9> nomes = {"dtNenhum",   "dtFile", "dtSerial",
                                                     "dtParallel", "dtTCP",  "dtRawPrinter",
                                                     "dtHook",     "dtUSB",  "dtBlueTooth"};
    // The range check keeps an out-of-range value from reading past the nine entries; such a value
    // reads as "dtNenhum".
    return AValue >= dtNenhum && AValue <= dtBlueTooth ? nomes[AValue] : "dtNenhum";
}

namespace {

bool ComecaCom(std::string_view texto, std::string_view prefixo) {
    // substr clamps to the text's length, so a text shorter than the prefix just compares unequal
    // ("CO" against "COM"). The test is case-sensitive, so callers upper-case first where case
    // must not matter.
    return texto.substr(0, prefixo.size()) == prefixo;
}

} // namespace

// Every transport exists for the device's whole life, so changing the kind of port only repoints
// fsDeviceAtivo and never builds or frees a transport.
TOvraDevice::TOvraDevice()
    : fsDeviceNenhum(std::make_unique<TOvraDeviceClass>(this)),
      fsDeviceSerial(std::make_unique<TOvraDeviceSerial>(this)),
      fsDeviceTCP(std::make_unique<TOvraDeviceTCP>(this)),
      fsDeviceLPT(std::make_unique<TOvraDeviceLPT>(this)),
      fsDeviceHook(std::make_unique<TOvraDeviceHook>(this)),
      fsDeviceRaw(std::make_unique<TOvraDeviceRaw>(this)),
      fsDeviceWinUSB(std::make_unique<TOvraDeviceWinUSB>(this)),
      fsDeviceBlueTooth(std::make_unique<TOvraDeviceBlueTooth>(this)) {
    // Starting on the do-nothing transport gives every call a target before any type is chosen.
    fsDeviceAtivo = fsDeviceNenhum.get();
}

TOvraDevice::~TOvraDevice() {
    // The destructor swallows whatever closing throws, since an exception escaping a destructor
    // would end the program.
    GravaLog("Destroy");
    // Freeing the device releases the port: nothing is left open behind it.
    try {
        Desativar();
    } catch (...) {
    }
}

// Gives the log a short class name for the failure. The casts are tried in this order and the
// first match wins; anything else is logged as "Exception".
std::string TOvraDevice::ErrorClassName(const std::exception& e) {
    if (auto d = dynamic_cast<const EOvraDevice*>(&e))
        return d->ClassName();
    if (dynamic_cast<const platform::SerialError*>(&e))
        return "SerialError";
    if (dynamic_cast<const platform::PlatformError*>(&e))
        return "PlatformError";
    return "Exception";
}

// Nivel counts nesting in fsProfundidade and undoes it on any exit, throw included. Nivel is
// declared before the try, so the count is still raised inside the catch, and only the outermost
// call sees 1 and logs. For example, DetectarTipoEProtocoloDispositivoUSB calls SetPorta inside
// its own Protegido. A failure there is seen at depth 2 and only rethrown, then logged once at
// depth 1.
template <typename F> auto TOvraDevice::Protegido(F&& acao) -> decltype(acao()) {
    struct Nivel {
        int& p;
        explicit Nivel(int& profundidade) : p(profundidade) { ++p; }
        ~Nivel() { --p; }
    } nivel(fsProfundidade);
    try {
        return acao();
    } catch (const std::exception& e) {
        if (fsProfundidade == 1)
            GravaLog(ErrorClassName(e) + ": " + e.what());
        throw;
    }
}

// Lines look like "-- dd/mm hh:nn:ss:zzz text" and end in CR LF. Traduz passes the text through
// platform::ToLogText first, and send and read calls ask for it.
void TOvraDevice::GravaLog(const std::string& AString, bool Traduz) const {
    if (fsArqLOG.empty())
        return;
    try {
        std::string linha = "-- " + platform::FormatDateTime("dd/mm hh:nn:ss:zzz", platform::Now()) + " " +
                            (Traduz ? platform::ToLogText(AString) : AString) + "\r\n";
        platform::AppendFile(fsArqLOG, linha);
    } catch (...) {
        // The log must never be the reason a receipt is not printed.
    }
}

void TOvraDevice::ProcessarMensagens() {
    // The callback runs only when both the flag and a callback are set.
    if (fProcessMessages && OnProcessMessages)
        OnProcessMessages();
}

// dtFile and dtParallel share the LPT transport; dtNenhum and any unknown value get the do-nothing
// transport.
TOvraDeviceClass* TOvraDevice::TransporteDoTipo(TOvraDeviceType AValue) const {
    switch (AValue) {
    case dtFile:
    case dtParallel:
        return fsDeviceLPT.get();
    case dtSerial:
        return fsDeviceSerial.get();
    case dtTCP:
        return fsDeviceTCP.get();
    case dtRawPrinter:
        return fsDeviceRaw.get();
    case dtHook:
        return fsDeviceHook.get();
    case dtUSB:
        return fsDeviceWinUSB.get();
    case dtBlueTooth:
        return fsDeviceBlueTooth.get();
    default:
        return fsDeviceNenhum.get();
    }
}

platform::SerialPort& TOvraDevice::Serial() const {
    return fsDeviceSerial->Serial();
}

TOvraWinUSBDevice& TOvraDevice::WinUSB() const {
    return fsDeviceWinUSB->WinUSB();
}

platform::TcpSocket& TOvraDevice::Socket() const {
    return fsDeviceTCP->Socket();
}

// The tests run in order and the first match wins, so order decides overlaps. "COM1.TXT" hits the
// ".TXT" test before the "COM" one and becomes dtFile. Words are matched on the upper-cased copy;
// device paths are matched case-sensitively on the port as given.
TOvraDeviceType TOvraDevice::DeduzirTipoPorta(const std::string& APorta) {
    GravaLog("DeduzirTipoPorta(" + APorta + ")");
    std::string p = platform::UpperAscii(APorta);
    auto deduzir = [&]() -> TOvraDeviceType {
        if (APorta == "*")
            return dtRawPrinter;
        if (ComecaCom(p, "NULL"))
            return dtNenhum;
        if (ComecaCom(p, "TCP:"))
            return dtTCP;
        if (ComecaCom(p, "RAW:"))
            return dtRawPrinter;
        if (ComecaCom(p, "BTH:"))
            return dtBlueTooth;
        // The native device names of this system, by the node they name.
        if (ComecaCom(APorta, "/dev/usb/lp"))
            return dtFile; // a USB printer node takes the bytes as a file does
        if (ComecaCom(APorta, "/dev/lp"))
            return dtParallel;
        if (ComecaCom(APorta, "/dev/tty") || ComecaCom(APorta, "/dev/pts/") ||
            ComecaCom(APorta, "/dev/serial/") || ComecaCom(APorta, "/dev/rfcomm"))
            return dtSerial;
        if (p.size() >= 4 && p.substr(p.size() - 4) == ".TXT")
            return dtFile;
        if (ComecaCom(p, "FILE:") || ComecaCom(p, "PREVIEW:"))
            return dtFile;
        if (ComecaCom(p, "LPT"))
            return dtParallel;
        if (ComecaCom(p, "COM"))
            return dtSerial;
        if (ComecaCom(APorta, "\\\\.\\"))
            return dtSerial;
        if (ComecaCom(p, "DLL"))
            return dtHook;
        if (ComecaCom(p, "USB"))
            return dtUSB;
        // substr(0, 7) on a shorter port returns the whole port, which then just fails to match.
        if (platform::UpperAscii(APorta.substr(0, 7)) == "\\\\?\\USB")
            return dtUSB;
        try {
            // The port must equal an installed printer's name exactly, case included.
            auto instaladas = platform::ListPrinters().nomes;
            if (std::find(instaladas.begin(), instaladas.end(), APorta) != instaladas.end())
                return dtRawPrinter;
        } catch (...) {
            // No spooler to ask: then it is not one of its printers.
        }
        // Any other text with a path separator is taken as a file path; text with none left over
        // is dtNenhum.
        if (APorta.find('\\') != std::string::npos || APorta.find('/') != std::string::npos)
            return dtFile;
        return dtNenhum;
    };
    TOvraDeviceType tipo = deduzir();
    // Checking the log first skips building the type name when nothing will be written.
    if (!fsArqLOG.empty())
        GravaLog("  " + DeviceTypeName(tipo));
    return tipo;
}

void TOvraDevice::SetPorta(const std::string& AValue) {
    // Comparing before Protegido lets the same port be set again while active without the "active"
    // error. The comparison uses the untrimmed text, so " COM1" against "COM1" still goes through.
    if (AValue == fsPorta)
        return;
    Protegido([&] {
        GravaLog("SetPorta(" + AValue + ")");
        if (fsAtivo)
            throw EOvraDevice("Não é possível mudar a Porta com o Dispositivo Ativo");
        std::string porta = platform::Trim(AValue);
        std::string p = platform::UpperAscii(porta);
        // Only LPT and COM ports are stored upper-cased: " com1 " becomes "COM1". Other ports keep
        // their case, which device paths need.
        if (ComecaCom(p, "LPT") || ComecaCom(p, "COM"))
            porta = p;
        TOvraDeviceType tipo = DeduzirTipoPorta(porta);
        // The port is stored before the type changes. The active check above has already passed,
        // so MudarTipo's own check cannot fail here.
        fsPorta = porta;
        // The kind was just deduced from this port: it needs no second look to agree with it.
        if (tipo != fsDeviceType)
            MudarTipo(tipo, false);
    });
}

void TOvraDevice::SetDeviceType(TOvraDeviceType AValue) {
    // An equal type returns before any check, so reselecting the current type never compares it
    // with the port.
    if (AValue == fsDeviceType)
        return;
    Protegido([&] { MudarTipo(AValue, true); });
}

void TOvraDevice::MudarTipo(TOvraDeviceType AValue, bool ConferirPorta) {
    if (!fsArqLOG.empty())
        GravaLog("SetDeviceType(" + DeviceTypeName(AValue) + ")");
    // Another transport while this one is open would leave the port open behind it.
    if (fsAtivo)
        throw EOvraDevice("Não é possível mudar a Porta com o Dispositivo Ativo");
    // dtParallel and dtNenhum skip the port check. dtFile and dtSerial accept each other: port
    // "COM1" deduces dtSerial, yet dtFile is accepted, while dtSerial on a "TCP:" port is refused.
    if (ConferirPorta && AValue != dtParallel && AValue != dtNenhum) {
        TOvraDeviceType deduzido = DeduzirTipoPorta(fsPorta);
        bool confere = (AValue == dtFile || AValue == dtSerial) ? (deduzido == dtFile || deduzido == dtSerial)
                                                                : deduzido == AValue;
        if (!confere)
            throw EOvraDevice("Tipo de dispositivo informado não condiz com o valor da Porta");
    }
    fsDeviceType = AValue;
    fsDeviceAtivo = TransporteDoTipo(AValue);
    // The timeout and bandwidth live on the device and setters pass them only to the active
    // transport, so a newly chosen transport is brought up to date here.
    fsDeviceAtivo->SetTimeOutMilissegundos(fsTimeOutMilissegundos);
    fsDeviceAtivo->SetMaxSendBandwidth(fsMaxBandwidth);
}

void TOvraDevice::Ativar() {
    if (fsAtivo)
        return;
    Protegido([&] {
        GravaLog("Ativar - Porta " + DeviceTypeName(fsDeviceType).substr(2) + ": " + fsPorta);
        // An empty port is always refused, and dtNenhum is accepted only for a port starting with
        // "NULL".
        if (fsPorta.empty() ||
            (fsDeviceType == dtNenhum && !ComecaCom(platform::UpperAscii(fsPorta), "NULL")))
            throw EOvraDevice("Porta não definida");
        fsDeviceAtivo->Conectar(fsPorta, fsTimeOutMilissegundos);
        // fsAtivo becomes true only after Conectar returns, so a failed connection leaves the
        // device inactive and its port still changeable.
        fsAtivo = true;
    });
}

void TOvraDevice::Desativar() {
    if (!fsAtivo)
        return;
    Protegido([&] {
        GravaLog("Desativar");
        struct Fechar {
            bool& ativo;
            // The destructor clears fsAtivo even when Desconectar throws, so a failed close cannot
            // leave the device marked active with port and type locked.
            ~Fechar() { ativo = false; }
        } fechar{fsAtivo};
        fsDeviceAtivo->Desconectar(true);
    });
}

void TOvraDevice::SetAtivo(bool AValue) {
    if (AValue)
        Ativar();
    else
        Desativar();
}

void TOvraDevice::EnviaString(const std::string& AString) {
    Protegido([&] {
        GravaLog("EnviaString(" + AString + ")", true);
        fsDeviceAtivo->EnviaString(AString);
    });
}

void TOvraDevice::EnviaByte(std::uint8_t AByte) {
    Protegido([&] {
        GravaLog("EnviaByte(" + std::to_string(AByte) + ")");
        fsDeviceAtivo->EnviaByte(AByte);
    });
}

std::string TOvraDevice::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    return Protegido([&] {
        GravaLog("LeString(" + std::to_string(ATimeOutMilissegundos) + ", " + std::to_string(NumBytes) +
                     ", " + Terminador + ")",
                 true);
        // A timeout below 1 means the device's own: 0 reads with fsTimeOutMilissegundos.
        int tempo = ATimeOutMilissegundos < 1 ? fsTimeOutMilissegundos : ATimeOutMilissegundos;
        std::string lido = fsDeviceAtivo->LeString(tempo, NumBytes, Terminador);
        GravaLog("  " + lido, true);
        return lido;
    });
}

std::uint8_t TOvraDevice::LeByte(int ATimeOutMilissegundos) {
    return Protegido([&] {
        GravaLog("LeByte(" + std::to_string(ATimeOutMilissegundos) + ")");
        int tempo = ATimeOutMilissegundos < 1 ? fsTimeOutMilissegundos : ATimeOutMilissegundos;
        std::uint8_t valor = fsDeviceAtivo->LeByte(tempo);
        GravaLog("  " + std::to_string(valor));
        return valor;
    });
}

void TOvraDevice::Limpar() {
    Protegido([&] {
        GravaLog("Limpar");
        fsDeviceAtivo->Limpar();
    });
}

int TOvraDevice::BytesParaLer() {
    return Protegido([&] {
        int n = fsDeviceAtivo->BytesParaLer();
        GravaLog("BytesParaLer: " + std::to_string(n));
        return n;
    });
}

bool TOvraDevice::EmLinha(int ATimeOutSegundos) {
    return Protegido([&] {
        GravaLog("EmLinha(" + std::to_string(ATimeOutSegundos) + ")");
        // Takes seconds, raised to at least 1 and passed on in milliseconds: 0 becomes 1000.
        bool r = fsDeviceAtivo->EmLinha(std::max(ATimeOutSegundos, 1) * 1000);
        GravaLog("  " + platform::BoolText(r));
        return r;
    });
}

bool TOvraDevice::PedirPermissoes() {
    return Protegido([&] {
        GravaLog("PedirPermissoes");
        bool r = fsDeviceAtivo->PedirPermissoes();
        GravaLog("  " + platform::BoolText(r));
        return r;
    });
}

void TOvraDevice::AcharPortasSeriais(std::vector<std::string>& AStringList, int UltimaPorta) {
    // Unlike the USB, RAW and Bluetooth searches, failures here reach the caller.
    fsDeviceSerial->AcharPortasSeriais(AStringList, UltimaPorta);
}

void TOvraDevice::AcharPortasRAW(std::vector<std::string>& AStringList) {
    try {
        fsDeviceRaw->AcharPortasRAW(AStringList);
    } catch (const std::exception& e) {
        // A machine without a spooler running simply has no spooler printers to offer.
        GravaLog(ErrorClassName(e) + ": " + e.what());
    }
}

void TOvraDevice::AcharPortasUSB(std::vector<std::string>& AStringList) {
    GravaLog("AcharPortasUSB");
    try {
        fsDeviceWinUSB->AcharPortasUSB(AStringList);
    } catch (const std::exception& e) {
        // A machine where USB cannot be asked (no bus, no access to it) simply has no USB printers
        // to offer; the other kinds of port are still listed.
        GravaLog(ErrorClassName(e) + ": " + e.what());
    }
}

void TOvraDevice::DetectarTipoEProtocoloDispositivoUSB(TOvraUSBHardwareType& AHardwareType,
                                                       int& APosPrinterModel) {
    // Both outputs are reset first so every early return leaves defined values; only serial and
    // USB ports are looked up.
    AHardwareType = htUnknown;
    APosPrinterModel = 0;
    if (fsDeviceType != dtSerial && fsDeviceType != dtUSB)
        return;
    Protegido([&] {
        GravaLog("DetectarTipoEProtocoloDispositivoUSB");
        TOvraWinUSBDevice& usb = fsDeviceWinUSB->WinUSB();
        // The bus is enumerated only when it has not been already.
        if (!usb.Enumerado()) {
            try {
                usb.FindUSBPrinters();
            } catch (const std::exception& e) {
                // Without USB to ask, a serial port is still a serial port and a USB port fails
                // when it is opened, with the system's reason.
                GravaLog(ErrorClassName(e) + ": " + e.what());
                return;
            }
        }
        std::string novaPorta;
        const TOvraUSBDeviceInfo* d = usb.AcharDispositivoDaPorta(fsPorta, fsDeviceType == dtUSB, novaPorta);
        if (!d)
            return;
        AHardwareType = d->HardwareType;
        APosPrinterModel = d->PosPrinterModel;
        GravaLog("  " + d->DeviceName + ": HardwareType=" + std::to_string(AHardwareType) +
                 ", Modelo=" + std::to_string(APosPrinterModel));
        // A port name the lookup gives back goes through SetPorta, so its type is deduced again.
        // SetPorta throws if the device is active.
        if (!novaPorta.empty())
            SetPorta(novaPorta);
    });
}

void TOvraDevice::AcharPortasParalelas(std::vector<std::string>& AStringList) {
    for (const std::string& porta : platform::ListParallelPorts())
        if (!ComecaCom(porta, "/dev/usb/"))
            AStringList.push_back(porta);
}

void TOvraDevice::AcharPortasBlueTooth(std::vector<std::string>& AStringList, bool TodasPortas) {
    try {
        fsDeviceBlueTooth->AcharPortasBlueTooth(AStringList, TodasPortas);
    } catch (const std::exception& e) {
        // Without Bluetooth (or leave to use it) the other kinds of port are still listed.
        GravaLog(ErrorClassName(e) + ": " + e.what());
    }
}

// Appends without clearing the list, in the order USB, serial (up to port 64), parallel, spooler,
// Bluetooth.
void TOvraDevice::AcharPortas(std::vector<std::string>& AStringList) {
    AcharPortasUSB(AStringList);
    AcharPortasSeriais(AStringList, 64);
    AcharPortasParalelas(AStringList);
    AcharPortasRAW(AStringList);
    AcharPortasBlueTooth(AStringList, true);
}

namespace {

const char* TextoStop(TOvraSerialStop s) {
    // Any value other than one and a half or two prints as "1".
    return s == s1eMeio ? "1,5" : s == s2 ? "2" : "1";
}

const char* TextoHandShake(TOvraHandShake h) {
    switch (h) {
    case hsXON_XOFF:
        return "XON/XOFF";
    case hsRTS_CTS:
        return "RTS/CTS";
    case hsDTR_DSR:
        return "DTR/DSR";
    default:
        return "";
    }
}

// The position is the parity's enum value. DeviceToString indexes it by parity, and
// SetParamsString turns a letter back into a parity by its position, so the order must match the
// enum.
const char LetrasParidade[] = {'N', 'O', 'E', 'M', 'S'};

} // namespace

// With OnlyException set, only values off their defaults are written (9600, 8, N, 1, no handshake,
// zero pacing). Baud 19200 with the rest at defaults gives "BAUD=19200". The full form writes
// "HANDSHAKE=" with an empty value when there is none, which LerConfig reads back as no handshake.
std::string TOvraDevice::DeviceToString(bool OnlyException) {
    std::string s;
    auto chave = [&](const char* nome, const std::string& valor, bool diferente) {
        if (!OnlyException || diferente)
            s += std::string(" ") + nome + "=" + valor;
    };
    chave("BAUD", std::to_string(Baud()), Baud() != 9600);
    chave("DATA", std::to_string(Data()), Data() != 8);
    chave("PARITY", std::string(1, LetrasParidade[Parity()]), Parity() != pNone);
    chave("STOP", TextoStop(Stop()), Stop() != s1);
    chave("HANDSHAKE", TextoHandShake(HandShake()), HandShake() != hsNenhum);
    // The flags say again what HANDSHAKE says; the short form leaves them out.
    if (!OnlyException && HardFlow())
        s += " HARDFLOW";
    if (!OnlyException && SoftFlow())
        s += " SOFTFLOW";
    chave("MAXBANDWIDTH", std::to_string(MaxBandwidth()), MaxBandwidth() > 0);
    chave("SENDBYTESCOUNT", std::to_string(SendBytesCount()), SendBytesCount() > 0);
    chave("SENDBYTESINTERVAL", std::to_string(SendBytesInterval()), SendBytesInterval() > 0);
    // The leading space each key adds is trimmed off the whole string.
    s = platform::Trim(s);
    GravaLog("  DeviceToString: " + s);
    return s;
}

std::string TOvraDevice::ParamsString() {
    return DeviceToString(true);
}

namespace {

const char* const ChavesComValor[] = {"BAUD",      "DATA",         "PARITY",         "STOP",
                                      "HANDSHAKE", "MAXBANDWIDTH", "SENDBYTESCOUNT", "SENDBYTESINTERVAL"};
const char* const Bandeiras[] = {"HARDFLOW", "SOFTFLOW"};

bool ChaveComValor(std::string_view k) {
    return std::any_of(std::begin(ChavesComValor), std::end(ChavesComValor),
                       [&](const char* c) { return k == c; });
}

bool Bandeira(std::string_view k) {
    return std::any_of(std::begin(Bandeiras), std::end(Bandeiras), [&](const char* c) { return k == c; });
}

// The word's key part (before "="), when it is one of the string's keys.
bool PalavraChave(std::string_view palavra) {
    // With no "=", find gives npos and substr keeps the whole word.
    std::string_view k = palavra.substr(0, palavra.find('='));
    return ChaveComValor(k) || Bandeira(k);
}

// Splits on spaces only and never yields an empty word; LerConfig relies on that when it reads
// palavras[i + 1][0].
std::vector<std::string> Palavras(const std::string& texto) {
    std::vector<std::string> palavras;
    std::size_t i = 0;
    while (i < texto.size()) {
        while (i < texto.size() && texto[i] == ' ')
            ++i;
        std::size_t inicio = i;
        while (i < texto.size() && texto[i] != ' ')
            ++i;
        if (i > inicio)
            palavras.push_back(texto.substr(inicio, i - inicio));
    }
    return palavras;
}

// What a configuration string says, read whole before anything is applied, so that a bad string
// changes nothing.
struct ConfigLida {
    // emplace leaves an existing key untouched, so a repeated key keeps its first value.
    std::map<std::string, std::string> valores; // first occurrence of each key
    bool hardFlow = false;
    bool softFlow = false;
};

ConfigLida LerConfig(const std::string& texto) {
    ConfigLida lida;
    std::vector<std::string> palavras = Palavras(texto);
    for (std::size_t i = 0; i < palavras.size(); ++i) {
        const std::string& palavra = palavras[i];
        std::size_t igual = palavra.find('=');
        std::string chave = palavra.substr(0, igual);
        if (Bandeira(chave)) {
            // "HARDFLOW" and "HARDFLOW=" are accepted, but a flag with a value, such as
            // "HARDFLOW=1", is refused.
            if (igual != std::string::npos && igual + 1 < palavra.size())
                throw EOvraDevice("Parâmetro inválido na configuração da porta: " + palavra);
            (chave == "HARDFLOW" ? lida.hardFlow : lida.softFlow) = true;
            continue;
        }
        if (!ChaveComValor(chave))
            throw EOvraDevice("Parâmetro inválido na configuração da porta: " + palavra);
        // "KEY=VALUE", "KEY VALUE", "KEY = VALUE", "KEY= VALUE", "KEY =VALUE"; a key right after
        // the "=" means the value is empty ("HANDSHAKE= HARDFLOW", as the full form writes it).
        bool temIgual = igual != std::string::npos;
        std::string valor = temIgual ? palavra.substr(igual + 1) : std::string();
        // "BAUD = 9600" splits into "BAUD", "=", "9600". The "=" word marks the key as having a
        // value, and its empty remainder makes the next step take "9600".
        if (!temIgual && i + 1 < palavras.size() && palavras[i + 1][0] == '=') {
            temIgual = true;
            valor = palavras[++i].substr(1);
        }
        // A following word that is itself a key stays a key: "HANDSHAKE= HARDFLOW" leaves
        // HANDSHAKE empty and HARDFLOW set.
        if (valor.empty() && i + 1 < palavras.size() && !PalavraChave(palavras[i + 1]))
            valor = palavras[++i];
        lida.valores.emplace(chave, valor);
    }
    return lida;
}

std::optional<int> Inteiro(const ConfigLida& lida, const char* chave, int minimo) {
    auto it = lida.valores.find(chave);
    if (it == lida.valores.end())
        return std::nullopt;
    // A missing key is no value; one that fails to parse or falls below minimo throws with the key
    // and its text.
    auto numero = platform::ParseInt32(it->second);
    if (!numero || *numero < minimo)
        throw EOvraDevice(std::string("Valor inválido para ") + chave + ": " + it->second);
    return numero;
}

} // namespace

void TOvraDevice::SetParamsString(const std::string& AValue) {
    Protegido([&] {
        GravaLog("SetParamsString(" + AValue + ")");
        // Upper-casing lets "xon/xoff" or "even" match the comparisons below.
        ConfigLida lida = LerConfig(platform::UpperAscii(platform::Trim(AValue)));

        // Everything is checked first; the setters' own range errors come with their messages.
        std::optional<int> baud = Inteiro(lida, "BAUD", INT32_MIN);
        if (baud && (*baud < 50 || *baud > 4000000))
            throw EOvraDevice(
                "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais "
                "utilizam: 9600");
        std::optional<int> data = Inteiro(lida, "DATA", INT32_MIN);
        if (data && (*data < 5 || *data > 8))
            throw EOvraDevice(
                "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8");
        std::optional<TOvraSerialParity> paridade;
        if (auto it = lida.valores.find("PARITY"); it != lida.valores.end()) {
            // Only the value's first letter counts, so "EVEN" reads as 'E'. An empty value gets
            // nullptr and is refused.
            const char* achou = it->second.empty() ? nullptr
                                                   : std::find(std::begin(LetrasParidade),
                                                               std::end(LetrasParidade), it->second[0]);
            if (achou == nullptr || achou == std::end(LetrasParidade))
                throw EOvraDevice("Valor inválido para PARITY: " + it->second);
            paridade = static_cast<TOvraSerialParity>(achou - std::begin(LetrasParidade));
        }
        std::optional<TOvraSerialStop> stop;
        if (auto it = lida.valores.find("STOP"); it != lida.valores.end()) {
            if (it->second == "1")
                stop = s1;
            else if (it->second == "1,5" || it->second == "1.5")
                stop = s1eMeio;
            else if (it->second == "2")
                stop = s2;
            else
                throw EOvraDevice("Valor inválido para STOP: " + it->second);
        }
        std::optional<TOvraHandShake> handShake;
        if (auto it = lida.valores.find("HANDSHAKE"); it != lida.valores.end()) {
            if (it->second == "XON/XOFF")
                handShake = hsXON_XOFF;
            else if (it->second == "RTS/CTS")
                handShake = hsRTS_CTS;
            else if (it->second == "DTR/DSR")
                handShake = hsDTR_DSR;
            else if (it->second.empty())
                handShake = hsNenhum;
            else
                throw EOvraDevice("Valor inválido para HANDSHAKE: " + it->second);
        }
        // Pacing values may be zero but not negative.
        std::optional<int> banda = Inteiro(lida, "MAXBANDWIDTH", 0);
        std::optional<int> contagem = Inteiro(lida, "SENDBYTESCOUNT", 0);
        std::optional<int> intervalo = Inteiro(lida, "SENDBYTESINTERVAL", 0);

        // The string describes the whole configuration: what it leaves out is at its default.
        fsDeviceSerial->ValoresPadroes();
        fsDeviceSerial->SetBaud(baud.value_or(9600));
        fsDeviceSerial->SetData(data.value_or(8));
        fsDeviceSerial->SetParity(paridade.value_or(pNone));
        fsDeviceSerial->SetStop(stop.value_or(s1));
        fsDeviceSerial->SetHardFlow(lida.hardFlow);
        fsDeviceSerial->SetSoftFlow(lida.softFlow);
        // The handshake is applied last, after the flags, and only when the string names one.
        if (handShake)
            fsDeviceSerial->SetHandShake(*handShake);
        SetMaxBandwidth(banda.value_or(0));
        SetSendBytesCount(contagem.value_or(0));
        SetSendBytesInterval(intervalo.value_or(0));
    });
}

void TOvraDevice::SetBaud(int AValue) {
    Protegido([&] { fsDeviceSerial->SetBaud(AValue); });
}

void TOvraDevice::SetData(int AValue) {
    Protegido([&] { fsDeviceSerial->SetData(AValue); });
}

void TOvraDevice::SetParity(TOvraSerialParity AValue) {
    Protegido([&] { fsDeviceSerial->SetParity(AValue); });
}

void TOvraDevice::SetStop(TOvraSerialStop AValue) {
    Protegido([&] { fsDeviceSerial->SetStop(AValue); });
}

void TOvraDevice::SetHandShake(TOvraHandShake AValue) {
    Protegido([&] { fsDeviceSerial->SetHandShake(AValue); });
}

void TOvraDevice::SetHardFlow(bool AValue) {
    Protegido([&] { fsDeviceSerial->SetHardFlow(AValue); });
}

void TOvraDevice::SetSoftFlow(bool AValue) {
    Protegido([&] { fsDeviceSerial->SetSoftFlow(AValue); });
}

void TOvraDevice::SetMaxBandwidth(int AValue) {
    // A negative bandwidth is stored as 0. The value is kept on the device so MudarTipo can give
    // it to a later transport, and unlike the other setters this one runs outside Protegido.
    fsMaxBandwidth = AValue < 0 ? 0 : AValue;
    fsDeviceAtivo->SetMaxSendBandwidth(fsMaxBandwidth);
}

int TOvraDevice::TimeOut() const {
    // Returns whole seconds rounded down, at least 1: 2500 ms gives 2 and 500 ms gives 1.
    return std::max(1, fsTimeOutMilissegundos / 1000);
}

void TOvraDevice::SetTimeOut(int ASegundos) {
    // Seconds are raised to at least 1, so 0 stores 1000 ms; SetTimeOutMilissegundos takes its
    // value with no such floor.
    int milissegundos = std::max(ASegundos, 1) * 1000;
    if (milissegundos == fsTimeOutMilissegundos)
        return;
    GravaLog("SetTimeOut(" + std::to_string(ASegundos) + ")");
    fsTimeOutMilissegundos = milissegundos;
    fsDeviceAtivo->SetTimeOutMilissegundos(milissegundos);
}

void TOvraDevice::SetTimeOutMilissegundos(int AValue) {
    if (AValue == fsTimeOutMilissegundos)
        return;
    GravaLog("SetTimeOutMilissegundos(" + std::to_string(AValue) + ")");
    fsTimeOutMilissegundos = AValue;
    fsDeviceAtivo->SetTimeOutMilissegundos(AValue);
}

std::string TOvraDevice::NomeDocumento() const {
    // Without a name of its own the device offers its class name.
    return fsNomeDocumento.empty() ? ClassName() : fsNomeDocumento;
}

void TOvraDevice::SetNomeDocumento(const std::string& AValue) {
    fsNomeDocumento = platform::Trim(AValue);
}

void TOvraDevice::ImprimePos(int Linha, int Coluna, const std::string& AString) {
    // Empty text or a negative line or column prints nothing.
    if (AString.empty() || Linha < 0 || Coluna < 0)
        return;
    Protegido([&] {
        std::string comandos;
        // Going back to an earlier line ejects the page first, which resets the line to 0, and
        // then feeds down to the line.
        if (Linha < fsPosImp.Linha)
            Eject();
        if (fsPosImp.Linha < Linha) {
            comandos.append(static_cast<std::size_t>(Linha - fsPosImp.Linha), '\n');
            fsPosImp.Linha = Linha;
        }
        // Going left sends CR back to column 0 and then pads with spaces. At column 10, printing
        // "AB" at column 4 sends CR, four spaces and "AB", leaving the column at 6.
        if (Coluna < fsPosImp.Coluna) {
            comandos += '\r';
            fsPosImp.Coluna = 0;
        }
        if (fsPosImp.Coluna < Coluna) {
            comandos.append(static_cast<std::size_t>(Coluna - fsPosImp.Coluna), ' ');
            fsPosImp.Coluna = Coluna;
        }
        EnviaString(comandos + AString);
        // The column advances by bytes, so text with multibyte characters moves it further than
        // the characters shown.
        fsPosImp.Coluna += static_cast<int>(AString.size());
    });
}

void TOvraDevice::Eject() {
    // Eject sends a form feed and resets only the line; the column stays where it was.
    EnviaString(std::string(1, '\x0C'));
    fsPosImp.Linha = 0;
}

// Copies serial settings, pacing, handshake, callbacks and hooks. Port, type, timeout and log file
// stay as they are, and each setter still runs its own checks.
void TOvraDevice::Assign(const TOvraDevice& Source) {
    Protegido([&] {
        SetBaud(Source.Baud());
        SetData(Source.Data());
        SetParity(Source.Parity());
        SetStop(Source.Stop());
        SetMaxBandwidth(Source.MaxBandwidth());
        SetSendBytesCount(Source.SendBytesCount());
        SetSendBytesInterval(Source.SendBytesInterval());
        SetHandShake(Source.HandShake());
        SetProcessMessages(Source.ProcessMessages());
        SetOnStatus(Source.OnStatus());
        SetHookAtivar(Source.HookAtivar());
        SetHookDesativar(Source.HookDesativar());
        SetHookEnviaString(Source.HookEnviaString());
        SetHookLeString(Source.HookLeString());
    });
}
