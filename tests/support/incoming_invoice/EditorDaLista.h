#pragma once
// The list window of incoming invoices with its editor, on a fresh demo database: the import
// modes cleared, what the test needs before the list makes its editor (antesDaLista: the tabs
// registered, search windows), the list created and hidden again.
//
//   class Custos : public korva::test::EditorDaLista {
//   protected:
//       void antesDaLista() override { AbaCustoNota::Registra(); }
//   };
//   TEST_F(Custos, ...) { TF_Nota_Entrada_Detalhe_Novo& e = editorNaNota(k); ... }
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/NotaNaLista.h"

#include <QCoreApplication>

#include <memory>

namespace korva::test {

// An editor nobody sees on the list's rows, as the unseen import builds it (EditorSemTela.h).
inline std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> constroiEditorSemTela(TF_Nota_Entrada_Novo& lista)
{
    nota_entrada::ConstrucaoSemTela semTela;
    return std::make_unique<TF_Nota_Entrada_Detalhe_Novo>(nullptr, &lista.DS_Nota_Entrada());
}

// That editor on the invoice `q` holds, its show steps run (PreparaNota).
inline std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> editorSemTelaNaNota(TF_Nota_Entrada_Novo& lista,
                                                                         platform::db::Query& q)
{
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> e = constroiEditorSemTela(lista);
    e->MainTable = &q;
    e->PreparaNota();
    return e;
}

class EditorDaLista : public BizDbTest {
protected:
    // Run before the list makes its editor: the tabs the test uses (a tab's Registra() may be
    // called again freely), search windows the editor must find.
    virtual void antesDaLista() {}

    void SetUp() override
    {
        db();
        nota_entrada::ReiniciaModos();
        antesDaLista();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        lista->hide();
        ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);
    }
    void TearDown() override
    {
        lista.reset();
        nota_entrada::ReiniciaModos();
    }

    // The editor on invoice k as the list's "&Altera" hands it over, in edit, every tab shown.
    TF_Nota_Entrada_Detalhe_Novo& editorNaNota(qint64 k)
    {
        platform::db::Query& q = lista->Q_Nota_Entrada();
        EXPECT_EQ(abreSoANota(q, double(k)), 1);
        TF_Nota_Entrada_Detalhe_Novo& e = editaNotaDaLista(q);
        for (const auto& a : e.Abas()) a->FormShow();
        return e;
    }
    // Invoice k as a paper invoice without access key, which the header's save checks accept.
    void notaEmPapel(qint64 k)
    {
        conn().execute("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = NULL, id_modelo_documento_efd = 3"
                       " WHERE sequencial_nota_entrada = :1", {k});
    }

    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
};

} // namespace korva::test
