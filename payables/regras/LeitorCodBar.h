#pragma once
// The serial barcode reader ("Leitor CodBar") of a workstation: its port settings from the
// peripheral parameters, the port itself and the assembly of the scanned codes. A code ends
// at carriage return, line feed or both; it arrives trimmed. The port is opened by a plugin
// of the program's own on Qt Serial Port (PortaLeitor.h), loaded the first time a port is
// opened or listed; this header takes only Qt Serial Port's setting names.
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace Leitor {

class PortaAberta;

// The port as the reader uses it. Before any parameter row: "COM2", 9600 baud, 8 data
// bits, one stop bit, no parity, RTS/CTS handshake (a row's flow control other than
// "Nenhum", "Hardware" or "Software" keeps it).
struct ConfiguracaoPorta {
    QString porta = QStringLiteral("COM2");
    qint32 velocidade = 9600;
    QSerialPort::DataBits bitsDados = QSerialPort::Data8;
    QSerialPort::StopBits bitsParada = QSerialPort::OneStop;
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    QSerialPort::FlowControl fluxo = QSerialPort::HardwareControl;
    bool operator==(const ConfiguracaoPorta&) const = default;
};

// One row of korva_pcp.parametro_balanca, as read (null columns stay invalid).
struct ParametrosLeitor {
    QVariant porta;          // porta_leitor
    QVariant velocidade;     // bits_segundos_leitor
    QVariant bitsDados;      // bits_dados_leitor
    QVariant bitsParada;     // Bits_Parada_leitor
    QVariant paridade;       // Paridade_leitor
    QVariant fluxo;          // Controle_Fluxo_leitor
};

// The settings a parameter row gives, starting from the port's current ones: rates 2400,
// 4800, 9600, 14400, 19200 and 38400 and data bits 5 to 8 are taken, other values keep
// the current setting; stop bits 1 is one, 1.5 one and a half, anything else two; parity
// "Nenhum" none, "Par" even, "Ímpar" odd, "Marca" mark, anything else space; flow
// "Nenhum", "Hardware", "Software", anything else keeps the current one.
ConfiguracaoPorta AplicaParametros(const ConfiguracaoPorta& atual, const ParametrosLeitor& p);

// The device of a port name: a Windows name "COMn" is the serial line /dev/ttyS(n-1);
// any other name (a path, "ttyUSB0") is used as given.
QString DispositivoDaPorta(const QString& porta);

// A serial port of the machine: its name as offered ("ttyS0", "ttyUSB0") and its device.
struct PortaSerial {
    QString nome;
    QString dispositivo;
};
// The machine's serial ports (Qt Serial Port's list, by default; none when the serial-port
// plugin cannot be loaded); tests replace the list.
std::function<QList<PortaSerial>()>& portasDaMaquina();

// Cuts the received bytes into codes: a code ends at CR, LF or CR LF; blanks and control
// characters around it go; empty codes are dropped. Bytes are read as Latin-1 (readers
// send ASCII).
class MontadorPacotes {
public:
    QStringList recebe(const QByteArray& dados);
    void limpa() { m_pendente.clear(); }
    QByteArray pendente() const { return m_pendente; }

private:
    QByteArray m_pendente;
};

// The reader's port. The codes are delivered on the thread that owns the object (the
// user-interface thread) through OnPacote; OnEstado follows open and close.
class LeitorCodBar {
public:
    LeitorCodBar();
    ~LeitorCodBar();   // closes the port
    LeitorCodBar(const LeitorCodBar&) = delete;
    LeitorCodBar& operator=(const LeitorCodBar&) = delete;

    const ConfiguracaoPorta& configuracao() const { return m_config; }
    void configura(const ConfiguracaoPorta& c) { m_config = c; }
    // Opens with the current settings; throws std::runtime_error with the port's error, or
    // why the serial-port plugin cannot be loaded.
    void abre();
    void fecha();
    bool conectado() const;

    std::function<void(const QString&)> OnPacote;
    std::function<void(bool)> OnEstado;

private:
    void leDados();
    ConfiguracaoPorta m_config;
    std::unique_ptr<PortaAberta> m_porta;
    MontadorPacotes m_montador;
};

} // namespace Leitor
