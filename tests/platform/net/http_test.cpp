// The HTTP client against servers on 127.0.0.1.
#include "tests/support/TestSupport.h"
#include "tests/support/soap/LoopbackServer.h"

#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <thread>

using platform::net::Error;
using platform::net::HttpRequest;
using platform::net::send;

namespace {

// Gives the tests a request with a known body and a 5 s limit, which they then adjust field by
// field.
HttpRequest post(const QString& url)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = "<corpo/>";
    r.timeoutMs = 5000;
    return r;
}

TEST(ClienteHttp, DevolveStatusCabecalhosECorpoComoOServidorMandou)
{
    korva::test::LoopbackServer s;
    // Filled by the server's handler on another thread and read after send has returned, when the
    // handler has already stored them.
    std::string recebido, tipo;
    s.server().Post("/x", [&](const httplib::Request& req, httplib::Response& res) {
        recebido = req.body;
        tipo = req.get_header_value("Content-Type");
        res.status = 500;
        res.set_header("X-Resposta", "sim");
        res.set_content("falhou", "text/plain");
    });
    s.start();
    HttpRequest r = post(s.url(QStringLiteral("/x")));
    r.headers.append(platform::net::Header{"Content-Type", "text/xml"});
    const auto reply = send(r);
    // A 500 is still a reply: send returns it with its headers and body, and exceptions are left
    // for requests that got no usable reply.
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, QByteArray("falhou"));
    // Asked for in lower case although the server sent "X-Resposta", since header names ignore
    // case.
    EXPECT_EQ(reply.header("x-resposta"), QByteArray("sim"));
    EXPECT_EQ(recebido, "<corpo/>");
    EXPECT_EQ(tipo, "text/xml");
}

TEST(ClienteHttp, RedirecionamentoSoNoMesmoServidorESeguidoComOMesmoCorpo)
{
    // Both servers listen on the same address with different ports, so a different port alone must
    // count as another server.
    korva::test::LoopbackServer s, outro;
    int chamadasNoOutro = 0;
    std::string corpoNoDestino;
    outro.server().Post("/y", [&](const httplib::Request&, httplib::Response& res) {
        ++chamadasNoOutro;
        res.set_content("outro", "text/plain");
    });
    outro.start();
    const std::string longe = outro.url(QStringLiteral("/y")).toStdString();
    // A 307 obliges the client to repeat the method and the body, which /destino records for the
    // check below. The relative Location stays on this server.
    s.server().Post("/perto", [](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/destino");
    });
    s.server().Post("/destino", [&](const httplib::Request& req, httplib::Response& res) {
        corpoNoDestino = req.body;
        res.set_content("cheguei", "text/plain");
    });
    s.server().Post("/longe", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", longe);
    });
    s.start();

    const auto reply = send(post(s.url(QStringLiteral("/perto"))));
    EXPECT_EQ(reply.body, QByteArray("cheguei"));
    EXPECT_EQ(corpoNoDestino, "<corpo/>");
    // The reply carries the address that was finally reached, not the one asked for.
    EXPECT_TRUE(reply.url.endsWith(QStringLiteral("/destino")));

    try {
        send(post(s.url(QStringLiteral("/longe"))));
        FAIL() << "redirect to another server followed";
    } catch (const Error& e) {
        // A refused redirect surfaces as an error of its own kind instead of handing the 302 back
        // as a reply.
        EXPECT_EQ(e.kind(), Error::Kind::Redirect);
    }
    EXPECT_EQ(chamadasNoOutro, 0);
}

TEST(ClienteHttp, FalhasDeTransporteTemTipoEMensagemSemCredenciaisDoEndereco)
{
    korva::test::LoopbackServer s;
    s.server().Post("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        res.set_content("tarde", "text/plain");
    });
    s.server().Post("/grande", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    s.start();

    // Puts a user name and a password in front of the host. The time limit then forces an error
    // whose message must show neither, since such messages reach the screen.
    HttpRequest lento = post(s.url(QStringLiteral("/lento")).replace(QStringLiteral("http://"),
                                                                    QStringLiteral("http://ana:s3gr3d0@")));
    lento.timeoutMs = 200;
    try {
        send(lento);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Timeout);
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3gr3d0"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("ana@"))) << e.what();
    }

    HttpRequest grande = post(s.url(QStringLiteral("/grande")));
    // The reply has 4096 bytes against a limit of 1000, so the transfer has to end in an error
    // rather than in a truncated body.
    grande.maxReplyBytes = 1000;
    try {
        send(grande);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::TooLarge);
    }

    // a port where nothing listens: the server above is stopped with its object
    int portaLivre = 0;
    {
        // The inner block ends the server before the request is made, while portaLivre keeps its
        // number.
        korva::test::LoopbackServer t;
        t.start();
        portaLivre = t.port();
    }
    try {
        send(post(QStringLiteral("http://127.0.0.1:%1/x").arg(portaLivre)));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Connect);
    }
}

TEST(ClienteHttp, SoHttpEHttpsSaoAceitos)
{
    // Covers other schemes, a text with no scheme and an empty address. The kind must be
    // InvalidUrl in each case: a Connect error would mean that the address had been tried. The
    // file scheme matters because libcurl can read local files through it.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "sem esquema", ""}) {
        try {
            send(post(QString::fromUtf8(url)));
            FAIL() << url;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::InvalidUrl) << url;
        }
    }
}

TEST(ClienteHttp, CertificadoQueNaoEDeConfiancaRecusaAConexao)
{
    // A server with a self-signed certificate: refused by default, accepted once its
    // certificate is given as the authority.
    korva::test::TempDir dir;
    const QString cert = dir.file(QStringLiteral("cert.pem")), key = dir.file(QStringLiteral("key.pem"));
    QProcess openssl;
    // Makes a one-day certificate for the address the client will call, since the host check
    // compares it with subjectAltName. The -nodes option leaves the key without a passphrase, so
    // the server can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // Also true when openssl is not installed, because a process that never started can't finish.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(server.is_valid());
    server.Post("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // Binding comes first so that the port is known here; listening blocks until stop and
    // therefore gets a thread of its own.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    // Waits up to 500 steps of 2 ms, about 1 s, for the server to accept connections, so the first
    // request doesn't fail for the wrong reason.
    for (int i = 0; i < 500 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    HttpRequest r = post(QStringLiteral("https://127.0.0.1:%1/x").arg(port));
    try {
        send(r);
        // Records the failure without returning: FAIL would leave the test with t still joinable,
        // and destroying such a thread ends the program.
        ADD_FAILURE() << "an unknown certificate was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Tls) << e.what();
    }
    // The authority file is the one thing changed in the request, so the success that follows is
    // due to it.
    r.caFile = cert;
    EXPECT_EQ(send(r).body, QByteArray("ok"));
    // The stop must precede the join, since the thread sits in listen_after_bind until then.
    server.stop();
    t.join();
}

} // namespace
