// The HTTP client as the user meets it: transport failures told in Portuguese with the
// technical text kept aside, and calls of the interface thread that keep the windows
// painting, show their progress, drop a second click and can be cancelled.
#include "tests/support/TestSupport.h"
#include "tests/support/soap/LoopbackServer.h"

#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using platform::net::Error;
using platform::net::HttpRequest;
using platform::net::send;

namespace {

// The time limit is a parameter because the tests need both ends: 150 ms to give up on a slow
// answer, and 20000 ms so that a cancelled call can't be mistaken for one that timed out.
HttpRequest pedido(const QString& url, int timeoutMs = 5000)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = "<registro/>";
    r.timeoutMs = timeoutMs;
    return r;
}

int portaSemServico()
{
    // Starting a server first yields a port that the system had free. The number is read before
    // the destructor stops the server.
    korva::test::LoopbackServer t;
    t.start();
    return t.port();   // stopped with its object: nothing listens there any more
}

// The error a request ends in, with the nested technical text.
struct Falha {
    Error::Kind kind = Error::Kind::Other;
    QString message;
    QString technical;
    QString nested;
};

// Returns the error's parts for the caller to compare. When send succeeds, the failure is recorded
// and the defaults come back, so the caller's checks still run. Exceptions other than Error pass
// through to the test.
Falha falhaDe(const HttpRequest& r)
{
    Falha f;
    try {
        send(r);
        ADD_FAILURE() << "no error for " << r.url.toStdString();
    } catch (const Error& e) {
        f.kind = e.kind();
        f.message = e.message();
        f.technical = e.technical();
        try {
            // Does nothing when no exception is nested, which leaves nested empty and makes the
            // caller's comparison with technical fail.
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            f.nested = QString::fromUtf8(inner.what());
        }
    }
    return f;
}

// Looks for the words as substrings in either case, so a Portuguese word that contains one, such
// as "resolver", would count as English too.
bool semIngles(const QString& texto)
{
    for (const char* palavra : {"Failed", "Could", "Couldn't", "connect to", "timed out", "Connection", "resolve"})
        if (texto.contains(QLatin1String(palavra), Qt::CaseInsensitive))
            return false;
    return true;
}

// Runs f on the interface thread every 20 ms (while a call waits) until it returns true.
void aCada20ms(QObject* dono, std::function<bool()> f)
{
    // The timer is a child of dono and dies with it, so f can't run after the test's scope has
    // ended, even if it never returned true.
    auto* timer = new QTimer(dono);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        if (f())
            timer->stop();
    });
    // Ticks arrive only while this thread processes events, which in these tests happens inside
    // send. If send merely blocked the thread, f would not run and the checks after the call would
    // fail.
    timer->start(20);
}

// A hidden window doesn't count, so a null result means that none is on screen, whether or not the
// object still exists.
QWidget* janelaDeProgresso()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_ComunicacaoHttp") && w->isVisible())
            return w;
    return nullptr;
}

// Sends real mouse events through the application instead of calling click(), which would reach
// the button without passing any event filter. This way the click can be dropped like one from the
// user.
void clica(QWidget* w)
{
    const QPointF centro = QRectF(w->rect()).center();
    QMouseEvent aperta(QEvent::MouseButtonPress, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QMouseEvent solta(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &aperta);
    QCoreApplication::sendEvent(w, &solta);
}

} // namespace

TEST(ErrosDeTransporte, CadaFalhaDizEmPortuguesOQueFalhouEGuardaOTextoTecnico)
{
    korva::test::LoopbackServer lento;
    // The answer takes 600 ms against the 150 ms limit of the request below, which leaves a wide
    // margin on a busy machine.
    lento.server().Post("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        res.set_content("tarde", "text/plain");
    });
    lento.start();

    struct Caso {
        HttpRequest pedido;
        Error::Kind kind;
        QString trecho;
    };
    // The .invalid ending is reserved and names no real host. The shorter connect limit keeps a
    // slow name lookup from holding up the test.
    HttpRequest semNome = pedido(QStringLiteral("http://servidor-manager.invalid:8080/api"));
    semNome.connectTimeoutMs = 3000;
    const Caso casos[] = {
        {pedido(QStringLiteral("http://127.0.0.1:%1/xml").arg(portaSemServico())), Error::Kind::Connect,
         QStringLiteral("recusou a conexão")},
        {semNome, Error::Kind::Connect, QStringLiteral("não foi encontrado")},
        {pedido(lento.url(QStringLiteral("/lento")), 150), Error::Kind::Timeout,
         QStringLiteral("não respondeu dentro do tempo limite")},
    };
    for (const Caso& c : casos) {
        const Falha f = falhaDe(c.pedido);
        EXPECT_EQ(f.kind, c.kind) << f.message.toStdString();
        EXPECT_TRUE(f.message.contains(c.trecho)) << f.message.toStdString();
        EXPECT_TRUE(semIngles(f.message)) << f.message.toStdString();
        EXPECT_TRUE(f.technical.startsWith(QStringLiteral("libcurl "))) << f.technical.toStdString();
        EXPECT_EQ(f.nested, f.technical);
    }
}

TEST(ChamadaNaInterface, AJanelaDeProgressoCancelaATransferencia)
{
    // Declared before the server so that it outlives the handler that reads it. The handler waits
    // at most 1000 steps of 10 ms, about 10 s, which is below the request's 20 s: if cancelling
    // failed, the answer would arrive and falhaDe would report a missing error.
    std::atomic<bool> libera{false};
    korva::test::LoopbackServer s;
    s.server().Post("/registro", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 1000 && !libera; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("registrado", "text/plain");
    });
    s.start();

    QObject dono;
    QString texto;
    aCada20ms(&dono, [&] {
        QWidget* w = janelaDeProgresso();
        // The window may not be up at the first ticks; false asks for another try 20 ms later.
        if (!w)
            return false;
        // The text is read before the click, because the click ends the call and takes the window
        // with it.
        texto = w->findChild<QWidget*>(QStringLiteral("L_Texto"))->property("text").toString();
        w->findChild<QPushButton*>(QStringLiteral("B_Cancelar"))->click();
        return true;
    });
    HttpRequest r = pedido(s.url(QStringLiteral("/registro")), 20000);
    r.progressText = QStringLiteral("Registrando o boleto no banco...");
    const Falha f = falhaDe(r);
    // Lets the handler leave its wait at the next 10 ms step, so the server doesn't have to sit
    // out the rest of the 10 s when it stops.
    libera = true;
    EXPECT_EQ(f.kind, Error::Kind::Cancelled);
    EXPECT_TRUE(f.message.startsWith(QStringLiteral("A comunicação com http://127.0.0.1:"))) << f.message.toStdString();
    EXPECT_TRUE(f.message.endsWith(QStringLiteral("foi cancelada pelo usuário."))) << f.message.toStdString();
    EXPECT_EQ(texto, QStringLiteral("Registrando o boleto no banco..."));
    EXPECT_EQ(janelaDeProgresso(), nullptr);   // gone with the call
    EXPECT_FALSE(platform::net::interactiveCallRunning());
}

TEST(ChamadaNaInterface, AsJanelasSeguemVivasEUmSegundoCliqueNaoEntra)
{
    korva::test::LoopbackServer s;
    std::atomic<int> recebidas{0};
    s.server().Post("/webhook", [&](const httplib::Request&, httplib::Response& res) {
        ++recebidas;
        // Keeps the call open for 300 ms, room for about fifteen ticks of the 20 ms timer, so the
        // second click falls inside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("ok", "text/plain");
    });
    s.server().Post("/rapido", [](const httplib::Request&, httplib::Response& res) { res.set_content("sim", "text/plain"); });
    s.start();

    QWidget janela;
    auto* botao = new QPushButton(QStringLiteral("Enviar"), &janela);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    janela.show();

    QObject dono;
    bool rodouDuranteAChamada = false;
    QByteArray respostaAninhada;
    aCada20ms(&dono, [&] {
        if (!platform::net::interactiveCallRunning())
            return false;
        rodouDuranteAChamada = true;
        clica(botao);   // the user's second click while the call runs
        // A call the program itself makes meanwhile simply blocks.
        respostaAninhada = send(pedido(s.url(QStringLiteral("/rapido")))).body;
        return true;
    });
    EXPECT_EQ(send(pedido(s.url(QStringLiteral("/webhook")))).body, QByteArray("ok"));
    EXPECT_TRUE(rodouDuranteAChamada);
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(recebidas, 1);
    EXPECT_EQ(respostaAninhada, QByteArray("sim"));

    // The same helper and button as during the call. A count of 1 here shows that the simulated
    // click does work, so the 0 above came from the running call.
    clica(botao);   // after the call the button works again
    EXPECT_EQ(cliques, 1);
}

TEST(ChamadaNaInterface, ForaDaInterfaceAChamadaSoBloqueia)
{
    korva::test::LoopbackServer s;
    s.server().Post("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    s.start();
    // Starts as true so that the false expected below has to come from the thread.
    bool durante = true;
    QByteArray corpo;
    std::thread t([&] {
        corpo = send(pedido(s.url(QStringLiteral("/x")))).body;
        durante = platform::net::interactiveCallRunning();
    });
    // The interface thread handles no events while it waits here, so a send that depended on them
    // would hang. The join also makes corpo and durante ready to read.
    t.join();
    EXPECT_EQ(corpo, QByteArray("ok"));
    EXPECT_FALSE(durante);
}
