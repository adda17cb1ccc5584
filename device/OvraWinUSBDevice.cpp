/*
 * Identifies USB printers and maps configured port names to them. A small INI-style database of
 * vendor and product ids, built in or read from a file beside the program, is parsed once on
 * demand into fBanco, and FindDeviceByID looks ids up in it. FindUSBPrinters asks the platform for
 * the printers present, names each one with USBDeviceDisplayName and keeps them in fDevices.
 * AcharDispositivoDaPorta then searches that list by COM number, display name or interface path.
 */
#include "OvraWinUSBDevice.h"

#include "OvraDeviceClass.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

// The known USB devices as they ship. Each vendor's section maps a product id to
// "description;kind;model" (kind a TOvraUSBHardwareType ordinal, model a TOvraPosPrinterModelo one).
// clang-format off
constexpr std::string_view OvraUSBID =
    "[Vendors]\r\n"
    "0483=STMicroelectronics\r\n"
    "04b8=Epson\r\n"
    "0525=PLX Technology\r\n"
    "067b=Prolific\r\n"
    "0a5f=Zebra\r\n"
    "0b1b=Bematech\r\n"
    "0dd4=Custom\r\n"
    "0fe6=Sospita\r\n"
    "154f=Shandong New\r\n"
    "1753=Gertec\r\n"
    "1cbe=Texas Instruments\r\n"
    "1c8a=Shin Heung\r\n"
    "20d1=Dascom\r\n"
    "23b8=Daruma\r\n"
    "2d84=Zhuhai J-Speed\r\n"
    "3036=Control iD\r\n"
    "324f=Sunmi\r\n"
    "\r\n"
    "[0483]\r\n"
    "5742=Tec Toy,Q4;1;10\r\n"
    "5743=Tanca,TP-550;1;10\r\n"
    "\r\n"
    "[04b8]\r\n"
    "0202=USB Controller;0;1\r\n"
    "0e03=TM-T20;1;1\r\n"
    "0e27=TM-T20X;1;1\r\n"
    "\r\n"
    "[0525]\r\n"
    "a4a7=Tanca, TS-1000;3;2\r\n"
    "\r\n"
    "[067b]\r\n"
    "2303=USB-to-Serial Comm Port;0\r\n"
    "\r\n"
    "[0a5f]\r\n"
    "00d3=GC420t;2;0\r\n"
    "\r\n"
    "[0b1b]\r\n"
    "0003=MP-4200 TH;1;0\r\n"
    "0006=MP-5100 TH;1;2\r\n"
    "0007=MP-2800 TH;1;1\r\n"
    "\r\n"
    "[0dd4]\r\n"
    "018e=Q3X;1;7\r\n"
    "818e=Q3X;1;7\r\n"
    "\r\n"
    "[0fe6]\r\n"
    "811e=Tanca, TP-650;1;10\r\n"
    "\r\n"
    "[154f]\r\n"
    "1000=Elgin, L42;2;0\r\n"
    "1300=Sunmi, NT210;1;0\r\n"
    "\r\n"
    "[1753]\r\n"
    "0b00=G250\r\n"
    "\r\n"
    "[1cbe]\r\n"
    "0002=Dimep, D-Print 250;1;1\r\n"
    "\r\n"
    "[1c8a]\r\n"
    "3001=Sweda, SI-300S;1;1\r\n"
    "3002=Sweda, SI-300S;1;1\r\n"
    "\r\n"
    "[20d1]\r\n"
    "0700=Elgin, L42 PRO;2;0\r\n"
    "7007=Elgin, I7;1;1\r\n"
    "7008=Elgin, I9;1;1\r\n"
    "\r\n"
    "[23b8]\r\n"
    "0005=DR800;1;3\r\n"
    "\r\n"
    "[2d84]\r\n"
    "7589=Elgin, L42DT;2;0\r\n"
    "71a9=Tanca, TLP-300;2;0\r\n"
    "\r\n"
    "[3036]\r\n"
    "0001=Print iD;1;1\r\n"
    "\r\n"
    "[324f]\r\n"
    "00d2=NT312;1;12\r\n";
// clang-format on

std::string Minusculas(std::string_view s) {
    // Lower-cases byte by byte; the cast keeps bytes above 127 inside the domain tolower accepts.
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// An id as the database keys it (four lower-case digits), or empty when it is not hexadecimal.
std::string IdNormalizado(std::string_view id) {
    // " 4B8 " gives "04b8", while "0x1" fails because parsing stops at the x, and five or more
    // digits fail even when they are zeros.
    std::string t = platform::Trim(id);
    unsigned valor = 0;
    if (t.empty() || t.size() > 4)
        return {};
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor, 16);
    if (erro != std::errc() || fim != t.data() + t.size())
        return {};
    char texto[5];
    std::snprintf(texto, sizeof texto, "%04x", valor);
    return texto;
}

std::string Hex4(unsigned v) {
    char texto[5];
    // Masked to 16 bits, so 0x104b8 is written as "04b8".
    std::snprintf(texto, sizeof texto, "%04x", v & 0xFFFFu);
    return texto;
}

void Analisar(std::string_view texto, std::map<std::string, std::map<std::string, std::string>>& banco) {
    // Sections and keys are lower-cased and values keep their case. Lines starting with ';' or
    // '#', lines before any section and lines without '=' are skipped, and a key seen again
    // overwrites the earlier value; banco is added to, not cleared.
    std::string secao;
    for (const std::string& bruta : platform::SplitLines(texto)) {
        std::string linha = platform::Trim(bruta);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#')
            continue;
        if (linha.front() == '[') {
            std::size_t fecha = linha.find(']');
            secao = Minusculas(
                platform::Trim(linha.substr(1, fecha == std::string::npos ? std::string::npos : fecha - 1)));
            continue;
        }
        std::size_t igual = linha.find('=');
        if (igual == std::string::npos || secao.empty())
            continue;
        banco[secao][Minusculas(platform::Trim(linha.substr(0, igual)))] =
            platform::Trim(linha.substr(igual + 1));
    }
}

// The "(COM5)" a virtual serial port puts in a device's name: where it starts and the number.
bool AcharCOM(const std::string& nome, std::size_t& inicio, std::size_t& fim, std::string& numero) {
    // Each "(COM" is tried in turn: "(COM)" and "(COMx)" are passed over, and "Printer (COM12)"
    // gives the span of "(COM12)" with numero "12".
    for (std::size_t p = nome.find("(COM"); p != std::string::npos; p = nome.find("(COM", p + 1)) {
        std::size_t q = p + 4;
        while (q < nome.size() && std::isdigit(static_cast<unsigned char>(nome[q])))
            ++q;
        if (q > p + 4 && q < nome.size() && nome[q] == ')') {
            inicio = p;
            fim = q + 1;
            numero = nome.substr(p + 4, q - p - 4);
            return true;
        }
    }
    return false;
}

// The name with its COM number taken out, so that a printer is recognised whatever number the
// system gave its virtual serial port this time.
std::string SemNumeroCOM(std::string nome) {
    std::size_t inicio, fim;
    std::string numero;
    if (AcharCOM(nome, inicio, fim, numero))
        nome.replace(inicio, fim - inicio, "VCOM");
    return nome;
}

bool ComecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() &&
           platform::SameTextAscii(texto.substr(0, prefixo.size()), prefixo);
}

} // namespace

std::string USBDeviceDisplayName(const std::string& AVendorID, const std::string& AProductID,
                                 const std::string& AVendorName, const std::string& ADescription,
                                 const std::string& AFrendlyName) {
    // Picks a name in four steps: a description that already holds a comma is taken as complete,
    // one without gets the vendor name in front, an unknown product of a known vendor shows its
    // product id, and a device known by neither shows both ids. The system's friendly name
    // replaces that only when the name is bare ids or the friendly name begins with the brand, the
    // text before the first comma. For example, vendor "V" and description "M" give "V, M"; a
    // friendly name "V M (COM3)" then wins, and "Generic" does not.
    std::string soIds = AVendorID + ", " + AProductID;
    std::string nome;
    if (ADescription.find(',') != std::string::npos)
        nome = ADescription;
    else if (!ADescription.empty())
        nome = AVendorName + ", " + ADescription;
    else if (!AVendorName.empty())
        // A product the database does not know, of a maker it does: the product id tells it apart
        // from that maker's other devices.
        nome = AVendorName + ", " + AProductID;
    else
        nome = soIds;
    if (AFrendlyName.empty())
        return nome;
    std::string marca = nome.substr(0, nome.find(','));
    if (nome == soIds || AFrendlyName.rfind(marca, 0) == 0)
        return AFrendlyName;
    return nome;
}

// The default database path is OvraUSBID.ini in the program's directory; nothing is read until the
// first lookup.
TOvraWinUSBDevice::TOvraWinUSBDevice(TLog ALog)
    : fLog(std::move(ALog)),
      fArqUSBID(platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory()) + "OvraUSBID.ini") {}

void TOvraWinUSBDevice::SetArqUSBID(const std::string& AValue) {
    fArqUSBID = AValue;
    // Clearing the flag makes the next lookup reload from the new path.
    fBancoCarregado = false;
}

void TOvraWinUSBDevice::CarregarBanco() {
    if (fBancoCarregado)
        return;
    // Cleared so that a reload does not mix old entries with new ones; the file, when present, is
    // converted from ANSI to UTF-8 before parsing.
    fBanco.clear();
    // A file beside the program replaces the built-in table as a whole, so that a device can also
    // be forgotten, not only added.
    if (platform::FileExists(fArqUSBID))
        Analisar(platform::AnsiToUtf8(platform::ReadFile(fArqUSBID)), fBanco);
    else
        Analisar(OvraUSBID, fBanco);
    fBancoCarregado = true;
}

bool TOvraWinUSBDevice::FindDeviceByID(const std::string& AVendorID, const std::string& AProductID,
                                       std::string& AVendorName, std::string& ADescription,
                                       TOvraUSBHardwareType& AHardwareType, int& APosPrinterModel) {
    // Both ids are checked before the database is loaded, so an invalid id throws without reading
    // anything; valid ones are normalized, so "4B8" and "04b8" find the same entry.
    std::string vendor = IdNormalizado(AVendorID);
    if (vendor.empty())
        throw EOvraDevice("VendorID inválido [" + AVendorID + "]");
    std::string produto = IdNormalizado(AProductID);
    if (produto.empty())
        throw EOvraDevice("ProductID inválido [" + AProductID + "]");
    CarregarBanco();
    // Outputs are reset first, so a lookup that finds nothing leaves empty names, htUnknown and
    // model 0.
    AVendorName.clear();
    ADescription.clear();
    AHardwareType = htUnknown;
    APosPrinterModel = 0;
    if (auto s = fBanco.find("vendors"); s != fBanco.end())
        if (auto v = s->second.find(vendor); v != s->second.end())
            AVendorName = v->second;
    bool produtoConhecido = false;
    if (auto s = fBanco.find(vendor); s != fBanco.end())
        if (auto p = s->second.find(produto); p != s->second.end()) {
            produtoConhecido = true;
            std::string valor = p->second;
            std::vector<std::string> campos;
            // Splits on ';' and keeps empty fields: "Name;1;7" gives three fields, and an entry
            // with no ';' gives only the description.
            for (std::size_t ini = 0;;) {
                std::size_t sep = valor.find(';', ini);
                campos.push_back(
                    platform::Trim(valor.substr(ini, sep == std::string::npos ? sep : sep - ini)));
                if (sep == std::string::npos)
                    break;
                ini = sep + 1;
            }
            ADescription = campos[0];
            int tipo = campos.size() > 1 ? platform::ParseInt32(campos[1]).value_or(0) : 0;
            // A kind outside htUnknown to htFiscal, or one that does not parse, becomes htUnknown;
            // a model that is missing, unparsable or not positive becomes 0.
            AHardwareType =
                tipo >= htUnknown && tipo <= htFiscal ? static_cast<TOvraUSBHardwareType>(tipo) : htUnknown;
            int modelo = campos.size() > 2 ? platform::ParseInt32(campos[2]).value_or(0) : 0;
            APosPrinterModel = modelo > 0 ? modelo : 0;
        }
    // True when the product is known or at least its vendor is.
    return produtoConhecido || !AVendorName.empty();
}

void TOvraWinUSBDevice::FindUSBPrinters() {
    Log("  FindUSBPrinters");
    std::vector<TOvraUSBDeviceInfo> achados;
    // Ids arrive as numbers and are written as four lower-case hex digits, which always pass
    // FindDeviceByID's checks; its result is not used, so unknown devices are listed too, named by
    // their ids.
    for (const platform::UsbPrinterInfo& p : platform::ListUsbPrinters()) {
        TOvraUSBDeviceInfo d;
        d.DeviceInterface = p.caminho;
        d.FrendlyName = p.nome;
        d.VendorID = Hex4(p.vendor);
        d.ProductID = Hex4(p.produto);
        d.InterfaceClass = p.classe;
        d.InterfaceSubClass = p.subclasse;
        d.InterfaceProtocol = p.protocolo;
        FindDeviceByID(d.VendorID, d.ProductID, d.VendorName, d.Description, d.HardwareType,
                       d.PosPrinterModel);
        d.DeviceName =
            USBDeviceDisplayName(d.VendorID, d.ProductID, d.VendorName, d.Description, d.FrendlyName);
        Log("  " + d.DeviceName + " - " + d.DeviceInterface);
        achados.push_back(std::move(d));
    }
    // fDevices is replaced only after the whole list is built, so a throw midway leaves the
    // previous list and fEnumerado as they were. Pointers returned by AcharDispositivoDaPorta
    // point into the old list and become invalid here.
    fDevices = std::move(achados);
    fEnumerado = true;
}

const TOvraUSBDeviceInfo* TOvraWinUSBDevice::AcharDispositivoDaPorta(const std::string& APorta, bool PortaUSB,
                                                                     std::string& ANovaPorta) const {
    // Returns a pointer into fDevices, or null. A "COM" name needs "(COMn)" in the friendly name,
    // case ignored, so "COM1" does not match "(COM10)". A "USB" name drops its first four
    // characters and must match the start of a display name, with COM numbers taken out of both. A
    // "\\?" path must match the start of the interface path, case ignored; any other form finds
    // nothing.
    ANovaPorta.clear();
    const TOvraUSBDeviceInfo* achado = nullptr;
    std::string porta = platform::UpperAscii(APorta);
    if (porta.rfind("COM", 0) == 0) {
        for (const auto& d : fDevices)
            if (platform::UpperAscii(d.FrendlyName).find("(" + porta + ")") != std::string::npos) {
                achado = &d;
                break;
            }
    } else if (porta.rfind("USB", 0) == 0) {
        std::string nome = SemNumeroCOM(APorta.size() > 4 ? APorta.substr(4) : std::string());
        for (const auto& d : fDevices)
            if (SemNumeroCOM(d.DeviceName).rfind(nome, 0) == 0) {
                achado = &d;
                break;
            }
    } else if (APorta.rfind("\\\\?", 0) == 0) {
        for (const auto& d : fDevices)
            if (ComecaSemCaixa(d.DeviceInterface, APorta)) {
                achado = &d;
                break;
            }
    }
    // With PortaUSB, ANovaPorta gets the COM number the found device carries now: a configured
    // "USB:Maker (COM3)" finding "Maker (COM7)" yields "COM7".
    if (achado && PortaUSB) {
        std::size_t inicio, fim;
        std::string numero;
        if (AcharCOM(achado->DeviceName, inicio, fim, numero))
            ANovaPorta = "COM" + numero;
    }
    return achado;
}
