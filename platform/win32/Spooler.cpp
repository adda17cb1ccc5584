/*
 * Lists installed printers and sends bytes to a named printer through the print spooler as one
 * document job. SpoolerPrinter holds the printer handle (fImpressora), an open flag and the job id
 * (fTrabalho, zero while no document is open). Calls run Open, StartDoc (which also starts the
 * single page), Write as often as needed, then EndPage and EndDoc, then Close; Close and the
 * destructor cancel any job still open. A failed StartPagePrinter, WritePrinter or EndDocPrinter
 * deletes the job before throwing PlatformError.
 */
#include "platform/Spooler.h"

#include "Win32.h"

#include <winspool.h>

#include <vector>

// The system's headers define StartDoc as a macro for their own function; ours keeps its name.
#undef StartDoc

namespace platform {

namespace {

// The system's message text goes into the exception, and the numeric code is kept beside it so
// callers can test it.
[[noreturn]] void Falhar(const std::string& acao, DWORD codigo) {
    throw PlatformError("cannot " + acao + ": " + win32::TextoDoSistema(codigo), win32::Codigo(codigo));
}

HANDLE Impressora(void* p) {
    return static_cast<HANDLE>(p);
}

} // namespace

InstalledPrinters ListPrinters() {
    // Local printers and the network printers this user connected to, as the print dialog lists them.
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // The first EnumPrintersW call has no buffer; it only reports the byte count needed, so its
    // expected failure is ignored.
    DWORD precisa = 0, quantas = 0;
    ::EnumPrintersW(flags, nullptr, 4, nullptr, 0, &precisa, &quantas);
    std::vector<BYTE> buffer(precisa);
    if (precisa > 0 && ::EnumPrintersW(flags, nullptr, 4, buffer.data(), precisa, &precisa, &quantas) == 0)
        Falhar("list the printers", ::GetLastError());
    // With no printers no buffer was filled, so the count is forced to zero before the loop reads
    // entries.
    if (precisa == 0)
        quantas = 0;
    std::wstring padrao;
    DWORD tamanho = 0;
    ::GetDefaultPrinterW(nullptr, &tamanho);
    // The reported size counts the terminating null: a default named "Office" gives 7, trimmed to
    // 6. If the second call fails, padrao is cleared and no printer matches.
    if (tamanho > 0) {
        padrao.resize(tamanho);
        if (::GetDefaultPrinterW(padrao.data(), &tamanho) != 0)
            padrao.resize(tamanho > 0 ? tamanho - 1 : 0);
        else
            padrao.clear();
    }
    InstalledPrinters r;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < quantas; ++i) {
        // The match is recorded before the push, so r.padrao is the index this name is about to
        // take; without a match r.padrao keeps its initial value.
        if (!padrao.empty() && padrao == info[i].pPrinterName)
            r.padrao = r.nomes.size();
        r.nomes.push_back(win32::Utf8(info[i].pPrinterName));
    }
    return r;
}

SpoolerPrinter::SpoolerPrinter() = default;

SpoolerPrinter::~SpoolerPrinter() {
    Close();
}

bool SpoolerPrinter::Open(const std::string& nome) {
    Close();
    std::wstring largo = win32::Largo(nome);
    HANDLE h = nullptr;
    if (::OpenPrinterW(largo.data(), &h, nullptr) == 0)
        return false;
    fImpressora = h;
    fNome = nome;
    fAberta = true;
    return true;
}

void SpoolerPrinter::StartDoc(const std::string& nomeDocumento, const std::string& tipoDados) {
    if (!fAberta)
        throw PlatformError("cannot start a document: no printer is open");
    std::wstring documento = win32::Largo(nomeDocumento);
    // "RAW": the bytes go to the printer untouched, past its driver.
    std::wstring tipo = win32::Largo(tipoDados);
    DOC_INFO_1W info{};
    info.pDocName = documento.data();
    info.pDatatype = tipo.empty() ? nullptr : tipo.data();
    DWORD trabalho = ::StartDocPrinterW(Impressora(fImpressora), 1, reinterpret_cast<BYTE*>(&info));
    if (trabalho == 0)
        Falhar("start a document on '" + fNome + "'", ::GetLastError());
    // A nonzero job id doubles as the open-document flag that Write, EndPage, EndDoc and Cancelar
    // test.
    fTrabalho = static_cast<int>(trabalho);
    if (::StartPagePrinter(Impressora(fImpressora)) == 0) {
        // Saved first, because Cancelar's own system calls would replace the last error.
        const DWORD falha = ::GetLastError();
        Cancelar();
        Falhar("start a document on '" + fNome + "'", falha);
    }
}

void SpoolerPrinter::Write(std::string_view dados) {
    if (fTrabalho == 0)
        throw PlatformError("cannot write to '" + fNome + "': no document is open");
    while (!dados.empty()) {
        DWORD escritos = 0;
        // WritePrinter may take only part of the data; the loop resends the rest. Zero bytes taken
        // counts as a failure so the loop cannot spin, with ERROR_WRITE_FAULT used when no code
        // was set.
        if (::WritePrinter(Impressora(fImpressora), const_cast<char*>(dados.data()),
                           static_cast<DWORD>(dados.size()), &escritos) == 0 ||
            escritos == 0) {
            const DWORD falha = ::GetLastError();
            std::string acao = "write to '" + fNome + "'";
            Cancelar();
            Falhar(acao, falha != ERROR_SUCCESS ? falha : ERROR_WRITE_FAULT);
        }
        dados.remove_prefix(escritos);
    }
}

void SpoolerPrinter::EndPage() {
    if (fTrabalho != 0 && ::EndPagePrinter(Impressora(fImpressora)) == 0)
        Falhar("end the page on '" + fNome + "'", ::GetLastError());
}

void SpoolerPrinter::EndDoc() {
    if (fTrabalho == 0)
        return;
    const int trabalho = fTrabalho;
    // Cleared before the call, so a throw leaves no job for Close to cancel again.
    fTrabalho = 0;
    if (::EndDocPrinter(Impressora(fImpressora)) == 0) {
        const DWORD falha = ::GetLastError();
        ::SetJob(Impressora(fImpressora), static_cast<DWORD>(trabalho), 0, nullptr, JOB_CONTROL_DELETE);
        Falhar("finish the document on '" + fNome + "'", falha);
    }
}

void SpoolerPrinter::Close() {
    Cancelar();
    if (fImpressora != nullptr)
        ::ClosePrinter(Impressora(fImpressora));
    // Close can be called again safely: the handle is nulled and a zero job id makes Cancelar a
    // no-op.
    fImpressora = nullptr;
    fAberta = false;
}

void SpoolerPrinter::Cancelar() noexcept {
    if (fTrabalho == 0)
        return;
    const int trabalho = fTrabalho;
    fTrabalho = 0;
    // The job is deleted before its document is ended, so that the spooler never prints what it has.
    ::SetJob(Impressora(fImpressora), static_cast<DWORD>(trabalho), 0, nullptr, JOB_CONTROL_DELETE);
    ::EndDocPrinter(Impressora(fImpressora));
}

} // namespace platform
