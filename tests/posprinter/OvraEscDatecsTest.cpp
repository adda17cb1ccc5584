// First, alone: the header must compile by itself.
#include "posprinter/OvraEscDatecs.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;
using testsupport::MensagemDoErro;

// The TOvraEscDatecs set is the TOvraEscPosEpson one with only Beep replaced by 07. The key-code
// check rejects the default codes and accepts KeyCode1=1 with KeyCode2=0.
TEST(OvraEscDatecsTest, EpsonsSetWithABell) {
    TOvraPosPrinter p;
    TOvraEscDatecs d(p);
    EXPECT_EQ(d.ModeloStr, "EscDatecs");
    ConferirComandos(d.Cmd, TOvraEscPosEpson::ComandosEpson(), {{"Beep", "07"}});
    EXPECT_EQ(d.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<i>", "</i>"}));
    ConferirSondas(ppEscDatecs, {{"beep", H("07")}}, &SondasEpson());
    EXPECT_EQ(MensagemDoErro([&] { d.VerificarKeyCodes(); }),
              "EscDatecs apenas aceitas KeyCode1=1, KeyCode2=0");
    p.ConfigLogo.KeyCode1 = 1;
    p.ConfigLogo.KeyCode2 = 0;
    EXPECT_NO_THROW(d.VerificarKeyCodes());
}

// ESC Z answers a fixed-width record: the model in bytes 1 to 22, the firmware in 23 to 25.
TEST(OvraEscDatecsTest, IdentificationSlicesTheAnswer) {
    // The record is a 7-character model plus 15 spaces (22 bytes), 3 bytes of firmware, then CRLF:
    // 27 bytes in all.
    const std::string registro = "DPP-250" + std::string(15, ' ') + "1.8" + "\r\n";
    struct Caso {
        const char* nome;
        std::vector<Resposta> escZ;
        std::vector<Resposta> escN;
        std::string info;
    } casos[] = {
        {"whole record",
         {registro},
         {" 1234567 "},
         "Fabricante=Datecs\r\nModelo=DPP-250\r\nFirmware=1.8\r\nSerial=1234567\r\nGuilhotina=0\r\n"},
        {"exactly 25 bytes, no serial",
         {registro.substr(0, 25)},
         {""},
         "Fabricante=Datecs\r\nModelo=DPP-250\r\nFirmware=1.8\r\nGuilhotina=0\r\n"},
        {"cut in the firmware",
         {registro.substr(0, 24)},
         {"9"},
         "Fabricante=Datecs\r\nModelo=DPP-250\r\nSerial=9\r\nGuilhotina=0\r\n"},
        {"cut in the model", {"DPP-250"}, {"9"}, "Fabricante=Datecs\r\nSerial=9\r\nGuilhotina=0\r\n"},
        {"late, within the time-out",
         {Atrasada(100, registro)},
         {"9"},
         "Fabricante=Datecs\r\nModelo=DPP-250\r\nFirmware=1.8\r\nSerial=9\r\nGuilhotina=0\r\n"},
    };
    for (auto& c : casos) {
        NoTerminal t({{H("1B 5A"), c.escZ}, {H("1B 4E"), c.escN}}, ppEscDatecs, 600);
        // A field is reported only when the answer reaches its last byte: 25 bytes give both, 24
        // drop the firmware, and 7 drop the model. The ESC N serial is trimmed of its spaces and
        // left out when empty.
        EXPECT_EQ(t.p.LerInfoImpressora(), c.info) << c.nome;
    }
    // A printer that does not answer ESC Z is the caller's error.
    NoTerminal mudo({}, ppEscDatecs);
    EXPECT_THROW(mudo.p.LerInfoImpressora(), std::exception);
    // With nothing scripted the read throws, and the printer is still left inactive.
    EXPECT_FALSE(mudo.p.Ativo());
}

} // namespace
