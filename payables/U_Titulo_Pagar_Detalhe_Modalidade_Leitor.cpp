#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Leitor.h"

#include "platform/ui/Controls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;

namespace {
const QList<QPair<const char*, QSerialPort::Parity>> kParidades = {
    {"Nenhum", QSerialPort::NoParity}, {"Par", QSerialPort::EvenParity}, {"Ímpar", QSerialPort::OddParity},
    {"Marca", QSerialPort::MarkParity}, {"Espaço", QSerialPort::SpaceParity}};
const QList<QPair<const char*, QSerialPort::StopBits>> kParadas = {
    {"1", QSerialPort::OneStop}, {"1,5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
const QList<QPair<const char*, QSerialPort::FlowControl>> kFluxos = {
    {"Nenhum", QSerialPort::NoFlowControl}, {"Hardware", QSerialPort::HardwareControl}, {"Software", QSerialPort::SoftwareControl}};
const int kVelocidades[] = {2400, 4800, 9600, 14400, 19200, 38400};
} // namespace

TF_ConfiguraPortaLeitor::TF_ConfiguraPortaLeitor(QWidget* owner, const Leitor::ConfiguracaoPorta& atual)
    : Form(owner, QStringLiteral("F_ConfiguraPortaLeitor")), m_atual(atual)
{
    setCaption(QStringLiteral("Leitor CodBar"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    raiz->addLayout(campos);
    auto combo = [&](const char* nome, const char* rotulo) {
        auto* c = new ui::ComboBox(this, QString::fromLatin1(nome));
        campos->addRow(QString::fromUtf8(rotulo), c);
        return c;
    };
    cbPorta = combo("cbPorta", "Porta");
    // The machine's serial ports; the current one stays chosen while the machine has it
    // (a stored "COMn" is the line /dev/ttyS(n-1)).
    const QString dispositivo = Leitor::DispositivoDaPorta(atual.porta);
    for (const Leitor::PortaSerial& p : Leitor::portasDaMaquina()()) {
        cbPorta->addItem(p.nome, p.dispositivo);
        if (p.dispositivo == dispositivo || p.nome == dispositivo)
            cbPorta->setCurrentIndex(cbPorta->count() - 1);
    }
    cbVelocidade = combo("cbVelocidade", "Velocidade (bits por segundo)");
    for (int v : kVelocidades)
        cbVelocidade->addItem(QString::number(v), v);
    if (cbVelocidade->findData(atual.velocidade) < 0)
        cbVelocidade->addItem(QString::number(atual.velocidade), atual.velocidade);
    cbVelocidade->setCurrentIndex(cbVelocidade->findData(atual.velocidade));
    cbBitsDados = combo("cbBitsDados", "Bits de dados");
    for (int b = 5; b <= 8; ++b)
        cbBitsDados->addItem(QString::number(b), b);
    cbBitsDados->setCurrentIndex(cbBitsDados->findData(int(atual.bitsDados)));
    cbParidade = combo("cbParidade", "Paridade");
    for (const auto& [texto, valor] : kParidades)
        cbParidade->addItem(QString::fromUtf8(texto), int(valor));
    cbParidade->setCurrentIndex(cbParidade->findData(int(atual.paridade)));
    cbBitsParada = combo("cbBitsParada", "Bits de parada");
    for (const auto& [texto, valor] : kParadas)
        cbBitsParada->addItem(QString::fromUtf8(texto), int(valor));
    cbBitsParada->setCurrentIndex(cbBitsParada->findData(int(atual.bitsParada)));
    cbFluxo = combo("cbFluxo", "Controle de fluxo");
    for (const auto& [texto, valor] : kFluxos)
        cbFluxo->addItem(QString::fromUtf8(texto), int(valor));
    cbFluxo->setCurrentIndex(cbFluxo->findData(int(atual.fluxo)));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto* ok = new ui::Button(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    auto* cancela = new ui::Button(this, QStringLiteral("B_Cancela"), QStringLiteral("&Cancelar"));
    ok->setDefault(true);
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    raiz->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Ok); });
    connect(cancela, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
    setEscCloses(true);
}

Leitor::ConfiguracaoPorta TF_ConfiguraPortaLeitor::configuracao() const
{
    Leitor::ConfiguracaoPorta c = m_atual;
    if (cbPorta->currentIndex() >= 0)
        c.porta = cbPorta->currentData().toString();
    if (cbVelocidade->currentIndex() >= 0)
        c.velocidade = cbVelocidade->currentData().toInt();
    if (cbBitsDados->currentIndex() >= 0)
        c.bitsDados = QSerialPort::DataBits(cbBitsDados->currentData().toInt());
    if (cbParidade->currentIndex() >= 0)
        c.paridade = QSerialPort::Parity(cbParidade->currentData().toInt());
    if (cbBitsParada->currentIndex() >= 0)
        c.bitsParada = QSerialPort::StopBits(cbBitsParada->currentData().toInt());
    if (cbFluxo->currentIndex() >= 0)
        c.fluxo = QSerialPort::FlowControl(cbFluxo->currentData().toInt());
    return c;
}
