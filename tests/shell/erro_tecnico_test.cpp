// The error dialog with a failure of an outside call: the user reads the Portuguese text,
// the transport's own words stay in the technical information.
#include "module/Library.h"
#include "tests/shell/datamodule_fixture.h"
#include "tests/support/soap/LoopbackServer.h"

#include "shell/U_Erro.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>


namespace {

// Makes a real HTTP request fail on a closed port, passes the caught exception to the error dialog
// and checks how its text is split. The user's memo gets the Portuguese reason, and the technical
// information repeats it and adds the transport's own words. The module must be initialised and
// synchronised first, because F_Erro is a global of the module that LibExit takes away.
class ErroDeComunicacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        korva::modulo::Inicializa();
        korva::modulo::DBSync(&banco.conexao());
    }
    void TearDown() override { korva::modulo::LibExit(); }

    BancoShell banco;
    platform::ui::ScriptedDialogs dialogos;
    platform::ui::ScriptedModalRunner modais;
};

} // namespace

TEST_F(ErroDeComunicacao, OTextoTecnicoDoTransporteFicaNasInformacoesTecnicas)
{
    int porta = 0;
    {
        // The server is started only to obtain a port number that the system has just had free, so
        // the later connection is refused quickly instead of running into the timeout.
        korva::test::LoopbackServer livre;
        livre.start();
        porta = livre.port();
    }   // stopped with its object: nothing listens there
    std::exception_ptr falha;
    try {
        platform::net::HttpRequest r;
        r.url = QStringLiteral("http://127.0.0.1:%1/edoc").arg(porta);
        r.timeoutMs = 5000;
        platform::net::send(r);
    } catch (...) {
        // The exception_ptr keeps the exception with its real type, so Translate receives what
        // send() threw and not a copy cut down to a base class.
        falha = std::current_exception();
    }
    ASSERT_TRUE(falha);
    modais.when("F_Erro", platform::ui::ModalResult::Ok);
    F_Erro->Translate(nullptr, falha);
    const QString mostrado = F_Erro->Memo1()->toPlainText();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("recusou a conexão"))) << mostrado.toStdString();
    EXPECT_FALSE(mostrado.contains(QStringLiteral("libcurl"))) << mostrado.toStdString();
    const QString tecnico = F_Erro->TextoInformacoesTecnicas();
    EXPECT_TRUE(tecnico.contains(QStringLiteral("****** Mensagem Técnica ******\n") + mostrado + QStringLiteral("\nlibcurl 7 ")))
        << tecnico.toStdString();
}
