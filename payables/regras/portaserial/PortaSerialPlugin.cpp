// The serial-port plugin: the barcode reader's port opened with Qt Serial Port. It is a
// library of its own, loaded the first time a reader's port is opened (LeitorCodBar.cpp), so
// that processes that never read a barcode do not load Qt Serial Port.
#include "payables/regras/PortaLeitor.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <utility>

namespace {

using namespace Leitor;

class Porta final : public PortaAberta {
public:
    explicit Porta(QSerialPort* porta) : m_porta(porta) {}
    ~Porta() override
    {
        m_porta->close();
        QObject::disconnect(m_porta, nullptr, nullptr, nullptr);
        m_porta->deleteLater();
    }
    bool aberta() const override { return m_porta->isOpen(); }
    QByteArray le() override { return m_porta->readAll(); }

private:
    QSerialPort* m_porta;
};

PortaAberta* abre(const QString& dispositivo, const ConfiguracaoPorta& c, std::function<void()> chegou, QString* erro)
{
    auto* porta = new QSerialPort;
    porta->setPortName(dispositivo);
    porta->setBaudRate(c.velocidade);
    porta->setDataBits(c.bitsDados);
    porta->setStopBits(c.bitsParada);
    porta->setParity(c.paridade);
    porta->setFlowControl(c.fluxo);
    if (!porta->open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = porta->errorString();
        delete porta;
        return nullptr;
    }
    QObject::connect(porta, &QSerialPort::readyRead, porta, [chegou = std::move(chegou)] { chegou(); });
    return new Porta(porta);
}

QList<PortaSerial> portas()
{
    QList<PortaSerial> l;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        l.append({p.portName(), p.systemLocation()});
    return l;
}

const FuncoesPortaSerial kFuncoes{abre, portas};

} // namespace

extern "C" __attribute__((visibility("default"))) const FuncoesPortaSerial* korva_funcoes_porta_serial()
{
    return &kFuncoes;
}
