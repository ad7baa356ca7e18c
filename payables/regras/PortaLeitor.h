#pragma once
// The reader's serial port as the serial-port plugin (payables/regras/portaserial/, Qt Serial
// Port) opens it for LeitorCodBar. This header is the whole boundary between the two: the
// process loads Qt Serial Port only when the plugin is loaded, the first time a reader's port
// is opened or the machine's ports are listed.
#include "payables/regras/LeitorCodBar.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace Leitor {

class PortaAberta {
public:
    // Closes the port; the port itself is freed once control is back in the event loop (a
    // code handler may close the reader while the port is still delivering the code).
    virtual ~PortaAberta() = default;
    virtual bool aberta() const = 0;
    virtual QByteArray le() = 0;   // what arrived since the last call
};

struct FuncoesPortaSerial {
    // Opens the device for reading with the settings; `chegou` is called when bytes arrive.
    // Null, with the port's error in `erro`, when it cannot be opened.
    PortaAberta* (*abre)(const QString& dispositivo, const ConfiguracaoPorta& c, std::function<void()> chegou,
                         QString* erro);
    QList<PortaSerial> (*portas)();   // the machine's serial ports
};

// The plugin's one entry point, found by the name kFuncoesPortaSerial.
using FuncoesDoPlugin = const FuncoesPortaSerial* (*)();
inline constexpr const char* kFuncoesPortaSerial = "korva_funcoes_porta_serial";

} // namespace Leitor
