#pragma once

// A private D-Bus with a mocked BlueZ on it (python3-dbusmock's bluez5 template), made the system bus
// of this process, so the real D-Bus code lists the adapters and devices the test puts there.

#include "platform/Bluetooth.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class BlueZPrivado {
public:
    // Why it cannot run here, or empty when it can.
    static std::string Indisponivel() {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0)
            return "dbus-daemon is not installed (package dbus-daemon)";
        if (std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") != 0)
            return "python3-dbusmock is not installed";
        return {};
    }

    // `NegarAcesso`: the bus refuses this process the question for BlueZ's devices, as a system
    // policy that keeps a user away from Bluetooth does.
    explicit BlueZPrivado(bool NegarAcesso = false) {
        fEndereco = "unix:path=" + fPasta.file("bus");
        std::string config = fPasta.file("bus.conf");
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>"
            << fEndereco
            << "</listen>\n"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
            << (NegarAcesso ? "<policy context=\"mandatory\"><deny send_destination=\"org.bluez\" "
                              "send_interface=\"org.freedesktop.DBus.ObjectManager\"/></policy>\n"
                            : "")
            << "</busconfig>\n";
        fBus = Iniciar({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"});
        for (int i = 0; i < 200 && ::access(fPasta.file("bus").c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        platform::SetEnv("DBUS_SYSTEM_BUS_ADDRESS", fEndereco);
        fMock = Iniciar({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "bluez5"});
        // Ready when BlueZ answers (or, when refused, when the refusal comes from the policy and not
        // from a BlueZ that is not there yet).
        for (int i = 0; i < 400; ++i) {
            try {
                platform::BluetoothAdapter().Dispositivos();
                return;
            } catch (const platform::PlatformError& e) {
                if (NegarAcesso && e.Codigo() == std::errc::permission_denied)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        Parar();
        throw std::runtime_error("the mocked BlueZ did not come up");
    }
    ~BlueZPrivado() { Parar(); }
    BlueZPrivado(const BlueZPrivado&) = delete;
    BlueZPrivado& operator=(const BlueZPrivado&) = delete;

    // One of the template's own calls on /org/bluez ("AddAdapter", "string:hci0", ...).
    void Mock(const std::vector<std::string>& argumentos) {
        std::vector<std::string> comando = {"/usr/bin/dbus-send", "--bus=" + fEndereco,
                                            "--print-reply",      "--dest=org.bluez",
                                            "/org/bluez",         "org.bluez.Mock." + argumentos[0]};
        comando.insert(comando.end(), argumentos.begin() + 1, argumentos.end());
        Executar(comando);
    }

    void AdicionarAdaptador(const std::string& nome = "hci0") {
        Mock({"AddAdapter", "string:" + nome, "string:quendo"});
    }
    void AdicionarDispositivo(const std::string& endereco, const std::string& nome) {
        Mock({"AddDevice", "string:hci0", "string:" + endereco, "string:" + nome});
    }
    void Parear(const std::string& endereco, int classe) {
        Mock({"PairDevice", "string:hci0", "string:" + endereco, "int32:" + std::to_string(classe)});
        // The template keeps the class a device was added with (none); a real BlueZ knows it from
        // the device's inquiry answer.
        std::string objeto = "/org/bluez/hci0/dev_" + endereco;
        for (char& c : objeto)
            c = c == ':' ? '_' : c;
        Executar({"/usr/bin/dbus-send", "--bus=" + fEndereco, "--print-reply", "--dest=org.bluez", objeto,
                  "org.freedesktop.DBus.Properties.Set", "string:org.bluez.Device1", "string:Class",
                  "variant:uint32:" + std::to_string(classe)});
    }
    void DesligarAdaptador() {
        Executar({"/usr/bin/dbus-send", "--bus=" + fEndereco, "--print-reply", "--dest=org.bluez",
                  "/org/bluez/hci0", "org.freedesktop.DBus.Properties.Set", "string:org.bluez.Adapter1",
                  "string:Powered", "variant:boolean:false"});
    }

private:
    static pid_t Iniciar(const std::vector<std::string>& comando) {
        std::vector<char*> argv;
        for (const auto& a : comando)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int r = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        if (r != 0)
            throw std::runtime_error("cannot start " + comando[0]);
        return pid;
    }

    static void Executar(const std::vector<std::string>& comando) {
        pid_t pid = Iniciar(comando);
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
            throw std::runtime_error("failed: " + comando.back());
    }

    void Parar() {
        for (pid_t* p : {&fMock, &fBus})
            if (*p > 0) {
                ::kill(*p, SIGTERM);
                ::waitpid(*p, nullptr, 0);
                *p = 0;
            }
        platform::UnsetEnv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    TempDir fPasta;
    std::string fEndereco;
    pid_t fBus = 0;
    pid_t fMock = 0;
};

} // namespace testsupport
