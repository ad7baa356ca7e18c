/*
 * Builds the dialog that sets up a barcode reader's serial line and turns the choices back into a
 * settings value. The constructor fills each combo with a text to show and the real setting as
 * item data, then selects the entry that matches the current settings. `configuracao()` starts
 * from a copy of those settings and replaces the fields whose combo has a selection. The buttons
 * only set the modal result and no port is opened here, so the caller decides whether to read and
 * apply the choices.
 */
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
// The enum value travels as item data because it does not follow the list order: "1,5" is at index
// 1, but OneAndHalfStop is 3 and TwoStop is 2.
const QList<QPair<const char*, QSerialPort::StopBits>> kParadas = {
    {"1", QSerialPort::OneStop}, {"1,5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
const QList<QPair<const char*, QSerialPort::FlowControl>> kFluxos = {
    {"Nenhum", QSerialPort::NoFlowControl}, {"Hardware", QSerialPort::HardwareControl}, {"Software", QSerialPort::SoftwareControl}};
const int kVelocidades[] = {2400, 4800, 9600, 14400, 19200, 38400};
} // namespace

// Plain pointers, since the combos belong to the dialog as Qt children and are deleted with it.
struct TF_ConfiguraPortaLeitor::Private {
    ui::ComboBox* cbPorta = nullptr;   // the machine's serial ports (Qt Serial Port's list)
    ui::ComboBox* cbVelocidade = nullptr;
    ui::ComboBox* cbBitsDados = nullptr;
    ui::ComboBox* cbParidade = nullptr;
    ui::ComboBox* cbBitsParada = nullptr;
    ui::ComboBox* cbFluxo = nullptr;
};

TF_ConfiguraPortaLeitor::TF_ConfiguraPortaLeitor(QWidget* owner, const Leitor::ConfiguracaoPorta& atual)
    : Form(owner, QStringLiteral("F_ConfiguraPortaLeitor")), m_atual(atual), d(std::make_unique<Private>())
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
    d->cbPorta = combo("cbPorta", "Porta");
    // The machine's serial ports; the current one stays chosen while the machine has it
    // (a stored "COMn" is the line /dev/ttyS(n-1)).
    const QString dispositivo = Leitor::DispositivoDaPorta(atual.porta);
    // The item shows the port's name and carries its device as data, which is what
    // `configuracao()` returns. Both are compared with the current port because either form may
    // match.
    for (const Leitor::PortaSerial& p : Leitor::portasDaMaquina()()) {
        d->cbPorta->addItem(p.nome, p.dispositivo);
        if (p.dispositivo == dispositivo || p.nome == dispositivo)
            d->cbPorta->setCurrentIndex(d->cbPorta->count() - 1);
    }
    d->cbVelocidade = combo("cbVelocidade", "Velocidade (bits por segundo)");
    for (int v : kVelocidades)
        d->cbVelocidade->addItem(QString::number(v), v);
    // A current rate outside the list, such as 57600, is added at the end, so it can be selected
    // below and is not lost when the user just confirms.
    if (d->cbVelocidade->findData(atual.velocidade) < 0)
        d->cbVelocidade->addItem(QString::number(atual.velocidade), atual.velocidade);
    d->cbVelocidade->setCurrentIndex(d->cbVelocidade->findData(atual.velocidade));
    d->cbBitsDados = combo("cbBitsDados", "Bits de dados");
    // The values of QSerialPort::DataBits are the bit counts themselves, so 5 to 8 can be cast to
    // the enum later.
    for (int b = 5; b <= 8; ++b)
        d->cbBitsDados->addItem(QString::number(b), b);
    d->cbBitsDados->setCurrentIndex(d->cbBitsDados->findData(int(atual.bitsDados)));
    d->cbParidade = combo("cbParidade", "Paridade");
    for (const auto& [texto, valor] : kParidades)
        d->cbParidade->addItem(QString::fromUtf8(texto), int(valor));
    // `findData` gives -1 for a value not in the list; the combo then has no selection and
    // `configuracao()` keeps the stored parity. The other lists work alike.
    d->cbParidade->setCurrentIndex(d->cbParidade->findData(int(atual.paridade)));
    d->cbBitsParada = combo("cbBitsParada", "Bits de parada");
    for (const auto& [texto, valor] : kParadas)
        d->cbBitsParada->addItem(QString::fromUtf8(texto), int(valor));
    d->cbBitsParada->setCurrentIndex(d->cbBitsParada->findData(int(atual.bitsParada)));
    d->cbFluxo = combo("cbFluxo", "Controle de fluxo");
    for (const auto& [texto, valor] : kFluxos)
        d->cbFluxo->addItem(QString::fromUtf8(texto), int(valor));
    d->cbFluxo->setCurrentIndex(d->cbFluxo->findData(int(atual.fluxo)));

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

// Defined here because `unique_ptr` needs the complete Private to delete it, and the header only
// declares it.
TF_ConfiguraPortaLeitor::~TF_ConfiguraPortaLeitor() = default;

Leitor::ConfiguracaoPorta TF_ConfiguraPortaLeitor::configuracao() const
{
    Leitor::ConfiguracaoPorta c = m_atual;
    // Index -1 means no selection, as on a machine without ports. Without these checks an empty
    // combo would overwrite the setting with an empty text or 0.
    if (d->cbPorta->currentIndex() >= 0)
        c.porta = d->cbPorta->currentData().toString();
    if (d->cbVelocidade->currentIndex() >= 0)
        c.velocidade = d->cbVelocidade->currentData().toInt();
    if (d->cbBitsDados->currentIndex() >= 0)
        c.bitsDados = QSerialPort::DataBits(d->cbBitsDados->currentData().toInt());
    if (d->cbParidade->currentIndex() >= 0)
        c.paridade = QSerialPort::Parity(d->cbParidade->currentData().toInt());
    if (d->cbBitsParada->currentIndex() >= 0)
        c.bitsParada = QSerialPort::StopBits(d->cbBitsParada->currentData().toInt());
    if (d->cbFluxo->currentIndex() >= 0)
        c.fluxo = QSerialPort::FlowControl(d->cbFluxo->currentData().toInt());
    return c;
}
