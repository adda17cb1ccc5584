#pragma once

// Small fixtures shared by the test programs: a private temporary folder, the test clock, a locale
// set for the duration of a test and the text of an action's error.

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder that is removed with everything in it when the object dies.
class TempDir {
public:
    TempDir() {
        // A random name, made only if nothing has it (create_directory says so): what mkdtemp does,
        // on every system.
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device aleatorio;
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            char nome[32];
            std::snprintf(nome, sizeof nome, "quendo-%08x", static_cast<unsigned>(aleatorio()));
            const std::filesystem::path pasta = base / nome;
            std::error_code erro;
            if (std::filesystem::create_directory(pasta, erro)) {
                fPath = pasta.string();
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder in " + base.string());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return fPath; }
    std::string file(const std::string& nome) const { return fPath + platform::PathDelim + nome; }

private:
    std::string fPath;
};

// The tests' one clock. It stands still: "now" is what the test sets, the tick count moves only by
// the sleeps asked of it, and each sleep is written down instead of waited. While it lives it is the
// program's clock, unless the test hands it to the code under test itself (NaoInstalar). Safe to use
// from the code's own threads.
class FixedClock : public platform::Clock {
public:
    enum Instalacao { Instalar, NaoInstalar };

    explicit FixedClock(platform::TDateTime agora, Instalacao instalacao = Instalar)
        : fAgora(agora), fInstalado(instalacao == Instalar) {
        if (fInstalado)
            platform::SetCurrentClock(this);
    }
    ~FixedClock() override {
        if (fInstalado)
            platform::SetCurrentClock(nullptr);
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    platform::TDateTime Agora() override {
        std::lock_guard trava(fMutex);
        return fAgora;
    }
    std::uint64_t Ticks() override {
        std::lock_guard trava(fMutex);
        return fTicks;
    }
    void Dormir(std::uint32_t ms) override {
        std::lock_guard trava(fMutex);
        fTicks += ms;
        fEsperas.push_back(ms);
    }

    void Set(platform::TDateTime agora) {
        std::lock_guard trava(fMutex);
        fAgora = agora;
    }
    // The sleeps asked for, in milliseconds, oldest first.
    std::vector<std::uint32_t> Esperas() const {
        std::lock_guard trava(fMutex);
        return fEsperas;
    }
    void LimparEsperas() {
        std::lock_guard trava(fMutex);
        fEsperas.clear();
    }

private:
    mutable std::mutex fMutex;
    platform::TDateTime fAgora;
    std::uint64_t fTicks = 0;
    std::vector<std::uint32_t> fEsperas;
    bool fInstalado;
};

// Sets LC_ALL for the duration of a test and restores it after.
class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& nome) : fAnterior(platform::GetEnv("LC_ALL")) {
        platform::SetEnv("LC_ALL", nome);
    }
    ~ScopedLocale() {
        if (fAnterior)
            platform::SetEnv("LC_ALL", *fAnterior);
        else
            platform::UnsetEnv("LC_ALL");
    }

private:
    std::optional<std::string> fAnterior;
};

// The lines of a file written by a stand-in or a child (a transcript, a ledger), or only those that
// start with `inicio`; none when the file is not there.
inline std::vector<std::string> LinhasDoArquivo(const std::string& arquivo, const std::string& inicio = "") {
    std::ifstream f(arquivo);
    std::vector<std::string> linhas;
    for (std::string linha; std::getline(f, linha);)
        if (linha.rfind(inicio, 0) == 0)
            linhas.push_back(linha);
    return linhas;
}

// The text of the error an action raises, or "(no error)", for a test that goes on to look for that
// text elsewhere (in a log). To check the error itself, EXPECT_THROW_MSG (ExpectThrowMsg.h).
template <typename F> std::string MensagemDoErro(F&& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace testsupport
