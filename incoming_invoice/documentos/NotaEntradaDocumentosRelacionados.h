#pragma once
// The tab "Documentos Relacionados" of the invoice editor: the documents an invoice relates
// (korva_mat.nota_entrada_documentos): incoming and outgoing invoices, whole romaneios,
// typed producer notes, CT-e, and the references of an imported XML that were not found
// ('I'). The kind of documents is chosen once per invoice (locked while relations exist);
// rows are typed in TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo and checked here
// before they are saved.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QMenu;
namespace platform::ui {
class CheckBox;
class DBCheckBox;
class DBLookupComboBox;
class Grid;
class GridColumn;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

enum class TTipo_Nota { tn_Entrada, tn_Saida };

class AbaDocumentosRelacionados : public AbaNotaEntrada {
public:
    explicit AbaDocumentosRelacionados(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaDocumentosRelacionados() override;
    static void Registra();
    static AbaDocumentosRelacionados* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;

    void dbcomboTipoCloseUp();
    void checkRateioManualClick();
    void b_addDocumentosRelacionadosClick();
    void B_modificaRefClick();
    void b_delDocumentosRelacionadosClick();
    void q_DocumentosRelacionadosAfterInsert();
    void q_DocumentosRelacionadosBeforePost();
    void AbreDocumentos();
    // The type combo and the apportionment box are locked while the invoice relates documents.
    void AplicaRegraTipo();

    // Key of the incoming or outgoing invoice the current row names by number, series,
    // species and CNPJ or romaneio; -1 after the system's message when there is none, more
    // than one, or it may not be related.
    double sequencial_nota(TTipo_Nota Tipo);
    // False, after "Documento já relacionado!", when the invoice relates that invoice already.
    bool verificaNotaRelacionada(const QVariant& Nota, bool Entrada);
    // Whether an outgoing invoice or romaneio may be related: always, neither the romaneio's
    // transhipment nor the category bars a relation.
    bool verificaRomaneioRelacionado(const QVariant& NotaSaida, const QVariant& Romaneio);
    // The invoice total less what its stored relations apportion; 0 when not positive.
    double retornaValorPendenteRel();
    void validaValorRateioDocRel();
    // The checks of a producer note typed by hand (kind 'NP').
    void validaNotaProdutor();

    platform::db::Query Q_TipoDocRelacionados;
    platform::db::DataSource DS_TipoDocRelacionados{&Q_TipoDocRelacionados};
    platform::db::Query q_DocumentosRelacionados;
    platform::db::UpdateSql UPD_DocumentosRelacionados;
    platform::db::DataSource ds_DocumentosRelacionados{&q_DocumentosRelacionados};
    platform::ui::DBLookupComboBox* dbcomboTipo = nullptr;
    platform::ui::DBCheckBox* checkRateioManual = nullptr;
    platform::ui::SpeedButton* b_addDocumentosRelacionados = nullptr;
    platform::ui::SpeedButton* B_modificaRef = nullptr;
    platform::ui::SpeedButton* b_delDocumentosRelacionados = nullptr;
    platform::ui::Grid* view_DocRelacionados = nullptr;
    QMenu* pmDocumentosRelacionados = nullptr;   // "Adiciona", "Exclui"; opened by no control
    platform::ui::GridColumn* colRateio = nullptr;
    platform::ui::GridColumn* colValorFrete = nullptr;
    platform::ui::GridColumn* colDataEntrada = nullptr;
    platform::ui::GridColumn* colDataEmissao = nullptr;
    // The relate dialog while a row is added or changed (nullptr otherwise).
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* D = nullptr;
    // Called with the relate dialog before it is shown (tests drive the dialog here).
    std::function<void(TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&)> AntesDoDialogo;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    const bool m_semTela;
    platform::db::Dataset& cabecalho() const;
    double nota() const;
    void salvaCabecalho();
    void abreDialogo(bool novo);
    void relacionaRomaneio(const QVariant& romaneio);
};
