#pragma once
// TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo ("Detalhes Documentos Relacionados"):
// one document related to the invoice open in the editor, typed on the page of the
// invoice's kind of relations: "Nota Entrada", "Nota Saída", "Recebimento de Gado", "Nota
// Fiscal Produtor" or "CT-e". It edits the current row of the editor's
// q_DocumentosRelacionados; each key field's exit looks its document up and fills the row,
// and the editor checks the row before it is saved (AbaDocumentosRelacionados). Every search
// binds the row's and the invoice's values as parameters.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "shell/C_DetailGrid5.h"

#include <QDate>
#include <QVariant>

#include <memory>

namespace platform::ui {
class TabSheet;
}

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo : public TF_DetailGrid5 {
public:
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(TF_Nota_Entrada_Detalhe_Novo& editor, platform::db::DataSource* ds);
    ~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() override;

    void FormShow();
    void pc_NotasChange();               // a page chosen by hand
    void B_NovoClick();
    void B_GravaClick();

    // page "Nota Entrada"
    void edt_fornecedor_cliente_neEnter();
    void edt_fornecedor_cliente_neExit();
    void b_fornecedor_cliente_neClick();
    void edt_numero_nota_neEnter();
    void edt_numero_nota_neExit();
    void b_numero_nota_neClick();
    // page "Nota Saída"
    void edt_romaneio_nsEnter();
    void edt_romaneio_nsExit();
    void b_romaneio_nsClick();
    void edt_numero_nota_nsEnter();
    void edt_numero_nota_nsExit(bool DaPesquisa = false);
    void b_numero_nota_nsClick();
    // page "Recebimento de Gado"
    void edtfornExit();
    void B_FORNClick();
    void EDTnfpExit();
    void BT_NFPClick();
    void edtRecebimentoExit();
    void b_recebimentoClick();
    // page "Nota Fiscal Produtor"
    void DBLookupComboBox1CloseUp();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void SpeedButton3Click();
    void DBEdit3Exit();
    void SpeedButton12Click();
    // page "CT-e"
    void edtNumeroCTeEnter();
    void edtNumeroCTeExit();
    void spbBuscaCTeClick();

    // Which page shows: the related incoming invoice's ("Nota Entrada") or the outgoing
    // invoice's ("Nota Saída"); the editor's save check of the row reads it.
    bool NaPaginaNotaEntrada() const;
    bool NaPaginaNotaSaida() const;
    // The issue date on the producer invoice's page, as the user typed it.
    QDate DataEmissaoProdutor() const;

    // Keys chosen on the NE and NS pages; read by the editor's save checks.
    QVariant nota_entrada_relacionada() const;
    void setNota_entrada_relacionada(const QVariant& chave);
    QVariant nota_saida_relacionada() const;
    void setNota_saida_relacionada(const QVariant& chave);

private:
    platform::db::Dataset& row() const;
    platform::db::Dataset& cabecalho() const;
    double nota() const;
    double fornecedorDaNota() const;    // the code in the editor's party field
    double entidadeDaParte() const;      // the entity of the invoice's supplier, else client
    void mostraPagina(platform::ui::TabSheet* pagina);
    void limpaPagina();
    void removeMarcadorRomaneio(double proprio);
    // The search dialog on a statement with bound values; the chosen column or null.
    QVariant pesquisa(const QString& sql, const std::initializer_list<std::pair<const char*, QVariant>>& valores, int resultado,
                      int campo = 1, int operador = 1);

    TF_Nota_Entrada_Detalhe_Novo& m_editor;
    bool m_mostrando = false;
    struct Private;
    std::unique_ptr<Private> d;
};
