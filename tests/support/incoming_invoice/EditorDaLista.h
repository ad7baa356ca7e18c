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

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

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
    e->setMainTable(&q);
    e->PreparaNota();
    return e;
}

// What a user sees of a window, in an order that does not depend on when each widget was
// built: per widget its path of names (the class where it has none), class, place and size in
// the window, enabled state, visibility and text; sorted.
inline QStringList telaDaJanela(const QWidget& janela)
{
    QStringList r;
    for (const QWidget* w : janela.findChildren<QWidget*>()) {
        QStringList caminho;
        for (const QWidget* p = w; p && p != &janela; p = p->parentWidget())
            caminho.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        QString texto;
        if (const auto* l = qobject_cast<const QLabel*>(w)) texto = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) texto = b->text();
        else if (const auto* e = qobject_cast<const QLineEdit*>(w)) texto = e->text();
        const bool visivel = w->isVisibleTo(&janela);
        const QRect lugar = visivel ? QRect(w->mapTo(&janela, QPoint(0, 0)), w->size()) : QRect();
        r << QStringLiteral("%1 %2 %3,%4 %5x%6 %7%8 [%9]")
                 .arg(caminho.join(u'/'), QString::fromLatin1(w->metaObject()->className()))
                 .arg(lugar.x()).arg(lugar.y()).arg(lugar.width()).arg(lugar.height())
                 .arg(w->isEnabled() ? u"on"_qs : u"off"_qs, visivel ? u" shown"_qs : QString(), texto);
    }
    r.sort();
    return r;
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
