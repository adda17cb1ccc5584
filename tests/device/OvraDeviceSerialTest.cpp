// First, alone: the header must compile by itself.
#include "device/OvraDeviceSerial.h"

#include "LogDoDevice.h"
#include "device/OvraDevice.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PseudoTerminal;
using testsupport::TempDir;

// Keeps, in their original order, the log lines that start with the prefix; rfind from position 0
// is a starts-with test.
std::vector<std::string> ComPrefixo(const std::vector<std::string>& linhas, const std::string& prefixo) {
    std::vector<std::string> r;
    for (const auto& l : linhas)
        if (l.rfind(prefixo, 0) == 0)
            r.push_back(l);
    return r;
}

TEST(OvraDeviceSerialTest, SettersCheckTheirRanges) {
    TOvraDevice device;
    // 49 is one below the floor; the refused value leaves the default 9600 in place, as the next
    // check shows.
    EXPECT_THROW_MSG(
        device.SetBaud(49), EOvraDevice,
        "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600");
    EXPECT_EQ(device.Baud(), 9600);
    // The range is inclusive, so 50 itself is accepted.
    device.SetBaud(50);
    EXPECT_EQ(device.Baud(), 50);
    // 4000001 is one above the ceiling.
    EXPECT_THROW(device.SetBaud(4000001), EOvraDevice);
    EXPECT_THROW_MSG(
        device.SetData(4), EOvraDevice,
        "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8");
    // A refused data width leaves the default 8.
    EXPECT_EQ(device.Data(), 8);
    device.SetParity(pSpace);
    EXPECT_EQ(device.Parity(), pSpace);
    device.SetStop(s1eMeio);
    EXPECT_EQ(device.Stop(), s1eMeio);
}

TEST(OvraDeviceSerialTest, FlowFlagsAndHandshakeAgree) {
    TOvraDevice device;
    device.SetHandShake(hsRTS_CTS);
    EXPECT_TRUE(device.HardFlow());
    EXPECT_FALSE(device.SoftFlow());
    // Turning soft flow on replaces RTS/CTS with XON/XOFF rather than combining the two, so
    // HardFlow then reads false.
    device.SetSoftFlow(true);
    EXPECT_EQ(device.HandShake(), hsXON_XOFF);
    EXPECT_FALSE(device.HardFlow()); // what reads back is what the port does
    EXPECT_TRUE(device.SoftFlow());
    device.SetHardFlow(false); // not the handshake in force: nothing changes
    EXPECT_EQ(device.HandShake(), hsXON_XOFF);
    // Clearing the flag that is in force drops the handshake to hsNenhum.
    device.SetSoftFlow(false);
    EXPECT_EQ(device.HandShake(), hsNenhum);
    // DTR/DSR counts as neither hard nor soft flow.
    device.SetHandShake(hsDTR_DSR);
    EXPECT_FALSE(device.HardFlow());
    EXPECT_FALSE(device.SoftFlow());
}

TEST(OvraDeviceSerialTest, SendsInChunksAndReadsEachModeThroughAPseudoTerminal) {
    TempDir dir;
    PseudoTerminal pty;
    TOvraDevice device;
    device.SetArqLOG(dir.file("serial.log"));
    device.SetPorta(pty.Nome());
    ASSERT_TRUE(device.IsSerialPort());
    // With SENDBYTESCOUNT=10, the 25-byte text goes out in chunks of 10, 10 and 5, and each chunk
    // is logged as a BytesToSend line.
    device.SetParamsString("BAUD=115200 SENDBYTESCOUNT=10");
    device.Ativar();
    std::string texto = "0123456789abcdefghijKLMNO";
    device.EnviaString(texto);
    EXPECT_EQ(pty.Ler(texto.size()), texto);
    EXPECT_EQ(ComPrefixo(LinhasDoLog(dir.file("serial.log")), "  BytesToSend:"),
              (std::vector<std::string>{"  BytesToSend:10", "  BytesToSend:10", "  BytesToSend:5"}));
    device.EnviaByte(0x1b);
    EXPECT_EQ(pty.Ler(1), "\x1b");

    pty.Escrever("OK\r\nRESTO");
    // The "\r\n" terminator is consumed but not returned, so "OK" comes back and "RESTO" is left.
    EXPECT_EQ(device.LeString(500, 0, "\r\n"), "OK");
    // A count of 2 with an empty terminator reads exactly two bytes, "RE", leaving the three bytes
    // "STO" that BytesParaLer reports.
    EXPECT_EQ(device.LeString(500, 2, ""), "RE");
    EXPECT_EQ(device.BytesParaLer(), 3);
    EXPECT_EQ(device.LeByte(500), 'S');
    // With no count and no terminator, LeString returns what is left, "TO".
    EXPECT_EQ(device.LeString(500), "TO");
    device.Desativar();
}

TEST(OvraDeviceSerialTest, ZeroTimeOutReadsWithTheDevicesTimeOut) {
    PseudoTerminal pty;
    TOvraDevice device;
    device.SetPorta(pty.Nome());
    device.SetTimeOutMilissegundos(20);
    device.Ativar();
    pty.Escrever("AB");
    // A zero timeout here means the device's own 20 ms, which is enough for the two bytes already
    // waiting.
    EXPECT_EQ(device.LeString(0, 2, ""), "AB");
    // Nothing more comes: the device's own 20 ms end the wait.
    EXPECT_THROW(device.LeString(0, 1, ""), platform::SerialError);
}

TEST(OvraDeviceSerialTest, LimparDropsInputButNotOutput) {
    PseudoTerminal pty;
    TOvraDevice device;
    device.SetPorta(pty.Nome());
    device.Ativar();
    pty.Escrever("old status");
    device.EnviaString("receipt tail");
    // Limpar discards the unread "old status" from the input, but all 12 bytes of "receipt tail"
    // still reach the other end.
    device.Limpar();
    EXPECT_EQ(pty.Ler(12), "receipt tail");
    pty.Escrever("\x12");
    // The first byte read after Limpar is the one written after it, not a leftover from "old
    // status".
    EXPECT_EQ(device.LeByte(500), 0x12);
}

TEST(OvraDeviceSerialTest, MissingPortIsNamed) {
    // A Unix path and a COM name fail the same way, with the port named in the message.
    for (const char* porta : {"/dev/ttyQUENDO9", "COM200"}) {
        TOvraDevice device;
        device.SetPorta(porta);
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, std::string("Porta ") + porta + " não encontrada");
        EXPECT_FALSE(device.Ativo());
    }
}

TEST(OvraDeviceSerialTest, APortHeldByAnotherProgramIsRefusedAndTheDeviceStaysClosed) {
    PseudoTerminal pty;
    platform::SerialPort outro;
    // A second open of the same pseudo-terminal stands in for another program that holds the port.
    outro.Open(pty.Nome());
    TOvraDevice device;
    device.SetPorta(pty.Nome());
    EXPECT_THROW(device.Ativar(), EOvraDevice);
    EXPECT_FALSE(device.Ativo());
    outro.Close();
    // Once the other holder closes, the same device object can activate without being reset.
    EXPECT_NO_THROW(device.Ativar());
    EXPECT_TRUE(device.Ativo());
}

TEST(OvraDeviceSerialTest, APortThatTakesNothingTenTimesFailsWithoutSendingAByteTwice) {
    TempDir dir;
    PseudoTerminal pty;
    TOvraDevice device;
    device.SetArqLOG(dir.file("serial.log"));
    device.SetPorta(pty.Nome());
    device.SetTimeOutMilissegundos(5);
    device.Ativar();
    // Nobody reads the other end: once its buffer is full the port takes nothing more.
    std::string grande;
    // The 200000 bytes cycle through A to Z, so a chunk that was sent twice would break the prefix
    // match checked at the end.
    for (int i = 0; i < 200000; ++i)
        grande += static_cast<char>('A' + i % 26);
    EXPECT_THROW_MSG(device.EnviaString(grande), EOvraDevice,
                     "Erro ao enviar dados para a porta: " + pty.Nome());
    // One FailCount line is logged per attempt in which the port took nothing; the last reads 10,
    // so the send gives up after the tenth such attempt.
    std::vector<std::string> falhas = ComPrefixo(LinhasDoLog(dir.file("serial.log")), "  FailCount:");
    ASSERT_GE(falhas.size(), 10u);
    EXPECT_EQ(falhas.back(), "  FailCount:10");
    // What did get through is the start of the text, each byte once.
    std::string chegou = pty.Ler(grande.size(), 50);
    ASSERT_FALSE(chegou.empty());
    // What arrived is an exact prefix of the text, so no byte was repeated or skipped.
    EXPECT_EQ(chegou, grande.substr(0, chegou.size()));
}

TEST(OvraDeviceSerialTest, OnlineFollowsTheHandshakeLine) {
    PseudoTerminal pty;
    testsupport::FixedClock relogio(platform::TDateTime(46000.5));
    TOvraDevice device;
    // Before the port is open, the serial part reports it is not online.
    EXPECT_FALSE(device.DeviceSerial().EmLinha(100)); // not open
    device.SetPorta(pty.Nome());
    device.SetHandShake(hsRTS_CTS);
    device.Ativar();
    // A pseudo-terminal has no modem lines; a line that is not there does not hold printing back.
    EXPECT_TRUE(device.EmLinha(1));
}

TEST(OvraDeviceSerialTest, StatusCallbackIsTheSerialPorts) {
    PseudoTerminal pty;
    TOvraDevice device;
    std::vector<platform::THookSerialReason> motivos;
    // The callback receives the serial port's own reasons: the first is HR_Connect at Ativar and
    // the last is HR_SerialClose at Desativar.
    device.SetOnStatus([&](platform::SerialPort&, platform::THookSerialReason r, const std::string&) {
        motivos.push_back(r);
    });
    device.SetPorta(pty.Nome());
    device.Ativar();
    device.Desativar();
    ASSERT_FALSE(motivos.empty());
    EXPECT_EQ(motivos.front(), platform::HR_Connect);
    EXPECT_EQ(motivos.back(), platform::HR_SerialClose);
}

TEST(OvraDeviceSerialTest, ListingComPortsSkipsWhatIsNotThere) {
    TOvraDevice device;
    std::vector<std::string> portas;
    // A count of 0 lists no ports.
    device.AcharPortasSeriais(portas, 0);
    EXPECT_TRUE(portas.empty());
    // With a count of 64, every name listed starts with COM or /dev/.
    device.AcharPortasSeriais(portas, 64);
    for (const auto& p : portas)
        EXPECT_TRUE(p.rfind("COM", 0) == 0 || p.rfind("/dev/", 0) == 0) << p;
}

} // namespace
