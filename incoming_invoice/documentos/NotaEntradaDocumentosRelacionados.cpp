/*
 * Keeps the relations between an incoming invoice and other documents, shown in a tab of the
 * invoice editor: other invoices, cattle receipts, producer notes and CT-e. A single union query
 * feeds the grid, and an update object turns an edited row of it back into the relation table. An
 * add or change first saves the header, then opens a dialog on that same dataset; the dataset's
 * own insert and post handlers fill the row and refuse a bad one. While the dialog is open, D
 * points to it, and the post handler asks it which kind of document is being related. After each
 * dialog or delete the list is read again and the header's rules are reapplied, as the kind of
 * document is locked while relations exist.
 */
#include "incoming_invoice/documentos/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/documentos/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/db/Errors.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>

#include <tuple>

#include <cmath>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

// The relations of the invoice, one branch per kind of document, each with the same columns
// (the first branch names them). Rows of the import that were not found show as
// "Inconsistência"; producer notes typed by hand and CT-e have branches of their own. The
// producer note's number is a text of its own table: its digits give the branch's number,
// as a union takes one type per column (the server refuses a text under a number).
const char* const SqlDocumentos = R"(SELECT CAST(DECODE(D.TIPO, 'I', 'Inconsistência', 'Entrada') AS VARCHAR2(30)) TIPO,
       CAST(N.ESPECIE AS VARCHAR2(10)) ESPECIE, CAST(N.SERIE AS VARCHAR2(5)) SERIE, CAST(N.NOTA_ENTRADA AS NUMBER(10)) NUMERO_DOCUMENTO,
       N.DATA_EMISSAO, N.DATA_ENTRADA, CAST(NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) AS VARCHAR2(100)) CLIENTE_FORNECEDOR,
       CAST(N.VALOR_TOTAL AS NUMBER(15,2)) VALOR_TOTAL, D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA,
       CAST(NVL(F.CGC, C.CGC) AS VARCHAR2(18)) CODIGO_FORNECEDOR, CAST(NULL AS NUMBER(10)) CODIGO_ENTIDADE,
       CAST(F.RAZAO_SOCIAL AS VARCHAR2(100)) DESCRICAO_FORNECEDOR, CAST(NULL AS VARCHAR2(60)) DESCRICAO_NOTA,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, CAST(NULL AS NUMBER(10)) SEQUENCIAL_NOTA_SAIDA,
       D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA, D.SEQUENCIAL_ROMANEIO,
       CAST(CASE WHEN F.CODIGO_FORNECEDOR IS NULL THEN 0 ELSE
            (SELECT NVL(SUM(OC.FRETE), 0) FROM korva_mat.ordem_compra OC
              WHERE OC.NUMERO_ORDEM_COMPRA IN (SELECT OE.NUMERO_ORDEM_COMPRA FROM korva_mat.ordem_compra_entregue OE
                                                 JOIN korva_mat.nota_entrada_documentos D2 ON D2.NOTA_ENTRADA_RELACIONADA = OE.SEQUENCIAL_NOTA_ENTRADA
                                                WHERE D2.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA)) END AS NUMBER(15,2)) VALOR_FRETE,
       CAST(NVL(NFE.CHAVE_ACESSO, N.CHAVE_ACESSO_NFE) AS VARCHAR2(44)) CHAVE_ACESSO, CAST(NVL(D.VALOR_RATEIO, 0) AS NUMBER(15,2)) VALOR_RATEIO,
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, CAST(NULL AS VARCHAR2(100)) DESC_PROPRIEDADE_RURAL, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
  JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA
  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN korva_nfe.nota_fiscal NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND NVL(D.TIPO, ' ') <> 'C'
UNION ALL
SELECT DECODE(D.TIPO, 'I', 'Inconsistência', 'Saída'), S.ESPECIE, S.SERIE, S.NOTA_SAIDA, S.DATA_EMISSAO, S.DATA_EMISSAO,
       C.RAZAO_SOCIAL, S.VALOR_TOTAL, D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA, C.CGC, NULL, C.RAZAO_SOCIAL, NULL,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, S.SEQUENCIAL_NOTA_SAIDA, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA,
       NVL(D.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_ROMANEIO), NVL(P.VALOR_FRETE_PAGAR, 0), NFE.CHAVE_ACESSO, 0.0,
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, NULL, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
  JOIN korva_mat.nota_saida S ON S.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA
  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE
  LEFT JOIN korva_nfe.nota_fiscal NFE ON NFE.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
  LEFT JOIN korva_ven.pedido P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND NVL(D.TIPO, ' ') <> 'C'
UNION ALL
SELECT DECODE(D.TIPO, 'I', 'Inconsistência', 'Recebimento'), NFP.ESPECIE, NFP.SERIE,
       TO_NUMBER(KORVA.SO_NUMERO(NFP.NUMERO_NOTA_FISCAL_PRODUTOR)), NFP.DATA_EMISSAO, NFP.DATA_EMISSAO,
       (SELECT MIN(F.RAZAO_SOCIAL) FROM korva_mat.fornecedor F WHERE F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO),
       NFP.VALOR_TOTAL, D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA,
       (SELECT MIN(F.CGC) FROM korva_mat.fornecedor F WHERE F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO), NULL,
       (SELECT MIN(F.RAZAO_SOCIAL) FROM korva_mat.fornecedor F WHERE F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO),
       NFP.NUMERO_NOTA_FISCAL_PRODUTOR || ' - ' || TO_CHAR(NFP.DATA_EMISSAO, 'DD/MM/YYYY'),
       NVL(D.ID_RECEBIMENTO_GADO, (SELECT MIN(R2.ID_RECEBIMENTO_GADO) FROM korva_pec.recebimento_gado R2
                                    WHERE R2.ID_ORDEM_COMPRA_GADO = RN.ID_ORDEM_COMPRA_GADO)),
       D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA, D.SEQUENCIAL_ROMANEIO,
       NVL((SELECT R3.VALOR_FRETE FROM korva_pec.recebimento_gado R3
             WHERE R3.ID_RECEBIMENTO_GADO = NVL(D.ID_RECEBIMENTO_GADO, (SELECT MIN(R2.ID_RECEBIMENTO_GADO) FROM korva_pec.recebimento_gado R2
                                                                         WHERE R2.ID_ORDEM_COMPRA_GADO = RN.ID_ORDEM_COMPRA_GADO))), 0),
       NULL, NVL(D.VALOR_RATEIO, 0), D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, NULL, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
  JOIN korva_pec.nota_fiscal_produtor NFP ON NFP.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR
  LEFT JOIN korva_pec.recebimento_gado RN ON RN.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO
  LEFT JOIN korva_pec.ordem_compra_gado O ON O.ID_ORDEM_COMPRA_GADO = RN.ID_ORDEM_COMPRA_GADO
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND NVL(D.TIPO, ' ') <> 'C'
   AND NVL(D.NOTA_ENTRADA_RELACIONADA, 0) = 0 AND NVL(D.NOTA_SAIDA_RELACIONADA, 0) = 0
UNION ALL
SELECT DECODE(D.TIPO, 'I', 'Inconsistência', 'Recebimento'), D.MODELO, D.SERIE, D.NUMERO_DOCUMENTO, D.DATA_EMISSAO, D.DATA_EMISSAO,
       NULL, 0.0, D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA, NULL, NULL,
       DECODE(D.MODELO, 'NFP', 'NFP não encontrada', 'nfe não encontrada'), NULL,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA,
       D.SEQUENCIAL_ROMANEIO, 0.0, D.CHAVE_ACESSO, NVL(D.VALOR_RATEIO, 0),
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, NULL, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND NVL(D.TIPO, ' ') <> 'C'
   AND NVL(D.NOTA_ENTRADA_RELACIONADA, 0) = 0 AND NVL(D.NOTA_SAIDA_RELACIONADA, 0) = 0 AND D.ID_NOTA_FISCAL_PRODUTOR IS NULL
UNION ALL
SELECT 'Nota Fiscal Produtor', D.NP_ESPECIE, D.NP_SERIE, D.NP_NUMERO_NOTA_FISCAL_PRODUTOR, D.NP_DATA_EMISSAO, D.NP_DATA_EMISSAO,
       E.NOME, NVL(D.VALOR_RATEIO, 0), D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA, E.CPF_CNPJ, E.CODIGO_ENTIDADE, E.NOME, NULL,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA,
       D.SEQUENCIAL_ROMANEIO, 0.0, D.NP_CHAVE_ACESSO, NVL(D.VALOR_RATEIO, 0),
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, PR.NOME, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
  LEFT JOIN korva_ven.entidade E ON E.ID_ENTIDADE = D.NP_ID_ENTIDADE
  LEFT JOIN korva_pec.propriedade_rural PR ON PR.ID_PROPRIEDADE_RURAL = D.NP_ID_PROPRIEDADE_RURAL
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.TIPO IN ('P', 'I') AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NOT NULL
UNION ALL
SELECT 'CT-e', T.ESPECIE, TO_CHAR(T.SERIE), T.NUMERO_DOCUMENTO, T.DATA_EMISSAO, T.DATA_EMISSAO,
       NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL), T.VALOR_PRESTACAO_SERVICO_TOTAL, D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA,
       NVL(F.CGC, C.CGC), NULL, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL), NULL,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA,
       D.SEQUENCIAL_ROMANEIO, 0.0, T.CHAVE_ACESSO, NVL(D.VALOR_RATEIO, 0),
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, NULL, D.NP_ID_ENTIDADE, D.ID_CTE
  FROM korva_mat.nota_entrada_documentos D
  JOIN korva_fis.cte T ON T.ID_CTE = D.ID_CTE
  JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.TIPO = 'C'
 ORDER BY 9)";

} // namespace

void AbaDocumentosRelacionados::Registra() { RegistraAbaUmaVez<AbaDocumentosRelacionados>(); }

// Finds the tab through the per-editor registry that the constructor enters and the destructor
// leaves, so the answer holds only between those two moments.
AbaDocumentosRelacionados* AbaDocumentosRelacionados::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaDocumentosRelacionados>::Do(e); }

// Whether the editor is being built without a screen is asked here, during construction, and kept
// in m_semTela; FormShow runs later and needs the answer as it was at this point.
AbaDocumentosRelacionados::AbaDocumentosRelacionados(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    AbasPorEditor<AbaDocumentosRelacionados>::Entra(e, this);
    // ORDER BY 3 sorts by the ORDEM column, which keeps the list in the order written here instead
    // of by name. The codes are what the header stores and what the methods below compare with
    // ("NE", "NS", "NP", "CT"), so a code changed here must change there too.
    Q_TipoDocRelacionados.setSql(QStringLiteral(
        "SELECT 'NE' CODIGO, 'Nota Entrada' DESCRICAO, 1 ORDEM FROM DUAL UNION ALL SELECT 'NS', 'Nota Saída', 2 FROM DUAL"
        " UNION ALL SELECT 'RG', 'Recebimento de Gado', 3 FROM DUAL UNION ALL SELECT 'NP', 'Nota Fiscal Produtor', 4 FROM DUAL"
        " UNION ALL SELECT 'CT', 'CT-e', 5 FROM DUAL ORDER BY 3"));
    // The text holds accented literals such as 'Inconsistência', so it must be decoded as UTF-8;
    // B_modificaRefClick compares a row's TIPO with that very word. The final ORDER BY 9 is the
    // relation's own key, so rows are listed in key order.
    q_DocumentosRelacionados.setSql(QString::fromUtf8(SqlDocumentos));
    // A union over several tables can't be written back by itself: edited rows stay in the
    // dataset's cache and reach the table through the two statements of the update object set
    // below.
    q_DocumentosRelacionados.setCachedUpdates(true);
    // 0 in the related-invoice columns is stored as NULL; the shown kind text is never
    // written; the np_ columns hold a producer note typed by hand (TIPO 'P') and are NULL
    // for every other kind.
    UPD_DocumentosRelacionados.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_mat.nota_entrada_documentos (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA,"
        " NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, TIPO, VALOR_RATEIO, SEQUENCIAL_ROMANEIO, ID_CTE,"
        " NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_CHAVE_ACESSO, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE, NP_ID_PROPRIEDADE_RURAL,"
        " NP_ID_ENTIDADE, NP_DATA_EMISSAO)"
        " VALUES (:ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA),"
        " DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA), :ID_NOTA_FISCAL_PRODUTOR, :ID_RECEBIMENTO_GADO,"
        " CASE WHEN LENGTH(:TIPO) = 1 THEN :TIPO END, :VALOR_RATEIO, :SEQUENCIAL_ROMANEIO, :ID_CTE,"
        " CASE WHEN :TIPO = 'P' THEN :NP_MODELO_DOCUMENTO_FISCAL END, CASE WHEN :TIPO = 'P' THEN :ESPECIE END,"
        " CASE WHEN :TIPO = 'P' THEN :CHAVE_ACESSO END, CASE WHEN :TIPO = 'P' THEN :NUMERO_DOCUMENTO END,"
        " CASE WHEN :TIPO = 'P' THEN :SERIE END, CASE WHEN :TIPO = 'P' THEN :NP_ID_PROPRIEDADE_RURAL END,"
        " CASE WHEN :TIPO = 'P' THEN :NP_ID_ENTIDADE END, CASE WHEN :TIPO = 'P' THEN :DATA_EMISSAO END)"));
    // TIPO is one letter in the table but a word in a row read back. For 'Entrada' LENGTH is 7, so
    // the stored letter is kept; a new 'E' has length 1 and replaces it. The np_ columns have no
    // such fallback: unless TIPO is 'P' at this point they are set to NULL, which is why
    // validaNotaProdutor turns the word back into the letter before the post.
    UPD_DocumentosRelacionados.modifySQL().setText(QStringLiteral(
        "UPDATE korva_mat.nota_entrada_documentos SET NOTA_ENTRADA_RELACIONADA = DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA),"
        " NOTA_SAIDA_RELACIONADA = DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA),"
        " ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO,"
        " TIPO = CASE WHEN LENGTH(:TIPO) = 1 THEN :TIPO ELSE TIPO END, VALOR_RATEIO = :VALOR_RATEIO,"
        " SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO, ID_CTE = :ID_CTE,"
        " NP_MODELO_DOCUMENTO_FISCAL = CASE WHEN :TIPO = 'P' THEN :NP_MODELO_DOCUMENTO_FISCAL END,"
        " NP_ESPECIE = CASE WHEN :TIPO = 'P' THEN :ESPECIE END, NP_CHAVE_ACESSO = CASE WHEN :TIPO = 'P' THEN :CHAVE_ACESSO END,"
        " NP_NUMERO_NOTA_FISCAL_PRODUTOR = CASE WHEN :TIPO = 'P' THEN :NUMERO_DOCUMENTO END,"
        " NP_SERIE = CASE WHEN :TIPO = 'P' THEN :SERIE END, NP_ID_PROPRIEDADE_RURAL = CASE WHEN :TIPO = 'P' THEN :NP_ID_PROPRIEDADE_RURAL END,"
        " NP_ID_ENTIDADE = CASE WHEN :TIPO = 'P' THEN :NP_ID_ENTIDADE END, NP_DATA_EMISSAO = CASE WHEN :TIPO = 'P' THEN :DATA_EMISSAO END"
        " WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS"));
    q_DocumentosRelacionados.setUpdateObject(&UPD_DocumentosRelacionados);
    // Formats are put on the fields again after each open, since AbreDocumentos closes and reopens
    // the query many times in the life of the tab.
    q_DocumentosRelacionados.afterOpen = [this](Dataset&) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_FRETE", "VALOR_RATEIO"})
            if (db::Field* f = q_DocumentosRelacionados.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral("0.00");
        // The mask splits the 44 digits of an access key into its parts: 2 + 4 + 14 (punctuated
        // like a CNPJ) + 2 + 3 + 9 + 9 + 1. validaNotaProdutor cuts the 14-digit part out by
        // position, after removing whatever punctuation the field holds.
        if (db::Field* f = q_DocumentosRelacionados.findField(QStringLiteral("CHAVE_ACESSO")))
            f->editMask = QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    };
    // The defaults and the checks hang on the dataset and not on the dialog's buttons, so they
    // apply to a row however its insert or post was started. A check refuses by calling db::abort
    // from inside beforePost, before the row is posted.
    q_DocumentosRelacionados.afterInsert = [this](Dataset&) { q_DocumentosRelacionadosAfterInsert(); };
    q_DocumentosRelacionados.beforePost = [this](Dataset&) { q_DocumentosRelacionadosBeforePost(); };

    QWidget* aba = e.component<platform::ui::TabSheet>("tsDocumentosRelacionados");
    auto* barra = new QHBoxLayout;
    barra->addWidget(new ui::Label(aba, QStringLiteral("lbTipoDocumentos"), QStringLiteral("Tipo")));
    // The combo is bound to the invoice header, not to the relations: choosing a kind changes
    // TIPO_DOCUMENTOS_RELACIONADOS of the invoice itself, and one kind holds for the whole list.
    // It shows DESCRICAO and stores CODIGO.
    dbcomboTipo = new ui::DBLookupComboBox(aba, QStringLiteral("dbcomboTipo"));
    dbcomboTipo->setDataSource(e.DS_Nota_Entrada());
    dbcomboTipo->setDataField(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"));
    dbcomboTipo->setListSource(&DS_TipoDocRelacionados);
    dbcomboTipo->setKeyField(QStringLiteral("CODIGO"));
    dbcomboTipo->setListField(QStringLiteral("DESCRICAO"));
    barra->addWidget(dbcomboTipo);
    // Also a header field. The checked and unchecked texts must stay "1" and "0", as the rest of
    // the class reads RATEIO_MANUAL as an integer and compares it with 1 or 0.
    checkRateioManual = new ui::DBCheckBox(aba, QStringLiteral("checkRateioManual"), QStringLiteral("Rateio Manual"));
    checkRateioManual->valueChecked = QStringLiteral("1");
    checkRateioManual->valueUnchecked = QStringLiteral("0");
    checkRateioManual->setDataSource(e.DS_Nota_Entrada());
    checkRateioManual->setDataField(QStringLiteral("RATEIO_MANUAL"));
    barra->addWidget(checkRateioManual);
    b_addDocumentosRelacionados = new ui::SpeedButton(aba, QStringLiteral("b_addDocumentosRelacionados"), QStringLiteral("Adiciona"));
    b_addDocumentosRelacionados->setToolTip(QStringLiteral("Adiciona registro "));
    B_modificaRef = new ui::SpeedButton(aba, QStringLiteral("B_modificaRef"), QStringLiteral("Modifica"));
    B_modificaRef->setToolTip(QStringLiteral("Modifica registro "));
    b_delDocumentosRelacionados = new ui::SpeedButton(aba, QStringLiteral("b_delDocumentosRelacionados"), QStringLiteral("Exclui"));
    b_delDocumentosRelacionados->setToolTip(QStringLiteral("Exclui registro "));
    for (QWidget* w : std::initializer_list<QWidget*>{b_addDocumentosRelacionados, B_modificaRef, b_delDocumentosRelacionados}) barra->addWidget(w);
    barra->addStretch();
    // The cast is not checked at run time: the tab sheet must already have a layout, and of a
    // QBoxLayout kind, when the tab is built.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);

    view_DocRelacionados = new ui::Grid(aba, QStringLiteral("view_DocRelacionados"));
    view_DocRelacionados->setDataSource(&ds_DocumentosRelacionados);
    colRateio = view_DocRelacionados->addColumn(QStringLiteral("VALOR_RATEIO"), QStringLiteral("Rateio"));
    // The footer adds up the apportioned values of the rows listed, which lets the user compare
    // them with the invoice total that validaValorRateioDocRel enforces.
    colRateio->footer = {ui::GridSummary::Sum, QStringLiteral(" ,0.00;- ,0.00")};
    const std::pair<const char*, const char*> colunas[] = {
        {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"NUMERO_DOCUMENTO", "Documento"}, {"DATA_ENTRADA", "Data Entrada"},
        {"DATA_EMISSAO", "Data Emissão"}, {"CLIENTE_FORNECEDOR", "Cliente/Fornecedor"}, {"VALOR_TOTAL", "Valor Documento"}};
    // Titles carry accents and are read as UTF-8; field names are plain ASCII, for which Latin-1
    // is enough.
    for (const auto& [campo, titulo] : colunas) view_DocRelacionados->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    // Both date columns are created and kept at hand because PageControl1Change shows one and
    // hides the other, depending on the kind of document.
    colDataEntrada = view_DocRelacionados->column(QStringLiteral("DATA_ENTRADA"));
    colDataEmissao = view_DocRelacionados->column(QStringLiteral("DATA_EMISSAO"));
    colValorFrete = view_DocRelacionados->addColumn(QStringLiteral("VALOR_FRETE"), QStringLiteral("Valor Frete"));
    view_DocRelacionados->addColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio"));
    // Every column is read-only: the freight shown comes from the documents' orders and a
    // relation has no column to keep a typed one; rows change only through the relate dialog.
    for (int i = 0; i < view_DocRelacionados->columnCount(); ++i) view_DocRelacionados->column(i)->readOnly = true;
    view_DocRelacionados->setFooterVisible(true);
    aba->layout()->addWidget(view_DocRelacionados);

    // The grid's menu and its keys act on this grid alone; "Modifica" of the menu adds, as in
    // the system.
    MenuDaGrade(e, view_DocRelacionados, "PopupDocumentosRelacionados",
                {{"AdicionaDoc1", "Adiciona", QKeySequence(Qt::Key_Insert), b_addDocumentosRelacionados},
                 {"ModificaDoc1", "Modifica", QKeySequence(Qt::ALT | Qt::Key_Return), b_addDocumentosRelacionados},
                 {"ExcluiDoc1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_delDocumentosRelacionados}});
    // The tab's second menu, which no control opens: its entries click the add and delete
    // buttons while they are enabled.
    pmDocumentosRelacionados = MenuJanela(&e, QStringLiteral("pmDocumentosRelacionados"));
    // botao has the button of each entry; the order of the tuple's members must follow the names
    // of the binding.
    for (const auto& [nome, titulo, botao] :
         {std::tuple{"AdicionaPmDoc1", "Adiciona", b_addDocumentosRelacionados}, std::tuple{"ExcluiPmDoc1", "Exclui", b_delDocumentosRelacionados}}) {
        ui::MenuItem* m = ItemMenu(&e, pmDocumentosRelacionados, QString::fromLatin1(nome), QString::fromLatin1(titulo), QKeySequence());
        // Takes the entry out of the editor's own actions, leaving it reachable through its menu
        // alone.
        e.removeAction(m);
        // The pointer is copied into the lambda under a new name, as the loop's binding is gone by
        // the time the entry is triggered. Using the tab sheet as context ends the connection when
        // the sheet is destroyed.
        QObject::connect(m, &QAction::triggered, aba, [b = botao] {
            if (b->isEnabled())
                b->click();
        });
    }
    AoClicar(b_addDocumentosRelacionados, aba, [this] { b_addDocumentosRelacionadosClick(); });
    AoClicar(B_modificaRef, aba, [this] { B_modificaRefClick(); });
    AoClicar(b_delDocumentosRelacionados, aba, [this] { b_delDocumentosRelacionadosClick(); });
    // Qt emits activated only when the user picks an entry, so reloading the list or showing
    // another invoice doesn't run the rule from here; the other callers run it on purpose. The
    // body goes through ui::firewall because cabecalho() can throw, and an exception must not
    // leave a Qt slot.
    QObject::connect(dbcomboTipo, qOverload<int>(&QComboBox::activated), aba, [this](int) { ui::firewall([&] { dbcomboTipoCloseUp(); }); });
    checkRateioManual->OnClick = [this] { checkRateioManualClick(); };
}

// Pairs with Entra in the constructor: without it DoEditor could hand out a tab that no longer
// exists.
AbaDocumentosRelacionados::~AbaDocumentosRelacionados() { AbasPorEditor<AbaDocumentosRelacionados>::Sai(m_e); }

// Gives the header or throws, so the callers need no null test. Paths that may run with no invoice
// open (AbreDocumentos, FormShow, PageControl1Change) must ask m_e.Cabecalho() themselves first.
Dataset& AbaDocumentosRelacionados::cabecalho() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h) throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

// Keys travel as double throughout the class. That is exact for whole numbers up to 2^53, so
// comparing two keys with == is sound, as sequencial_nota does.
double AbaDocumentosRelacionados::nota() const { return cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(); }

// Reads the list again from the database. It is the way in which rows written by direct SQL
// (relacionaRomaneio, the delete) come into the grid. With no header, 0 is bound in place of
// calling nota(), which would throw; the query is opened all the same, so the grid and the
// active() tests have a dataset to work on.
void AbaDocumentosRelacionados::AbreDocumentos()
{
    q_DocumentosRelacionados.close();
    q_DocumentosRelacionados.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(m_e.Cabecalho() ? nota() : 0);
    q_DocumentosRelacionados.open();
}

void AbaDocumentosRelacionados::FormShow()
{
    // Nobody sees the tab: of its show only the type's rule on the header (no manual
    // apportionment outside "NE"), which the save stores.
    if (nota_entrada::SemTela(m_e, m_semTela)) {
        if (m_e.Cabecalho()) dbcomboTipoCloseUp();
        return;
    }
    // The list of kinds is reopened and handed to the combo before the documents and the header
    // rules, which read the chosen kind.
    Q_TipoDocRelacionados.close();
    Q_TipoDocRelacionados.open();
    dbcomboTipo->reload();
    AbreDocumentos();
    if (!m_e.Cabecalho()) return;
    // The order matters from here on. dbcomboTipoCloseUp may set RATEIO_MANUAL to 0, so the
    // visibility of the apportionment column is decided after it. It also enables the check box
    // for "NE", which AplicaRegraTipo must be able to take back when documents are already
    // related; run the other way round, the box would stay writable.
    dbcomboTipoCloseUp();
    colRateio->visible = cabecalho().fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() == 1;
    view_DocRelacionados->columnsChanged();
    AplicaRegraTipo();
}

// Chooses the date column when the user arrives at this tab. It leaves at once if the page control
// doesn't exist, another page is active or there is no header, since cabecalho() would throw in
// that last case.
void AbaDocumentosRelacionados::PageControl1Change()
{
    if (!m_e.component<platform::ui::PageControl>("PageControl1") || m_e.component<platform::ui::PageControl>("PageControl1")->activePage() != m_e.component<platform::ui::TabSheet>("tsDocumentosRelacionados") || !m_e.Cabecalho()) return;
    // CT-e have an issue date; the other documents show when they entered.
    const bool cte = cabecalho().fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() == QLatin1String("CT");
    colDataEmissao->visible = cte;
    colDataEntrada->visible = !cte;
    view_DocRelacionados->columnsChanged();
}

// The enabled state does more than grey the buttons: each click method tests it before anything
// else, so turning a button off here also stops a click method called in some other way.
void AbaDocumentosRelacionados::ativaDesativaTela(bool Ativa)
{
    for (QWidget* b : std::initializer_list<QWidget*>{b_addDocumentosRelacionados, B_modificaRef, b_delDocumentosRelacionados}) b->setEnabled(Ativa);
}

// Applies the header's kind of document to the screen and to the header. It runs on a choice in
// the combo, on show and from AplicaRegraTipo, so it has to be harmless when repeated.
void AbaDocumentosRelacionados::dbcomboTipoCloseUp()
{
    Dataset& h = cabecalho();
    const QString tipo = h.fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString();
    const bool ne = tipo == QLatin1String("NE");
    checkRateioManual->setVisible(ne);
    checkRateioManual->setEnabled(ne);
    // Manual apportionment exists for "NE" alone. Going from "NE" with the box checked to "NS"
    // puts the header in edit and sets the field to 0. When it is already 0 the header is left as
    // it is, so merely showing the tab doesn't put the invoice in edit.
    if (!ne && h.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() != 0) {
        if (!h.isEditing()) h.edit();
        h.fieldByName(QStringLiteral("RATEIO_MANUAL")).setAsInteger(0);
    }
    db::Query p(QStringLiteral("SELECT FECHAMENTO_FRETE_FATURAMENTO FROM korva_ven.parametros WHERE CODIGO_EMPRESA = :1"));
    p.param(0).setAsFloat(h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    p.open();
    // The freight column needs three things at once: the kind "NS", EH_FRETE 1 in the header and
    // the parameter 1 for the invoice's company. A company without a row in the parameters table
    // counts as not having it, hence the isEmpty test before the field is read.
    colValorFrete->visible = tipo == QLatin1String("NS") && h.fieldByName(QStringLiteral("EH_FRETE")).asInteger() == 1
                             && !p.isEmpty() && p.field(0).asInteger() == 1;
    view_DocRelacionados->columnsChanged();
}

// Follows the check box itself rather than the header field, so the column changes with the click.
// As after each change of visible in this class, columnsChanged tells the grid.
void AbaDocumentosRelacionados::checkRateioManualClick()
{
    colRateio->visible = checkRateioManual->isChecked();
    view_DocRelacionados->columnsChanged();
}

// Locks the kind while at least one document is related, so that the header's kind can't be
// switched under existing relations. Deleting the last row frees the combo again, and
// dbcomboTipoCloseUp then gives the check box the state its kind calls for. It relies on a list
// just read, so call it after AbreDocumentos.
void AbaDocumentosRelacionados::AplicaRegraTipo()
{
    const bool tem = q_DocumentosRelacionados.active() && !q_DocumentosRelacionados.isEmpty();
    dbcomboTipo->setEnabled(!tem);
    if (tem) {
        checkRateioManual->setEnabled(false);
    } else {
        dbcomboTipoCloseUp();
    }
}

// Must come before the dialog: the relations carry the invoice's key, and retornaValorPendenteRel
// takes the invoice total from the table, not from the header on screen.
void AbaDocumentosRelacionados::salvaCabecalho() { SalvaCabecalho(m_e, cabecalho()); }

// Runs the relate dialog on the grid's own dataset, for a new row or the current one, then reads
// the list again. The reload is needed even after a plain edit, since names, values and the kind's
// word come from the query's joins and not from what was typed.
void AbaDocumentosRelacionados::abreDialogo(bool novo)
{
    auto dialogo = std::make_unique<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo>(m_e, &ds_DocumentosRelacionados);
    D = dialogo.get();
    // Clears D on every way out, an exception included. It is declared after the dialog and so is
    // destroyed before it: D never points to a dialog already freed, and a later post outside the
    // dialog sees null.
    struct Solta {
        AbaDocumentosRelacionados& a;
        ~Solta() { a.D = nullptr; }
    } solta{*this};
    // Optional hook, called when the dialog is built and D is set but before the dialog starts on
    // a record.
    if (AntesDoDialogo) AntesDoDialogo(*dialogo);
    if (novo)
        dialogo->NovoRegistro(q_DocumentosRelacionados);
    else
        dialogo->AlteraRegistro(q_DocumentosRelacionados);
    AbreDocumentos();
    AplicaRegraTipo();
}

// Saves the header first; if that throws, the dialog isn't opened and no relation is started.
void AbaDocumentosRelacionados::b_addDocumentosRelacionadosClick()
{
    if (!b_addDocumentosRelacionados->isEnabled()) return;
    salvaCabecalho();
    abreDialogo(true);
}

// Changes the current relation; with an empty or closed list there is no current row, so it does
// nothing.
void AbaDocumentosRelacionados::B_modificaRefClick()
{
    if (!B_modificaRef->isEnabled() || !q_DocumentosRelacionados.active() || q_DocumentosRelacionados.isEmpty()) return;
    // The word is what the query shows for a stored TIPO 'I', a document of the import that wasn't
    // found. Such a row can only be deleted and entered again while the header is in edit. A
    // producer note with its number in the np_ columns has a fixed word of its own in the query,
    // even with TIPO 'I', and so isn't stopped here. The state is read before salvaCabecalho,
    // which may change it.
    if (q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString() == QStringLiteral("Inconsistência")
        && cabecalho().state() == db::DatasetState::Edit) {
        ui::dialogs().warning(QStringLiteral("Operação Não Permitida! Não é possível alterar este registro pois não foi encontrado no sistema"
                                             " após a importação!Por favor, exclua e lance-o novamente!"));
        return;
    }
    salvaCabecalho();
    abreDialogo(false);
}

// Deletes straight in the table by the relation's key instead of through the dataset, whose update
// object is given only insert and update statements here. The reload then removes the row from the
// grid, and AplicaRegraTipo unlocks the kind if it was the last one.
void AbaDocumentosRelacionados::b_delDocumentosRelacionadosClick()
{
    if (!b_delDocumentosRelacionados->isEnabled() || !q_DocumentosRelacionados.active() || q_DocumentosRelacionados.isEmpty()) return;
    if (ui::dialogs().confirm(QStringLiteral("Confirma exclusão do registro?")) != ui::ModalResult::Yes) return;
    db::Query q(QStringLiteral("DELETE FROM korva_mat.nota_entrada_documentos WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :1"));
    q.param(0).setAsFloat(q_DocumentosRelacionados.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat());
    q.execSQL();
    AbreDocumentos();
    AplicaRegraTipo();
}

// What is still to be apportioned: the stored total less the sum of the stored relations. A total
// of 100.00 with 60.00 related gives 40.00; with 120.00 related the -20.00 becomes 0. It also
// gives 0 when the invoice isn't in the table. A row not yet written doesn't count.
double AbaDocumentosRelacionados::retornaValorPendenteRel()
{
    db::Query q(QStringLiteral("SELECT N.VALOR_TOTAL - NVL((SELECT SUM(NVL(D.VALOR_RATEIO, 0)) FROM korva_mat.nota_entrada_documentos D"
                               " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0) PENDENTE"
                               "  FROM korva_mat.nota_entrada N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"));
    q.param(0).setAsFloat(nota());
    q.open();
    const double pendente = q.isEmpty() ? 0 : q.field(0).asFloat();
    return pendente > 0 ? pendente : 0;
}

// Fills a row just inserted, before the user sees it in the dialog.
void AbaDocumentosRelacionados::q_DocumentosRelacionadosAfterInsert()
{
    Dataset& r = q_DocumentosRelacionados;
    Dataset& h = cabecalho();
    // The key is taken at once and not at the post, because the checks before the post exclude the
    // row itself by comparing this key.
    r.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_nota_entrada_documentos")));
    // Suggests all that is left of the invoice total. If nothing is left the suggestion is 0,
    // which the post refuses until the user types a value.
    if (h.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() == 1)
        r.fieldByName(QStringLiteral("VALOR_RATEIO")).setAsFloat(retornaValorPendenteRel());
    if (h.fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() != QLatin1String("NP")) return;
    // A producer note typed by hand starts as the invoice's own farmer and property.
    auto cab = [&](const char* c) { const db::Field* f = h.findField(QString::fromLatin1(c)); return f ? f->value() : QVariant(); };
    r.fieldByName(QStringLiteral("ESPECIE")).setAsString(QStringLiteral("NFP"));
    // Farmer and property are copied only as a pair, since validaNotaProdutor requires the
    // property to belong to the entity; one without the other would start the row in a state that
    // can't be posted.
    if (!platform::db::isBlank(cab("CODIGO_FORNECEDOR")) && !platform::db::isBlank(cab("ID_PROPRIEDADE_RURAL"))) {
        r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(cab("CODIGO_FORNECEDOR"));
        r.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).setValue(cab("RAZAO_SOCIAL_FORNECEDOR"));
        r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).setValue(cab("ID_PROPRIEDADE_RURAL"));
        r.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(cab("DESC_PROPRIEDADE_RURAL"));
    } else {
        for (const char* c : {"CODIGO_FORNECEDOR", "CLIENTE_FORNECEDOR", "NP_ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
            r.fieldByName(QString::fromLatin1(c)).clear();
    }
    r.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(cab("DATA_EMISSAO"));
    // The one-letter code makes the insert statement store the np_ columns; with any other value
    // they would be written as NULL.
    r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("P"));
    // A default the user can start from; validaNotaProdutor refuses a blank model.
    r.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).setAsInteger(4);
}

void AbaDocumentosRelacionados::validaValorRateioDocRel()
{
    Dataset& r = q_DocumentosRelacionados;
    db::Query q(QStringLiteral("SELECT NVL(SUM(NVL(VALOR_RATEIO, 0)), 0) FROM korva_mat.nota_entrada_documentos"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ID_NOTA_ENTRADA_DOCUMENTOS <> :ID"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.paramByName(QStringLiteral("ID")).setAsFloat(r.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat());
    q.open();
    // Cents compared as whole numbers: 60.00 + 40.00 is exactly the total 100.00.
    const double soma = q.field(0).asFloat() + r.fieldByName(QStringLiteral("VALOR_RATEIO")).asFloat();
    const double total = cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    // With a total of 100.00 and 60.00 in other rows, 40.00 compares 10000 with 10000 and passes,
    // while 40.01 compares 10000 with 10001 and is refused. Comparing the raw doubles could refuse
    // an exact match over a tiny binary remainder.
    if (std::llround(total * 100) < std::llround(soma * 100)) {
        ui::dialogs().error(QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ %1 ultrapassou o valor da nota"
                                           " Fiscal R$ %2! Por Favor Verifique!")
                                .arg(text::FloatToStr(soma), text::FloatToStr(total)));
        db::abort();
    }
}

// Tells whether the given invoice is still free to be related to this one, looking at the incoming
// or the outgoing column as Entrada says. The current row is left out by its key, so a change
// doesn't collide with itself. It shows the message but doesn't stop anything: the caller has to
// abort on false.
bool AbaDocumentosRelacionados::verificaNotaRelacionada(const QVariant& Nota, bool Entrada)
{
    db::Query q(Entrada ? QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                         " AND NOTA_ENTRADA_RELACIONADA = :RELACIONADA AND ID_NOTA_ENTRADA_DOCUMENTOS <> :ID")
                        : QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                         " AND NOTA_SAIDA_RELACIONADA = :RELACIONADA AND ID_NOTA_ENTRADA_DOCUMENTOS <> :ID"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.paramByName(QStringLiteral("RELACIONADA")).setValue(Nota);
    q.paramByName(QStringLiteral("ID")).setAsFloat(q_DocumentosRelacionados.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat());
    q.open();
    if (q.field(0).asInteger() > 0) {
        ui::dialogs().information(QStringLiteral("Documento já relacionado!"));
        return false;
    }
    return true;
}

bool AbaDocumentosRelacionados::verificaRomaneioRelacionado(const QVariant&, const QVariant&)
{
    return true;
}

// Finds the key of the invoice the user typed by number, series and species, or shows why not and
// returns -1. Numbers are compared as text: a typed "abc" simply finds nothing instead of raising
// a conversion error, but "00123" doesn't match invoice 123. The incoming search looks through
// clients and suppliers, and its UNION drops equal rows, so an invoice matching in both halves
// counts once.
double AbaDocumentosRelacionados::sequencial_nota(TTipo_Nota Tipo)
{
    Dataset& r = q_DocumentosRelacionados;
    const bool saida = Tipo == TTipo_Nota::tn_Saida;
    // An outgoing invoice may be narrowed by its romaneio; an incoming one by its party's
    // CNPJ (a blank CNPJ accepts any party).
    db::Query q(saida ? QStringLiteral(
                            "SELECT S.SEQUENCIAL_NOTA_SAIDA, NVL(S.SITUACAO, 'A') SITUACAO FROM korva_mat.nota_saida S"
                            " WHERE TO_CHAR(S.NOTA_SAIDA) = :NUMERO"
                            "   AND (:ROMANEIO IS NULL OR TO_CHAR(S.SEQUENCIAL_ROMANEIO) = :ROMANEIO)"
                            "   AND (:SERIE IS NULL OR S.SERIE = :SERIE) AND (:ESPECIE IS NULL OR S.ESPECIE = :ESPECIE)")
                      : QStringLiteral(
                            "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO FROM korva_mat.nota_entrada N JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                            " WHERE TO_CHAR(N.NOTA_ENTRADA) = :NUMERO AND NVL(N.SERIE, ' ') = NVL(:SERIE, ' ') AND NVL(N.ESPECIE, ' ') = NVL(:ESPECIE, ' ')"
                            "   AND (:CGC IS NULL OR C.CGC = :CGC)"
                            " UNION"
                            " SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO FROM korva_mat.nota_entrada N JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                            " WHERE TO_CHAR(N.NOTA_ENTRADA) = :NUMERO AND NVL(N.SERIE, ' ') = NVL(:SERIE, ' ') AND NVL(N.ESPECIE, ' ') = NVL(:ESPECIE, ' ')"
                            "   AND (:CGC IS NULL OR F.CGC = :CGC)"));
    // Trims what was typed. Oracle takes an empty text as NULL, and the two searches treat that
    // differently: a blank series matches any outgoing invoice, but only an incoming invoice that
    // has no series.
    auto digitado = [&](const QString& parametro, const char* campo) {
        q.paramByName(parametro).setAsString(r.fieldByName(QString::fromLatin1(campo)).asString().trimmed());
    };
    digitado(QStringLiteral("NUMERO"), "NUMERO_DOCUMENTO");
    digitado(QStringLiteral("SERIE"), "SERIE");
    digitado(QStringLiteral("ESPECIE"), "ESPECIE");
    if (saida)
        digitado(QStringLiteral("ROMANEIO"), "SEQUENCIAL_ROMANEIO");
    else
        digitado(QStringLiteral("CGC"), "CODIGO_FORNECEDOR");
    q.open();
    // The refusals: none found, more than one, the invoice being edited, cancelled or denied.
    const QString qual = saida ? QStringLiteral("saída") : QStringLiteral("entrada");
    // Shows the message and gives the -1 that the callers test for, so each refusal below is a
    // single return.
    auto recusa = [](const QString& mensagem) {
        ui::dialogs().information(mensagem);
        return -1.0;
    };
    if (q.isEmpty())
        return recusa(QStringLiteral("A nota de %1 informada não foi localizada. Por favor, verifique os dados!").arg(qual));
    // The number alone needn't be unique, and guessing would relate the wrong document; the user
    // is sent to the search button, which gives the key directly.
    if (q.recordCount() > 1)
        return recusa(QStringLiteral("Existe mais de uma nota de %1 cadastrada com os parametros informados. "
                                     "\rPor favor, localize a nota desejada pelo botão de pesquisa!")
                          .arg(qual));
    // Only for incoming invoices: an outgoing one has its key in another table, where an equal
    // number means nothing.
    if (!saida && q.field(0).asFloat() == nota())
        return recusa(QStringLiteral("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"));
    // The searches let cancelled and denied invoices through on purpose of this test, so the user
    // learns the real reason instead of "not found".
    const QString s = q.fieldByName(QStringLiteral("SITUACAO")).asString();
    if (s == QLatin1String("C") || s == QLatin1String("R"))
        return recusa(QStringLiteral("Operação não permitida! Nota Fiscal Cancelada ou Denegada!"));
    return q.field(0).asFloat();
}

// Relates in one go the outgoing invoices of a romaneio and of those that have it as master,
// leaving out cancelled and denied ones. Invoices already related are skipped by the NOT EXISTS,
// so repeating it for the same romaneio adds only what is new. The rows go straight to the table,
// past the dataset's cache and its checks, and appear in the grid when abreDialogo reads the list
// again.
void AbaDocumentosRelacionados::relacionaRomaneio(const QVariant& romaneio)
{
    db::Query q(QStringLiteral(
        "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_ROMANEIO_MESTRE, NVL(R.TRANSBORDO_CARGA, 0) TRANSBORDO_CARGA"
        "  FROM korva_mat.nota_saida S JOIN korva_ven.romaneio R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
        " WHERE (R.SEQUENCIAL_ROMANEIO = :ROMANEIO OR R.SEQUENCIAL_ROMANEIO_MESTRE = :ROMANEIO) AND NVL(S.SITUACAO, 'A') NOT IN ('C', 'R')"
        "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
        "                   AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)"
        " ORDER BY S.SEQUENCIAL_NOTA_SAIDA"));
    q.paramByName(QStringLiteral("ROMANEIO")).setValue(romaneio);
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.open();
    // Nothing left to relate counts as a refusal: the abort passes through the post handler that
    // called this and stops the post.
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"));
        db::abort();
    }
    db::Query insere(QStringLiteral(
        "INSERT INTO korva_mat.nota_entrada_documentos (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA,"
        " NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO)"
        " VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, :NOTA, NULL, :SAIDA, 'S', :ROMANEIO)"));
    // Oracle fixes a query's result when it is opened, so the rows inserted in the loop don't
    // disturb the NOT EXISTS of the list being walked.
    for (q.first(); !q.eof(); q.next()) {
        // Decides which romaneio the relation records. An invoice of romaneio 50 with master 40
        // stores 40 when TRANSBORDO_CARGA is 1, and 50 when it is 0 or there is no master.
        const bool mestre = !q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE")).isNull()
                            && q.fieldByName(QStringLiteral("TRANSBORDO_CARGA")).asInteger() == 1;
        insere.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
        insere.paramByName(QStringLiteral("SAIDA")).setAsFloat(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat());
        insere.paramByName(QStringLiteral("ROMANEIO"))
            .setValue(q.fieldByName(mestre ? QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE") : QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
        insere.execSQL();
    }
}

// Checks and completes a row before it is posted. The dialog's active page decides the kind of
// document, then come the apportionment rules, then those of a hand-typed producer note. Each
// refusal leaves through db::abort, so the later steps can count on the earlier ones.
void AbaDocumentosRelacionados::q_DocumentosRelacionadosBeforePost()
{
    Dataset& r = q_DocumentosRelacionados;
    Dataset& h = cabecalho();
    r.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota());
    const bool novo = r.state() == db::DatasetState::Insert;
    if (D && D->NaPaginaNotaEntrada()) {
        // Either a typed number or an invoice picked in the dialog is enough; only when both are
        // absent is there nothing to look for.
        if (r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed().isEmpty() && platform::db::isBlank(D->nota_entrada_relacionada())) {
            ui::dialogs().information(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"));
            db::abort();
        }
        // An invoice picked by search already has its key. A typed one is looked up here and its
        // key is given to the dialog, so the steps below read it from one place in both cases.
        if (platform::db::isBlank(D->nota_entrada_relacionada())) {
            const double k = sequencial_nota(TTipo_Nota::tn_Entrada);
            if (k == -1) db::abort();
            D->setNota_entrada_relacionada(k);
        }
        // Needs the key settled above. Both the duplicate test and the assignment of the related
        // invoice are for new rows; a changed row keeps the incoming invoice it already had.
        if (novo && !verificaNotaRelacionada(D->nota_entrada_relacionada(), true)) db::abort();
        r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("E"));
        if (novo) r.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setValue(D->nota_entrada_relacionada());
        r.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setAsFloat(0);
    } else if (D && D->NaPaginaNotaSaida()) {
        // Three cases follow: neither romaneio nor number is refused, a romaneio alone relates all
        // its invoices, and a number, with or without romaneio, relates that one invoice.
        const QVariant romaneio = r.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value();
        const bool semNumero = r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed().isEmpty();
        if (platform::db::isBlank(romaneio) && semNumero) {
            ui::dialogs().information(QStringLiteral("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"));
            db::abort();
        }
        if (!platform::db::isBlank(romaneio) && semNumero) {
            relacionaRomaneio(romaneio);
        } else {
            if (platform::db::isBlank(D->nota_saida_relacionada())) {
                // When a romaneio was typed along with the number, this search uses it to narrow
                // the result.
                const double k = sequencial_nota(TTipo_Nota::tn_Saida);
                if (k == -1) db::abort();
                D->setNota_saida_relacionada(k);
            }
            // Unlike on the incoming page, the duplicate test and the assignment also run for a
            // changed row, so the outgoing invoice of a relation can be replaced.
            if (!verificaNotaRelacionada(D->nota_saida_relacionada(), false)) db::abort();
            r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("S"));
            r.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setValue(D->nota_saida_relacionada());
            r.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setAsFloat(0);
        }
    } else if (!r.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).isNull()) {
        // Reached only when neither invoice page is active or no dialog is open: the row then
        // points to a registered producer note, and both invoice columns are emptied through the 0
        // that the statements store as NULL.
        r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("R"));
        r.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setAsFloat(0);
        r.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setAsFloat(0);
    }
    const bool rateio = h.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() == 1;
    // Tested before the sum: a row of 0 would pass validaValorRateioDocRel, as it can't exceed the
    // total.
    if (rateio && r.fieldByName(QStringLiteral("VALOR_RATEIO")).asFloat() == 0) {
        ui::dialogs().error(QStringLiteral("Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é"
                                           " obrigatório preencher o Valor de Rateio!"));
        db::abort();
    }
    if (rateio) validaValorRateioDocRel();
    if (h.fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() != QLatin1String("NP")) {
        // For the other kinds, property and model must not linger in the row; the remaining np_
        // columns are emptied by the statements themselves.
        r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).clear();
        r.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).clear();
        return;
    }
    validaNotaProdutor();
}

// Checks a producer note typed by hand, from the property and farmer to the required fields and,
// for species NFe, the access key. The first problem found is shown and ends the post.
void AbaDocumentosRelacionados::validaNotaProdutor()
{
    Dataset& r = q_DocumentosRelacionados;
    // db::abort doesn't return, so the tests below need no else: reaching a line means that the
    // ones above it passed.
    auto recusa = [](const QString& m) {
        ui::dialogs().information(m);
        db::abort();
    };
    auto vazioCampo = [&](const char* c) { return platform::db::isBlank(r.fieldByName(QString::fromLatin1(c)).value()); };
    // A row read back shows its kind as text: it is still a producer note typed by hand.
    if (r.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("Nota Fiscal Produtor"))
        r.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("P"));
    const QVariant propriedade = r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).value();
    // Counts the links between the typed entity and the property: the property must be registered
    // to that entity, and the entity must have a relationship whose type code is 5. Only zero or
    // not zero matters, so several relationships do no harm.
    db::Query q(QStringLiteral(
        "SELECT COUNT(*) FROM korva_ven.relacionamento_entidade RE"
        "  JOIN korva_ven.entidade E ON E.ID_ENTIDADE = RE.ID_ENTIDADE"
        "  JOIN korva_ven.tipo_entidade T ON T.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE"
        "  JOIN korva_pec.propriedade_rural P ON P.ID_ENTIDADE = E.ID_ENTIDADE"
        " WHERE T.CODIGO_TIPO_ENTIDADE = 5 AND E.CODIGO_ENTIDADE = :ENTIDADE AND P.ID_PROPRIEDADE_RURAL = :PROPRIEDADE"));
    q.paramByName(QStringLiteral("ENTIDADE")).setAsFloat(r.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asFloat());
    // A blank property is sent as -1, a value standing for no property, so that the query can run
    // and the user gets the message below.
    q.paramByName(QStringLiteral("PROPRIEDADE")).setAsFloat(platform::db::isBlank(propriedade) ? -1 : propriedade.toDouble());
    q.open();
    if (q.field(0).asInteger() == 0) {
        ui::dialogs().information(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "));
        // The rejected property is removed before the abort, so the row can't keep a pair already
        // known to be wrong.
        r.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).clear();
        db::abort();
    }
    if (vazioCampo("NP_MODELO_DOCUMENTO_FISCAL")) recusa(QStringLiteral("O modelo do documento fiscal deve ser informado ! "));
    if (vazioCampo("ESPECIE")) recusa(QStringLiteral("A Espécie deve ser informada ! "));
    if (vazioCampo("NUMERO_DOCUMENTO")) recusa(QStringLiteral("O número do documento fiscal deve ser informado ! "));
    if (vazioCampo("SERIE")) recusa(QStringLiteral("A Série deve ser informada ! "));
    if (vazioCampo("CODIGO_ENTIDADE")) recusa(QStringLiteral("O Pecuarista deve ser informado ! "));
    if (vazioCampo("NP_ID_PROPRIEDADE_RURAL")) recusa(QStringLiteral("A Propriedade Rural deve ser informada ! "));
    if (vazioCampo("DATA_EMISSAO")) recusa(QStringLiteral("A Data de Emissão deve ser informada ! "));
    // The comparison is exact, so "NFP", the species a new row starts with, ends its checks here;
    // only "NFe" goes on to the access key.
    if (r.fieldByName(QStringLiteral("ESPECIE")).asString() != QLatin1String("NFe")) return;
    if (vazioCampo("CHAVE_ACESSO")) recusa(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "));
    // The state of the property (by its postal code) and its document: the property's own
    // CNPJ, else its farmer's, else the digits of the entity's.
    db::Query d(QStringLiteral(
        "SELECT UF.CODIGO_ORGAO_SEFAZ,"
        "       COALESCE(P.CNPJ_PROPRIEDADE, CASE WHEN NVL(PE.POSSUI_CNPJ, 0) = 0 THEN PE.CPF ELSE PE.CNPJ END,"
        "                korva.so_numero(E.CPF_CNPJ)) DOCUMENTO"
        "  FROM korva_pec.propriedade_rural P"
        "  LEFT JOIN korva_ven.entidade E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
        "  LEFT JOIN korva_pec.pecuarista PE ON PE.CODIGO_PECUARISTA = P.CODIGO_PECUARISTA"
        "  LEFT JOIN korva_fin.cep CP ON CP.CEP = P.CEP"
        "  LEFT JOIN korva_fin.cidade CI ON CI.CODIGO_CIDADE = CP.CODIGO_CIDADE"
        "  LEFT JOIN korva_mat.estado UF ON UF.UF = CI.UF"
        " WHERE P.ID_PROPRIEDADE_RURAL = :1"));
    d.param(0).setValue(propriedade);
    d.open();
    // The joins are outer joins, so a property with an unknown postal code still gives its
    // document. With no row at all, state 0 and an empty document go on to the checks.
    const int estado = d.isEmpty() ? 0 : int(d.field(0).asInteger());
    // Only digits are kept on both sides, as a registered document or a typed key may carry dots,
    // slashes and dashes that would make equal numbers differ.
    const QString documento = d.isEmpty() ? QString() : d.field(1).asString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const QString chave = r.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // The issuer's document follows the state (2 digits) and the year and month (4 digits), so it
    // starts at index 6 and takes 14 digits. A CPF 12345678901 is padded to 00012345678901 before
    // the comparison. A key cut short yields fewer digits and is refused as different.
    const QString daChave = chave.mid(6, 14);
    // A CPF travels in the key with leading zeros.
    if (daChave != documento.rightJustified(14, u'0')) {
        ui::dialogs().error(QStringLiteral("O CNPJ %1 informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou Entidade %2 !")
                                .arg(daChave, documento));
        db::abort();
    }
    // With the dialog open the issue date is taken from it; a post without a dialog falls back on
    // the row's own field.
    const QDate emissao = D ? D->DataEmissaoProdutor()
                            : r.fieldByName(QStringLiteral("DATA_EMISSAO")).value().toDate();
    // The key is checked against the rest of the row: state, issuer, date, series and number, with
    // "55", the fiscal model of an NF-e. The answer is the error text, and a blank one means that
    // the key was accepted.
    const QString erro = ValidaChaveAcesso(chave, estado, documento, emissao, QStringLiteral("55"),
                                           r.fieldByName(QStringLiteral("SERIE")).asString(),
                                           r.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(), QString());
    if (!erro.trimmed().isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
}
