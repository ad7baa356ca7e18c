// The serial barcode reader: settings of a parameter row, codes cut from the line, and
// the real port against a pseudo-terminal.
#include "payables/regras/LeitorCodBar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Leitor;

// Each case starts from the default settings, so the table shows two kinds of fallback. An
// unlisted rate or data size keeps the value in force (115200 gives 9600, 9 bits give 8), but an
// unknown parity does not stay at the default NoParity. The words are matched with their case:
// "Par" is even, while "PAR" falls through to SpaceParity. Likewise 3 stop bits end as TwoStop and
// flow "x" as HardwareControl.
TEST(AplicaParametros, ValoresConhecidosETodoOResto)
{
    const ConfiguracaoPorta padrao;
    struct Caso {
        const char* nome;
        ParametrosLeitor p;
        qint32 velocidade;
        QSerialPort::DataBits dados;
        QSerialPort::StopBits parada;
        QSerialPort::Parity paridade;
        QSerialPort::FlowControl fluxo;
    };
    const Caso casos[] = {
        {"tudoConhecido", {"COM3", 19200, 7, 1, "Par", "Hardware"}, 19200, QSerialPort::Data7, QSerialPort::OneStop,
         QSerialPort::EvenParity, QSerialPort::HardwareControl},
        {"velocidadeDesconhecida", {"COM2", 115200, 8, 1.5, "Ímpar", "Software"}, 9600, QSerialPort::Data8,
         QSerialPort::OneAndHalfStop, QSerialPort::OddParity, QSerialPort::SoftwareControl},
        {"doisStopBitsECaixaAlta", {"COM2", 4800, 9, 2, "PAR", "x"}, 4800, QSerialPort::Data8, QSerialPort::TwoStop,
         QSerialPort::SpaceParity, QSerialPort::HardwareControl},
        {"marcaENulos", {"COM2", QVariant(), QVariant(), 3, "Marca", "Nenhum"}, 9600, QSerialPort::Data8,
         QSerialPort::TwoStop, QSerialPort::MarkParity, QSerialPort::NoFlowControl},
    };
    for (const Caso& c : casos) {
        const ConfiguracaoPorta r = AplicaParametros(padrao, c.p);
        EXPECT_EQ(r.porta, c.p.porta.toString()) << c.nome;
        EXPECT_EQ(r.velocidade, c.velocidade) << c.nome;
        EXPECT_EQ(r.bitsDados, c.dados) << c.nome;
        EXPECT_EQ(r.bitsParada, c.parada) << c.nome;
        EXPECT_EQ(r.paridade, c.paridade) << c.nome;
        EXPECT_EQ(r.fluxo, c.fluxo) << c.nome;
    }
    // Before any row the port is COM2 at 9600, 8 data bits, one stop bit, no parity, with the
    // RTS/CTS handshake.
    EXPECT_EQ(padrao, (ConfiguracaoPorta{QStringLiteral("COM2"), 9600, QSerialPort::Data8, QSerialPort::OneStop,
                                         QSerialPort::NoParity, QSerialPort::HardwareControl}));
    // A rate left unchanged keeps the one set before, not 9600.
    ConfiguracaoPorta antes;
    // 38400 differs from the default, so the check can tell a kept rate from one reset to 9600.
    antes.velocidade = 38400;
    EXPECT_EQ(AplicaParametros(antes, {"COM1", 57600, 8, 1, "Nenhum", "Nenhum"}).velocidade, 38400);
}

// COM numbers start at 1 and ttyS numbers at 0, hence COM1 gives ttyS0; letter case does not
// matter. Other names pass through unchanged, and ttyACM0 gets no "/dev/" prefix.
TEST(DispositivoDaPorta, NomesDoWindowsViramLinhasSeriais)
{
    EXPECT_EQ(DispositivoDaPorta("COM1"), "/dev/ttyS0");
    EXPECT_EQ(DispositivoDaPorta("com2"), "/dev/ttyS1");
    EXPECT_EQ(DispositivoDaPorta("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(DispositivoDaPorta("ttyACM0"), "ttyACM0");
}

TEST(MontadorPacotes, FinaisDeLinhaEPedacos)
{
    struct Caso {
        const char* nome;
        QList<QByteArray> pedacos;
        QStringList codigos;
        QByteArray resta;
    };
    // CR and LF each end a code, and empty codes are dropped. That is why a CRLF split between two
    // pieces still yields one code: "123\r" completes 123, and the "\n" that opens the next piece
    // ends an empty line.
    const Caso casos[] = {
        {"crlf", {"8264000000\r\n"}, {"8264000000"}, {}},
        {"soCr", {"123\r456\r"}, {"123", "456"}, {}},
        {"soLf", {"123\n"}, {"123"}, {}},
        {"crLfSeparados", {"123\r", "\n456\r", "\n"}, {"123", "456"}, {}},
        {"brancosEControle", {"\x02  8264 \x03\r\n"}, {"8264"}, {}},
        {"linhasVazias", {"\r\n\r\n"}, {}, {}},
        {"incompleto", {"12", "34"}, {}, "1234"},
    };
    for (const Caso& c : casos) {
        // A fresh assembler for each case, because it holds the unfinished bytes between calls:
        // "12" then "34" leaves 1234 pending, which would run into the next case's first code.
        MontadorPacotes m;
        QStringList recebidos;
        for (const QByteArray& p : c.pedacos) recebidos << m.recebe(p);
        EXPECT_EQ(recebidos, c.codigos) << c.nome;
        EXPECT_EQ(m.pendente(), c.resta) << c.nome;
    }
}

namespace {

// Owns both ends of a pseudo-terminal. The test writes to the master as the barcode reader would,
// and the slave's path is opened as the serial port. Holding the slave descriptor as well keeps
// the line from hanging up when the port closes.
class Pty {
public:
    Pty()
    {
        char nome[128] = {};
        termios t{};
        // Raw mode delivers the bytes as written: CR is not turned into LF, input does not wait
        // for a full line, and nothing is echoed.
        cfmakeraw(&t);
        // On failure the path stays empty, which the test checks before using the port.
        if (openpty(&mestre, &escravo, nome, &t, nullptr) == 0) caminho = QString::fromLocal8Bit(nome);
    }
    ~Pty()
    {
        if (mestre >= 0) ::close(mestre);
        if (escravo >= 0) ::close(escravo);
    }
    // ASSERT_EQ needs a void function and leaves just this one; a short write marks the test as
    // failed, but the caller goes on.
    void envia(const QByteArray& b) { ASSERT_EQ(::write(mestre, b.constData(), size_t(b.size())), b.size()); }
    int mestre = -1, escravo = -1;
    QString caminho;
};

// Runs the event loop while waiting, since the port's incoming data is handled there; a plain
// sleep would block it.
bool esperaAte(const std::function<bool()>& pronto, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more, so a condition met during the last round of events still counts after the
    // time is up.
    return pronto();
}

} // namespace

TEST(LeitorCodBar, LeCodigosDeUmaPortaSerialEFecha)
{
    // Declared before the reader and so destroyed after it: the terminal outlives the port opened
    // on it.
    Pty pty;
    ASSERT_FALSE(pty.caminho.isEmpty());
    LeitorCodBar leitor;
    QStringList codigos;
    QList<bool> estados;
    leitor.OnPacote = [&](const QString& c) { codigos << c; };
    // Set before abre(), so that the report of the opening is recorded too.
    leitor.OnEstado = [&](bool on) { estados << on; };
    ConfiguracaoPorta c;
    c.porta = pty.caminho;
    leitor.configura(c);
    leitor.abre();
    ASSERT_TRUE(leitor.conectado());

    pty.envia(" 82640000000567800012026031512345678901234567\r\n");
    pty.envia("00193373700000001000500940144816060680935031\r");   // a reader that ends with CR alone
    ASSERT_TRUE(esperaAte([&] { return codigos.size() == 2; })) << codigos.join(',').toStdString();
    EXPECT_EQ(codigos.at(0), "82640000000567800012026031512345678901234567");
    EXPECT_EQ(codigos.at(1), "00193373700000001000500940144816060680935031");

    leitor.fecha();
    EXPECT_FALSE(leitor.conectado());
    // One report for the opening and one for the closing; the codes received in between add none.
    EXPECT_EQ(estados, (QList<bool>{true, false}));
}

// A failed opening is told by an exception, not by a return value, and must leave the reader
// disconnected.
TEST(LeitorCodBar, PortaInexistenteFalhaSemFicarAberta)
{
    LeitorCodBar leitor;
    ConfiguracaoPorta c;
    c.porta = "/dev/korva-porta-que-nao-existe";
    leitor.configura(c);
    EXPECT_THROW(leitor.abre(), std::runtime_error);
    EXPECT_FALSE(leitor.conectado());
}
