/*
 * Gives a test the bank list form over an open query, with the form reachable through the global
 * pointer that other code may read. The search dialogs are built just where their global is still
 * null. Teardown gives back what setup took, then destroys the list.
 */
#pragma once
// The bank register on the demo database, shown as the payment-modality editor shows it: the
// list as F_Banco with its detail editor, and the global search dialogs.
#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <memory>

namespace korva::test {

class CadastroBancos : public BizDbTest {
protected:
    void SetUp() override
    {
        db();
        banco = std::make_unique<TF_Banco>(nullptr);
        F_Banco = banco.get();
        banco->Q_Banco().open();
        if (!F_PesquisaGlobal5) pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr), F_PesquisaGlobal5 = pesquisa.get();
        if (!F_PesquisaGlobal) pesquisaGlobal = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisaGlobal.get();
    }
    void TearDown() override
    {
        // If the global was already set by another owner, pesquisa is null and the comparison
        // fails, so that owner's pointer survives.
        if (F_PesquisaGlobal5 == pesquisa.get()) F_PesquisaGlobal5 = nullptr;
        if (F_PesquisaGlobal == pesquisaGlobal.get()) F_PesquisaGlobal = nullptr;
        banco.reset();
    }
    platform::db::Query& q() { return banco->Q_Banco(); }
    TF_Banco_Detalhe& d() { return banco->Detalhe(); }
    QVariant gravado(const char* coluna, int codigo)
    {
        // A column name cannot be a bind value, so it is spliced into the text; the code is bound.
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fin.banco WHERE codigo_banco = :1").arg(QLatin1String(coluna)), {codigo});
    }
    std::unique_ptr<TF_Banco> banco;
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa;
    std::unique_ptr<TF_PesquisaGlobal> pesquisaGlobal;
};

} // namespace korva::test
