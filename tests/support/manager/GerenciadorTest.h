#pragma once
// The fixture of the document manager's window tests: the business database with company 1's
// manager settings pointed at a loopback manager (`manager`) that accepts the demo company's
// credentials, the installation's manager password given. After the case the manager window
// it left open (F_eDoc) is deleted and the password taken back.
//
//     class CancelamentoNFe : public korva::test::GerenciadorTest {
//     protected:
//         void SetUp() override
//         {
//             GerenciadorTest::SetUp();
//             manager.documento(...);      // what this file's cases need besides
//         }
//     };
//
// Header only: the tests that use it link the manager window (korva_edoc_gerenciador), its
// NF-e kind (korva_edoc_nfe), its CT-e and trip pages (korva_edoc_cte) and its MDF-e page
// (korva_edoc_mdfe), registered before each test (the NFS-e page by its own entry, on first use).
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/mdfe/PaginaMDFe.h"

#include "platform/db/Connection.h"

#include <QtGlobal>

namespace korva::test {

class GerenciadorTest : public BizDbTest {
protected:
    FakeManager manager;

    // The demo company's credentials at the manager (company 1's korva_nfe.parametros).
    static CredencialManager credencialDemo()
    {
        return {QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("senha-de-teste")};
    }

    void SetUp() override
    {
        qputenv("KORVA_EDOC_SENHA", "senha-de-teste");
        edoc::RegistraNFe();
        edoc::RegistraCTe();
        edoc::RegistraMDFe();
        apontaPara(manager);
    }

    // Company 1's manager moved to another loopback server, accepting the same credentials.
    void apontaPara(FakeManager& outro)
    {
        outro.aceita(credencialDemo());
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_host = '127.0.0.1', xml_porta = :1 WHERE codigo_empresa = 1"),
                       {outro.porta()});
    }

    void TearDown() override
    {
        delete F_eDoc;
        F_eDoc = nullptr;
        qunsetenv("KORVA_EDOC_SENHA");
    }
};

} // namespace korva::test
