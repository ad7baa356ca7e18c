#pragma once
// The item editor on the demo database, opened from the invoice editor's items tab as the
// user opens it: the list and invoice editor made, an invoice opened (abreNota) and the item
// window run modally with the steps of a test (naJanela).
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/VerticalGrid.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

namespace tui = korva::test::ui;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using Janela = TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

class EditorItem : public korva::test::EditorDaLista {
protected:
    void antesDaLista() override { RegistraItensNotaEntrada(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorDaLista::SetUp());
        ASSERT_NE(ItensNotaEntrada::De(*F_Nota_Entrada_Detalhe_Novo), nullptr);
        if (!F_PesquisaGlobal2)
            pesquisa2 = std::make_unique<TF_PesquisaGlobal2>(nullptr), F_PesquisaGlobal2 = pesquisa2.get();
    }
    void TearDown() override
    {
        if (F_PesquisaGlobal2 == pesquisa2.get())
            F_PesquisaGlobal2 = nullptr;
        EditorDaLista::TearDown();
    }
    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    ItensNotaEntrada& itens() { return *ItensNotaEntrada::De(e()); }
    Janela& w() { return itens().ItemEditor(); }
    platform::db::Query& item() { return itens().Q_Item_Entrada(); }
    platform::db::Field& f(const char* nome) { return item().fieldByName(QString::fromLatin1(nome)); }
    double numeroNota(int numero)
    {
        return conn()
            .scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                   " AND nota_entrada = :1"),
                    {numero})
            .toDouble();
    }
    // The invoice editor on that invoice, its show steps run and its items read.
    void abreNota(double sequencial)
    {
        platform::db::Query& q = lista->Q_Nota_Entrada();
        ASSERT_EQ(korva::test::abreSoANota(q, sequencial), 1);
        korva::test::editaNotaDaLista(q);
        itens().FormShow();
    }
    // Runs `passos` on the item window while it is open, shown and active, for a new item
    // (NovoRegistro) or the current one (AlteraRegistro); the window is then closed with
    // "Sair", answering its close question with `fecha` when one is asked.
    void naJanela(bool novo, const std::function<void(Janela&)>& passos,
                  std::optional<ModalResult> fecha = ModalResult::No)
    {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
            auto& j = static_cast<Janela&>(janela);
            tui::showActive(&j);
            passos(j);
            if (fecha)
                tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(*fecha);
            j.B_SairClick();
            j.hide();
            return ModalResult::Cancel;
        });
        if (novo)
            w().NovoRegistro(item());
        else
            itens().b_modifica_itemClick();
    }
    // What the steps left unsaved in the item row goes, so that closing asks nothing.
    void semMudancas(Janela& j)
    {
        if (item().isEditing() || item().updatesPending())
            j.Cancela();
    }
    QVariant armazenado(double sequencialItem, const char* coluna)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :1")
                                 .arg(QString::fromLatin1(coluna)),
                             {sequencialItem});
    }
    std::unique_ptr<TF_PesquisaGlobal2> pesquisa2;
};

} // namespace
