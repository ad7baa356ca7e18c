/*
 * Turns the raw bytes of a serial barcode reader into complete codes and hands them to callbacks.
 * The serial-port functions come from a plugin loaded on first use, so listing ports gives an
 * empty list without it, while opening one throws. Opening translates the configured port name,
 * passes the settings to the plugin and registers a callback that reads the port. The bytes read
 * then go through a packet assembler, which keeps an unfinished code until its line end arrives.
 * Opening and closing both empty that assembler, so no partial code passes from one connection to
 * the next.
 */
#include "payables/regras/LeitorCodBar.h"

#include "payables/regras/PortaLeitor.h"
#include "platform/files/OwnPlugin.h"

#include <QRegularExpression>
#include <stdexcept>
#include <utility>

namespace Leitor {

namespace {

// The serial-port plugin's functions, loaded the first time a port is opened or listed; the
// error instead when it cannot be.
const std::pair<const FuncoesPortaSerial*, QString>& plugin()
{
    // The static runs the load once per process and keeps its outcome, so after a failure later
    // calls return the same error without trying again.
    static const std::pair<const FuncoesPortaSerial*, QString> carregado = [] {
        const QStringList lugares = platform::files::ownPluginPlaces(
            QStringLiteral("libkorva_portaserial.so"), QStringLiteral(KORVA_PORTASERIAL_BUILD_FILE),
            reinterpret_cast<const void*>(&DispositivoDaPorta));
        const platform::files::OwnPlugin p = platform::files::loadOwnPlugin(
            lugares, kFuncoesPortaSerial, QStringLiteral("a comunicação do programa com portas seriais"),
            QStringLiteral("libqt6serialport6"));
        if (!p.entry)
            return std::pair<const FuncoesPortaSerial*, QString>{nullptr, p.error};
        return std::pair<const FuncoesPortaSerial*, QString>{reinterpret_cast<FuncoesDoPlugin>(p.entry)(), QString()};
    }();
    return carregado;
}

} // namespace

// Starts from the current settings, and bad values are treated differently by field: an unlisted
// speed, data bits outside 5 to 8 or an unknown flow control keep the current setting, while
// unmatched stop bits or parity fall to two stop bits and space parity. A speed of 57600 over a
// current 9600 therefore leaves 9600.
ConfiguracaoPorta AplicaParametros(const ConfiguracaoPorta& atual, const ParametrosLeitor& p)
{
    ConfiguracaoPorta c = atual;
    c.porta = p.porta.toString();

    bool ok = false;
    const int velocidade = p.velocidade.toInt(&ok);
    if (ok) {
        for (int v : {2400, 4800, 9600, 14400, 19200, 38400})
            if (velocidade == v) c.velocidade = v;
    }
    const int bits = p.bitsDados.toInt(&ok);
    if (ok && bits >= 5 && bits <= 8) c.bitsDados = QSerialPort::DataBits(bits);

    const double parada = p.bitsParada.toDouble(&ok);
    if (ok && parada == 1.0)
        c.bitsParada = QSerialPort::OneStop;
    else if (ok && parada == 1.5)
        c.bitsParada = QSerialPort::OneAndHalfStop;
    else
        c.bitsParada = QSerialPort::TwoStop;

    const QString paridade = p.paridade.toString();
    if (paridade == QStringLiteral("Nenhum"))
        c.paridade = QSerialPort::NoParity;
    else if (paridade == QStringLiteral("Par"))
        c.paridade = QSerialPort::EvenParity;
    else if (paridade == QStringLiteral("Ímpar"))
        c.paridade = QSerialPort::OddParity;
    else if (paridade == QStringLiteral("Marca"))
        c.paridade = QSerialPort::MarkParity;
    else
        c.paridade = QSerialPort::SpaceParity;

    const QString fluxo = p.fluxo.toString();
    if (fluxo == QStringLiteral("Nenhum"))
        c.fluxo = QSerialPort::NoFlowControl;
    else if (fluxo == QStringLiteral("Hardware"))
        c.fluxo = QSerialPort::HardwareControl;
    else if (fluxo == QStringLiteral("Software"))
        c.fluxo = QSerialPort::SoftwareControl;
    return c;
}

// Returns a reference to the function itself, so a caller can replace how ports are listed for
// every later call.
std::function<QList<PortaSerial>()>& portasDaMaquina()
{
    static std::function<QList<PortaSerial>()> portas = [] {
        const FuncoesPortaSerial* f = plugin().first;
        return f ? f->portas() : QList<PortaSerial>{};
    };
    return portas;
}

// COM numbers count from 1 and ttyS devices from 0, so "com3" gives /dev/ttyS2. Names outside COM1
// to COM99, such as a device path, pass through trimmed.
QString DispositivoDaPorta(const QString& porta)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(porta.trimmed());
    if (m.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return porta.trimmed();
}

// Either CR or LF ends a code. "123\r\n45" returns "123", drops the empty piece between CR and LF,
// and keeps "45" for the next call.
QStringList MontadorPacotes::recebe(const QByteArray& dados)
{
    QStringList codigos;
    m_pendente += dados;
    for (;;) {
        qsizetype fim = -1;
        for (qsizetype i = 0; i < m_pendente.size(); ++i)
            if (m_pendente.at(i) == '\r' || m_pendente.at(i) == '\n') {
                fim = i;
                break;
            }
        if (fim < 0) break;
        const QString codigo = QString::fromLatin1(m_pendente.left(fim)).trimmed();
        m_pendente.remove(0, fim + 1);
        // trimmed() leaves other control characters (STX, ETX of some readers) at the ends.
        qsizetype a = 0, b = codigo.size();
        while (a < b && (codigo.at(a).unicode() < 32 || codigo.at(a).isSpace())) ++a;
        while (b > a && (codigo.at(b - 1).unicode() < 32 || codigo.at(b - 1).isSpace())) --b;
        if (b > a) codigos << codigo.mid(a, b - a);
    }
    return codigos;
}

LeitorCodBar::LeitorCodBar() = default;

LeitorCodBar::~LeitorCodBar()
{
    // Cleared before closing so that destruction notifies nobody.
    OnPacote = nullptr;
    OnEstado = nullptr;
    fecha();
}

void LeitorCodBar::abre()
{
    fecha();
    const auto& [funcoes, erroPlugin] = plugin();
    if (!funcoes)
        throw std::runtime_error(erroPlugin.toStdString());
    QString erro;
    // When no port comes back, m_porta stays empty and the text in erro becomes the exception.
    m_porta.reset(funcoes->abre(DispositivoDaPorta(m_config.porta), m_config, [this] { leDados(); }, &erro));
    if (!m_porta)
        throw std::runtime_error(erro.toStdString());
    m_montador.limpa();
    if (OnEstado) OnEstado(true);
}

void LeitorCodBar::fecha()
{
    if (!m_porta) return;
    // Read before the reset, because OnEstado(false) is due only if the port was really open; by
    // the time it runs, conectado() is already false.
    const bool estava = m_porta->aberta();
    m_porta.reset();   // closes; the port itself goes once control is back in the event loop
    m_montador.limpa();
    if (estava && OnEstado) OnEstado(false);
}

bool LeitorCodBar::conectado() const { return m_porta && m_porta->aberta(); }

void LeitorCodBar::leDados()
{
    if (!m_porta) return;
    const QStringList codigos = m_montador.recebe(m_porta->le());
    for (const QString& c : codigos)
        if (OnPacote) OnPacote(c);
}

} // namespace Leitor
